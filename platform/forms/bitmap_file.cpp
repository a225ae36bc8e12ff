#include "platform/forms/bitmap_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <fstream>
#include <vector>

namespace platform::forms {

namespace {

// The header fields of a bitmap file, as far as the reader looks: the file
// header (14 bytes), the info header's 40 and the bit fields after them.
constexpr std::size_t kHeaderBytes = 70;

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;

uint32_t U16(const uint8_t* bytes) { return static_cast<uint32_t>(bytes[0] | bytes[1] << 8); }
uint32_t U32(const uint8_t* bytes) { return U16(bytes) | U16(bytes + 2) << 16; }

uint16_t Pack565(uint32_t red, uint32_t green, uint32_t blue) {
  return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
}

// The file read from a position on, through a buffer. Every position and
// count is a 64-bit number checked against the file's size, whatever the
// width of size_t.
class FileBytes {
 public:
  explicit FileBytes(const std::filesystem::path& file) : in_(file, std::ios::binary | std::ios::ate) {
    size_ = in_ ? static_cast<uint64_t>(static_cast<std::streamoff>(in_.tellg())) : 0;
  }
  uint64_t size() const { return size_; }
  void Seek(uint64_t at) {
    at_ = at;
    buffer_.clear();
    taken_ = 0;
  }
  void Skip(uint64_t count) { Seek(at_ + std::min(count, size_ - std::min(at_, size_))); }
  // The next byte; false at the end of the file.
  bool Next(uint8_t& byte) {
    if (taken_ == buffer_.size() && !Fill()) return false;
    byte = buffer_[taken_++];
    ++at_;
    return true;
  }
  // The next `count` bytes into `out`; false (and any of them read) when the
  // file ends first.
  bool Read(uint8_t* out, uint64_t count) {
    for (uint64_t done = 0; done < count;) {
      if (taken_ == buffer_.size() && !Fill()) return false;
      const std::size_t part = static_cast<std::size_t>(std::min<uint64_t>(count - done, buffer_.size() - taken_));
      std::copy_n(buffer_.data() + taken_, part, out + done);
      taken_ += part;
      at_ += part;
      done += part;
    }
    return true;
  }

 private:
  static constexpr uint64_t kChunk = 1 << 16;
  bool Fill() {
    if (at_ >= size_) return false;
    buffer_.resize(static_cast<std::size_t>(std::min(kChunk, size_ - at_)));
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at_));
    in_.read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(buffer_.size()));
    buffer_.resize(static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
    taken_ = 0;
    return !buffer_.empty();
  }
  std::ifstream in_;
  uint64_t size_ = 0;
  uint64_t at_ = 0;  // the position of the next byte
  std::vector<uint8_t> buffer_;
  std::size_t taken_ = 0;
};

// The layout of a picture's pixels in memory as SDL makes it for the header:
// bytes a pixel, and the red, green and blue masks of its little-endian value
// (none for a colour table index).
struct PixelLayout {
  int bytes;
  uint32_t red, green, blue;
  bool indexed() const { return red == 0; }
};

constexpr PixelLayout k555{2, 0x7C00, 0x03E0, 0x001F}, k565{2, 0xF800, 0x07E0, 0x001F},
    k444{2, 0x0F00, 0x00F0, 0x000F}, kBgr24{3, 0xFF0000, 0xFF00, 0xFF}, kRgb888{4, 0xFF0000, 0xFF00, 0xFF};

