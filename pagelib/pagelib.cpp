// pagelib: each routine gives exactly the pixels of a per-pixel walk with a
// signed inside-the-page test, but works out the visible part once and then
// moves whole rows.
#include "pagelib/pagelib.h"

#include <algorithm>
#include <cstring>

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

// Reports the call to `work` and writes `rows` rows of `row_bytes` bytes into
// its page with write(first_row, count). Charge before you write: where the
// screen is watched as it is written, each row is reported just before it is
// written; otherwise all of them with the call.
template <class Write>
void ReportAndWrite(const PageWork& work, int rows, std::size_t row_bytes, Write write) {
  if (!work.row_by_row() || rows <= 1) {
    work.Call(static_cast<std::size_t>(rows) * row_bytes);
    write(0, rows);
    return;
  }
  work.Call(row_bytes);
  write(0, 1);
  for (int r = 1; r < rows; ++r) {
    work.BusBytes(row_bytes);
    write(r, 1);
  }
}

// N bytes of a row held in registers: a fixed size, which the compiler turns
// into one vector load, store or blend.
template <std::size_t N>
struct Piece {
  uint8_t bytes[N];
};

// The new bytes of the N at `to`: the block's, or with `kTransparent` the
// block's over the page's, a colour-0 byte of the block keeping the page's pixel.
template <bool kTransparent, std::size_t N>
Piece<N> NewPiece(const uint8_t* from, const uint8_t* to) {
  Piece<N> piece;
  std::memcpy(piece.bytes, from, N);
  if constexpr (kTransparent) {
    Piece<N> under;  // read whole, so that the blend needs no branch
    std::memcpy(under.bytes, to, N);
    for (std::size_t i = 0; i < N; ++i) {
      piece.bytes[i] = piece.bytes[i] != 0 ? piece.bytes[i] : under.bytes[i];
    }
  }
  return piece;
}

template <std::size_t N>
void Store(const Piece<N>& piece, uint8_t* to) {
  std::memcpy(to, piece.bytes, N);
}

// Moves a row of n bytes, N <= n <= 2 * N, as two pieces that may overlap.
// Both are worked out before either is stored, so every byte is moved once.
template <bool kTransparent, std::size_t N>
void MoveTwoPieces(const uint8_t* from, uint8_t* to, std::size_t n) {
  const Piece<N> head = NewPiece<kTransparent, N>(from, to);
  const Piece<N> tail = NewPiece<kTransparent, N>(from + n - N, to + n - N);
  Store(head, to);
  Store(tail, to + n - N);
}

// Moves a row of n bytes, 16 + R <= n <= 16 + 2 * R: a 16-byte piece, then
// the rest as two R-byte pieces, which may overlap each other but not the
// first. For opaque rows this is about twice as fast as two overlapping
// 16-byte pieces on some processors (a 20 x 20 block on an AVX2 Zen 3: 25
// against 46 ns); blended rows keep the two 16-byte pieces, whose blends the
// compiler keeps in vector registers only that way.
template <bool kTransparent, std::size_t R>
void MoveSixteenAndRest(const uint8_t* from, uint8_t* to, std::size_t n) {
  Store(NewPiece<kTransparent, 16>(from, to), to);
  MoveTwoPieces<kTransparent, R>(from + 16, to + 16, n - 16);
}

// Moves a row of more than 32 bytes: 16-byte pieces, the last one ending at
// the row's end and worked out first, from the page as it was.
// Moves a row of exactly 16 + R bytes: two pieces side by side, no overlap
// (a row of 20, the commonest block width, is one store of 16 and one of 4).
template <bool kTransparent, std::size_t R>
void MoveSixteenAndExactly(const uint8_t* from, uint8_t* to, std::size_t /*n*/) {
  const Piece<16> head = NewPiece<kTransparent, 16>(from, to);
  const Piece<R> tail = NewPiece<kTransparent, R>(from + 16, to + 16);
  Store(head, to);
  Store(tail, to + 16);
}

