#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/machine/errors.h"
#include "platform/runtime/font.h"

namespace platform {
namespace {

constexpr int kMaxX = kScreenWidth - 1;
constexpr int kMaxY = kScreenHeight - 1;
constexpr int kTextColumns = 40;
constexpr int kTextRows = 25;
constexpr int kCellSize = 8;
constexpr uint8_t kTextColour = 15;
constexpr uint8_t kTextBackground = 0;

// Rounded end points are held within +-2^29: far beyond any screen, and small
// enough that the line arithmetic below (products of two coordinate
// differences, doubled) stays inside 64 bits.
constexpr int64_t kCoordinateLimit = int64_t{1} << 29;

uint8_t LowByte(int colour) { return static_cast<uint8_t>(colour & 0xFF); }

bool OnScreen(int64_t x, int64_t y) { return x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY; }

std::size_t Offset(int64_t x, int64_t y) { return static_cast<std::size_t>(y * kScreenWidth + x); }

// A real coordinate rounded half to even and held within the coordinate limit.
// False for NaN, which names no pixel.
bool RoundCoordinate(float value, int64_t& out) {
  if (std::isnan(value)) return false;
  const double limit = static_cast<double>(kCoordinateLimit);
  out = static_cast<int64_t>(std::clamp(std::nearbyint(static_cast<double>(value)), -limit, limit));
  return true;
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

// A line as Runtime::Line walks it: from (a0, b0) along its major axis a, n
// steps, its minor coordinate moving dm in all in the direction `sign`.
struct LineWalk {
  bool x_major;
  int64_t a0, b0;
  int64_t n, dm, sign;
};

LineWalk WalkOf(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const bool x_major = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
  int64_t a0 = x_major ? x1 : y1, b0 = x_major ? y1 : x1;
  int64_t a1 = x_major ? x2 : y2, b1 = x_major ? y2 : x2;
  if (a1 < a0) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  return {x_major, a0, b0, a1 - a0, std::llabs(b1 - b0), b1 >= b0 ? 1 : -1};
}

// The steps k_first to k_last of a walk of n > 0 steps whose pixels lie on
// the screen; none when k_first > k_last.
void StepsOnScreen(const LineWalk& line, int64_t& k_first, int64_t& k_last) {
  const int64_t a_max = line.x_major ? kMaxX : kMaxY;
  const int64_t b_max = line.x_major ? kMaxY : kMaxX;
  const int64_t n = line.n, dm = line.dm;
  // Steps whose major coordinate lies on the screen.
  k_first = std::max<int64_t>(0, -line.a0);
  k_last = std::min(n, a_max - line.a0);
  // Offsets f whose minor coordinate b0 + sign * f lies on the screen.
  const int64_t f_low = line.sign > 0 ? -line.b0 : line.b0 - b_max;
  const int64_t f_high = line.sign > 0 ? b_max - line.b0 : line.b0;
  if (dm == 0) {
    if (f_low > 0 || f_high < 0) k_last = k_first - 1;
  } else {
    // f(k) >= f_low  <=>  2 k dm >= 2 n f_low - n
    k_first = std::max(k_first, CeilDiv(2 * n * f_low - n, 2 * dm));
    // f(k) <= f_high <=>  2 k dm + n < 2 n (f_high + 1)
    k_last = std::min(k_last, FloorDiv(2 * n * (f_high + 1) - n - 1, 2 * dm));
  }
}

// Sets the pixels of the walk's steps k_first to k_last, all on the screen, to `c`.
void DrawSteps(const LineWalk& line, int64_t k_first, int64_t k_last, uint8_t c, Page& page) {
  const int64_t twice_n = 2 * line.n;
  const int64_t start = 2 * k_first * line.dm + line.n;
  int64_t f = start / twice_n;
  int64_t rest = start % twice_n;  // 2 k dm + n - 2 n f, in [0, 2n)
  for (int64_t k = k_first; k <= k_last; ++k) {
    const int64_t a = line.a0 + k, b = line.b0 + line.sign * f;
    page.bytes[line.x_major ? Offset(a, b) : Offset(b, a)] = c;
    rest += 2 * line.dm;
    if (rest >= twice_n) {
      rest -= twice_n;
      ++f;
    }
  }
}

}  // namespace

// --- Screen modes ------------------------------------------------------------

void Runtime::SetGraphicsMode() {
  machine_.SetGraphicsMode();
  row_ = 1;
  column_ = 1;
}

void Runtime::SetTextMode() {
  machine_.SetTextMode();
  row_ = 1;
  column_ = 1;
}

// --- Drawing -----------------------------------------------------------------

void Runtime::Pixel(int16_t x, int16_t y, int colour) {
  if (!OnScreen(x, y)) {
    machine_.RuntimeCall();
    return;
  }
  machine_.RuntimeCall(1);
  screen().bytes[Offset(x, y)] = LowByte(colour);
}

// The line walks its major axis (the longer of the two extents, x on a tie)
// one pixel a step from the end with the smaller major coordinate, so a line
// and its reverse set the same pixels. At step k of n the minor coordinate is
// offset by k * dm / n rounded to nearest, halves away from the start:
// f(k) = floor((2 k dm + n) / (2 n)). f never decreases, so the steps on the
// screen form one run that is found by division and walked alone; the pixels
// are those of the whole walk, at a cost of at most one screen width.
void Runtime::Line(float x1f, float y1f, float x2f, float y2f, int colour) {
  int64_t x1, y1, x2, y2;
  if (!RoundCoordinate(x1f, x1) || !RoundCoordinate(y1f, y1) || !RoundCoordinate(x2f, x2) ||
      !RoundCoordinate(y2f, y2)) {
    machine_.RuntimeCall();
    return;
  }
  const uint8_t c = LowByte(colour);
  const LineWalk line = WalkOf(x1, y1, x2, y2);
  Page& page = screen();
  if (line.n == 0) {
    const bool shown = OnScreen(x1, y1);
    machine_.RuntimeCall(shown ? 1 : 0);
    if (shown) page.bytes[Offset(x1, y1)] = c;
    return;
  }
  int64_t k_first = 0, k_last = 0;
  StepsOnScreen(line, k_first, k_last);
  if (k_first > k_last) {
    machine_.RuntimeCall();
    return;
  }
  machine_.RuntimeCall(static_cast<uint64_t>(k_last - k_first + 1));
  DrawSteps(line, k_first, k_last, c, page);
}

void Runtime::Box(float x1f, float y1f, float x2f, float y2f, int colour) {
  int64_t x1, y1, x2, y2;
  if (!RoundCoordinate(x1f, x1) || !RoundCoordinate(y1f, y1) || !RoundCoordinate(x2f, x2) ||
      !RoundCoordinate(y2f, y2)) {
    machine_.RuntimeCall();
    return;
  }
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  x1 = std::max<int64_t>(x1, 0);
  y1 = std::max<int64_t>(y1, 0);
  x2 = std::min<int64_t>(x2, kMaxX);
  y2 = std::min<int64_t>(y2, kMaxY);
  if (x1 > x2 || y1 > y2) {
    machine_.RuntimeCall();
    return;
  }
  const uint8_t c = LowByte(colour);
  const auto width = static_cast<std::size_t>(x2 - x1 + 1);
  Page& page = screen();
  machine_.RuntimeCall();
  for (int64_t y = y1; y <= y2; ++y) {
    machine_.Charge(Work::kPixel, width);  // row by row, before the row is written
    std::memset(&page.bytes[Offset(x1, y)], c, width);
  }
}

// The midpoint circle: one octant from the top point (x = 0, y = r) while
// x <= y, mirrored into the other seven. Each octant's pixels are 8-connected
// and the octants meet, so the ring is closed: a fill with four neighbours
// cannot pass through it.
void Runtime::Circle(int16_t cx, int16_t cy, int16_t radius, int colour) {
  if (radius < 0) {
    machine_.RuntimeCall();
    return;
  }
  // The ring is walked twice: to count its pixels on the screen, which are
  // charged before any is written, then to write them.
  const uint8_t c = LowByte(colour);
  Page& page = screen();
  uint64_t shown = 0;
  WalkRing(cx, cy, radius, [&](int x, int y) { shown += OnScreen(x, y) ? 1 : 0; });
  machine_.RuntimeCall(shown);
  WalkRing(cx, cy, radius, [&](int x, int y) {
    if (OnScreen(x, y)) page.bytes[Offset(x, y)] = c;
  });
}

template <class Put>
void Runtime::WalkRing(int16_t cx, int16_t cy, int16_t radius, Put put) {
  int x = 0;
  int y = radius;
  int d = 1 - radius;
  while (x <= y) {
    put(cx + x, cy + y);
    put(cx - x, cy + y);
    put(cx + x, cy - y);
    put(cx - x, cy - y);
    put(cx + y, cy + x);
    put(cx - y, cy + x);
    put(cx + y, cy - x);
    put(cx - y, cy - x);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

// Iterative: a stack of pixels to visit and a mask of those already taken,
// so the fill ends even where the region holds pixels of the fill colour.
void Runtime::FloodFill(int16_t x, int16_t y, int fill, int border) {
  const uint8_t fill_colour = LowByte(fill);
  const uint8_t border_colour = border == -1 ? fill_colour : LowByte(border);
  Page& page = screen();
  const auto start = static_cast<int32_t>(Offset(x, y));
  if (!OnScreen(x, y) || page.bytes[start] == border_colour) {
    machine_.RuntimeCall();
    return;
  }

  // The region is found first, then charged, then written: a pixel written
  // is already taken, so writing it later finds the same region.
  std::vector<uint8_t> taken(kPictureBytes, 0);
  std::vector<int32_t> pending{start};
  std::vector<int32_t> region;
  taken[start] = 1;
  auto visit = [&](int32_t at) {
    if (taken[at] || page.bytes[at] == border_colour) return;
    taken[at] = 1;
    pending.push_back(at);
  };
  while (!pending.empty()) {
    const int32_t at = pending.back();
    pending.pop_back();
    region.push_back(at);
    const int32_t column = at % kScreenWidth;
    if (column > 0) visit(at - 1);
    if (column < kMaxX) visit(at + 1);
    if (at >= kScreenWidth) visit(at - kScreenWidth);
    if (at < static_cast<int32_t>(kPictureBytes) - kScreenWidth) visit(at + kScreenWidth);
  }
  machine_.RuntimeCall(region.size());
  for (int32_t at : region) page.bytes[at] = fill_colour;
}

void Runtime::ClearScreen() {
  machine_.RuntimeCall(kPictureBytes);
  std::memset(screen().bytes, 0, kPictureBytes);
  row_ = 1;
  column_ = 1;
}

// --- Text ----------------------------------------------------------------------

void Runtime::MoveCursor(int row, int column) {
  row_ = std::clamp(row, 1, kTextRows);
  column_ = std::clamp(column, 1, kTextColumns);
}

void Runtime::Print(std::string_view cp437, LineEnd end) {
  for (char code : cp437) PutCharacter(static_cast<uint8_t>(code));
  if (end == LineEnd::kYes) NewLine();
}

void Runtime::PrintNumber(int16_t value, LineEnd end) {
  const std::string digits = std::to_string(value);
  Print((value >= 0 ? " " : "") + digits + " ", end);
}

// A full row leaves the cursor past its last column (column 41); the row is
// left only when another character follows, so a text of exactly 40
// characters and a line end take one row, not two.
void Runtime::PutCharacter(uint8_t code) {
  if (column_ > kTextColumns) NewLine();
  Page& page = screen();
  const int left = (column_ - 1) * kCellSize;
  const int top = (row_ - 1) * kCellSize;
  machine_.RuntimeCall(kCellSize * kCellSize);
  for (int r = 0; r < kCellSize; ++r) {
    const uint8_t bits = kFont8x8[code][r];
    uint8_t* line = &page.bytes[Offset(left, top + r)];
    for (int i = 0; i < kCellSize; ++i)
      line[i] = (bits & (0x80 >> i)) ? kTextColour : kTextBackground;
  }
  ++column_;
}

// Past the last row the screen moves up by one text row and the new bottom
// row is cleared to the background.
void Runtime::NewLine() {
  column_ = 1;
  if (row_ < kTextRows) {
    ++row_;
    return;
  }
  constexpr std::size_t kRowBytes = static_cast<std::size_t>(kScreenWidth) * kCellSize;
  Page& page = screen();
  machine_.Charge(Work::kPixel, kPictureBytes);
  std::memmove(page.bytes, page.bytes + kRowBytes, kPictureBytes - kRowBytes);
  std::memset(page.bytes + kPictureBytes - kRowBytes, kTextBackground, kRowBytes);
}

// --- End -----------------------------------------------------------------------

void Runtime::End() { throw ProgramEnded{}; }

}  // namespace platform