// SDL's table of known layouts: the bits a pixel and the masks a header
// gives, some of them standing for another layout's masks.
struct KnownLayout {
  uint32_t bits, red, green, blue, alpha;
  PixelLayout layout;
};
constexpr KnownLayout kKnownLayouts[] = {
    {8, 0xE0, 0x1C, 0x03, 0, {1, 0xE0, 0x1C, 0x03}},
    {12, 0x0F00, 0x00F0, 0x000F, 0, k444},
    {12, 0x000F, 0x00F0, 0x0F00, 0, {2, 0x000F, 0x00F0, 0x0F00}},
    {16, 0x7C00, 0x03E0, 0x001F, 0, k555},
    {16, 0x001F, 0x03E0, 0x7C00, 0, {2, 0x001F, 0x03E0, 0x7C00}},
    {16, 0x0F00, 0x00F0, 0x000F, 0xF000, k444},
    {16, 0xF000, 0x0F00, 0x00F0, 0x000F, {2, 0xF000, 0x0F00, 0x00F0}},
    {16, 0x000F, 0x00F0, 0x0F00, 0xF000, {2, 0x000F, 0x00F0, 0x0F00}},
    {16, 0x00F0, 0x0F00, 0xF000, 0x000F, {2, 0x00F0, 0x0F00, 0xF000}},
    {16, 0x7C00, 0x03E0, 0x001F, 0x8000, k555},
    {16, 0xF800, 0x07C0, 0x003E, 0x0001, {2, 0xF800, 0x07C0, 0x003E}},
    {16, 0x001F, 0x03E0, 0x7C00, 0x8000, {2, 0x001F, 0x03E0, 0x7C00}},
    {16, 0x003E, 0x07C0, 0xF800, 0x0001, {2, 0x003E, 0x07C0, 0xF800}},
    {16, 0xF800, 0x07E0, 0x001F, 0, k565},
    {16, 0x001F, 0x07E0, 0xF800, 0, {2, 0x001F, 0x07E0, 0xF800}},
    {16, 0x003F, 0x07C0, 0xF800, 0, k565},  // taken as 5-6-5, as SDL does
    {32, 0xFF0000, 0xFF00, 0xFF, 0, kRgb888},
    {32, 0xFF000000, 0xFF0000, 0xFF00, 0, {4, 0xFF000000, 0xFF0000, 0xFF00}},
    {32, 0xFF, 0xFF00, 0xFF0000, 0, {4, 0xFF, 0xFF00, 0xFF0000}},
    {32, 0xFF00, 0xFF0000, 0xFF000000, 0, {4, 0xFF00, 0xFF0000, 0xFF000000}},
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, kRgb888},
    {32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, {4, 0xFF000000, 0xFF0000, 0xFF00}},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, {4, 0xFF, 0xFF00, 0xFF0000}},
    {32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, {4, 0xFF00, 0xFF0000, 0xFF000000}},
    {32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, {4, 0x3FF00000, 0xFFC00, 0x3FF}},
};

// The layout of a depth whose header gives no masks (a zero red mask).
std::optional<PixelLayout> DefaultLayout(uint32_t bits) {
  switch (bits) {
    case 8:
      return PixelLayout{1, 0, 0, 0};
    case 12:
      return k444;
    case 15:
      return k555;
    case 16:
      return k565;
    case 32:
      return kRgb888;
    default:
      return std::nullopt;
  }
}

// The layout SDL picks for the bits a pixel and the masks, as its table of
// known layouts does: some mask sets stand for another layout's masks, a
// zero red mask for the depth's default; nothing for any other.
std::optional<PixelLayout> LayoutOf(uint32_t bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  // 24 bits a pixel: only the red mask tells the byte order.
  if (bits == 24 && (red == 0 || red == 0xFF0000)) return kBgr24;
  if (bits == 24 && red == 0xFF) return PixelLayout{3, 0xFF, 0xFF00, 0xFF0000};
  if (red == 0) return DefaultLayout(bits);
  // 15 bits with masks are taken as 16.
  if (bits == 15) bits = 16;
  for (const KnownLayout& known : kKnownLayouts) {
    if (known.bits == bits && known.red == red && known.green == green && known.blue == blue && known.alpha == alpha) {
      return known.layout;
    }
  }
  return std::nullopt;
}

// A component of `mask` widened to 8 bits as SDL does (the nearest value
// below of the exact scale) or, past 8 bits, its top 8 bits.
uint32_t Component(uint32_t pixel, uint32_t mask) {
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  const uint32_t value = (pixel & mask) >> shift;
  if (width >= 8) return value >> (width - 8);
  return value * 255 / ((1u << width) - 1);
}

struct Header {
  uint32_t pixels_at = 0;  // where the pixels start
  uint32_t header_size = 0;
  int64_t width = 0, height = 0;
  uint32_t bits = 0;
  uint32_t compression = kRgb;
  uint32_t colours_used = 0;
  uint32_t red = 0, green = 0, blue = 0, alpha = 0;
};

// The fields as SDL reads them: a field past the end of the file has the
// bytes that are there and zeros for the rest.
Header ParseHeader(const std::array<uint8_t, kHeaderBytes>& bytes) {
  Header h;
  h.pixels_at = U32(&bytes[10]);
  h.header_size = U32(&bytes[14]);
  if (h.header_size == 12) {
    h.width = U16(&bytes[18]);
    h.height = U16(&bytes[20]);
    h.bits = U16(&bytes[24]);
  } else if (h.header_size >= 40) {
    h.width = static_cast<int32_t>(U32(&bytes[18]));
    h.height = static_cast<int32_t>(U32(&bytes[22]));
    h.bits = U16(&bytes[28]);
    h.compression = U32(&bytes[30]);
    h.colours_used = U32(&bytes[46]);
    // The bit fields follow the 40 bytes (in the larger headers or in place of
    // the colour table); the 64-byte OS/2 2 header has none.
    if (h.compression == kBitFields && h.header_size != 64) {
      h.red = U32(&bytes[54]);
      h.green = U32(&bytes[58]);
      h.blue = U32(&bytes[62]);
      if (h.header_size >= 56) h.alpha = U32(&bytes[66]);
    }
  }
  return h;
}

