// The SDL side of the host's benchmarks, kept with every other SDL call: the
// window's way into its texture on a renderer that draws into memory (no
// display needed), and SDL's own 8-bit to 32-bit surface blit to weigh it by.
#pragma once

#include <memory>

#include "common/short_names.h"
#include "platform/machine/frame.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace platform::host {

class FrameTexture;

// A FrameTexture on a software renderer into a 960 x 720 picture in memory.
class MemoryPresenter {
 public:
  MemoryPresenter();  // throws std::runtime_error when SDL fails
  ~MemoryPresenter();
  MemoryPresenter(const MemoryPresenter&) = delete;
  MemoryPresenter& operator=(const MemoryPresenter&) = delete;

  // Brings the frame into the texture, as the window does before drawing it.
  const void* Present(const Frame& frame);

 private:
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<FrameTexture> texture_;
};

// SDL's blit of a 256-colour picture (palette expanded as the window does)
// into a 32-bit surface of the same size.
class SdlIndexedBlit {
 public:
  SdlIndexedBlit(Page& picture, const Palette& palette);
  ~SdlIndexedBlit();
  SdlIndexedBlit(const SdlIndexedBlit&) = delete;
  SdlIndexedBlit& operator=(const SdlIndexedBlit&) = delete;

  int Blit();  // SDL's result, 0 on success

 private:
  SDL_Surface* source_ = nullptr;
  SDL_Surface* target_ = nullptr;
};

}  // namespace platform::host
