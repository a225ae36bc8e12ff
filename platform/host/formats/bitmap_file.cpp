/*
 * Turns a bitmap file into a 16-bit surface, opening the file twice. BitmapHeaderFits first judges
 * the signature and the sides from the opening 26 bytes; ReadBitmapFile then reopens the file and
 * checks layout, offsets and sizes before it reads the colour table and the rows. A failed check
 * or a short read gives nothing rather than part of a picture.
 */
#include "platform/host/formats/bitmap_file.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace platform::host {

namespace {

// Little-endian, with no bounds check: the caller must hold at + 1 inside the bytes. The 32-bit
// result lets U32 shift its upper half by 16 without overflowing a signed int.
uint32_t U16(const std::vector<uint8_t>& bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t U32(const std::vector<uint8_t>& bytes, std::size_t at) { return U16(bytes, at) | U16(bytes, at + 2) << 16; }

// For example 255, 128, 8 becomes 31, 32, 1, packed as 0xFC01.
uint16_t Rgb565(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
}

}  // namespace

bool BitmapHeaderFits(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // 26 bytes reach just past the 32-bit height at offset 22. A missing or shorter file leaves
  // gcount below that and is refused.
  std::vector<uint8_t> header(26);
  in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
  if (in.gcount() != static_cast<std::streamsize>(header.size()) || header[0] != 'B' || header[1] != 'M') return false;
  int64_t width, height;
  if (U32(header, 14) == 12) {
    width = U16(header, 18);
    height = U16(header, 20);
  } else {
    width = static_cast<int32_t>(U32(header, 18));
    height = static_cast<int32_t>(U32(header, 22));
  }
  // In 64 bits even -2147483648 can be negated; the limit below then refuses it.
  if (height < 0) height = -height;
  return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide;
}

std::optional<forms::Surface> ReadBitmapFile(const std::filesystem::path& file) {
  if (!BitmapHeaderFits(file)) return std::nullopt;
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  // Opened at its end, the file gives its size as the position; a failed open gives -1, which the
  // next test refuses too.
  const std::streamoff end = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (end < 54) return std::nullopt;
  // Every offset and size below is a 64-bit number checked against the
  // file's size before it is used, whatever the width of size_t.
  const uint64_t file_size = static_cast<uint64_t>(end);
  // Gives exactly count bytes, or an empty vector when the file yields fewer. The calls below ask
  // for at least one byte, so empty means failure.
  auto read = [&](uint64_t at, uint64_t count) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(count));
    in.seekg(static_cast<std::streamoff>(at));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    if (in.gcount() != static_cast<std::streamsize>(count)) bytes.clear();
    return bytes;
  };
  // 66 bytes take in the three colour masks after the 40-byte header. A smaller file still passes
  // with 54, so the masks are looked at only once head is known to hold them.
  const std::vector<uint8_t> head = read(0, std::min<uint64_t>(file_size, 66));
  if (head.size() < 54) return std::nullopt;
  const uint64_t header_size = U32(head, 14);
  const uint32_t bits = U16(head, 28);
  const uint32_t compression = U32(head, 30);
  // Bit fields (3) of 32 bits a pixel in the usual order are plain BGRX as well.
  const bool plain = compression == 0 || (compression == 3 && bits == 32 && header_size >= 52 && head.size() >= 66 &&
                                          U32(head, 54) == 0xFF0000 && U32(head, 58) == 0xFF00 &&
                                          U32(head, 62) == 0xFF);
  if (header_size < 40 || !plain || U16(head, 26) != 1 || (bits != 8 && bits != 24 && bits != 32)) return std::nullopt;
  // BitmapHeaderFits holds both sides to 1..kMaxBitmapSide.
  const int width = static_cast<int32_t>(U32(head, 18));
  const int declared_height = static_cast<int32_t>(U32(head, 22));
  const int height = declared_height < 0 ? -declared_height : declared_height;
  // Rows are padded to a multiple of 4 bytes: 13 pixels of 24 bits take 39 bytes, stored as 40.
  // With width at least 1 this is never zero, so it can divide below.
  const uint64_t stride = (static_cast<uint64_t>(width) * bits / 8 + 3) / 4 * 4;
  const uint64_t pixels = U32(head, 10);
  // The first test keeps the subtraction from wrapping.
  if (pixels > file_size || (file_size - pixels) / stride < static_cast<uint64_t>(height)) return std::nullopt;
  // The colour table of an 8-bit picture: blue, green, red, unused per entry.
  std::vector<uint16_t> colours;
  if (bits == 8) {
    const uint64_t table = 14 + header_size;
    uint64_t used = U32(head, 46);
    // Zero stands for the full 256 entries, and larger counts are cut to what a byte can index.
    if (used == 0 || used > 256) used = 256;
    if (table + used * 4 > pixels) return std::nullopt;
    const std::vector<uint8_t> entries = read(table, used * 4);
    if (entries.empty()) return std::nullopt;
    for (std::size_t at = 0; at < entries.size(); at += 4) {
      colours.push_back(Rgb565(entries[at + 2], entries[at + 1], entries[at]));
    }
    // A pixel may name an entry past a short table; it then shows black instead of reading outside
    // the vector.
    colours.resize(256, 0);
  }
  const std::vector<uint8_t> rows = read(pixels, stride * static_cast<uint64_t>(height));
  if (rows.empty()) return std::nullopt;
  forms::Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    // Rows are stored from the bottom up unless the height is negative.
    const int stored_row = declared_height < 0 ? y : height - 1 - y;
    const uint8_t* row = rows.data() + static_cast<std::size_t>(stored_row) * static_cast<std::size_t>(stride);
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