template <bool kTransparent>
void MoveLongRow(const uint8_t* from, uint8_t* to, std::size_t n) {
  const Piece<16> tail = NewPiece<kTransparent, 16>(from + n - 16, to + n - 16);
  for (std::size_t i = 0; i + 16 < n; i += 16) Store(NewPiece<kTransparent, 16>(from + i, to + i), to + i);
  Store(tail, to + n - 16);
}

template <bool kTransparent>
void MoveShortRow(const uint8_t* from, uint8_t* to, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Store(NewPiece<kTransparent, 1>(from + i, to + i), to + i);
}

// Moves `rows` rows of n bytes, the block's rows `stride` bytes apart, the
// page's 320 apart. The way of moving a row depends only on its width (and
// whether it is blended), so it is chosen once for the block.
template <bool kTransparent>
void MoveRows(const uint8_t* from, std::size_t stride, uint8_t* to, std::size_t n, int rows) {
  auto each_row = [&](auto move) {
#pragma GCC unroll 4
    for (int r = 0; r < rows; ++r, from += stride, to += kScreenWidth) move(from, to, n);
  };
  if (n > 32) {
    each_row(MoveLongRow<kTransparent>);
  } else if (!kTransparent && n == 20) {
    each_row(MoveSixteenAndExactly<kTransparent, 4>);
  } else if (!kTransparent && n == 24) {
    each_row(MoveSixteenAndExactly<kTransparent, 8>);
  } else if (!kTransparent && n >= 24) {
    each_row(MoveSixteenAndRest<kTransparent, 8>);
  } else if (!kTransparent && n >= 20) {
    each_row(MoveSixteenAndRest<kTransparent, 4>);
  } else if (n >= 16) {
    each_row(MoveTwoPieces<kTransparent, 16>);
  } else if (n >= 8) {
    each_row(MoveTwoPieces<kTransparent, 8>);
  } else if (n >= 4) {
    each_row(MoveTwoPieces<kTransparent, 4>);
  } else {
    each_row(MoveShortRow<kTransparent>);
  }
}

// A block whose pixels run past the end of the buffer's segment (their 16-bit
// offsets wrap round to its start): each row is gathered first, then moved.
template <bool kTransparent>
void DrawWrappedBlock(uint8_t* out, const BlockBuffer& buffer, int first_pixel, int width,
                      std::size_t count, int first_row, int rows) {
  uint8_t row[256];
  for (int r = first_row; r < first_row + rows; ++r) {
    const auto pixels = static_cast<uint16_t>(first_pixel + r * width);
    ReadWrapped(buffer, pixels, row, static_cast<int>(count));
    MoveRows<kTransparent>(row, 0, out + r * kScreenWidth, count, 1);
  }
}

// Draws the block at `offset` with its top left corner at (x, y): the part
// inside the page is worked out once, then moved row by row.
template <bool kTransparent>
void DrawBlock(Page& target, int16_t x, int16_t y, const BlockBuffer& buffer, uint16_t offset) {
  const int width = buffer[offset];
  const int height = buffer[static_cast<uint16_t>(offset + 1)];
  // Block columns [first_column, end_column) of rows [first_row, end_row) show.
  const int first_column = std::max(0, -x), end_column = std::min(width, kLastX + 1 - x);
  const int first_row = std::max(0, -y), end_row = std::min(height, kLastY + 1 - y);
  if (first_column >= end_column || first_row >= end_row) {
    PageWork(target).Call(0);
    return;
  }
  const auto count = static_cast<std::size_t>(end_column - first_column);
  const int rows = end_row - first_row;
  uint8_t* out = target.bytes + Address(x + first_column, y + first_row);
  const int first_pixel = offset + 2 + first_row * width + first_column;
  const bool wraps = offset + 2 + width * height > static_cast<int>(kSegmentBytes);
  ReportAndWrite(PageWork(target), rows, count, [&](int r, int n) {
    if (wraps) {
      DrawWrappedBlock<kTransparent>(out, buffer, first_pixel, width, count, r, n);
    } else {
      MoveRows<kTransparent>(buffer.bytes + first_pixel + r * width, static_cast<std::size_t>(width),
                             out + r * kScreenWidth, count, n);
    }
  });
}

}  // namespace

