/*
 * Sets up two ways to turn a 256-colour picture into 32-bit pixels in memory, through a
 * FrameTexture or by SDL's surface blit. Each constructor acquires its SDL objects or throws, and
 * the conversion is then a single call.
 */
#include "platform/host/window/sdl_measures.h"

#include <SDL2/SDL.h>

#include <stdexcept>
#include <string>

#include "platform/host/window/frame_texture.h"

namespace platform::host {

MemoryPresenter::MemoryPresenter() {
  target_ = SDL_CreateRGBSurfaceWithFormat(0, 960, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  if (target_) renderer_ = SDL_CreateSoftwareRenderer(target_);
  if (!renderer_) {
    // The message is copied before further SDL calls; the surface is freed here because a throwing
    // constructor never gets its destructor run.
    const std::string error = SDL_GetError();
    if (target_) SDL_FreeSurface(target_);
    throw std::runtime_error(error);
  }
  texture_ = std::make_unique<FrameTexture>(renderer_);
}

MemoryPresenter::~MemoryPresenter() {
  // The texture goes first, as it belongs to the renderer, which draws into the surface.
  texture_.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(target_);
}

const void* MemoryPresenter::Present(const Frame& frame) { return texture_->Update(frame); }

SdlIndexedBlit::SdlIndexedBlit(Page& picture, const Palette& palette) {
  // This surface uses the picture's own bytes without copying, so the picture must outlive it.
  source_ = SDL_CreateRGBSurfaceWithFormatFrom(picture.bytes, kScreenWidth, kScreenHeight, 8, kScreenWidth,
                                               SDL_PIXELFORMAT_INDEX8);
  target_ = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!source_ || !target_) {
    const std::string error = SDL_GetError();
    if (source_) SDL_FreeSurface(source_);
    if (target_) SDL_FreeSurface(target_);
    throw std::runtime_error(error);
  }
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i) {
    const Rgb6& entry = palette.entries[i];
    colours[i] = {Expand6To8(entry.red), Expand6To8(entry.green), Expand6To8(entry.blue), 255};
  }
  SDL_SetPaletteColors(source_->format->palette, colours, 0, 256);
}

SdlIndexedBlit::~SdlIndexedBlit() {
  SDL_FreeSurface(target_);
  SDL_FreeSurface(source_);
}

int SdlIndexedBlit::Blit() { return SDL_BlitSurface(source_, nullptr, target_, nullptr); }

}  // namespace platform::host
