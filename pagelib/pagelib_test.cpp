#include "pagelib/short_names.h"

#include "common/short_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/raw_pictures.h"

namespace {

// ---------------------------------------------------------------------------
// The plain rendering: one pixel at a time, 16-bit addresses stepped through
// the segment, a signed inside-the-page test for every pixel. The library must
// give exactly these bytes.
namespace plain {

uint16_t Address(int x, int y) { return static_cast<uint16_t>(y * 256 + y * 64 + x); }

bool Inside(int x, int y) { return !(x > 319 || x < 0 || y > 199 || y < 0); }

void PutPixel(Page& page, int16_t x, int16_t y, int16_t colour) {
  if (!Inside(x, y)) return;
  page[Address(x, y)] = static_cast<uint8_t>(colour);
}

int16_t PixelColour(const Page& page, int16_t x, int16_t y) {
  if (!Inside(x, y)) return 0;
  return page[Address(x, y)];
}

void GrabBlock(const Page& source, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
               BlockBuffer& buffer, uint16_t offset) {
  const auto w = static_cast<uint8_t>(x2 - x1 + 1);
  const auto h = static_cast<uint8_t>(y2 - y1 + 1);
  buffer[offset] = w;
  buffer[static_cast<uint16_t>(offset + 1)] = h;
  uint16_t address = Address(x1, y1);
  auto to = static_cast<uint16_t>(offset + 2);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) buffer[to++] = source[address++];
    address = static_cast<uint16_t>(address + 320 - w);
  }
}

void PutBlock(Page& target, int16_t x, int16_t y, const BlockBuffer& buffer, uint16_t offset,
              bool transparent) {
  const int w = buffer[offset];
  const int h = buffer[static_cast<uint16_t>(offset + 1)];
  auto from = static_cast<uint16_t>(offset + 2);
  uint16_t address = Address(x, y);
  int cx = x;
  int cy = y;
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const uint8_t pixel = buffer[from];
      if (!(transparent && pixel == 0) && Inside(cx, cy)) target[address] = pixel;
      ++from;
      ++address;
      ++cx;
    }
    cx -= w;
    ++cy;
    address = static_cast<uint16_t>(address + 320 - w);
  }
}

void HLine(Page& page, int16_t x1, int16_t x2, int16_t y, int16_t colour) {
  if (y < 0 || y > 199) return;
  const int a = x1 < x2 ? x1 : x2;
  const int b = x1 < x2 ? x2 : x1;
  for (int cx = a; cx <= b; ++cx) {
    if (cx >= 0 && cx <= 319) page[Address(cx, y)] = static_cast<uint8_t>(colour);
  }
}

void VLine(Page& page, int16_t x, int16_t y1, int16_t y2, int16_t colour) {
  if (x < 0 || x > 319) return;
  const int a = y1 < y2 ? y1 : y2;
  const int b = y1 < y2 ? y2 : y1;
  uint16_t address = Address(x, a);
  for (int cy = a; cy <= b; ++cy) {
    if (cy >= 0 && cy <= 199) page[address] = static_cast<uint8_t>(colour);
    address = static_cast<uint16_t>(address + 320);
  }
}

}  // namespace plain

// ---------------------------------------------------------------------------
// Helpers.

// Every byte of the segment, picture and tail, from a fixed seed; some zeros.
template <typename S>
std::unique_ptr<S> Noise(uint32_t seed) {
  auto segment = std::make_unique<S>();
  std::mt19937 random(seed);
  for (auto& byte : segment->bytes) {
    const uint32_t value = random();
    byte = (value & 3) == 0 ? 0 : static_cast<uint8_t>(value >> 8);
  }
  return segment;
}

// Stores a w x h block at `offset`, pixel (c, r) = Pixel(c, r).
void MakeBlock(BlockBuffer& buffer, uint16_t offset, int w, int h,
               const std::function<uint8_t(int, int)>& pixel) {
  buffer[offset] = static_cast<uint8_t>(w);
  buffer[static_cast<uint16_t>(offset + 1)] = static_cast<uint8_t>(h);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) buffer[static_cast<uint16_t>(offset + 2 + r * w + c)] = pixel(c, r);
  }
}

uint8_t Pattern(int c, int r) { return static_cast<uint8_t>(1 + (c * 16 + r) % 255); }

// ---------------------------------------------------------------------------
// Pixels.

