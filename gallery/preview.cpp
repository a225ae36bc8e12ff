#include "gallery/preview.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/formats/gif_recorder.h"

namespace gallery {

namespace {

using platform::forms::Rect;
using platform::forms::Rgb565;
using platform::forms::Surface;

// Bounds that keep a broken or hostile file from taking all memory or time:
// each is checked from the image descriptors, before pixels are decoded.
constexpr int kMaxSide = 2048;                             // of the screen (8 MiB as a canvas)
constexpr int kMaxImages = 1000;
constexpr int64_t kMaxDecodedPixels = int64_t{1} << 26;    // all images together
constexpr int64_t kMaxStoredBytes = int64_t{64} << 20;     // the fitted pictures kept

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

// giflib's message for an error code; it has none for some failures.
std::string GifReason(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "unknown error";
}

// The size at which a picture of the shape width x height fits into the box.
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

// Whether the file's screen has a size a preview can use.
bool UsableScreen(const GifFileType& gif) {
  return gif.SWidth > 0 && gif.SHeight > 0 && gif.SWidth <= kMaxSide && gif.SHeight <= kMaxSide;
}

// The size the pictures of a canvas are kept at.
struct Fitted {
  int width = 0, height = 0;
  int64_t bytes() const { return int64_t{width} * height * int64_t{sizeof(uint16_t)}; }
};

// Fitted into a box of width x height, at the shape asked for.
Fitted FitCanvas(const Surface& canvas, Preview::Shape shape, int width, int height) {
  // A monitor shows the picture as wide as its pixels and 3/4 as high.
  const int shown_height =
      shape == Preview::Shape::kMonitor ? std::max(1, canvas.width() * 3 / 4) : canvas.height();
  Fitted fit;
  FitInto(canvas.width(), shown_height, std::max(width, 1), std::max(height, 1), fit.width, fit.height);
  return fit;
}

// A graphic control block as it is when the file gives none.
GraphicsControlBlock NoControl() {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSAL_UNSPECIFIED;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  return control;
}

// Whether an application extension's first block names the recorder's mark
// of a wait for a key.
bool IsWaitMark(const GifByteType* block) {
  const std::string_view mark = platform::host::kWaitForKeyExtension;
  return block[0] == mark.size() && std::memcmp(block + 1, mark.data(), mark.size()) == 0;
}

// What the extensions before an image say of it.
struct ImageControl {
  GraphicsControlBlock control = NoControl();
  bool have_control = false;
  bool waits = false;
};

// Reads an extension record to its end; the first graphic control block
// before an image is the one that applies to it, and a wait mark before it
// marks it.
bool ReadExtension(GifFileType& gif, ImageControl& image) {
  int function = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(&gif, &function, &block) == GIF_ERROR) return false;
  if (function == GRAPHICS_EXT_FUNC_CODE && block && !image.have_control) {
    image.have_control = DGifExtensionToGCB(block[0], block + 1, &image.control) == GIF_OK;
  }
  if (function == APPLICATION_EXT_FUNC_CODE && block && IsWaitMark(block)) image.waits = true;
  while (block) {
    if (DGifGetExtensionNext(&gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// The colour map as 16-bit colours; -1 for what is not drawn (transparent,
// or outside the map).
std::array<int32_t, 256> ColoursOf(const ColorMapObject* map, int transparent) {
  std::array<int32_t, 256> colours;
  colours.fill(-1);
  if (map) {
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
      const GifColorType& c = map->Colors[i];
      colours[i] = Rgb565(c.Red, c.Green, c.Blue);
    }
  }
  if (transparent >= 0 && transparent < 256) colours[transparent] = -1;
  return colours;
}

// Decodes the image whose descriptor was just read onto the canvas, row by
// row in the order the file holds them (interlaced or not).
bool DrawImage(GifFileType& gif, const std::array<int32_t, 256>& colours, Surface& canvas) {
  const GifImageDesc& desc = gif.Image;
  std::vector<GifByteType> row(static_cast<std::size_t>(desc.Width));
  auto draw_row = [&](int y) {
    if (DGifGetLine(&gif, row.data(), desc.Width) == GIF_ERROR) return false;
    uint16_t* out = canvas.Row(desc.Top + y) + desc.Left;
    for (int x = 0; x < desc.Width; ++x) {
      const int32_t colour = colours[row[x]];
      if (colour >= 0) out[x] = static_cast<uint16_t>(colour);
    }
    return true;
  };
  if (!desc.Interlace) {
    for (int y = 0; y < desc.Height; ++y) {
      if (!draw_row(y)) return false;
    }
    return true;
  }
  constexpr int kFirst[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kFirst[pass]; y < desc.Height; y += kStep[pass]) {
      if (!draw_row(y)) return false;
    }
  }
  return true;
}

// Why an image cannot be drawn on the canvas, or nothing.
std::optional<std::string> RefusalOf(const GifImageDesc& desc, const Surface& canvas) {
  if (desc.Width <= 0 || desc.Height <= 0) return "an image of no pixels";
  if (desc.Width > canvas.width() || desc.Height > canvas.height()) return "an image larger than the screen";
  if (desc.Left < 0 || desc.Top < 0 || desc.Left > canvas.width() - desc.Width ||
      desc.Top > canvas.height() - desc.Height) {
    return "an image outside the screen";
  }
  return std::nullopt;
}

// Reads the records up to the next image's descriptor, with the extensions
// before it; `at_end` at the file's end. The reason when that failed.
std::optional<std::string> ReadToImage(GifFileType& gif, ImageControl& image, bool& at_end) {
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(&gif, &type) == GIF_ERROR) return GifReason(gif.Error);
    if (type == TERMINATE_RECORD_TYPE) {
      at_end = true;
      return std::nullopt;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif, image)) return GifReason(gif.Error);
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return "not a GIF record";
    if (DGifGetImageDesc(&gif) == GIF_ERROR) return GifReason(gif.Error);
    return std::nullopt;
  }
}

