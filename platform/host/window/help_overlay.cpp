/*
 * Lays out the help as lines of text, paints them into an RGBA buffer and puts that on the window
 * as a scaled texture. HelpLines makes the list; HelpOverlay::Draw runs it through WrapHelp for
 * each scale it tries, and through DrawHelp only when the wrapped lines differ from those in the
 * texture. The scale is applied when the texture is copied, so a resize that wraps the lines the
 * same way reuses the pixels.
 */
#include "platform/host/window/help_overlay.h"

#include <algorithm>
#include <stdexcept>

#include "platform/runtime/font.h"

namespace platform::host {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 10;  // the font's 8 rows and 2 between lines
constexpr int kMargin = 8;       // round the text, in the panel's pixels
// The widest the help is laid out, in characters, whatever the room.
constexpr int kMostColumns = 76;

struct Rgba {
  uint8_t r, g, b, a;
};
// Alpha 232 of 255 lets a little of the picture through the panel once blending is on; the edge
// and the letters are opaque.
constexpr Rgba kPanel{16, 16, 48, 232};
constexpr Rgba kEdge{120, 120, 180, 255};
constexpr Rgba kText{235, 235, 235, 255};
constexpr Rgba kHeading{255, 230, 90, 255};

}  // namespace

std::vector<HelpLine> HelpLines(const std::string& program_name, ProgramKeys program_keys,
                                const std::string& machine_name, const std::string& speed) {
  std::vector<HelpLine> lines;
  if (!program_keys.empty()) {
    lines.push_back({"Keys of " + program_name, true});
    for (std::string_view key : program_keys) lines.push_back({std::string(key)});
    lines.push_back({""});
  }
  lines.push_back({"Keys of the window", true});
  for (std::string_view key : WindowKeys()) lines.push_back({std::string(key)});
  lines.push_back({""});
  lines.push_back({"Machine: " + machine_name + ", speed " + speed, true});
  return lines;
}

std::vector<HelpLine> WrapHelp(const std::vector<HelpLine>& lines, int columns) {
  std::vector<HelpLine> wrapped;
  for (const HelpLine& line : lines) {
    // A very narrow area gives Draw a negative column count; it becomes 0 here rather than a huge
    // std::size_t. Each piece of a broken heading stays a heading and keeps its colour.
    for (std::string& text : WrapKeyText(line.text, static_cast<std::size_t>(std::max(columns, 0))))
      wrapped.push_back({std::move(text), line.heading});
  }
  return wrapped;
}

HelpPicture DrawHelp(const std::vector<HelpLine>& wrapped) {
  // Starting at 1 gives an empty list a panel of one column. Five lines of at most 20 characters
  // make 20 * 8 + 16 = 176 by 5 * 10 + 16 = 66 pixels.
  std::size_t columns = 1;
  for (const HelpLine& line : wrapped) columns = std::max(columns, line.text.size());
  HelpPicture picture;
  picture.width = static_cast<int>(columns) * kCellWidth + 2 * kMargin;
  picture.height = static_cast<int>(wrapped.size()) * kCellHeight + 2 * kMargin;
  picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
  auto put = [&picture](int x, int y, Rgba colour) {
    uint8_t* pixel = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
    pixel[0] = colour.r;
    pixel[1] = colour.g;
    pixel[2] = colour.b;
    pixel[3] = colour.a;
  };
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const bool edge = x == 0 || y == 0 || x == picture.width - 1 || y == picture.height - 1;
      put(x, y, edge ? kEdge : kPanel);
    }
  }
  for (std::size_t row = 0; row < wrapped.size(); ++row) {
    const HelpLine& line = wrapped[row];
    const int top = kMargin + static_cast<int>(row) * kCellHeight;
    for (std::size_t column = 0; column < line.text.size(); ++column) {
      // The texts are ASCII; anything else shows as '?'.
      const unsigned char c = static_cast<unsigned char>(line.text[column]);
      const uint8_t(&glyph)[8] = kFont8x8[c < 128 ? c : '?'];
      const int left = kMargin + static_cast<int>(column) * kCellWidth;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          // The top bit of a glyph's byte is its leftmost pixel, so 0xC0 sets x 0 and 1. Clear
          // bits leave the panel colour.
          if (glyph[y] & (0x80 >> x)) put(left + x, top + y, line.heading ? kHeading : kText);
        }
      }
    }
  }
  return picture;
}

HelpOverlay::~HelpOverlay() {
  if (texture_) SDL_DestroyTexture(texture_);
}

void HelpOverlay::Draw(const std::vector<HelpLine>& lines, const SDL_Rect& area) {
  if (area.w <= 0 || area.h <= 0) return;
  // The largest whole scale at which the help, wrapped to the room there is, fits the area.
  int scale = 4;
  std::vector<HelpLine> wrapped;
  for (;; --scale) {
    // The room is counted in unscaled pixels, so a smaller scale gives longer lines and fewer of
    // them. An area 640 wide allows 18 columns at scale 4, 24 at 3, 38 at 2, and at 1 the 78 that
    // fit are held to 76.
    const int columns = std::min(kMostColumns, (area.w / scale - 2 * kMargin) / kCellWidth);
    wrapped = WrapHelp(lines, columns);
    const int height = static_cast<int>(wrapped.size()) * kCellHeight + 2 * kMargin;
    if (scale == 1 || height * scale <= area.h) break;
  }
  if (!texture_ || wrapped != drawn_) {
    picture_ = DrawHelp(wrapped);
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, picture_.width,
                                 picture_.height);
    if (!texture_) throw std::runtime_error(std::string("cannot make the help's texture: ") + SDL_GetError());
    SDL_UpdateTexture(texture_, nullptr, picture_.rgba.data(), picture_.width * 4);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    // Recorded last: if making the texture throws, texture_ is null and the next Draw builds it
    // again.
    drawn_ = wrapped;
  }
  // Too tall for a small window even at 1 x: its start shows, the rest is cut off below.
  const SDL_Rect place{area.x + (area.w - picture_.width * scale) / 2,
                       area.y + std::max(0, (area.h - picture_.height * scale) / 2), picture_.width * scale,
                       picture_.height * scale};
  SDL_RenderCopy(renderer_, texture_, nullptr, &place);
}

}  // namespace platform::host
