// backstage's page routines, one byte access at a time.
#include "pagedemo/backstage_pages.h"

#include <cstdlib>
#include <utility>

#include "common/program_steps.h"
#include "common/rounding.h"
#include "common/row_step.h"

namespace {

// Draws pixels, blocks, lines and triangles through whichever segment the machine has selected, so
// a byte access depends on the SelectSegment call before it. A triangle is split into one
// BufferLine per row and a line into BufferPset calls, where clipping takes place. Both block
// drawing routines share PutBlockBytes, which clips for itself and reads the header that
// BufferGrab writes.
constexpr int32_t kRowBytes = 320;

// The byte a 32-bit running offset addresses: its low 16 bits.
uint16_t Address(int32_t offset) { return static_cast<uint16_t>(offset); }

uint8_t LowByte(int16_t value) { return static_cast<uint8_t>(value); }

bool InsidePage(int32_t x, int32_t y) { return x >= 0 && x <= 319 && y >= 0 && y <= 199; }

// BufferPut and BufferPutTransparent: the block's rows stepped over the page,
// the position (cx, cy) kept apart from the offset so that nothing wraps into
// a neighbouring row.
void PutBlockBytes(platform::Machine& machine, Page& target, int16_t x, int16_t y,
                   BlockBuffer& buffer, uint16_t offset, bool transparent) {
  machine.SelectSegment(buffer);
  const int32_t w = machine.ReadByte(offset);
  const int32_t h = machine.ReadByte(Address(int32_t{offset} + 1));
  int32_t position = int32_t{offset} + 2;
  int32_t page_offset = kRowBytes * y + x;
  int32_t cx = x;
  int32_t cy = y;
  for (int32_t row = 0; row < h; ++row) {
    for (int32_t column = 0; column < w; ++column) {
      if (InsidePage(cx, cy)) {
        machine.SelectSegment(buffer);
        const uint8_t pixel = machine.ReadByte(Address(position));
        if (!transparent || pixel != 0) {
          machine.SelectSegment(target);
          machine.WriteByte(Address(page_offset), pixel);
        }
      }
      // These advance for skipped pixels too, keeping block and page in step: with x = -3 the
      // first three columns are passed over and the fourth lands at x = 0.
      ++position;
      ++page_offset;
      ++cx;
    }
    page_offset += kRowBytes - w;
    ++cy;
    cx -= w;
  }
}

// A corner pair of BufferTriangle's sort: exchanged when the later corner lies strictly higher.
void OrderByY(float& xa, float& ya, float& xb, float& yb) {
  if (yb < ya) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
}

// An edge without height gets step 0, since dividing by zero would make x infinite or NaN.
float EdgeStep(float dx, float dy) { return dy == 0.0f ? 0.0f : dx / dy; }

}  // namespace

void BufferPset(platform::Machine& machine, Page& page, int16_t& x, int16_t& y, int16_t& colour) {
  if (x > 319 || x < 0) return;
  if (y > 199 || y < 0) return;
  machine.SelectSegment(page);
  machine.WriteByte(Address(kRowBytes * y + x), LowByte(colour));
}

int16_t BufferPoint(platform::Machine& machine, Page& page, int16_t& x, int16_t& y) {
  machine.SelectSegment(page);
  return machine.ReadByte(Address(kRowBytes * y + x));
}

void BufferFill(platform::Machine& machine, Page& page, int16_t& colour) {
  machine.SelectSegment(page);
  for (int32_t offset = 0; offset < static_cast<int32_t>(kPictureBytes); ++offset) {
    machine.WriteByte(Address(offset), LowByte(colour));
  }
}

void BufferCopy(platform::Machine& machine, Page& source, Page& target) {
  for (int32_t offset = 0; offset < static_cast<int32_t>(kPictureBytes); ++offset) {
    machine.SelectSegment(source);
    const uint8_t pixel = machine.ReadByte(Address(offset));
    machine.SelectSegment(target);
    machine.WriteByte(Address(offset), pixel);
  }
}

void BufferGrab(platform::Machine& machine, Page& source, int16_t& x1, int16_t& y1, int16_t& x2,
                int16_t& y2, BlockBuffer& buffer, uint16_t& offset) {
  // A span of 256 is stored as 0 and copies no pixels; x1 = 10 with x2 = 5 gives -4, stored as
  // 252.
  const uint8_t w = static_cast<uint8_t>(int32_t{x2} - x1 + 1);
  const uint8_t h = static_cast<uint8_t>(int32_t{y2} - y1 + 1);
  machine.SelectSegment(buffer);
  machine.WriteByte(offset, w);
  machine.WriteByte(Address(int32_t{offset} + 1), h);
  int32_t page_offset = kRowBytes * y1 + x1;
  // Positions wrap at the segment's end: a block at offset 65530 has its first four pixels at
  // 65532 to 65535 and the fifth at 0.
  int32_t position = int32_t{offset} + 2;
  for (int32_t row = 0; row < h; ++row) {
    for (int32_t column = 0; column < w; ++column) {
      machine.SelectSegment(source);
      const uint8_t pixel = machine.ReadByte(Address(page_offset));
      machine.SelectSegment(buffer);
      machine.WriteByte(Address(position), pixel);
      ++page_offset;
      ++position;
    }
    page_offset += kRowBytes - w;
  }
}