struct PixelCase {
  int16_t x, y;
  int written_offset;  // -1: nothing written
};

TEST(PutPixel, WritesInsideAndNothingOutside) {
  const PixelCase cases[] = {
      {0, 0, 0},          {319, 199, 63999},    {319, 0, 319},      {0, 199, 63680},
      {320, 0, -1},       {-1, 0, -1},          {0, 200, -1},       {0, -1, -1},
      {-32768, 0, -1},    {32767, 199, -1},     {0, 32767, -1},     {5, -32768, -1},
      {-64, 1, -1},       // 320 * 1 - 64 = 256 would be inside the page; still clipped
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    auto page = MakePage();
    auto before = MakePage();
    PutPixel(*page, c.x, c.y, 77);
    if (c.written_offset >= 0) (*before)[static_cast<uint16_t>(c.written_offset)] = 77;
    EXPECT_EQ(FirstDifference(*page, *before), "");
  }
}

TEST(PixelColour, ReadsInsideAndGivesZeroOutside) {
  auto page = Noise<Page>(1);
  FillPage(*page, 9);
  const std::pair<int16_t, int16_t> inside[] = {{0, 0}, {319, 199}, {160, 100}, {0, 199}};
  for (auto [x, y] : inside) EXPECT_EQ(PixelColour(*page, x, y), 9) << x << ", " << y;
  // Outside, the tail of the segment holds noise; none of it is read.
  const std::pair<int16_t, int16_t> outside[] = {
      {320, 0}, {-1, 0}, {0, 200}, {0, -1}, {-32768, -32768}, {32767, 32767}, {100, 204}};
  for (auto [x, y] : outside) EXPECT_EQ(PixelColour(*page, x, y), 0) << x << ", " << y;
}

// A colour counts with its low byte only, in every routine that takes one.
TEST(Colour, OnlyTheLowByteCounts) {
  const std::pair<int16_t, uint8_t> colours[] = {{256 + 5, 5}, {-1, 255}, {0x7F80, 0x80}, {512, 0}};
  const std::pair<const char*, std::function<void(Page&, int16_t)>> routines[] = {
      {"PutPixel", [](Page& p, int16_t c) { PutPixel(p, 10, 20, c); }},
      {"HLine", [](Page& p, int16_t c) { HLine(p, 10, 10, 20, c); }},
      {"VLine", [](Page& p, int16_t c) { VLine(p, 10, 20, 20, c); }},
      {"FillPage", [](Page& p, int16_t c) { FillPage(p, c); }},
  };
  for (const auto& [name, draw] : routines) {
    for (auto [colour, expected] : colours) {
      auto page = MakePage();
      FillPage(*page, 33);
      draw(*page, colour);
      EXPECT_EQ(PixelColour(*page, 10, 20), expected) << name << " " << colour;
    }
  }
}

// ---------------------------------------------------------------------------
// Whole pages.

TEST(FillPage, FillsThePictureAndLeavesTheRestOfTheSegment) {
  auto page = Noise<Page>(2);
  auto expected = std::make_unique<Page>(*page);
  std::memset(expected->bytes, 0xC3, kPictureBytes);
  FillPage(*page, 0xC3);
  EXPECT_EQ(FirstDifference(*page, *expected), "");
  EXPECT_EQ(PixelColour(*page, 319, 199), 0xC3);
}

TEST(CopyPage, CopiesThePictureAndLeavesTheRestOfTheSegment) {
  auto source = Noise<Page>(3);
  auto target = Noise<Page>(4);
  auto expected = std::make_unique<Page>(*target);
  std::memcpy(expected->bytes, source->bytes, kPictureBytes);
  CopyPage(*source, *target);
  EXPECT_EQ(FirstDifference(*target, *expected), "");

  auto unchanged = std::make_unique<Page>(*source);
  CopyPage(*source, *source);
  EXPECT_EQ(FirstDifference(*source, *unchanged), "");
}

// Pages are aligned so that copies between them run at full speed.
TEST(Alignment, PagesAndBlockBuffersStartOn4096ByteBoundaries) {
  std::vector<std::unique_ptr<Page>> pages;
  for (int i = 0; i < 4; ++i) pages.push_back(MakePage());
  for (const auto& page : pages) EXPECT_EQ(reinterpret_cast<uintptr_t>(page->bytes) % 4096, 0u);
  auto buffer = MakeBlockBuffer();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->bytes) % 4096, 0u);
}

