#include "platform/host/formats/gif_recorder.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "common/short_names.h"
#include "platform/machine/beam.h"
#include "platform/host/formats/atomic_file.h"
#include "platform/host/formats/gif_lzw.h"

namespace platform::host {

// The GIF being written, into a temporary file that takes the recording's
// name at Finish; what a run that stops midway leaves is the file that was there.
struct GifRecorder::GifFile {
  explicit GifFile(const std::string& path) : target(path) {}
  // Ends giflib's writing (closing the descriptor); false when that failed.
  bool Close() {
    if (!gif) return true;
    int code = 0;
    const bool closed = EGifCloseFile(gif, &code) != GIF_ERROR;
    gif = nullptr;
    return closed;
  }
  GifFileType* gif = nullptr;
  AtomicFile target;
};

namespace {

constexpr int kHoldLastFrameCentiseconds = 200;

using Colour = uint32_t;

// The 8-bit red, green and blue of each palette entry, packed in one number
// (black for a palette not there yet).
std::array<Colour, 256> ColoursOf(const std::vector<uint8_t>& palette) {
  std::array<Colour, 256> colours{};
  for (std::size_t i = 0; i < 256 && i * 3 + 2 < palette.size(); ++i) {
    colours[i] = Colour{palette[i * 3]} << 16 | Colour{palette[i * 3 + 1]} << 8 | palette[i * 3 + 2];
  }
  return colours;
}

uint8_t Expand5(unsigned v) { return static_cast<uint8_t>((v * 255 * 2 + 31) / 62); }
uint8_t Expand6(unsigned v) { return static_cast<uint8_t>((v * 255 * 2 + 63) / 126); }

std::array<uint8_t, 3> Rgb888(uint16_t pixel) {
  return {Expand5(pixel >> 11), Expand6((pixel >> 5) & 63), Expand5(pixel & 31)};
}

// A scanned picture whose rows show more than one palette, as 256 colours:
// every colour it shows, exactly, when there are at most 256 of them (as
// there are when a DAC change leaves most entries as they were); else the
// 256 shown by the most pixels, the others shown as the nearest of those.
void ColoursOfBands(const ScannedPicture& scanned, std::vector<uint8_t>& indices, std::vector<uint8_t>& palette) {
  auto rgb = [](const Rgb6& e) {
    return uint32_t{Expand6To8(e.red)} << 16 | uint32_t{Expand6To8(e.green)} << 8 | Expand6To8(e.blue);
  };
  // Every pixel's colour, 8-bit red, green, blue packed, and how many pixels show each colour.
  std::vector<uint32_t> colour_of(kPictureBytes);
  std::map<uint32_t, uint32_t> count;
  for (int row = 0; row < kScreenHeight; ++row) {
    const Palette& entries = scanned.PaletteOf(row);
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::size_t at = static_cast<std::size_t>(row) * kScreenWidth + x;
      colour_of[at] = rgb(entries.entries[scanned.pixels->bytes[at]]);
      ++count[colour_of[at]];
    }
  }
  std::vector<std::pair<uint32_t, uint32_t>> by_count;  // (pixels, colour), most pixels first
  for (const auto& [colour, pixels] : count) by_count.emplace_back(pixels, colour);
  std::stable_sort(by_count.begin(), by_count.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (by_count.size() > 256) by_count.resize(256);
  palette.assign(256 * 3, 0);
  std::map<uint32_t, uint8_t> index_of;
  for (std::size_t i = 0; i < by_count.size(); ++i) {
    const uint32_t colour = by_count[i].second;
    index_of[colour] = static_cast<uint8_t>(i);
    palette[i * 3 + 0] = static_cast<uint8_t>(colour >> 16);
    palette[i * 3 + 1] = static_cast<uint8_t>(colour >> 8);
    palette[i * 3 + 2] = static_cast<uint8_t>(colour);
  }
  for (const auto& entry : count) {
    const uint32_t colour = entry.first;
    if (index_of.count(colour)) continue;
    auto distance = [&](std::size_t i) {
      int sum = 0;
      for (int c = 0; c < 3; ++c) {
        const int d = static_cast<int>((colour >> (16 - 8 * c)) & 0xFF) - palette[i * 3 + c];
        sum += d * d;
      }
      return sum;
    };
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < by_count.size(); ++i) {
      if (distance(i) < distance(nearest)) nearest = i;
    }
    index_of[colour] = static_cast<uint8_t>(nearest);
  }
  indices.resize(kPictureBytes);
  for (std::size_t i = 0; i < kPictureBytes; ++i) indices[i] = index_of[colour_of[i]];
}

// A box of the median cut: the distinct colours [begin, end) of the sorted list.
struct ColourBox {
  std::size_t begin, end;
  int range = -1;  // the widest channel's spread, -1 when the box cannot be split
  int axis = 0;
};

int Channel(uint16_t colour, int axis) { return Rgb888(colour)[axis]; }

// The box with its widest channel found (none when it holds fewer than two colours).
ColourBox Measure(ColourBox box, const std::vector<uint16_t>& colours) {
  if (box.end - box.begin < 2) return box;
  for (int a = 0; a < 3; ++a) {
    int lo = 255, hi = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      lo = std::min<int>(lo, Channel(colours[i], a));
      hi = std::max<int>(hi, Channel(colours[i], a));
    }
    if (hi - lo > box.range) {
      box.range = hi - lo;
      box.axis = a;
    }
  }
  return box;
}

