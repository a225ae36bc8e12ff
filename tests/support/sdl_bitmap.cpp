/*
 * Has SDL load a bitmap file and convert it to 5-6-5, then copies the pixels into a Surface of the
 * same size. The header check comes before SDL opens the file, and a failure at any step gives an
 * empty result.
 */
#include "tests/support/sdl_bitmap.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "platform/forms/bitmap_file.h"

namespace test_support {

std::optional<platform::forms::Surface> ReadBitmapWithSdl(const std::filesystem::path& file) {
  if (!platform::forms::BitmapHeaderFits(file)) return std::nullopt;
  SDL_Surface* loaded = SDL_LoadBMP(file.string().c_str());
  if (loaded == nullptr) return std::nullopt;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB565, 0);
  SDL_FreeSurface(loaded);
  if (converted == nullptr) return std::nullopt;
  platform::forms::Surface picture(converted->w, converted->h);
  SDL_LockSurface(converted);
  for (int y = 0; y < converted->h; ++y) {
    // The pitch is SDL's row length in bytes and may include padding, so rows are copied one by
    // one.
    const auto* row = static_cast<const uint8_t*>(converted->pixels) + static_cast<std::size_t>(y) * converted->pitch;
    std::memcpy(picture.Row(y), row, static_cast<std::size_t>(converted->w) * sizeof(uint16_t));
  }
  SDL_UnlockSurface(converted);
  SDL_FreeSurface(converted);
  return picture;
}

}  // namespace test_support