// The pixels of a run-length encoded picture into `memory` (rows of `pitch`
// bytes, top row first), filled from the bottom row whichever way the header
// says the rows go, as SDL does; what lies outside is dropped, what the runs
// leave unset stays 0. False when the file ends before the end of the bitmap.
bool ReadRuns(FileBytes& file, bool four_bits, std::vector<uint8_t>& memory, int64_t pitch, int64_t height) {
  int64_t row = (height - 1) * pitch;
  int64_t column = 0;
  const auto put = [&](uint8_t value) {
    const int64_t spot = row + column++;
    if (spot >= 0 && spot < static_cast<int64_t>(memory.size())) memory[static_cast<std::size_t>(spot)] = value;
  };
  for (uint8_t count = 0, value = 0;;) {
    if (!file.Next(count)) return false;
    if (count != 0) {  // a run: `count` pixels of one value (RLE4: two alternating)
      if (!file.Next(value)) return false;
      for (int i = 0; i < count; ++i) put(four_bits ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      continue;
    }
    if (!file.Next(count)) return false;
    switch (count) {
      case 0:  // end of line
        column = 0;
        row -= pitch;
        break;
      case 1:  // end of bitmap
        return true;
      case 2: {  // delta: right, then up
        uint8_t right, up;
        if (!file.Next(right) || !file.Next(up)) return false;
        column += right;
        row -= up * pitch;
        break;
      }
      default: {  // `count` pixels as they stand, padded to a 16-bit boundary
        const int bytes = four_bits ? (count + 1) / 2 : count;
        for (int i = 0; i < count; ++i) {
          if ((!four_bits || i % 2 == 0) && !file.Next(value)) return false;
          put(four_bits ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
        }
        if (bytes % 2 == 1 && !file.Next(value)) return false;
      }
    }
  }
}

// The layout of the pixels for the header: its masks, or the defaults of
// the depth when it has none (the alpha of 32 bits has no part in the picture).
std::optional<PixelLayout> LayoutOfHeader(const Header& h, uint32_t bits) {
  uint32_t red = h.red, green = h.green, blue = h.blue, alpha = h.alpha;
  if (h.compression == kRgb) {
    if (bits == 15 || bits == 16) red = 0x7C00, green = 0x03E0, blue = 0x001F;
    if (bits == 24 || bits == 32) red = 0xFF0000, green = 0xFF00, blue = 0xFF;
    if (bits == 32) alpha = 0xFF000000;
  }
  return LayoutOf(bits, red, green, blue, alpha);
}

// The pixels as SDL holds them before the conversion: rows of `pitch` bytes
// (padded to 4), the top row first.
struct StoredPixels {
  StoredPixels(const PixelLayout& layout, int width, int height)
      : layout(layout), width(width), height(height), pitch((static_cast<int64_t>(width) * layout.bytes + 3) / 4 * 4),
        memory(static_cast<std::size_t>(pitch * height), 0) {}
  PixelLayout layout;
  int width, height;
  int64_t pitch;
  std::vector<uint8_t> memory;
};

struct ColourTable {
  std::array<uint16_t, 256> colours{};  // as 5-6-5
  uint32_t used = 0;
};

// The colour table: as many entries as the header says (all 256 when it says
// none or too many), each blue, green, red (and one unused byte but in the
// OS/2 header); a byte past the end of the file is taken as 255.
ColourTable ReadColourTable(FileBytes& bytes, const Header& h) {
  ColourTable table;
  table.used = h.colours_used == 0 || h.colours_used > 256 ? 256 : h.colours_used;
  const uint64_t entry = h.header_size == 12 ? 3 : 4;
  std::vector<uint8_t> stored(static_cast<std::size_t>(table.used * entry), 0xFF);
  bytes.Seek(14 + static_cast<uint64_t>(h.header_size));
  bytes.Read(stored.data(), stored.size());
  for (uint32_t i = 0; i < table.used; ++i) {
    const uint8_t* e = &stored[i * entry];
    table.colours[i] = Pack565(e[2], e[1], e[0]);
  }
  return table;
}

// The rows of an uncompressed picture, bottom up unless `top_down`; pixels
// of 1, 2 or 4 bits (`widened_from`) a byte each. An index past a colour
// table that is not full is refused; so is a file that ends first.
bool ReadRows(FileBytes& bytes, int widened_from, uint32_t colours_used, bool top_down, StoredPixels& pixels) {
  const int width = pixels.width;
  for (int stored = 0; stored < pixels.height; ++stored) {
    uint8_t* row = pixels.memory.data() + (top_down ? stored : pixels.height - 1 - stored) * pixels.pitch;
    if (widened_from != 0) {
      // The pixels of a byte from its top bits on; the row padded to 4 bytes.
      const int per_byte = 8 / widened_from;
      uint8_t byte = 0;
      for (int x = 0; x < width; ++x) {
        if (x % per_byte == 0 && !bytes.Next(byte)) return false;
        row[x] = static_cast<uint8_t>(byte >> (8 - widened_from));
        byte = static_cast<uint8_t>(byte << widened_from);
        if (row[x] >= colours_used) return false;
      }
      const int64_t stored_bytes = (width + per_byte - 1) / per_byte;
      bytes.Skip(static_cast<uint64_t>((4 - stored_bytes % 4) % 4));
    } else {
      if (!bytes.Read(row, static_cast<uint64_t>(pixels.pitch))) return false;
      if (pixels.layout.indexed() &&
          std::any_of(row, row + width, [&](uint8_t index) { return index >= colours_used; })) {
        return false;
      }
    }
  }
  return true;
}

// Into 5-6-5: an index past the colour table is black.
Surface ToSurface(const StoredPixels& pixels, const ColourTable& table) {
  const PixelLayout& layout = pixels.layout;
  Surface picture(pixels.width, pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    const uint8_t* row = pixels.memory.data() + y * pixels.pitch;
    uint16_t* out = picture.Row(y);
    for (int x = 0; x < pixels.width; ++x) {
      const uint8_t* p = row + x * layout.bytes;
      if (layout.indexed()) {
        out[x] = p[0] < table.used ? table.colours[p[0]] : 0;
        continue;
      }
      uint32_t pixel = 0;
      for (int i = layout.bytes - 1; i >= 0; --i) pixel = pixel << 8 | p[i];
      out[x] = Pack565(Component(pixel, layout.red), Component(pixel, layout.green), Component(pixel, layout.blue));
    }
  }
  return picture;
}

}  // namespace

bool BitmapHeaderFits(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  uint8_t header[26];
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (in.gcount() != static_cast<std::streamsize>(sizeof header) || header[0] != 'B' || header[1] != 'M') return false;
  int64_t width, height;
  if (U32(&header[14]) == 12) {
    width = U16(&header[18]);
    height = U16(&header[20]);
  } else {
    width = static_cast<int32_t>(U32(&header[18]));
    height = static_cast<int32_t>(U32(&header[22]));
  }
  if (height < 0) height = -height;
  return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide;
}

std::optional<Surface> ReadBitmapFile(const std::filesystem::path& file) {
  if (!BitmapHeaderFits(file)) return std::nullopt;
  FileBytes bytes(file);
  std::array<uint8_t, kHeaderBytes> head{};
  bytes.Read(head.data(), std::min<uint64_t>(head.size(), bytes.size()));
  const Header h = ParseHeader(head);
  if (h.width <= 0 || h.height == 0) return std::nullopt;

  // 1, 2 and 4 bits a pixel are widened to a byte a pixel.
  const int widened_from = h.bits == 1 || h.bits == 2 || h.bits == 4 ? static_cast<int>(h.bits) : 0;
  const uint32_t bits = widened_from != 0 ? 8 : h.bits;
  if (bits < 8) return std::nullopt;
  const std::optional<PixelLayout> layout = LayoutOfHeader(h, bits);
  if (!layout) return std::nullopt;

  // BitmapHeaderFits holds both sides to 1..kMaxBitmapSide.
  StoredPixels pixels(*layout, static_cast<int>(h.width), static_cast<int>(h.height < 0 ? -h.height : h.height));
  const ColourTable colours = layout->indexed() ? ReadColourTable(bytes, h) : ColourTable{};
  bytes.Seek(h.pixels_at);
  const bool read = h.compression == kRle4 || h.compression == kRle8
                        ? ReadRuns(bytes, h.compression == kRle4, pixels.memory, pixels.pitch, pixels.height)
                        : ReadRows(bytes, widened_from, colours.used, /*top_down=*/h.height < 0, pixels);
  if (!read) return std::nullopt;
  return ToSurface(pixels, colours);
}

}  // namespace platform::forms