// Sorts the box's colours along its widest channel and gives where its second
// half starts: after the colours that show half its pixels.
std::size_t PixelMedian(const ColourBox& box, std::vector<uint16_t>& colours, const std::vector<uint32_t>& histogram) {
  std::sort(colours.begin() + box.begin, colours.begin() + box.end,
            [&](uint16_t a, uint16_t b) { return Channel(a, box.axis) < Channel(b, box.axis); });
  uint64_t total = 0;
  for (std::size_t i = box.begin; i < box.end; ++i) total += histogram[colours[i]];
  uint64_t seen = 0;
  std::size_t split = box.begin + 1;
  for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
    seen += histogram[colours[i]];
    split = i + 1;
    if (seen * 2 >= total) break;
  }
  return split;
}

// Median cut: splits the box with the widest channel at its pixel median
// until there are 256 boxes or no box can be split.
std::vector<ColourBox> MedianCut(std::vector<uint16_t>& colours, const std::vector<uint32_t>& histogram) {
  std::vector<ColourBox> boxes{Measure({0, colours.size()}, colours)};
  while (boxes.size() < 256) {
    auto pick = std::max_element(boxes.begin(), boxes.end(),
                                 [](const ColourBox& a, const ColourBox& b) { return a.range < b.range; });
    if (pick->range <= 0) break;
    const ColourBox box = *pick;
    const std::size_t split = PixelMedian(box, colours, histogram);
    *pick = Measure({box.begin, split}, colours);
    boxes.push_back(Measure({split, box.end}, colours));
  }
  return boxes;
}

// Each box becomes a palette entry, the pixel-weighted mean of its colours;
// gives the entry of every 16-bit colour.
std::vector<uint8_t> PaletteOfBoxes(const std::vector<ColourBox>& boxes, const std::vector<uint16_t>& colours,
                                    const std::vector<uint32_t>& histogram, std::vector<uint8_t>& palette) {
  palette.assign(256 * 3, 0);
  std::vector<uint8_t> index_of(65536, 0);
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    uint64_t sum[3] = {0, 0, 0}, weight = 0;
    for (std::size_t i = boxes[b].begin; i < boxes[b].end; ++i) {
      std::array<uint8_t, 3> rgb = Rgb888(colours[i]);
      for (int a = 0; a < 3; ++a) sum[a] += uint64_t{rgb[a]} * histogram[colours[i]];
      weight += histogram[colours[i]];
      index_of[colours[i]] = static_cast<uint8_t>(b);
    }
    for (int a = 0; a < 3; ++a) {
      palette[b * 3 + a] = static_cast<uint8_t>(weight ? (sum[a] + weight / 2) / weight : 0);
    }
  }
  return index_of;
}

}  // namespace

void QuantiseRgb565(const uint16_t* pixels, int count, std::vector<uint8_t>& indices,
                    std::vector<uint8_t>& palette) {
  // How many pixels show each colour, and the colours shown.
  std::vector<uint32_t> histogram(65536, 0);
  for (int i = 0; i < count; ++i) ++histogram[pixels[i]];
  std::vector<uint16_t> colours;
  for (uint32_t c = 0; c < 65536; ++c) {
    if (histogram[c] != 0) colours.push_back(static_cast<uint16_t>(c));
  }
  const std::vector<ColourBox> boxes = MedianCut(colours, histogram);
  const std::vector<uint8_t> index_of = PaletteOfBoxes(boxes, colours, histogram, palette);
  indices.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) indices[i] = index_of[pixels[i]];
}