// ---------------------------------------------------------------------------
// Blocks.

TEST(GrabBlock, Grabs17By17SquareInto291Bytes) {
  auto page = Noise<Page>(5);
  auto buffer = MakeBlockBuffer();
  std::memset(buffer->bytes, 0xEE, kSegmentBytes);
  GrabBlock(*page, 0, 0, 16, 16, *buffer, 100);
  EXPECT_EQ((*buffer)[100], 17);
  EXPECT_EQ((*buffer)[101], 17);
  for (int r = 0; r < 17; ++r) {
    for (int c = 0; c < 17; ++c) {
      ASSERT_EQ((*buffer)[static_cast<uint16_t>(102 + r * 17 + c)], PixelColour(*page, c, r))
          << c << ", " << r;
    }
  }
  EXPECT_EQ((*buffer)[99], 0xEE);
  EXPECT_EQ((*buffer)[100 + 291], 0xEE);  // the block takes exactly 291 bytes
}

struct Rectangle {
  int16_t x1, y1, x2, y2;
  uint16_t offset;
};

// Grabbing a block and putting it back at the same place changes nothing,
// opaque or transparent, also for blocks whose bytes wrap round the buffer.
TEST(GrabBlock, PutBackAtTheSamePlaceLeavesThePageUnchanged) {
  const Rectangle rectangles[] = {
      {0, 0, 16, 16, 0},        {303, 183, 319, 199, 258}, {0, 0, 254, 199, 10},
      {100, 50, 100, 50, 7},    {65, 0, 319, 199, 0},      {20, 30, 59, 69, 65534},
      {0, 0, 254, 199, 65535},  {0, 0, 319, 0, 5},
  };
  for (const Rectangle& r : rectangles) {
    SCOPED_TRACE(::testing::Message() << r.x1 << "," << r.y1 << " - " << r.x2 << "," << r.y2
                                      << " at " << r.offset);
    auto page = Noise<Page>(6);
    auto original = std::make_unique<Page>(*page);
    auto buffer = MakeBlockBuffer();
    GrabBlock(*page, r.x1, r.y1, r.x2, r.y2, *buffer, r.offset);
    PutBlock(*page, r.x1, r.y1, *buffer, r.offset);
    EXPECT_EQ(FirstDifference(*page, *original), "");
    PutBlockTransparent(*page, r.x1, r.y1, *buffer, r.offset);
    EXPECT_EQ(FirstDifference(*page, *original), "");
  }
}

// What lies outside the usual rectangles: only the low bytes of the width and
// height are stored and used; nothing but the header and w * h bytes is written.
struct OddRectangle {
  int16_t x1, y1, x2, y2;
  uint8_t w, h;
};

TEST(GrabBlock, OddRectanglesUseTheLowBytesOfWidthAndHeight) {
  const OddRectangle rectangles[] = {
      {10, 10, 9, 9, 0, 0},        // reversed by one: width and height 0
      {10, 10, 8, 12, 255, 3},     // reversed by two: width -1, low byte 255
      {0, 0, 255, 0, 0, 1},        // 256 wide: low byte 0, nothing copied
      {0, 0, 256, 1, 1, 2},        // 257 wide: low byte 1
      {310, 190, 329, 209, 20, 20},  // reaches outside: reads the segment's own bytes
      {-5, -5, 4, 4, 10, 10},
      {-32768, -32768, 32767, 32767, 0, 0},
  };
  for (const OddRectangle& r : rectangles) {
    SCOPED_TRACE(::testing::Message() << r.x1 << "," << r.y1 << " - " << r.x2 << "," << r.y2);
    auto page = Noise<Page>(7);
    auto buffer = MakeBlockBuffer();
    std::memset(buffer->bytes, 0xEE, kSegmentBytes);
    GrabBlock(*page, r.x1, r.y1, r.x2, r.y2, *buffer, 1000);
    EXPECT_EQ((*buffer)[1000], r.w);
    EXPECT_EQ((*buffer)[1001], r.h);
    const uint16_t start = plain::Address(r.x1, r.y1);
    for (int row = 0; row < r.h; ++row) {
      for (int c = 0; c < r.w; ++c) {
        ASSERT_EQ((*buffer)[static_cast<uint16_t>(1002 + row * r.w + c)],
                  (*page)[static_cast<uint16_t>(start + row * 320 + c)]);
      }
    }
    EXPECT_EQ((*buffer)[999], 0xEE);
    EXPECT_EQ((*buffer)[static_cast<uint16_t>(1002 + r.w * r.h)], 0xEE);
  }
}

