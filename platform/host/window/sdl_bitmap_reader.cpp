/*
 * Loads a bitmap through SDL and copies it row by row into a 16-bit surface, answering nothing
 * when a step fails.
 */
#include "platform/host/window/sdl_bitmap_reader.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/host/formats/bitmap_file.h"

namespace platform::host {

std::optional<forms::Surface> ReadSdlBitmap(const std::filesystem::path& file) {
  // A file declaring a gigantic picture is refused before SDL allocates and
  // converts gigabytes for it.
  if (!BitmapHeaderFits(file)) return std::nullopt;
  SDL_Surface* loaded = SDL_LoadBMP(file.string().c_str());
  if (loaded == nullptr) return std::nullopt;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB565, 0);
  // The loaded surface is freed before the conversion is checked, so a failed conversion does not
  // leak it.
  SDL_FreeSurface(loaded);
  if (converted == nullptr) return std::nullopt;
  if (converted->w <= 0 || converted->h <= 0) {
    SDL_FreeSurface(converted);
    return std::nullopt;
  }
  forms::Surface picture(converted->w, converted->h);
  SDL_LockSurface(converted);
  for (int y = 0; y < converted->h; ++y) {
    // SDL may pad its rows: three 16-bit pixels take 6 bytes in a pitch of 8. Stepping by pitch
    // skips the padding.
    const auto* row = static_cast<const uint8_t*>(converted->pixels) + static_cast<std::size_t>(y) * converted->pitch;
    std::memcpy(picture.Row(y), row, static_cast<std::size_t>(converted->w) * sizeof(uint16_t));
  }
  SDL_UnlockSurface(converted);
  SDL_FreeSurface(converted);
  return picture;
}

}  // namespace platform::host