GifRecorder::GifRecorder(std::string path) : path_(std::move(path)), file_(std::make_unique<GifFile>(path_)) {}

GifRecorder::~GifRecorder() { file_->Close(); }  // the temporary file goes with file_

GifRecorder::Picture GifRecorder::Convert(const Frame& frame, double seconds) {
  Picture picture;
  picture.seconds = seconds;
  if (frame.kind == FrameKind::kRgb565) {
    picture.width = frame.width;
    picture.height = frame.height;
    picture.from_surface = true;
    int count = frame.width * frame.height;
    QuantiseRgb565(frame.rgb565, count, picture.indices, picture.palette);
    return picture;
  }
  picture.width = kScreenWidth;
  picture.height = kScreenHeight;
  picture.palette.assign(256 * 3, 0);
  // What the display shows: the beam's picture where there is one.
  const ScannedPicture* scanned = frame.kind == FrameKind::kIndexed && frame.beam ? &frame.beam->picture() : nullptr;
  if (scanned && !scanned->OnePalette()) {
    ColoursOfBands(*scanned, picture.indices, picture.palette);
  } else if (frame.kind == FrameKind::kIndexed) {
    const Page& pixels = scanned ? *scanned->pixels : *frame.video;
    const Palette& palette = scanned ? scanned->palettes.front() : *frame.palette;
    picture.indices.assign(pixels.bytes, pixels.bytes + kPictureBytes);
    for (int i = 0; i < 256; ++i) {
      const Rgb6& e = palette.entries[i];
      picture.palette[i * 3 + 0] = Expand6To8(e.red);
      picture.palette[i * 3 + 1] = Expand6To8(e.green);
      picture.palette[i * 3 + 2] = Expand6To8(e.blue);
    }
  } else {
    picture.indices.assign(kPictureBytes, 0);  // text mode shows black
  }
  return picture;
}

bool GifRecorder::SameLook(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.indices.size() != b.indices.size()) return false;
  const std::array<Colour, 256> in_a = ColoursOf(a.palette);
  const std::array<Colour, 256> in_b = ColoursOf(b.palette);
  for (std::size_t i = 0; i < a.indices.size(); ++i) {
    if (in_a[a.indices[i]] != in_b[b.indices[i]]) return false;
  }
  return true;
}

void GifRecorder::Add(const Frame& frame, double seconds) {
  if (failed_) return;
  // The timer wraps at midnight; the recording's clock runs on.
  if (have_pending_ && seconds + wrap_ < last_seconds_ - 43200) wrap_ += 86400;
  last_seconds_ = seconds + wrap_;
  if (frame.kind == FrameKind::kText && have_pending_ && pending_.from_surface) {
    return;  // a display restored at the end: keep the last picture of the display
  }
  Picture picture = Convert(frame, last_seconds_);
  if (have_pending_ && SameLook(picture, pending_)) return;

  if (have_pending_ && (picture.width != pending_.width || picture.height != pending_.height)) {
    // Another size: start again with this picture, in a new file.
    file_->Close();
    file_->target.Discard();
    have_pending_ = false;
  }
  if (!have_pending_) {
    start_seconds_ = picture.seconds;
    written_centiseconds_ = 0;
    canvas_ = Picture{};
    pending_ = std::move(picture);
    have_pending_ = true;
    return;
  }
  auto end = static_cast<int64_t>(std::llround((picture.seconds - start_seconds_) * 100));
  int64_t delay = end - written_centiseconds_;
  if (delay > 0) {
    if (!Write(pending_, static_cast<int>(std::min<int64_t>(delay, 65535)))) return;
    written_centiseconds_ = end;
  }
  // A picture replaced within the same hundredth of a second was never seen.
  pending_ = std::move(picture);
}

