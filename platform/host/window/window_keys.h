// The window's own keys, the same in every program: they act on the window
// and the run, and never reach the program (options.h's WindowKeys() says
// what each does, for -h and the help).
#pragma once

#include <SDL2/SDL.h>

#include <optional>

namespace platform::host {

enum class WindowKey {
  kHelp,        // F1
  kPause,       // Pause
  kStep,        // Ctrl+Right: one scan-out while paused
  kFaster,      // Ctrl+Up
  kSlower,      // Ctrl+Down
  kShot,        // Ctrl+F5
  kSaveRun,     // Ctrl+F6
  kFullScreen,  // Alt+Enter
};

// The window's key that a key press with these modifiers is, or nothing for
// a key of the program.
std::optional<WindowKey> WindowKeyOf(SDL_Keycode code, Uint16 modifiers);

}  // namespace platform::host