void BufferPut(platform::Machine& machine, Page& target, int16_t& x, int16_t& y,
               BlockBuffer& buffer, uint16_t& offset) {
  PutBlockBytes(machine, target, x, y, buffer, offset, false);
}

void BufferPutTransparent(platform::Machine& machine, Page& target, int16_t& x, int16_t& y,
                          BlockBuffer& buffer, uint16_t& offset) {
  PutBlockBytes(machine, target, x, y, buffer, offset, true);
}

void BufferLine(platform::Machine& machine, Page& page, int16_t& x1, int16_t& y1, int16_t& x2,
                int16_t& y2, int16_t& colour) {
  auto plot = [&](float x, float y) {
    int16_t px = RoundToInt16(x);
    int16_t py = RoundToInt16(y);
    BufferPset(machine, page, px, py, colour);
  };
  std::size_t steps = 0;
  // The longer axis moves by 1 a step, so the other moves by at most 1 and no gap opens.
  if (std::abs(int32_t{y2} - y1) < std::abs(int32_t{x2} - x1)) {
    // Along x.
    if (x2 < x1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const float m = y1 == y2 ? 0.0f
                             : static_cast<float>(int32_t{y2} - y1) /
                                   static_cast<float>(int32_t{x2} - x1);
    float x = x1;
    float y = y1;
    plot(x, y);
    // From (5, 5) to (9, 5) this runs five times and counts 5 steps for six pixels, the first
    // having been plotted before the loop.
    while (x <= x2) {
      ++steps;
      x = x + 1.0f;
      y = y + m;
      plot(x, y);
    }
  } else {
    // Along y; also a line of one point, which gets that point and the one below.
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    // Equal y here means equal x as well, so the test keeps a single point from computing 0 / 0.
    const float m = y1 == y2 ? 0.0f
                             : static_cast<float>(int32_t{x2} - x1) /
                                   static_cast<float>(int32_t{y2} - y1);
    float x = x1;
    float y = y1;
    plot(x, y);
    while (y <= y2) {
      ++steps;
      x = x + m;
      y = y + 1.0f;
      plot(x, y);
    }
  }
  CountSteps(ProgramStep::kLineStep, steps);
}

void BufferTriangle(platform::Machine& machine, Page& page, float& x1, float& y1, float& x2,
                    float& y2, float& x3, float& y3, int16_t& colour) {
  // Three exchanges sort the corners by y and leave equal ones in the caller's order, which
  // decides which two corners bound the row when all three share one y.
  OrderByY(x2, y2, x3, y3);
  OrderByY(x1, y1, x2, y2);
  OrderByY(x2, y2, x3, y3);
  const float m12 = EdgeStep(x2 - x1, y2 - y1);
  const float m13 = EdgeStep(x3 - x1, y3 - y1);
  const float m23 = EdgeStep(x3 - x2, y3 - y2);

  auto row = [&](float xa, float xb, float y) {
    // BufferLine may exchange its end points, so it gets rounded copies, and xa and xb stay with
    // their own edges.
    int16_t ax = RoundToInt16(xa);
    int16_t ay = RoundToInt16(y);
    int16_t bx = RoundToInt16(xb);
    int16_t by = ay;
    BufferLine(machine, page, ax, ay, bx, by, colour);
  };
  float xa = x1;
  float xb = x1;
  float y = y1;
  std::size_t rows = 0;
  while (y < y2) {
    ++rows;
    row(xa, xb, y);
    xa = xa + m12;
    xb = xb + m13;
    // At y = 2^24 adding 1 changes nothing in single precision, so the loop must be left here; the
    // second loop then draws the same row once more and stops likewise.
    if (!NextRow(y)) break;
  }
  // xa restarts from x2 itself, even when y has passed y2 by a fraction, while xb carries on along
  // the edge to corner 3. With y1 == y2 the first loop draws nothing and this row spans x1 to x2.
  xa = x2;
  while (y <= y3) {
    ++rows;
    row(xa, xb, y);
    xa = xa + m23;
    xb = xb + m13;
    if (!NextRow(y)) break;
  }
  CountSteps(ProgramStep::kTriangleRow, rows);
}