namespace {

// The entries of a colour table of so many colours: a power of two, at
// least 2 (the fewest bits that hold them).
std::size_t TableEntries(std::size_t colours) {
  std::size_t size = 2;
  while (size < colours) size *= 2;
  return size;
}

// A colour table as giflib takes it: its colours, padded with black.
ColorMapObject* MakeMap(const std::vector<Colour>& colours) {
  const std::size_t size = TableEntries(colours.size());
  std::vector<GifColorType> entries(size, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < colours.size(); ++i) {
    entries[i] = {static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                  static_cast<GifByteType>(colours[i])};
  }
  return GifMakeMapObject(static_cast<int>(size), entries.data());
}

// The fewest bits of a code size for a table of so many entries (at least 2,
// as GIF asks).
int CodeSize(std::size_t entries) {
  int bits = 2;
  while ((std::size_t{1} << bits) < entries) ++bits;
  return bits;
}

// The image data of the pixels, the smaller of the two ways with a full table.
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& pixels, int code_size) {
  std::vector<uint8_t> cleared = GifLzw(pixels, code_size, FullTable::kClear);
  std::vector<uint8_t> kept = GifLzw(pixels, code_size, FullTable::kKeep);
  return kept.size() < cleared.size() ? kept : cleared;
}

}  // namespace

bool GifRecorder::Open(const Picture& first) {
  int error = 0;
  // Opened here rather than by giflib, which creates files readable by their owner only.
  const int fd = file_->target.Open();
  if (fd < 0) {
    error_ = std::string("cannot write ") + path_ + ": " + file_->target.OpenError();
    failed_ = true;
    return false;
  }
  file_->gif = EGifOpenFileHandle(fd, &error);
  if (!file_->gif) {
    close(fd);
    file_->target.Discard();
    error_ = std::string("cannot write ") + path_ + ": " + GifErrorString(error);
    failed_ = true;
    return false;
  }
  EGifSetGifVersion(file_->gif, true);
  // The global table: the colours the first picture shows.
  global_.clear();
  global_index_.clear();
  const std::array<Colour, 256> shown = ColoursOf(first.palette);
  std::array<bool, 256> used{};
  for (uint8_t index : first.indices) used[index] = true;
  for (int i = 0; i < 256; ++i) {
    if (used[i] && global_index_.emplace(shown[i], static_cast<uint8_t>(global_.size())).second) {
      global_.push_back(shown[i]);
    }
  }
  errno = 0;
  ColorMapObject* map = MakeMap(global_);
  const bool described = map && EGifPutScreenDesc(file_->gif, first.width, first.height, 8, 0, map) != GIF_ERROR;
  GifFreeMapObject(map);
  if (!described) {
    Fail();
    return false;
  }
  // Play in a loop.
  static const unsigned char kNetscape[] = "NETSCAPE2.0";
  static const unsigned char kLoopForever[] = {1, 0, 0};
  EGifPutExtensionLeader(file_->gif, APPLICATION_EXT_FUNC_CODE);
  EGifPutExtensionBlock(file_->gif, 11, kNetscape);
  EGifPutExtensionBlock(file_->gif, 3, kLoopForever);
  EGifPutExtensionTrailer(file_->gif);
  return true;
}

namespace {

// A rectangle of pixels, its bounds included.
struct Rectangle {
  int left, top, right, bottom;
};

// The smallest rectangle holding every pixel that `changed` (by its offset);
// one pixel when none did (the canvas shows it already: its change came unseen).
template <typename Changed>
Rectangle ChangedRectangle(int width, int height, const Changed& changed) {
  Rectangle box{width, height, -1, -1};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!changed(static_cast<std::size_t>(y) * width + x)) continue;
      box.top = std::min(box.top, y);
      box.bottom = y;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
    }
  }
  if (box.right < 0) return {0, 0, 0, 0};
  return box;
}

// The offsets of the rectangle's pixels in a picture `width` wide, row by row.
std::vector<std::size_t> PixelsOf(const Rectangle& box, int width) {
  std::vector<std::size_t> pixel_at;
  pixel_at.reserve(static_cast<std::size_t>(box.right - box.left + 1) * (box.bottom - box.top + 1));
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) pixel_at.push_back(static_cast<std::size_t>(y) * width + x);
  }
  return pixel_at;
}

// What a frame draws, pixel by pixel: the picture's palette entry, or
// kLeftAsItWas for a pixel the canvas shows already.
constexpr int kLeftAsItWas = -1;

// A table of just the colours drawn, in the order of their entries, and the
// index of each colour there.
struct ColourTable {
  std::vector<Colour> colours;
  std::map<Colour, uint8_t> index_of;
};