// Where a 16 x 16 block lands: block pixel (c, r) at page (x + c, y + r) for
// every page pixel of the visible rectangle, nothing anywhere else.
struct BlockCase {
  int16_t x, y;
  int left, right, top, bottom;  // the visible page rectangle; left > right: none
};

TEST(PutBlock, ClipsExactlyThePixelsOutsideThePage) {
  const BlockCase cases[] = {
      {-3, 10, 0, 12, 10, 25},      // block columns 3 to 15; nothing wraps to rows 9 to 24's ends
      {310, 195, 310, 319, 195, 199},
      {100, 100, 100, 115, 100, 115},
      {-15, -15, 0, 0, 0, 0},
      {319, 199, 319, 319, 199, 199},
      {-16, 50, 1, 0, 50, 65},      // just off the left edge
      {320, 50, 1, 0, 50, 65},
      {50, 200, 1, 0, 1, 0},
      {50, -16, 1, 0, 1, 0},
      {-32768, -32768, 1, 0, 1, 0},
      {32767, 32767, 1, 0, 1, 0},
      {32760, 100, 1, 0, 1, 0},
      {-32768, 100, 1, 0, 1, 0},
  };
  for (bool transparent : {false, true}) {
    for (const BlockCase& k : cases) {
      SCOPED_TRACE(::testing::Message() << "(" << k.x << ", " << k.y << ")"
                                        << (transparent ? " transparent" : ""));
      auto buffer = MakeBlockBuffer();
      MakeBlock(*buffer, 258, 16, 16, Pattern);
      auto page = Noise<Page>(8);
      auto expected = std::make_unique<Page>(*page);
      for (int y = k.top; y <= k.bottom && k.left <= k.right; ++y) {
        for (int x = k.left; x <= k.right; ++x) {
          (*expected)[plain::Address(x, y)] = Pattern(x - k.x, y - k.y);
        }
      }
      if (transparent) {
        PutBlockTransparent(*page, k.x, k.y, *buffer, 258);
      } else {
        PutBlock(*page, k.x, k.y, *buffer, 258);
      }
      EXPECT_EQ(FirstDifference(*page, *expected), "");
    }
  }
}

TEST(PutBlock, BlockOfWidthOrHeightZeroDrawsNothing) {
  const std::pair<int, int> sizes[] = {{0, 16}, {16, 0}, {0, 0}};
  for (auto [w, h] : sizes) {
    auto buffer = Noise<BlockBuffer>(9);
    (*buffer)[0] = static_cast<uint8_t>(w);
    (*buffer)[1] = static_cast<uint8_t>(h);
    auto page = Noise<Page>(10);
    auto original = std::make_unique<Page>(*page);
    PutBlock(*page, 10, 10, *buffer, 0);
    PutBlockTransparent(*page, 10, 10, *buffer, 0);
    EXPECT_EQ(FirstDifference(*page, *original), "") << w << " x " << h;
  }
}

TEST(PutBlockTransparent, ColourZeroNeverOverwritesAndOtherColoursAlwaysDo) {
  auto buffer = MakeBlockBuffer();
  auto page = Noise<Page>(11);
  auto original = std::make_unique<Page>(*page);
  MakeBlock(*buffer, 0, 20, 20, [](int, int) { return uint8_t{0}; });
  PutBlockTransparent(*page, 50, 60, *buffer, 0);
  EXPECT_EQ(FirstDifference(*page, *original), "") << "all colour 0";

  // Checkerboard of 0 and colours 1 to 255, partly over the left edge.
  auto checker = [](int c, int r) {
    return static_cast<uint8_t>((c + r) % 2 ? 1 + (c * 20 + r) % 255 : 0);
  };
  MakeBlock(*buffer, 0, 20, 20, checker);
  PutBlockTransparent(*page, -4, 60, *buffer, 0);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool covered = x <= 15 && y >= 60 && y < 80;
      const uint8_t block = covered ? checker(x + 4, y - 60) : 0;
      const uint8_t want = block != 0 ? block : (*original)[plain::Address(x, y)];
      ASSERT_EQ(PixelColour(*page, x, y), want) << x << ", " << y;
    }
  }
}

