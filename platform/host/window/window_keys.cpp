/*
 * Sorts a key press by its code, then by whether Ctrl or Alt is held; whatever matches no case
 * comes back as nullopt.
 */
#include "platform/host/window/window_keys.h"

namespace platform::host {

std::optional<WindowKey> WindowKeyOf(SDL_Keycode code, Uint16 modifiers) {
  // KMOD_CTRL covers the left and right keys, so either will do, and other modifiers are ignored:
  // Ctrl+Shift+Up still gives kFaster.
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  switch (code) {
    case SDLK_F1: return WindowKey::kHelp;
    case SDLK_PAUSE: return WindowKey::kPause;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) return WindowKey::kFullScreen;
      break;
    case SDLK_RIGHT:
      if (ctrl) return WindowKey::kStep;
      break;
    case SDLK_UP:
      if (ctrl) return WindowKey::kFaster;
      break;
    case SDLK_DOWN:
      if (ctrl) return WindowKey::kSlower;
      break;
    case SDLK_F5:
      if (ctrl) return WindowKey::kShot;
      break;
    case SDLK_F6:
      if (ctrl) return WindowKey::kSaveRun;
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace platform::host