ColourTable TableOfDrawn(const std::vector<int>& drawn, const std::array<Colour, 256>& colours) {
  std::array<bool, 256> is_drawn{};
  for (const int entry : drawn) {
    if (entry != kLeftAsItWas) is_drawn[entry] = true;
  }
  ColourTable table;
  for (int i = 0; i < 256; ++i) {
    if (is_drawn[i] && table.index_of.emplace(colours[i], static_cast<uint8_t>(table.colours.size())).second) {
      table.colours.push_back(colours[i]);
    }
  }
  return table;
}

// An entry of a table of `size` colours that no colour drawn has (`taken`):
// one the table does not use, a padding entry, or, in a table of the frame's
// own, one more; -1 when there is none.
int FreeEntry(const std::array<bool, 256>& taken, std::size_t size, bool own_table) {
  for (std::size_t i = 0; i < TableEntries(size); ++i) {
    if (!taken[i]) return static_cast<int>(i);
  }
  if (own_table && size < 256) return static_cast<int>(size);
  return NO_TRANSPARENT_COLOR;
}

// A frame's table (grown to hold its transparent entry) and image data, and
// the bytes they take in the file.
struct Drawing {
  std::vector<Colour> table;
  bool own_table = false;  // written with the frame; else the global table
  int transparent = NO_TRANSPARENT_COLOR;
  int code_size = 0;
  std::vector<uint8_t> data;
  std::size_t bytes = 0;
};

// What is drawn, as entries of `table` (`index_of` gives each colour's), the
// pixels left as they were as a transparent entry when `transparency`; none
// when the table has no entry left for it.
std::optional<Drawing> DrawnWith(const std::vector<int>& drawn, const std::array<Colour, 256>& colours,
                                 const std::vector<Colour>& table, const std::map<Colour, uint8_t>& index_of,
                                 bool own_table, bool transparency) {
  std::array<uint8_t, 256> entry{};
  std::array<bool, 256> taken{};
  for (const int index : drawn) {
    if (index == kLeftAsItWas) continue;
    entry[index] = index_of.at(colours[index]);
    taken[entry[index]] = true;
  }
  Drawing drawing;
  drawing.table = table;
  if (transparency) {
    drawing.transparent = FreeEntry(taken, table.size(), own_table);
    if (drawing.transparent < 0) return std::nullopt;
    drawing.table.resize(std::max(table.size(), static_cast<std::size_t>(drawing.transparent) + 1), 0);
  }
  std::vector<uint8_t> pixels(drawn.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    pixels[i] = drawn[i] == kLeftAsItWas ? static_cast<uint8_t>(drawing.transparent) : entry[drawn[i]];
  }
  drawing.own_table = own_table;
  drawing.code_size = CodeSize(TableEntries(drawing.table.size()));
  drawing.data = Compressed(pixels, drawing.code_size);
  drawing.bytes = drawing.data.size() + (own_table ? 3 * TableEntries(drawing.table.size()) : 0);
  return drawing;
}

// The palette entries of the pixels at `pixel_at` as a frame draws them:
// with `transparency`, those the canvas shows already are left as they were.
template <typename Changed>
std::vector<int> DrawnPixels(const std::vector<uint8_t>& indices, const std::vector<std::size_t>& pixel_at,
                             bool transparency, const Changed& changed) {
  std::vector<int> drawn(pixel_at.size());
  for (std::size_t i = 0; i < pixel_at.size(); ++i) {
    drawn[i] = transparency && !changed(pixel_at[i]) ? kLeftAsItWas : indices[pixel_at[i]];
  }
  return drawn;
}

// What is drawn in the fewest bytes: with the global table where it holds
// the colours drawn, or with a table of just those.
std::optional<Drawing> SmallestDrawing(const std::vector<int>& drawn, const std::array<Colour, 256>& colours,
                                       const std::vector<Colour>& global, const std::map<Colour, uint8_t>& global_index,
                                       bool transparency) {
  const ColourTable local = TableOfDrawn(drawn, colours);
  const bool in_global = std::all_of(local.colours.begin(), local.colours.end(),
                                     [&](Colour colour) { return global_index.count(colour) != 0; });
  std::optional<Drawing> best;
  if (in_global) best = DrawnWith(drawn, colours, global, global_index, false, transparency);
  std::optional<Drawing> own = DrawnWith(drawn, colours, local.colours, local.index_of, true, transparency);
  if (own && (!best || own->bytes < best->bytes)) best = std::move(own);
  return best;
}

}  // namespace

