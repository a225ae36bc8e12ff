/*
 * Keeps one streaming texture for palette pictures and another for 16-bit surfaces, and writes to
 * each only the band of rows that differs from what it holds. Update hands the frame to Bring,
 * which picks the path by the frame's kind, then compares the outcome with the previous call's to
 * answer Unchanged. The palette path leaves the memory of the last picture to pixels_; the surface
 * path keeps its own copy in surface_pixels_. Each copy must match its texture, since a row taken
 * as equal is not sent.
 */
#include "platform/host/window/frame_texture.h"

#include <algorithm>

#include <stdexcept>
#include <string>

namespace platform::host {

// The renderer must still exist here, since destroying an SDL renderer frees its textures too.
FrameTexture::~FrameTexture() {
  if (indexed_) SDL_DestroyTexture(indexed_);
  if (surface_) SDL_DestroyTexture(surface_);
}

SDL_Texture* FrameTexture::Make(Uint32 format, int width, int height) {
  SDL_Texture* texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture) throw std::runtime_error(std::string("cannot make a texture: ") + SDL_GetError());
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);  // sharp pixels
  return texture;
}

SDL_Texture* FrameTexture::Update(const Frame& frame) {
  bool changed = false;
  SDL_Texture* texture = Bring(frame, changed);
  // The first call is never unchanged, as updated_ is still false. Two text frames in a row are,
  // both giving null. Going from one texture to the other counts as new even when no row was
  // written.
  unchanged_ = updated_ && texture == last_ && !changed;
  updated_ = true;
  last_ = texture;
  return texture;
}

SDL_Texture* FrameTexture::Bring(const Frame& frame, bool& changed) {
  switch (frame.kind) {
    case FrameKind::kText:
      return nullptr;
    case FrameKind::kIndexed:
      return BringIndexed(frame, changed);
    case FrameKind::kRgb565:
      return BringSurface(frame, changed);
  }
  return nullptr;
}

SDL_Texture* FrameTexture::BringIndexed(const Frame& frame, bool& changed) {
  if (!frame.video || !frame.palette) return nullptr;
  if (!indexed_) {
    indexed_ = Make(SDL_PIXELFORMAT_ARGB8888, kScreenWidth, kScreenHeight);
    // A new texture holds none of what pixels_ may remember, so the next Changed has to report
    // every row.
    pixels_.Forget();
    changed = true;
  }
  // What the display shows: the beam's picture where there is one.
  const ScannedPicture* scanned = frame.beam ? &frame.beam->picture() : nullptr;
  const bool bands = scanned && !scanned->OnePalette();
  const Page& video = scanned ? *scanned->pixels : *frame.video;
  const Palette& palette = scanned ? scanned->palettes.front() : *frame.palette;
  // Only the band of rows that changed is written and handed to the
  // renderer; a locked band comes with undefined contents, so all of it
  // is. A picture of more than one palette is written whole.
  IndexedPixels::Rows rows = bands ? IndexedPixels::kAllRows : pixels_.Changed(video, palette);
  if (rows.Empty()) return indexed_;
  SDL_Rect band{0, rows.first, kScreenWidth, rows.end - rows.first};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(indexed_, &band, &pixels, &pitch) != 0)
    throw std::runtime_error(std::string("cannot lock a texture: ") + SDL_GetError());
  if (bands) {
    pixels_.ConvertBands(*scanned, pixels, pitch);
  } else {
    pixels_.Convert(video, palette, rows, pixels, pitch);
  }
  SDL_UnlockTexture(indexed_);
  changed = true;
  return indexed_;
}

SDL_Texture* FrameTexture::BringSurface(const Frame& frame, bool& changed) {
  if (!frame.rgb565 || frame.width <= 0 || frame.height <= 0) return nullptr;
  if (!surface_ || surface_width_ != frame.width || surface_height_ != frame.height) {
    // Another size: a texture of its own, written whole.
    if (surface_) SDL_DestroyTexture(surface_);
    // Cleared before Make, which can throw: the destructor would otherwise destroy the old texture
    // a second time.
    surface_ = nullptr;
    surface_ = Make(SDL_PIXELFORMAT_RGB565, frame.width, frame.height);
    surface_width_ = frame.width;
    surface_height_ = frame.height;
    surface_pixels_.assign(static_cast<std::size_t>(frame.width) * frame.height, 0);
    // Update cannot rely on the pointer alone here, since the new texture may get the old one's
    // address.
    changed = true;
    SDL_UpdateTexture(surface_, nullptr, frame.rgb565, frame.width * 2);
    std::copy_n(frame.rgb565, surface_pixels_.size(), surface_pixels_.begin());
    return surface_;
  }
  // The band of rows that differ from what the texture holds.
  const auto width = static_cast<std::size_t>(frame.width);
  auto row_differs = [&](int y) {
    const std::size_t at = static_cast<std::size_t>(y) * width;
    return !std::equal(frame.rgb565 + at, frame.rgb565 + at + width, surface_pixels_.begin() + at);
  };
  int first = 0;
  while (first < frame.height && !row_differs(first)) ++first;
  if (first == frame.height) return surface_;
  // With rows 3 and 7 changed, first is 3 and end becomes 8: five rows are sent, the equal ones
  // between them included.
  int end = frame.height;
  while (end > first + 1 && !row_differs(end - 1)) --end;
  const std::size_t from = static_cast<std::size_t>(first) * width;
  const std::size_t count = static_cast<std::size_t>(end - first) * width;
  SDL_Rect band{0, first, frame.width, end - first};
  SDL_UpdateTexture(surface_, &band, frame.rgb565 + from, frame.width * 2);
  std::copy_n(frame.rgb565 + from, count, surface_pixels_.begin() + static_cast<std::ptrdiff_t>(from));
  changed = true;
  return surface_;
}

}  // namespace platform::host