// Why one more image, the images' pixels now `decoded_pixels`, would be more
// than a preview keeps (`frames` pictures kept so far at the fitted size), or nothing.
std::optional<std::string> RefusalOfMore(int frames, int64_t decoded_pixels, const Fitted& fit) {
  if (frames >= kMaxImages) return "more than " + std::to_string(kMaxImages) + " images";
  if (decoded_pixels > kMaxDecodedPixels) return "too many pixels to decode";
  if ((frames + 1) * fit.bytes() > kMaxStoredBytes) return "too many pictures to keep";
  return std::nullopt;
}

// Draws the image whose descriptor was just read onto the canvas and gives
// the picture it shows then at the fitted size (nothing when the image could
// not be decoded); the canvas is left as the image's disposal asks.
std::optional<Surface> DrawnPicture(GifFileType& gif, const GraphicsControlBlock& control, Surface& canvas,
                                    const Fitted& fit) {
  const GifImageDesc& desc = gif.Image;
  // What the image covers, when it is to be put back after the frame.
  const Rect area{desc.Left, desc.Top, desc.Left + desc.Width, desc.Top + desc.Height};
  Surface before;
  if (control.DisposalMode == DISPOSE_PREVIOUS) {
    before = Surface(desc.Width, desc.Height);
    platform::forms::Copy(canvas, area, before, 0, 0);
  }
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif.SColorMap;
  if (!DrawImage(gif, ColoursOf(map, control.TransparentColor), canvas)) return std::nullopt;

  Surface picture = fit.width == canvas.width() && fit.height == canvas.height()
                        ? canvas
                        : platform::forms::ScaledNearest(canvas, fit.width, fit.height);
  if (control.DisposalMode == DISPOSE_BACKGROUND) platform::forms::FillRect(canvas, area, 0);
  if (control.DisposalMode == DISPOSE_PREVIOUS) {
    platform::forms::Copy(before, {0, 0, desc.Width, desc.Height}, canvas, desc.Left, desc.Top);
  }
  return picture;
}

}  // namespace

std::optional<Preview> Preview::Load(const std::string& path, int width, int height, std::string& error,
                                     Shape shape) {
  auto fail = [&error](std::string reason) {
    error = std::move(reason);
    return std::nullopt;
  };
  int code = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.c_str(), &code));
  if (!gif) return fail(GifReason(code));
  if (!UsableScreen(*gif)) return fail("no picture of a usable size");
  Surface canvas(gif->SWidth, gif->SHeight);
  const Fitted fit = FitCanvas(canvas, shape, width, height);

  Preview preview;
  int64_t decoded_pixels = 0;
  for (;;) {
    ImageControl image;
    bool at_end = false;
    if (auto failure = ReadToImage(*gif, image, at_end)) return fail(*failure);
    if (at_end) break;
    const GifImageDesc& desc = gif->Image;
    if (auto refusal = RefusalOf(desc, canvas)) return fail(*refusal);
    decoded_pixels += int64_t{desc.Width} * desc.Height;
    if (auto refusal = RefusalOfMore(preview.frame_count(), decoded_pixels, fit)) return fail(*refusal);
    std::optional<Surface> picture = DrawnPicture(*gif, image.control, canvas, fit);
    if (!picture) return fail(GifReason(gif->Error));
    const double seconds = image.waits ? kHeldSeconds : image.control.DelayTime / 100.0;
    preview.frames_.push_back({std::move(*picture), seconds, image.waits});
  }
  if (preview.frames_.empty()) return fail("no image in the file");
  preview.frames_.back().seconds = kHeldSeconds;
  for (const Frame& frame : preview.frames_) preview.length_ += frame.seconds;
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