// ---------------------------------------------------------------------------
// Spans.

struct SpanCase {
  int16_t across_1, across_2, at;  // HLine: x1, x2, y; VLine: y1, y2, x
  int first, last;                 // the pixels drawn along the span; first > last: none
};

TEST(HLine, DrawsTheClippedSpanInEitherDirection) {
  const SpanCase cases[] = {
      {100, 200, 50, 100, 200},  {200, 100, 50, 100, 200},  {-50, 400, 7, 0, 319},
      {5, 5, 0, 5, 5},           {0, 319, 199, 0, 319},     {0, 0, 200, 1, 0},
      {0, 10, -1, 1, 0},         {-10, -1, 5, 1, 0},        {320, 400, 5, 1, 0},
      {-32768, 32767, 199, 0, 319}, {32767, -32768, 0, 0, 319}, {319, 330, 9, 319, 319},
      {10, 20, -32768, 1, 0},    {10, 20, 32767, 1, 0},
  };
  for (const SpanCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.across_1 << " to " << k.across_2 << " on " << k.at);
    auto page = Noise<Page>(12);
    auto expected = std::make_unique<Page>(*page);
    for (int x = k.first; x <= k.last; ++x) (*expected)[plain::Address(x, k.at)] = 201;
    HLine(*page, k.across_1, k.across_2, k.at, 201);
    EXPECT_EQ(FirstDifference(*page, *expected), "");
  }
}

TEST(VLine, DrawsTheClippedSpanInEitherDirection) {
  const SpanCase cases[] = {
      {30, 30, 40, 30, 30},     {20, 120, 40, 20, 120},     {120, 20, 40, 20, 120},
      {-50, 400, 0, 0, 199},    {0, 199, 319, 0, 199},      {0, 199, 320, 1, 0},
      {0, 199, -1, 1, 0},       {-10, -1, 5, 1, 0},         {200, 300, 5, 1, 0},
      {-32768, 32767, 160, 0, 199}, {195, 210, 9, 195, 199},
      {10, 20, -32768, 1, 0},   {10, 20, 32767, 1, 0},
  };
  for (const SpanCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.across_1 << " to " << k.across_2 << " in " << k.at);
    auto page = Noise<Page>(13);
    auto expected = std::make_unique<Page>(*page);
    for (int y = k.first; y <= k.last; ++y) (*expected)[plain::Address(k.at, y)] = 202;
    VLine(*page, k.at, k.across_1, k.across_2, 202);
    EXPECT_EQ(FirstDifference(*page, *expected), "");
  }
}

// ---------------------------------------------------------------------------
// Every routine against the plain rendering, over many random arguments.

class Arguments {
 public:
  explicit Arguments(uint32_t seed) : random_(seed) {}

  // Mostly around the page and over its edges, sometimes far out at the ends
  // of the 16-bit range.
  int16_t Coordinate() {
    const int kind = Uniform(0, 9);
    if (kind == 0) {
      const int16_t extremes[] = {-32768, -32767, -32513, -256, 32767, 32766, 32512, 255, 256};
      return extremes[Uniform(0, 8)];
    }
    if (kind == 1) return static_cast<int16_t>(Uniform(-32768, 32767));
    return static_cast<int16_t>(Uniform(-300, 600));
  }
  int16_t Colour() { return static_cast<int16_t>(Uniform(-32768, 32767)); }
  // Half the time a short side (tiles and sprites: every row width up to 40
  // is moved its own way), sometimes 0, else anything up to 255.
  int Size() {
    const int kind = Uniform(0, 19);
    if (kind == 0) return Uniform(0, 2);
    if (kind <= 10) return Uniform(1, 40);
    return Uniform(1, 255);
  }
  // A block corner on an axis of `extent` pixels for a side of `size`: over
  // the low edge, over the high edge, inside, or any coordinate.
  int16_t Corner(int size, int extent) {
    switch (Uniform(0, 3)) {
      case 0: return static_cast<int16_t>(Uniform(-size, 0));
      case 1: return static_cast<int16_t>(Uniform(extent - size, extent));
      case 2: return static_cast<int16_t>(Uniform(0, extent - 1));
      default: return Coordinate();
    }
  }
  // Often near the end of the buffer, so that the block's bytes wrap round it.
  uint16_t Offset() {
    if (Uniform(0, 3) == 0) return static_cast<uint16_t>(65535 - Uniform(0, 600));
    return static_cast<uint16_t>(Uniform(0, 65535));
  }
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  std::mt19937 random_;
};

