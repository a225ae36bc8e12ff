#include "gallery/preview.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace gallery {

namespace {

using platform::forms::Rgb565;
using platform::forms::Surface;

// Bounds that keep a broken or hostile file from taking all memory.
constexpr int kMaxSide = 4096;
constexpr int64_t kMaxDecodedPixels = int64_t{1} << 27;  // 256 MiB of 16-bit pictures

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

// The size of a picture of width x height fitted into the box.
void FitInto(int width, int height, int box_width, int box_height, int& fit_width, int& fit_height) {
  int times = std::min(box_width / width, box_height / height);
  if (times >= 1) {
    fit_width = width * times;
    fit_height = height * times;
  } else if (int64_t{box_width} * height > int64_t{box_height} * width) {
    fit_height = box_height;
    fit_width = std::max(1, static_cast<int>(int64_t{box_height} * width / height));
  } else {
    fit_width = box_width;
    fit_height = std::max(1, static_cast<int>(int64_t{box_width} * height / width));
  }
}

// Draws one image of the file onto the canvas: its rectangle, cut to the
// canvas, through its colour map, leaving transparent pixels and indices
// outside the map as they are.
void DrawImage(const SavedImage& image, const ColorMapObject& map, int transparent, Surface& canvas) {
  const GifImageDesc& desc = image.ImageDesc;
  if (!image.RasterBits || desc.Width <= 0 || desc.Height <= 0) return;
  // The map as 16-bit colours; -1 for what is not drawn.
  std::array<int32_t, 256> colours;
  colours.fill(-1);
  for (int i = 0; i < std::min(map.ColorCount, 256); ++i) {
    const GifColorType& c = map.Colors[i];
    colours[i] = Rgb565(c.Red, c.Green, c.Blue);
  }
  if (transparent >= 0 && transparent < 256) colours[transparent] = -1;
  const int left = std::max(desc.Left, 0);
  const int right = std::min(desc.Left + desc.Width, canvas.width());
  for (int row = std::max(0, -desc.Top); row < desc.Height && desc.Top + row < canvas.height(); ++row) {
    const GifByteType* in = image.RasterBits + static_cast<std::size_t>(row) * desc.Width - desc.Left;
    uint16_t* out = canvas.Row(desc.Top + row);
    for (int x = left; x < right; ++x) {
      const int32_t colour = colours[in[x]];
      if (colour >= 0) out[x] = static_cast<uint16_t>(colour);
    }
  }
}

// Clears the image's rectangle (cut to the canvas) to black, the background.
void ClearImage(const GifImageDesc& desc, Surface& canvas) {
  platform::forms::FillRect(canvas, {desc.Left, desc.Top, desc.Left + desc.Width, desc.Top + desc.Height}, 0);
}

}  // namespace

std::optional<Preview> Preview::Load(const std::string& path, int width, int height, int still_frames,
                                     std::string& error) {
  int code = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.c_str(), &code));
  if (!gif) {
    error = GifErrorString(code);
    return std::nullopt;
  }
  if (DGifSlurp(gif.get()) != GIF_OK) {
    error = GifErrorString(gif->Error);
    return std::nullopt;
  }
  const int canvas_width = gif->SWidth;
  const int canvas_height = gif->SHeight;
  if (canvas_width <= 0 || canvas_height <= 0 || canvas_width > kMaxSide || canvas_height > kMaxSide ||
      gif->ImageCount <= 0) {
    error = "no picture of a usable size";
    return std::nullopt;
  }
  int fit_width = 0;
  int fit_height = 0;
  FitInto(canvas_width, canvas_height, std::max(width, 1), std::max(height, 1), fit_width, fit_height);
  if (int64_t{std::max(canvas_width * canvas_height, fit_width * fit_height)} * gif->ImageCount >
      kMaxDecodedPixels) {
    error = "too many pictures";
    return std::nullopt;
  }

  Preview preview;
  Surface canvas(canvas_width, canvas_height);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif.get(), i, &control);  // leaves the defaults when there is none
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    Surface before;
    if (control.DisposalMode == DISPOSE_PREVIOUS) before = canvas;
    if (map) DrawImage(image, *map, control.TransparentColor, canvas);

    Frame frame;
    frame.picture = fit_width == canvas_width && fit_height == canvas_height
                        ? canvas
                        : platform::forms::ScaledNearest(canvas, fit_width, fit_height);
    frame.seconds = control.DelayTime / 100.0;
    if (i < still_frames) frame.seconds = std::max(frame.seconds, kStillSeconds);
    preview.length_ += frame.seconds;
    preview.frames_.push_back(std::move(frame));

    if (control.DisposalMode == DISPOSE_BACKGROUND) ClearImage(image.ImageDesc, canvas);
    if (control.DisposalMode == DISPOSE_PREVIOUS) canvas = std::move(before);
  }
  return preview;
}

int Preview::FrameAt(double seconds) const {
  if (frames_.empty() || !(length_ > 0) || !(seconds > 0)) return 0;
  double into = std::fmod(seconds, length_);
  for (int i = 0; i < frame_count(); ++i) {
    if (into < frames_[i].seconds) return i;
    into -= frames_[i].seconds;
  }
  return frame_count() - 1;
}

}  // namespace gallery
