// A frame brought into a texture of the window's renderer.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "platform/host/window/indexed_pixels.h"
#include "platform/machine/frame.h"

namespace platform::host {

class FrameTexture {
 public:
  explicit FrameTexture(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~FrameTexture();
  FrameTexture(const FrameTexture&) = delete;
  FrameTexture& operator=(const FrameTexture&) = delete;

  // Brings the frame's pixels into a streaming texture and returns it;
  // nothing for a text mode frame, which shows black. 256-colour frames go
  // through the palette into a 32-bit texture, only the rows that changed
  // since the last update; 16-bit frames into an RGB565 texture as they are,
  // also only the rows that changed.
  // Throws std::runtime_error when SDL fails.
  SDL_Texture* Update(const Frame& frame);

  // Whether the last update brought nothing new: the same texture as the
  // update before it, with the same pixels (or no texture again).
  bool Unchanged() const { return unchanged_; }

 private:
  SDL_Texture* Make(Uint32 format, int width, int height);
  // Brings the frame into its texture; `changed` set when its pixels changed.
  SDL_Texture* Bring(const Frame& frame, bool& changed);
  SDL_Texture* BringIndexed(const Frame& frame, bool& changed);  // through the palette, 32-bit
  SDL_Texture* BringSurface(const Frame& frame, bool& changed);  // a 16-bit surface as it is

  SDL_Renderer* renderer_;
  SDL_Texture* indexed_ = nullptr;
  SDL_Texture* surface_ = nullptr;
  int surface_width_ = 0;
  int surface_height_ = 0;
  std::vector<uint16_t> surface_pixels_;  // what the 16-bit texture holds
  IndexedPixels pixels_;
  bool updated_ = false;
  SDL_Texture* last_ = nullptr;
  bool unchanged_ = false;
};

}  // namespace platform::host