// Runs `trials` random calls of a routine on copies of one noisy page and
// buffer, the fast one and the plain one, and compares both whole segments.
void CompareWithPlain(int trials, uint32_t seed,
                      const std::function<void(Arguments&, Page&, BlockBuffer&, bool fast)>& call) {
  const auto page = Noise<Page>(seed);
  const auto buffer = Noise<BlockBuffer>(seed + 1);
  auto fast_page = std::make_unique<Page>();
  auto plain_page = std::make_unique<Page>();
  auto fast_buffer = std::make_unique<BlockBuffer>();
  auto plain_buffer = std::make_unique<BlockBuffer>();
  Arguments fast_arguments(seed);
  Arguments plain_arguments(seed);
  for (int i = 0; i < trials; ++i) {
    *fast_page = *page;
    *plain_page = *page;
    *fast_buffer = *buffer;
    *plain_buffer = *buffer;
    call(fast_arguments, *fast_page, *fast_buffer, true);
    call(plain_arguments, *plain_page, *plain_buffer, false);
    ASSERT_EQ(FirstDifference(*fast_page, *plain_page), "") << "page, trial " << i;
    ASSERT_EQ(FirstDifference(*fast_buffer, *plain_buffer), "") << "buffer, trial " << i;
  }
}

constexpr int kTrials = 3000;

TEST(MatchesPlainRendering, PutPixelAndPixelColour) {
  CompareWithPlain(kTrials, 100, [](Arguments& a, Page& page, BlockBuffer& buffer, bool fast) {
    const int16_t x = a.Coordinate(), y = a.Coordinate(), colour = a.Colour();
    if (fast) {
      PutPixel(page, x, y, colour);
    } else {
      plain::PutPixel(page, x, y, colour);
    }
    const int16_t rx = a.Coordinate(), ry = a.Coordinate();
    // The colour read back goes into the buffer, where the comparison sees it.
    const int16_t read = fast ? PixelColour(page, rx, ry) : plain::PixelColour(page, rx, ry);
    buffer[0] = static_cast<uint8_t>(read);
    buffer[1] = static_cast<uint8_t>(read >> 8);
  });
}

TEST(MatchesPlainRendering, GrabBlock) {
  CompareWithPlain(kTrials, 200, [](Arguments& a, Page& page, BlockBuffer& buffer, bool fast) {
    const int16_t x1 = a.Coordinate(), y1 = a.Coordinate();
    int16_t x2, y2;
    if (a.Uniform(0, 4) == 0) {  // any rectangle, reversed and huge ones included
      x2 = a.Coordinate();
      y2 = a.Coordinate();
    } else {
      x2 = static_cast<int16_t>(x1 + a.Size() - 1);
      y2 = static_cast<int16_t>(y1 + a.Size() - 1);
    }
    const uint16_t offset = a.Offset();
    (fast ? GrabBlock : plain::GrabBlock)(page, x1, y1, x2, y2, buffer, offset);
  });
}

void CompareBlocks(uint32_t seed, bool transparent) {
  CompareWithPlain(kTrials, seed, [transparent](Arguments& a, Page& page, BlockBuffer& buffer,
                                                bool fast) {
    // One block in four is a 20 x 20 tile, which has a path of its own.
    const bool tile = a.Uniform(0, 3) == 0;
    const int w = tile ? 20 : a.Size(), h = tile ? 20 : a.Size();
    const int16_t x = a.Corner(w, 320), y = a.Corner(h, 200);
    const uint16_t offset = a.Offset();
    buffer[offset] = static_cast<uint8_t>(w);
    buffer[static_cast<uint16_t>(offset + 1)] = static_cast<uint8_t>(h);
    if (!fast) {
      plain::PutBlock(page, x, y, buffer, offset, transparent);
    } else if (transparent) {
      PutBlockTransparent(page, x, y, buffer, offset);
    } else {
      PutBlock(page, x, y, buffer, offset);
    }
  });
}

TEST(MatchesPlainRendering, PutBlock) { CompareBlocks(300, false); }

TEST(MatchesPlainRendering, PutBlockTransparent) { CompareBlocks(400, true); }