GifRecorder::FrameEncoding GifRecorder::Encode(const Picture& picture) const {
  const std::array<Colour, 256> colours = ColoursOf(picture.palette);
  const std::array<Colour, 256> under = ColoursOf(canvas_.palette);
  const bool over_canvas = canvas_.width == picture.width && canvas_.height == picture.height;
  auto changed = [&](std::size_t at) { return colours[picture.indices[at]] != under[canvas_.indices[at]]; };

  // Only the rectangle whose colours differ from the frames so far (all of a first picture).
  const Rectangle box = over_canvas ? ChangedRectangle(picture.width, picture.height, changed)
                                    : Rectangle{0, 0, picture.width - 1, picture.height - 1};
  const std::vector<std::size_t> pixel_at = PixelsOf(box, picture.width);

  // Written both ways (every pixel, or those the canvas shows already as a
  // transparent index), each with the global table where it holds the colours
  // drawn and with a table of just those: the fewest bytes win.
  std::optional<Drawing> best;
  for (const bool transparency : {false, true}) {
    if (transparency && !over_canvas) continue;
    std::optional<Drawing> drawing = SmallestDrawing(DrawnPixels(picture.indices, pixel_at, transparency, changed),
                                                     colours, global_, global_index_, transparency);
    if (drawing && (!best || drawing->bytes < best->bytes)) best = std::move(drawing);
  }
  FrameEncoding frame;
  frame.left = box.left, frame.top = box.top;
  frame.width = box.right - box.left + 1, frame.height = box.bottom - box.top + 1;
  if (best->own_table) frame.table = std::move(best->table);
  frame.transparent = best->transparent;
  frame.code_size = best->code_size;
  frame.data = std::move(best->data);
  return frame;
}

bool GifRecorder::Write(const Picture& picture, int delay_centiseconds) {
  if (!file_->gif && !Open(picture)) return false;
  const FrameEncoding frame = Encode(picture);
  errno = 0;  // what a failed write leaves there is its reason
  bool ok = true;
  if (picture.waits) {
    static const unsigned char kWaited[] = {1};
    ok = EGifPutExtensionLeader(file_->gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
         EGifPutExtensionBlock(file_->gif, static_cast<int>(kWaitForKeyExtension.size()),
                               kWaitForKeyExtension.data()) != GIF_ERROR &&
         EGifPutExtensionBlock(file_->gif, 1, kWaited) != GIF_ERROR &&
         EGifPutExtensionTrailer(file_->gif) != GIF_ERROR;
  }
  // The pixels the frame leaves transparent stay as the frames before drew them.
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay_centiseconds;
  control.TransparentColor = frame.transparent;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  ok = ok && EGifPutExtension(file_->gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR;

  ColorMapObject* map = frame.table.empty() ? nullptr : MakeMap(frame.table);
  if (!map && file_->gif->Image.ColorMap) {
    // giflib lets go of the image before's own table without freeing it when this one has none.
    GifFreeMapObject(file_->gif->Image.ColorMap);
    file_->gif->Image.ColorMap = nullptr;
  }
  ok = ok && (frame.table.empty() || map) &&
       EGifPutImageDesc(file_->gif, frame.left, frame.top, frame.width, frame.height, false, map) != GIF_ERROR;
  GifFreeMapObject(map);
  // giflib has written the code size; the data goes as it is, block by block.
  for (std::size_t at = 0; ok && at < frame.data.size(); at += frame.data[at] + 1u) {
    ok = (at == 0 ? EGifPutCode(file_->gif, frame.code_size, &frame.data[at])
                  : EGifPutCodeNext(file_->gif, &frame.data[at])) != GIF_ERROR;
  }
  ok = ok && EGifPutCodeNext(file_->gif, nullptr) != GIF_ERROR;
  if (!ok) {
    Fail();
    return false;
  }
  canvas_ = picture;
  return true;
}

void GifRecorder::Fail() {
  // giflib's own reason ("Failed to write to given file") says less than the system's.
  const int system_error = errno;
  failed_ = true;
  error_ = "cannot write " + path_;
  if (system_error != 0) error_ += std::string(": ") + std::strerror(system_error);
  file_->Close();
  file_->target.Discard();
}

bool GifRecorder::Finish(std::string& error) {
  if (!failed_ && have_pending_) Write(pending_, kHoldLastFrameCentiseconds);
  have_pending_ = false;
  if (file_->gif && !failed_) {
    errno = 0;
    if (!file_->Close() || !file_->target.Commit()) Fail();
  }
  error = error_;
  return !failed_;
}

}  // namespace platform::host
