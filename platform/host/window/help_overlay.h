// The window's help: what the program's keys and the window's keys do, and
// the machine and its speed, drawn by the window over the picture (never into
// video memory, so no output of the run changes).
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/options/options.h"

namespace platform::host {

// A line of the help: a heading, or a text wrapped under its first words.
struct HelpLine {
  std::string text;
  bool heading = false;
  friend bool operator==(const HelpLine&, const HelpLine&) = default;
};

// The help's lines: the program's keys, the window's keys, the machine and the speed.
std::vector<HelpLine> HelpLines(const std::string& program_name, ProgramKeys program_keys,
                                const std::string& machine_name, const std::string& speed);

// The lines broken to at most `columns` characters (WrapKeyText).
std::vector<HelpLine> WrapHelp(const std::vector<HelpLine>& lines, int columns);

// The help as RGBA pixels (8 x 10 a character, a margin round it) on a dark
// panel: its width and height, 4 bytes a pixel row by row.
struct HelpPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};
HelpPicture DrawHelp(const std::vector<HelpLine>& wrapped);

// The help in a texture of the window's renderer, made again when its lines change.
class HelpOverlay {
 public:
  explicit HelpOverlay(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~HelpOverlay();
  HelpOverlay(const HelpOverlay&) = delete;
  HelpOverlay& operator=(const HelpOverlay&) = delete;

  // Draws the lines in the middle of `area` (the window's output, in the
  // renderer's pixels), as large as whole multiples let them fit.
  void Draw(const std::vector<HelpLine>& lines, const SDL_Rect& area);

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  std::vector<HelpLine> drawn_;  // the wrapped lines the texture holds
  HelpPicture picture_;
};

}  // namespace platform::host