TEST(MatchesPlainRendering, HLine) {
  CompareWithPlain(kTrials, 500, [](Arguments& a, Page& page, BlockBuffer&, bool fast) {
    const int16_t x1 = a.Coordinate(), x2 = a.Coordinate(), y = a.Coordinate(), c = a.Colour();
    (fast ? HLine : plain::HLine)(page, x1, x2, y, c);
  });
}

TEST(MatchesPlainRendering, VLine) {
  CompareWithPlain(kTrials, 600, [](Arguments& a, Page& page, BlockBuffer&, bool fast) {
    const int16_t x = a.Coordinate(), y1 = a.Coordinate(), y2 = a.Coordinate(), c = a.Colour();
    (fast ? VLine : plain::VLine)(page, x, y1, y2, c);
  });
}

}  // namespace

namespace {

// A meter that notes, at each report of bytes over the bus, how many rows of
// the screen already hold the colour being written.
struct WatchingMeter : MemoryMeter {
  const Page* screen = nullptr;
  uint8_t colour = 0;
  std::size_t bus_calls = 0;
  std::vector<std::size_t> bus_bytes;
  std::vector<int> rows_written_at_report;

  void Restart(uint8_t new_colour) {
    colour = new_colour;
    bus_calls = 0;
    bus_bytes.clear();
    rows_written_at_report.clear();
  }
  int RowsWritten() const {
    int rows = 0;
    for (int y = 0; y < kScreenHeight; ++y) rows += (*screen)[static_cast<uint16_t>(y * kScreenWidth)] == colour;
    return rows;
  }
  void MovedOverBus(std::size_t calls, std::size_t bytes) override {
    bus_calls += calls;
    bus_bytes.push_back(bytes);
    rows_written_at_report.push_back(RowsWritten());
  }
};

// Charge before you write: a watched screen gets each row reported just
// before the row is written, an unwatched one all rows with the call; work
// in ordinary pages is counted in the attachment; nothing is reported with
// no meter attached.
TEST(Reports, EachRowOfTheScreenIsReportedBeforeItIsWrittenAndOtherPagesWithTheCall) {
  auto screen = MakePage(), page = MakePage();
  FillPage(*page, 9);
  WatchingMeter meter;
  meter.screen = screen.get();
  meter.colour = 9;
  {
    VideoBusAttachment bus(*screen, meter);
    CopyPage(*page, *screen);
    ASSERT_EQ(meter.bus_bytes.size(), 200u);
    for (int r = 0; r < 200; ++r) {
      EXPECT_EQ(meter.bus_bytes[r], 320u) << r;
      EXPECT_EQ(meter.rows_written_at_report[r], r) << "row " << r << " reported after it was written";
    }
    EXPECT_EQ(meter.bus_calls, 1u) << "one call, its bytes on the bus";

    meter.Restart(4);
    VLine(*screen, 0, 10, 14, 4);  // rows 10..14 of column 0
    EXPECT_EQ(meter.rows_written_at_report, (std::vector<int>{0, 1, 2, 3, 4}));

    meter.Restart(0);
    bus.ReportRowByRow(false);
    FillPage(*screen, 1);
    EXPECT_EQ(meter.bus_bytes, std::vector<std::size_t>{64000});

    std::size_t calls = 0, bytes = 0;
    EXPECT_FALSE(bus.TakePageWork(calls, bytes)) << "the screen's work was reported as it was done";
    auto blocks = MakeBlockBuffer();
    GrabBlock(*page, 0, 0, 19, 19, *blocks, 0);  // 400
    PutBlock(*page, 310, 5, *blocks, 0);         // 10 columns show: 200
    PutBlock(*page, 400, 5, *blocks, 0);         // clipped away: the call alone
    HLine(*page, -5, 4, 7, 3);                   // 5
    ASSERT_TRUE(bus.TakePageWork(calls, bytes));
    EXPECT_EQ(calls, 4u);
    EXPECT_EQ(bytes, 605u);
    EXPECT_FALSE(bus.TakePageWork(calls, bytes)) << "taken once";
    EXPECT_EQ(meter.bus_calls, 1u);
  }
  meter.Restart(0);
  CopyPage(*page, *screen);
  FillPage(*page, 2);
  EXPECT_TRUE(meter.bus_calls == 0 && meter.bus_bytes.empty());
}

}  // namespace
