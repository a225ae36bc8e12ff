// pagelib: each routine gives exactly the pixels of a per-pixel walk with a
// signed inside-the-page test, but works out the visible part once and then
// moves whole rows.
#include "pagelib/pagelib.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "common/video_bus.h"

namespace pagelib {

namespace {

constexpr int kLastX = kScreenWidth - 1;
constexpr int kLastY = kScreenHeight - 1;

bool Inside(int x, int y) { return x >= 0 && x <= kLastX && y >= 0 && y <= kLastY; }

uint8_t LowByte(int16_t colour) { return static_cast<uint8_t>(colour & 0xFF); }

// The address of an inside pixel; it lies below 64000, so no 16-bit wrap.
uint16_t Address(int x, int y) { return static_cast<uint16_t>(y * 256 + y * 64 + x); }

// Copies `count` bytes from a segment, starting at a 16-bit offset that wraps
// at the end of the segment, to plain memory.
void ReadWrapped(const Segment& from, uint16_t offset, uint8_t* to, int count) {
  const int first = std::min(count, static_cast<int>(kSegmentBytes) - offset);
  std::memcpy(to, from.bytes + offset, static_cast<std::size_t>(first));
  std::memcpy(to + first, from.bytes, static_cast<std::size_t>(count - first));
}

// Copies `count` bytes between two wrapping offsets of two segments.
void CopyWrapped(const Segment& from, uint16_t from_offset, Segment& to, uint16_t to_offset,
                 int count) {
  while (count > 0) {
    const int run = std::min({count, static_cast<int>(kSegmentBytes) - from_offset,
                              static_cast<int>(kSegmentBytes) - to_offset});
    std::memmove(to.bytes + to_offset, from.bytes + from_offset, static_cast<std::size_t>(run));
    from_offset = static_cast<uint16_t>(from_offset + run);
    to_offset = static_cast<uint16_t>(to_offset + run);
    count -= run;
  }
}

// N bytes of a row held in registers. Fixed sizes become single vector loads,
// stores and blends.
template <std::size_t N>
struct Chunk {
  uint8_t bytes[N];
};

template <std::size_t N>
Chunk<N> Load(const uint8_t* from) {
  Chunk<N> chunk;
  std::memcpy(chunk.bytes, from, N);
  return chunk;
}

template <std::size_t N>
void Store(const Chunk<N>& chunk, uint8_t* to) {
  std::memcpy(to, chunk.bytes, N);
}

// The block's bytes over the target's: colour-0 bytes keep the target's pixel.
template <std::size_t N>
Chunk<N> Blend(const Chunk<N>& block, Chunk<N> target) {
  for (std::size_t i = 0; i < N; ++i) {
    target.bytes[i] = block.bytes[i] != 0 ? block.bytes[i] : target.bytes[i];
  }
  return target;
}

// The new bytes of a chunk of the target at `to`.
template <bool kTransparent, std::size_t N>
Chunk<N> Result(const uint8_t* from, const uint8_t* to) {
  if constexpr (kTransparent) {
    return Blend(Load<N>(from), Load<N>(to));
  } else {
    return Load<N>(from);
  }
}

// Moves a row of n bytes, N <= n <= 2 * N, as two chunks that may overlap.
// Both are worked out before either is stored, so the result is that of
// moving each byte once.
template <bool kTransparent, std::size_t N>
void MoveTwoChunks(const uint8_t* from, uint8_t* to, std::size_t n) {
  const Chunk<N> head = Result<kTransparent, N>(from, to);
  const Chunk<N> tail = Result<kTransparent, N>(from + n - N, to + n - N);
  Store(head, to);
  Store(tail, to + n - N);
}

// Moves a row of more than 32 bytes: whole 16-byte chunks, and a last chunk
// ending at the row's end, worked out first (from the target as it was).
template <bool kTransparent>
void MoveLongRow(const uint8_t* from, uint8_t* to, std::size_t n) {
  const Chunk<16> tail = Result<kTransparent, 16>(from + n - 16, to + n - 16);
  for (std::size_t i = 0; i + 16 < n; i += 16) {
    Store(Result<kTransparent, 16>(from + i, to + i), to + i);
  }
  Store(tail, to + n - 16);
}

template <bool kTransparent>
void MoveShortRow(const uint8_t* from, uint8_t* to, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Store(Result<kTransparent, 1>(from + i, to + i), to + i);
}

// Rows of 20 bytes, the side of the programs' tiles, are by far the commonest.
constexpr std::size_t kTileSide = 20;

// Moves `rows` opaque rows of exactly N bytes. A constant size compiles to
// a few moves that do not overlap (20 bytes: one of 16 and one of 4); two
// overlapping 16-byte stores cost far more when the target is not 4-byte
// aligned, which it is for every tile of a view at an odd offset. Tile rows
// go 20 at a time with no loop branch.
template <std::size_t N>
void MoveOpaqueRowsOf(const uint8_t* from, std::size_t stride, uint8_t* to, int rows) {
  if constexpr (N == kTileSide) {
    static_assert(kTileSide == 20, "the unroll count below");
    for (; rows >= static_cast<int>(kTileSide); rows -= static_cast<int>(kTileSide)) {
#pragma GCC unroll 20
      for (std::size_t r = 0; r < kTileSide; ++r, from += stride, to += kScreenWidth) {
        std::memcpy(to, from, N);
      }
    }
  }
  for (; rows > 0; --rows, from += stride, to += kScreenWidth) std::memcpy(to, from, N);
}

constexpr std::size_t kFixedWidths = 32;
using FixedRowMover = void (*)(const uint8_t* from, std::size_t stride, uint8_t* to, int rows);

// Entry n moves rows of n bytes, for n = 1 .. kFixedWidths; entry 0 is unused.
template <std::size_t... I>
constexpr std::array<FixedRowMover, sizeof...(I) + 1> FixedRowMovers(std::index_sequence<I...>) {
  return {nullptr, MoveOpaqueRowsOf<I + 1>...};
}
constexpr auto kFixedRowMovers = FixedRowMovers(std::make_index_sequence<kFixedWidths>());

// Moves `rows` rows of n bytes each, the block's rows `stride` bytes apart,
// the page's 320 apart. The row width is the same for every row, so the way
// of moving it is chosen once.
template <bool kTransparent>
void MoveRows(const uint8_t* from, std::size_t stride, uint8_t* to, std::size_t n, int rows) {
  if constexpr (!kTransparent) {
    // Tile rows branch straight to their mover: a frame alternates between
    // widths (clipped edge tiles, whole tiles), which the table's indirect
    // jump predicts worse.
    if (n == kTileSide) {
      MoveOpaqueRowsOf<kTileSide>(from, stride, to, rows);
      return;
    }
    if (n <= kFixedWidths) {
      kFixedRowMovers[n](from, stride, to, rows);
      return;
    }
  }
  auto each_row = [&](auto move) {
    for (int r = 0; r < rows; ++r, from += stride, to += kScreenWidth) move(from, to, n);
  };
  if (n >= 33) {
    each_row(MoveLongRow<kTransparent>);
  } else if (n >= 16) {
    each_row(MoveTwoChunks<kTransparent, 16>);
  } else if (n >= 8) {
    each_row(MoveTwoChunks<kTransparent, 8>);
  } else if (n >= 4) {
    each_row(MoveTwoChunks<kTransparent, 4>);
  } else {
    each_row(MoveShortRow<kTransparent>);
  }
}

// The visible part of a block drawn at (x, y): block columns [first_column,
// end_column) of block rows [first_row, end_row). Empty when nothing shows.
struct Visible {
  int first_column, end_column;
  int first_row, end_row;
  bool empty() const { return first_column >= end_column || first_row >= end_row; }
};

Visible VisiblePart(int x, int y, int width, int height) {
  return {std::max(0, -x), std::min(width, kLastX + 1 - x),
          std::max(0, -y), std::min(height, kLastY + 1 - y)};
}

// A block whose pixels run past the end of the buffer's segment (their 16-bit
// offsets wrap round to its start): each row is gathered first, then moved.
// Kept out of DrawBlock so that the common case needs no row buffer.
template <bool kTransparent>
[[gnu::noinline]] void DrawWrappedBlock(uint8_t* out, const BlockBuffer& buffer, int first_pixel,
                                        int width, std::size_t count, int rows) {
  uint8_t row[256];
  for (int r = 0; r < rows; ++r) {
    const auto pixels = static_cast<uint16_t>(first_pixel + r * width);
    ReadWrapped(buffer, pixels, row, static_cast<int>(count));
    MoveRows<kTransparent>(row, 0, out + r * kScreenWidth, count, 1);
  }
}

// Draws a block whose header gave these sizes.
template <bool kTransparent>
[[gnu::always_inline]] inline void DrawBlockOfSize(Page& target, int16_t x, int16_t y,
                                                   const BlockBuffer& buffer, uint16_t offset,
                                                   int width, int height) {
  const Visible part = VisiblePart(x, y, width, height);
  if (part.empty()) return;
  const auto count = static_cast<std::size_t>(part.end_column - part.first_column);
  const int rows = part.end_row - part.first_row;
  uint8_t* out = target.bytes + Address(x + part.first_column, y + part.first_row);
  // Most blocks start on their first row; for them the first pixel's address
  // does not wait for the width read from the header.
  int first_pixel = offset + 2 + part.first_column;
  if (part.first_row != 0) first_pixel += part.first_row * width;
  if (offset + 2 + width * height > static_cast<int>(kSegmentBytes)) {
    DrawWrappedBlock<kTransparent>(out, buffer, first_pixel, width, count, rows);
  } else {
    MoveRows<kTransparent>(buffer.bytes + first_pixel, static_cast<std::size_t>(width), out, count, rows);
  }
  ReportBusBytes(target, count * static_cast<std::size_t>(rows));
}

// A 20 x 20 tile is drawn by a copy of the code in which its sizes are
// constants. The branch on the header is predicted, so the clipping, the
// pixel addresses and the row moves go ahead without waiting for the header
// to be read; in a frame of many tiles that wait was a large part of each call.
template <bool kTransparent>
void DrawBlock(Page& target, int16_t x, int16_t y, const BlockBuffer& buffer, uint16_t offset) {
  const int width = buffer[offset];
  const int height = buffer[static_cast<uint16_t>(offset + 1)];
  constexpr int kTile = static_cast<int>(kTileSide);
  if (width == kTile && height == kTile) {
    DrawBlockOfSize<kTransparent>(target, x, y, buffer, offset, kTile, kTile);
  } else {
    DrawBlockOfSize<kTransparent>(target, x, y, buffer, offset, width, height);
  }
}

}  // namespace

void CopyPage(const Page& source, Page& target) {
  if (&source != &target) std::memcpy(target.bytes, source.bytes, kPictureBytes);
  ReportBusBytes(source, kPictureBytes);
  ReportBusBytes(target, kPictureBytes);
}

void FillPage(Page& page, int16_t colour) {
  std::memset(page.bytes, LowByte(colour), kPictureBytes);
  ReportBusBytes(page, kPictureBytes);
}

void PutPixel(Page& page, int16_t x, int16_t y, int16_t colour) {
  if (!Inside(x, y)) return;
  page[Address(x, y)] = LowByte(colour);
  ReportBusBytes(page, 1);
}

int16_t PixelColour(const Page& page, int16_t x, int16_t y) {
  if (!Inside(x, y)) return 0;
  const int16_t colour = page[Address(x, y)];
  ReportBusBytes(page, 1);
  return colour;
}

void GrabBlock(const Page& source, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
               BlockBuffer& buffer, uint16_t offset) {
  // Width and height in 16 bits; only their low bytes are stored and used.
  const auto width = static_cast<uint8_t>(static_cast<uint16_t>(x2 - x1 + 1));
  const auto height = static_cast<uint8_t>(static_cast<uint16_t>(y2 - y1 + 1));
  buffer[offset] = width;
  buffer[static_cast<uint16_t>(offset + 1)] = height;
  // The start address in 16-bit arithmetic, as every address of a segment.
  const auto start = static_cast<uint16_t>(y1 * 256 + y1 * 64 + x1);
  // Inside the picture and not wrapping round the buffer: plain row copies.
  const bool plain = x1 >= 0 && y1 >= 0 && x1 + width <= kScreenWidth &&
                     y1 + height <= kScreenHeight &&
                     offset + 2 + width * height <= static_cast<int>(kSegmentBytes);
  for (int r = 0; r < height; ++r) {
    const auto from = static_cast<uint16_t>(start + r * kScreenWidth);
    const auto to = static_cast<uint16_t>(offset + 2 + r * width);
    if (plain) {
      std::memcpy(buffer.bytes + to, source.bytes + from, width);
    } else {
      CopyWrapped(source, from, buffer, to, width);
    }
  }
  ReportBusBytes(source, static_cast<std::size_t>(width) * height);
}

void PutBlock(Page& target, int16_t x, int16_t y, const BlockBuffer& buffer, uint16_t offset) {
  DrawBlock<false>(target, x, y, buffer, offset);
}

void PutBlockTransparent(Page& target, int16_t x, int16_t y, const BlockBuffer& buffer,
                         uint16_t offset) {
  DrawBlock<true>(target, x, y, buffer, offset);
}

void HLine(Page& page, int16_t x1, int16_t x2, int16_t y, int16_t colour) {
  if (y < 0 || y > kLastY) return;
  const int a = std::max<int>(std::min(x1, x2), 0);
  const int b = std::min<int>(std::max(x1, x2), kLastX);
  if (a > b) return;
  std::memset(page.bytes + Address(a, y), LowByte(colour), static_cast<std::size_t>(b - a + 1));
  ReportBusBytes(page, static_cast<std::size_t>(b - a + 1));
}

void VLine(Page& page, int16_t x, int16_t y1, int16_t y2, int16_t colour) {
  if (x < 0 || x > kLastX) return;
  const int a = std::max<int>(std::min(y1, y2), 0);
  const int b = std::min<int>(std::max(y1, y2), kLastY);
  const uint8_t value = LowByte(colour);
  uint8_t* pixel = page.bytes + Address(x, 0);
  for (int cy = a; cy <= b; ++cy) pixel[cy * kScreenWidth] = value;
  if (a <= b) ReportBusBytes(page, static_cast<std::size_t>(b - a + 1));
}

}  // namespace pagelib
