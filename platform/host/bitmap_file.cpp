/*
 * Loads uncompressed BMP pictures of 8, 24 or 32 bits a pixel into a 16-bit surface. The size
 * check reads only the first 26 bytes and runs first, so a picture with too long a side is turned
 * away before the whole file is loaded. The reader then checks the format, the room for the pixels
 * and the colour table before it converts row by row; what it cannot take yields no surface.
 */
#include "platform/host/bitmap_file.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform::host {

namespace {

// Little-endian, without a bounds check: the caller must know that at + 1 lies inside.
uint32_t U16(const std::vector<uint8_t>& bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t U32(const std::vector<uint8_t>& bytes, std::size_t at) { return U16(bytes, at) | U16(bytes, at + 2) << 16; }

uint16_t Rgb565(uint8_t red, uint8_t green, uint8_t blue) {
  // Drops the low bits: (255, 128, 8) becomes 31, 32, 1, packed as 0xFC01.
  return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
}

}  // namespace

bool BitmapHeaderFits(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> header(26);
  in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
  // A file that cannot be opened ends here too, with a count of 0.
  if (in.gcount() != static_cast<std::streamsize>(header.size()) || header[0] != 'B' || header[1] != 'M') return false;
  int64_t width, height;
  // The 12-byte header stores 16-bit sides. It can pass this check, but ReadBitmapFile takes no
  // header under 40 bytes.
  if (U32(header, 14) == 12) {
    width = U16(header, 18);
    height = U16(header, 20);
  } else {
    width = static_cast<int32_t>(U32(header, 18));
    height = static_cast<int32_t>(U32(header, 22));
  }
  // Done in 64 bits, as the lowest 32-bit value has no positive counterpart.
  if (height < 0) height = -height;
  return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide;
}

std::optional<forms::Surface> ReadBitmapFile(const std::filesystem::path& file) {
  if (!BitmapHeaderFits(file)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // 14 bytes of file header and 40 of picture header; the fixed offsets read below rely on it.
  if (bytes.size() < 54) return std::nullopt;
  const uint32_t header_size = U32(bytes, 14);
  const uint32_t bits = U16(bytes, 28);
  const uint32_t compression = U32(bytes, 30);
  // Bit fields (3) of 32 bits a pixel in the usual order are plain BGRX as well.
  const bool plain = compression == 0 || (compression == 3 && bits == 32 && header_size >= 52 && bytes.size() >= 66 &&
                                          U32(bytes, 54) == 0xFF0000 && U32(bytes, 58) == 0xFF00 &&
                                          U32(bytes, 62) == 0xFF);
  if (header_size < 40 || !plain || U16(bytes, 26) != 1 || (bits != 8 && bits != 24 && bits != 32)) return std::nullopt;
  const int width = static_cast<int32_t>(U32(bytes, 18));
  const int declared_height = static_cast<int32_t>(U32(bytes, 22));
  const int height = declared_height < 0 ? -declared_height : declared_height;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes, stored as 16.
  const std::size_t stride = (static_cast<std::size_t>(width) * bits / 8 + 3) / 4 * 4;
  const std::size_t pixels = U32(bytes, 10);
  // The first test keeps the subtraction from wrapping.
  if (pixels > bytes.size() || (bytes.size() - pixels) / stride < static_cast<std::size_t>(height)) return std::nullopt;
  // The colour table of an 8-bit picture: blue, green, red, unused per entry.
  std::vector<uint16_t> colours;
  if (bits == 8) {
    const std::size_t table = 14 + header_size;
    uint32_t used = U32(bytes, 46);
    // Zero stands for the full table.
    if (used == 0 || used > 256) used = 256;
    if (table + used * 4 > pixels) return std::nullopt;
    for (uint32_t i = 0; i < used; ++i) {
      const std::size_t at = table + i * 4;
      colours.push_back(Rgb565(bytes[at + 2], bytes[at + 1], bytes[at]));
    }
    // Filled up with black, so any index byte finds an entry.
    colours.resize(256, 0);
  }
  forms::Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    // Rows are stored from the bottom up unless the height is negative.
    const int stored_row = declared_height < 0 ? y : height - 1 - y;
    const uint8_t* row = bytes.data() + pixels + static_cast<std::size_t>(stored_row) * stride;
    uint16_t* out = picture.Row(y);
    for (int x = 0; x < width; ++x) {
      if (bits == 8) {
        out[x] = colours[row[x]];
      } else {
        const uint8_t* p = row + static_cast<std::size_t>(x) * (bits / 8);
        out[x] = Rgb565(p[2], p[1], p[0]);
      }
    }
  }
  return picture;
}

}  // namespace platform::host