// A byte moved is charged once: over the bus when either page is on it.
void CopyPage(const Page& source, Page& target) {
  const PageWork to(target);
  const PageWork from(source);
  if (&source == &target || (from.on_bus() && !to.on_bus())) {
    (to.on_bus() ? to : from).Call(kPictureBytes);
    if (&source != &target) std::memcpy(target.bytes, source.bytes, kPictureBytes);
    return;
  }
  ReportAndWrite(to, kScreenHeight, kScreenWidth, [&](int first, int rows) {
    const std::size_t at = static_cast<std::size_t>(first) * kScreenWidth;
    std::memcpy(target.bytes + at, source.bytes + at, static_cast<std::size_t>(rows) * kScreenWidth);
  });
}

void FillPage(Page& page, int16_t colour) {
  ReportAndWrite(PageWork(page), kScreenHeight, kScreenWidth, [&](int first, int rows) {
    std::memset(page.bytes + static_cast<std::size_t>(first) * kScreenWidth, LowByte(colour),
                static_cast<std::size_t>(rows) * kScreenWidth);
  });
}

// A call that clips everything away costs its call alone.
void PutPixel(Page& page, int16_t x, int16_t y, int16_t colour) {
  const PageWork work(page);
  if (!Inside(x, y)) {
    work.Call(0);
    return;
  }
  work.Call(1);
  page[Address(x, y)] = LowByte(colour);
}

int16_t PixelColour(const Page& page, int16_t x, int16_t y) {
  const PageWork work(page);
  if (!Inside(x, y)) {
    work.Call(0);
    return 0;
  }
  work.Call(1);
  return page[Address(x, y)];
}

void GrabBlock(const Page& source, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
               BlockBuffer& buffer, uint16_t offset) {
  // Width and height in 16 bits; only their low bytes are stored and used.
  const auto width = static_cast<uint8_t>(static_cast<uint16_t>(x2 - x1 + 1));
  const auto height = static_cast<uint8_t>(static_cast<uint16_t>(y2 - y1 + 1));
  PageWork(source).Call(static_cast<std::size_t>(width) * height);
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
}

void PutBlock(Page& target, int16_t x, int16_t y, const BlockBuffer& buffer, uint16_t offset) {
  DrawBlock<false>(target, x, y, buffer, offset);
}

void PutBlockTransparent(Page& target, int16_t x, int16_t y, const BlockBuffer& buffer,
                         uint16_t offset) {
  DrawBlock<true>(target, x, y, buffer, offset);
}

void HLine(Page& page, int16_t x1, int16_t x2, int16_t y, int16_t colour) {
  const PageWork work(page);
  const int a = std::max<int>(std::min(x1, x2), 0);
  const int b = std::min<int>(std::max(x1, x2), kLastX);
  if (y < 0 || y > kLastY || a > b) {
    work.Call(0);
    return;
  }
  work.Call(static_cast<std::size_t>(b - a + 1));
  std::memset(page.bytes + Address(a, y), LowByte(colour), static_cast<std::size_t>(b - a + 1));
}

void VLine(Page& page, int16_t x, int16_t y1, int16_t y2, int16_t colour) {
  const PageWork work(page);
  const int a = std::max<int>(std::min(y1, y2), 0);
  const int b = std::min<int>(std::max(y1, y2), kLastY);
  if (x < 0 || x > kLastX || a > b) {
    work.Call(0);
    return;
  }
  const uint8_t value = LowByte(colour);
  uint8_t* pixel = page.bytes + Address(x, a);
  ReportAndWrite(work, b - a + 1, 1, [&](int first, int rows) {
    for (int r = first; r < first + rows; ++r) pixel[r * kScreenWidth] = value;
  });
}

}  // namespace pagelib
