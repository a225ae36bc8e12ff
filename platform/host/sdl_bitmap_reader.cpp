#include "platform/host/sdl_bitmap_reader.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>

#include "platform/forms/files.h"

namespace platform::host {

namespace {

// Whether the file starts as a bitmap whose header declares a picture of at
// most kMaxBitmapSide pixels a side. Checked before SDL reads it, so a file
// declaring a gigantic picture is refused at once instead of SDL allocating
// and converting gigabytes for it. The OS/2 header (12 bytes) has 16-bit
// sizes, the Windows headers 32-bit ones (a negative height is top down).
bool DeclaredSizeFits(const std::filesystem::path& file) {
  uint8_t header[26] = {};
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (in.gcount() != sizeof header || header[0] != 'B' || header[1] != 'M') return false;
  auto u16 = [&](int at) { return static_cast<uint32_t>(header[at] | header[at + 1] << 8); };
  auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
  int64_t width, height;
  if (u32(14) == 12) {
    width = u16(18);
    height = u16(20);
  } else {
    width = static_cast<int32_t>(u32(18));
    height = static_cast<int32_t>(u32(22));
  }
  if (height < 0) height = -height;
  return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide;
}

std::optional<forms::Surface> ReadBitmap(const std::filesystem::path& file) {
  if (!DeclaredSizeFits(file)) return std::nullopt;
  SDL_Surface* loaded = SDL_LoadBMP(file.string().c_str());
  if (loaded == nullptr) return std::nullopt;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB565, 0);
  SDL_FreeSurface(loaded);
  if (converted == nullptr) return std::nullopt;
  if (converted->w <= 0 || converted->h <= 0) {
    SDL_FreeSurface(converted);
    return std::nullopt;
  }
  forms::Surface picture(converted->w, converted->h);
  SDL_LockSurface(converted);
  for (int y = 0; y < converted->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(converted->pixels) + static_cast<std::size_t>(y) * converted->pitch;
    std::memcpy(picture.Row(y), row, static_cast<std::size_t>(converted->w) * sizeof(uint16_t));
  }
  SDL_UnlockSurface(converted);
  SDL_FreeSurface(converted);
  return picture;
}

}  // namespace

std::optional<forms::Surface> ReadSdlBitmap(const std::filesystem::path& file) { return ReadBitmap(file); }

}  // namespace platform::host
