// backstage: its byte-at-a-time page routines against pagelib and against
// hand-worked pixels, and the whole program run headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/random_values.h"
#include "common/short_names.h"
#include "pagedemo/backstage_pages.h"
#include "pagedemo/pixel_sets.h"
#include "pagelib/short_names.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"
#include "platform/runtime/runtime.h"
#include "tests/support/headless_program.h"
#include "tests/support/raw_pictures.h"
#include "tests/support/test_folder.h"

void RunBackstage(platform::Runtime& rt);

namespace {


// A picture with every colour, colour 0 included, and no repeat along a row.
void Pattern(Page& page, int salt) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) page.bytes[320 * y + x] = static_cast<uint8_t>((x * 7 + y * 13 + salt) % 256);
  }
}

bool SamePicture(const Page& a, const Page& b) {
  return std::memcmp(a.bytes, b.bytes, kPictureBytes) == 0;
}

class BackstagePages : public ::testing::Test {
 protected:
  platform::TestHost host;
  platform::Machine machine{host};
  std::unique_ptr<Page> page = MakePage();
  std::unique_ptr<Page> other = MakePage();
  std::unique_ptr<BlockBuffer> buffer = MakeBlockBuffer();
};

TEST_F(BackstagePages, PsetWritesOnlyInsideThePage) {
  struct Case {
    int16_t x, y;
    bool written;
  };
  const Case cases[] = {{320, 5, false}, {-1, 5, false}, {5, 200, false}, {5, -1, false},
                        {319, 199, true}, {0, 0, true},  {-32768, 0, false}, {0, 32767, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    auto target = MakePage();
    int16_t x = c.x, y = c.y, colour = 256 + 9;  // only the low byte counts
    BufferPset(machine, *target, x, y, colour);
    const std::set<Pixel> expected = c.written ? std::set<Pixel>{{c.x, c.y}} : std::set<Pixel>{};
    EXPECT_EQ(SetPixels(*target), expected);
    if (c.written) {
      EXPECT_EQ(target->bytes[320 * c.y + c.x], 9);
      EXPECT_EQ(BufferPoint(machine, *target, x, y), 9);
    }
  }
}

TEST_F(BackstagePages, FillAndCopyCoverThePicture) {
  int16_t colour = -2;  // low byte 254
  BufferFill(machine, *page, colour);
  EXPECT_TRUE(std::all_of(page->bytes, page->bytes + kPictureBytes, [](uint8_t b) { return b == 254; }));
  EXPECT_EQ(page->bytes[kPictureBytes], 0) << "the bytes past the picture are left alone";

  Pattern(*page, 3);
  BufferCopy(machine, *page, *other);
  EXPECT_TRUE(SamePicture(*page, *other));
}

// A block grabbed by one set of routines is drawn the same by the other, and
// both grab the same bytes.
TEST_F(BackstagePages, BlocksAgreeWithThePageLibrary) {
  struct Case {
    int16_t x1, y1, x2, y2;  // the rectangle grabbed
    int16_t x, y;            // where it is drawn
    uint16_t offset;         // of the block in its buffer
  };
  const Case cases[] = {
      {0, 0, 16, 16, 0, 0, 0},         {0, 0, 16, 16, 310, 190, 0}, {5, 7, 20, 22, -3, 10, 258},
      {100, 50, 116, 66, 310, 195, 7}, {0, 0, 0, 0, 319, 199, 0},   {0, 180, 254, 199, -200, -10, 0},
      {300, 0, 319, 199, 160, 100, 0}, {10, 10, 26, 26, 320, 0, 0}, {10, 10, 26, 26, -17, -17, 65530},
  };
  auto lib_buffer = MakeBlockBuffer();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "grab (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", "
                                    << c.y2 << "), put at (" << c.x << ", " << c.y << ")");
    Pattern(*page, 0);
    *buffer = {};
    *lib_buffer = {};
    int16_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    uint16_t offset = c.offset;
    BufferGrab(machine, *page, x1, y1, x2, y2, *buffer, offset);
    GrabBlock(*page, c.x1, c.y1, c.x2, c.y2, *lib_buffer, c.offset);
    ASSERT_EQ(std::memcmp(buffer->bytes, lib_buffer->bytes, kSegmentBytes), 0);

    for (bool transparent : {false, true}) {
      SCOPED_TRACE(transparent ? "transparent" : "opaque");
      auto ours = MakePage();
      auto theirs = MakePage();
      Pattern(*ours, 101);
      Pattern(*theirs, 101);
      int16_t x = c.x, y = c.y;
      offset = c.offset;
      if (transparent) {
        BufferPutTransparent(machine, *ours, x, y, *lib_buffer, offset);
        PutBlockTransparent(*theirs, c.x, c.y, *buffer, c.offset);
      } else {
        BufferPut(machine, *ours, x, y, *lib_buffer, offset);
        PutBlock(*theirs, c.x, c.y, *buffer, c.offset);
      }
      EXPECT_TRUE(SamePicture(*ours, *theirs));
    }
  }
}

TEST_F(BackstagePages, GrabThenPutInPlaceLeavesThePage) {
  Pattern(*page, 5);
  *other = *page;
  int16_t x1 = 0, y1 = 0, x2 = 16, y2 = 16, x = 0, y = 0;
  uint16_t offset = 0;
  BufferGrab(machine, *page, x1, y1, x2, y2, *buffer, offset);
  EXPECT_EQ(buffer->bytes[0], 17);
  EXPECT_EQ(buffer->bytes[1], 17);
  EXPECT_EQ(buffer->bytes[2 + 17 * 17 - 1], page->bytes[320 * 16 + 16]);
  BufferPut(machine, *page, x, y, *buffer, offset);
  EXPECT_TRUE(SamePicture(*page, *other));
}

// A block of one colour put on a zero page: exactly the visible part is set.
TEST_F(BackstagePages, PutClipsPixelByPixel) {
  struct Case {
    int16_t x, y;
    std::vector<Span> rows;
  };
  std::vector<Span> full, right_edge, left_edge;
  for (int y = 0; y < 17; ++y) full.push_back({50 + y, 100, 116});
  for (int y = 190; y <= 199; ++y) right_edge.push_back({y, 310, 319});
  for (int y = 10; y <= 26; ++y) left_edge.push_back({y, 0, 12});
  const Case cases[] = {{100, 50, full},        {310, 190, right_edge}, {-4, 10, left_edge},
                        {320, 0, {}},           {0, 200, {}},           {-17, 0, {}},
                        {0, -17, {}},           {303, 199, {{199, 303, 319}}}};
  buffer->bytes[0] = 17;
  buffer->bytes[1] = 17;
  std::fill(buffer->bytes + 2, buffer->bytes + 2 + 17 * 17, uint8_t{9});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    for (bool transparent : {false, true}) {
      auto target = MakePage();
      int16_t x = c.x, y = c.y;
      uint16_t offset = 0;
      if (transparent) {
        BufferPutTransparent(machine, *target, x, y, *buffer, offset);
      } else {
        BufferPut(machine, *target, x, y, *buffer, offset);
      }
      EXPECT_EQ(SetPixels(*target), SpanPixels(c.rows));
    }
  }
}

TEST_F(BackstagePages, TransparentPutSkipsColourZero) {
  // A 3 x 2 block: 0 5 0 / 7 0 8.
  const uint8_t block[] = {3, 2, 0, 5, 0, 7, 0, 8};
  std::memcpy(buffer->bytes, block, sizeof block);
  Pattern(*page, 1);
  *other = *page;
  int16_t x = 10, y = 20;
  uint16_t offset = 0;
  BufferPutTransparent(machine, *page, x, y, *buffer, offset);
  other->bytes[320 * 20 + 11] = 5;
  other->bytes[320 * 21 + 10] = 7;
  other->bytes[320 * 21 + 12] = 8;
  EXPECT_TRUE(SamePicture(*page, *other));
}

TEST_F(BackstagePages, BlocksWithoutWidthOrHeightDrawNothing) {
  const std::pair<uint8_t, uint8_t> headers[] = {{0, 5}, {5, 0}, {0, 0}, {0, 255}, {255, 0}};
  for (auto [w, h] : headers) {
    SCOPED_TRACE(testing::Message() << int{w} << " x " << int{h});
    std::fill(buffer->bytes, buffer->bytes + kSegmentBytes, uint8_t{9});
    buffer->bytes[0] = w;
    buffer->bytes[1] = h;
    for (bool transparent : {false, true}) {
      auto target = MakePage();
      int16_t x = 10, y = 10;
      uint16_t offset = 0;
      if (transparent) {
        BufferPutTransparent(machine, *target, x, y, *buffer, offset);
      } else {
        BufferPut(machine, *target, x, y, *buffer, offset);
      }
      EXPECT_TRUE(SetPixels(*target).empty());
    }
  }
}

TEST_F(BackstagePages, LineSteppedAlongItsLongerAxis) {
  struct Case {
    int16_t x1, y1, x2, y2;
    std::vector<Pixel> pixels;
  };
  const Case cases[] = {
      // One beyond the second end point along the walked axis.
      {5, 5, 9, 5, {{5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}}},
      {9, 5, 5, 5, {{5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}}},
      {2, 1, 2, 4, {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}},
      {2, 4, 2, 1, {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}},
      // A single point walks along y: the point and the one below.
      {3, 3, 3, 3, {{3, 3}, {3, 4}}},
      // Equal slopes walk along y.
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      // y steps by 0.5 and rounds halves to even: 0, 0.5, 1, 1.5, 2, 2.5.
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 2}}},
      {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 2}}},
      // y steps by 0.1 in single precision: five steps make exactly 0.5, which rounds to 0.
      {0, 0, 10, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
                     {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}}},
      // x steps by 0.5 along y.
      {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}}},
      // Cut at the edges.
      {317, 199, 319, 199, {{317, 199}, {318, 199}, {319, 199}}},
      {-2, 0, 1, 0, {{0, 0}, {1, 0}, {2, 0}}},
      {0, 197, 0, 199, {{0, 197}, {0, 198}, {0, 199}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")");
    auto target = MakePage();
    int16_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2, colour = 12;
    BufferLine(machine, *target, x1, y1, x2, y2, colour);
    EXPECT_EQ(SetPixels(*target), std::set<Pixel>(c.pixels.begin(), c.pixels.end()));
  }
}

TEST_F(BackstagePages, LineOverTheWholeRangeEnds) {
  auto target = MakePage();
  int16_t x1 = -32768, y1 = 0, x2 = 32767, y2 = 0, colour = 3;
  BufferLine(machine, *target, x1, y1, x2, y2, colour);
  EXPECT_EQ(SetPixels(*target), SpanPixels({{0, 0, 319}}));
}

TEST_F(BackstagePages, TriangleFilledRowByRow) {
  struct Case {
    float x1, y1, x2, y2, x3, y3;
    std::vector<Span> rows;
  };
  // (0, 0), (4, 4), (0, 4): the apex row has both ends at x = 0, so it is the
  // two pixels (0, 0) and (0, 1); every row reaches one pixel beyond its right end.
  const std::vector<Span> corner = {{0, 0, 0}, {1, 0, 0}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}, {4, 0, 5}};
  const Case cases[] = {
      // All on row 7: the span between the first two corners plus one; the third plays no part.
      {2, 7, 6, 7, 40, 7, {{7, 2, 7}}},
      {0, 0, 4, 4, 0, 4, corner},
      // The same corners in another order, sorted by y first.
      {0, 4, 4, 4, 0, 0, corner},
      {0, 4, 0, 0, 4, 4, corner},
      // Ends round halves to even: 4.5 to 4, 2.5 to 2; y = 2.5 to row 2.
      {2.5f, 10, 4.5f, 10, 0, 10, {{10, 2, 5}}},
      {1, 2.5f, 3, 2.5f, 9, 2.5f, {{2, 1, 4}}},
      // The long edge steps by 0.1 in single precision: on row 5 its end is exactly
      // 0.5 and rounds to 0, so the row is two pixels; after the middle corner the
      // last row again has both ends at x = 1.
      {0, 0, 0, 9, 1, 10, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0},
                            {6, 0, 2}, {7, 0, 2}, {8, 0, 2}, {9, 0, 2}, {10, 1, 1}, {11, 1, 1}}},
      // Cut at the edges.
      {317, 198, 330, 198, 0, 198, {{198, 317, 319}}},
      {-6, 3, -1, 3, 0, 3, {{3, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << ", " << c.y1 << "), (" << c.x2 << ", " << c.y2
                                    << "), (" << c.x3 << ", " << c.y3 << ")");
    auto target = MakePage();
    float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2, x3 = c.x3, y3 = c.y3;
    int16_t colour = 20;
    BufferTriangle(machine, *target, x1, y1, x2, y2, x3, y3, colour);
    EXPECT_EQ(SetPixels(*target), SpanPixels(c.rows));
  }
}

// At 2^24 a step of 1 is lost in single precision; the walk stops there
// instead of running for ever. Row 2^24 keeps its low 16 bits: row 0.
TEST_F(BackstagePages, TriangleStopsWhereAStepOfOneIsLost) {
  auto target = MakePage();
  float x1 = 5, y1 = 16777216.0f, x2 = 5, y2 = 16777218.0f, x3 = 5, y3 = 16777220.0f;
  int16_t colour = 20;
  BufferTriangle(machine, *target, x1, y1, x2, y2, x3, y3, colour);
  EXPECT_EQ(SetPixels(*target), (std::set<Pixel>{{5, 0}, {5, 1}}));
}

// The whole program, headless.

const DosProgramToRun kBackstage{"backstage", "", &RunBackstage};

std::vector<uint8_t> Picture(const std::vector<uint8_t>& raw) {
  return {raw.begin(), raw.begin() + std::min(raw.size(), kPictureBytes)};
}

TEST(BackstageProgram, PictureAtEveryWaitAndAtTheEnd) {
  TestFolder dir;
  const auto run = RunHeadless(kBackstage, {"--keys", "x x", "--shots", dir.str()});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  ASSERT_EQ(run.shots.size(), 3u);
  for (const auto& shot : run.shots) EXPECT_EQ(shot.size(), kRawBytes);
  // Nothing is drawn after the last wait; the page shown differs from phase 2's screen.
  EXPECT_EQ(run.shots[1], run.shots[2]);
  EXPECT_NE(Picture(run.shots[0]), Picture(run.shots[1]));
}

// One round as the program states it: a line, a filled triangle, a red
// pixel, an opaque and a transparent sprite, each value drawn in the order of
// the arguments.
void StatedRound(platform::Runtime& rt, Page& target, BlockBuffer& sprite) {
  // A random value as a whole number or a real, each drawn afresh.
  auto whole = [&](int n) { return ScaledRounded(rt.Rnd(), n); };
  auto real = [&](int n) { return Scaled(rt.Rnd(), n); };
  platform::Machine& m = rt.machine();
  uint16_t at = 0;
  int16_t lx1 = whole(319), ly1 = whole(199), lx2 = whole(319), ly2 = whole(199);
  int16_t line_colour = whole(255);
  BufferLine(m, target, lx1, ly1, lx2, ly2, line_colour);
  float tx1 = real(319), ty1 = real(199), tx2 = real(319), ty2 = real(199);
  float tx3 = real(319), ty3 = real(199);
  int16_t triangle_colour = whole(255);
  BufferTriangle(m, target, tx1, ty1, tx2, ty2, tx3, ty3, triangle_colour);
  int16_t px = whole(319), py = whole(199), red = 4;
  BufferPset(m, target, px, py, red);
  int16_t ox = whole(319), oy = whole(199);
  BufferPut(m, target, ox, oy, sprite, at);
  int16_t sx = whole(319), sy = whole(199);
  BufferPutTransparent(m, target, sx, sy, sprite, at);
}

// The pictures at the two waits against the program stated step by step: the
// page of phase 1, and phase 2 drawn on a screen of colour 0 (not the page's
// random background).
TEST(BackstageProgram, EachRoundDrawsItsFiguresInTheStatedOrder) {
  const auto run = RunHeadless(kBackstage, {"--keys", "x x", "--time", "100"});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  ASSERT_EQ(run.shots.size(), 3u);

  FaceStart start(100);
  platform::Runtime& rt = start.rt;
  Page& screen = start.machine.video();
  auto& page = start.page;
  auto& sprite = start.sprite;
  FillPage(*page, ScaledRounded(rt.Rnd(), 255));
  for (int round = 1; round <= 50; ++round) StatedRound(rt, *page, *sprite);
  EXPECT_TRUE(std::equal(page->bytes, page->bytes + kPictureBytes, run.shots[0].begin())) << "phase 1's page";
  FillPage(screen, 0);
  for (int round = 1; round <= 50; ++round) StatedRound(rt, screen, *sprite);
  EXPECT_TRUE(std::equal(screen.bytes, screen.bytes + kPictureBytes, run.shots[1].begin()))
      << "phase 2 on a black screen";
}

TEST(BackstageProgram, SeededFromTheTimer) {
  auto shot = [](const char* time) {
    TestFolder dir;
    const auto run = RunHeadless(kBackstage, {"--keys", "x x", "--time", time, "--shots", dir.str()});
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    return run.shots.empty() ? std::vector<uint8_t>{} : run.shots[0];
  };
  const auto at_noon = shot("43200");
  ASSERT_EQ(at_noon.size(), kRawBytes);
  EXPECT_EQ(shot("43200"), at_noon);
  EXPECT_NE(shot("100"), at_noon);
}

// Records every picture scanned out and the one shown at each keyboard read.
class RecordingHost : public platform::TestHost {
 public:
  std::vector<std::vector<uint8_t>> frames;
  std::vector<std::size_t> frames_at_read;
  std::vector<std::vector<uint8_t>> shown_at_read;

  void CollectKeys(platform::KeyboardBuffer& buffer, platform::KeyRead read, const platform::Frame& shown,
                   platform::MachineClock& clock) override {
    frames_at_read.push_back(frames.size());
    shown_at_read.push_back(Copy(shown));
    TestHost::CollectKeys(buffer, read, shown, clock);
  }
  void Sync(const platform::Frame& shown, platform::MachineClock& clock) override {
    if (shown.kind == platform::FrameKind::kIndexed) frames.push_back(Copy(shown));
    TestHost::Sync(shown, clock);
  }

 private:
  static std::vector<uint8_t> Copy(const platform::Frame& shown) {
    if (shown.kind != platform::FrameKind::kIndexed) return {};
    return {shown.video->bytes, shown.video->bytes + kPictureBytes};
  }
};

// Phase 1 leaves the screen black; then the copy fills it from the top row down.
TEST(BackstageProgram, ScreenStaysBlackUntilTheCopyFillsItFromTheTop) {
  RecordingHost host;
  host.keys = {platform::KeyForCharacter('x'), platform::KeyForCharacter('x')};
  platform::Machine machine(host);
  platform::Runtime rt(machine);
  try {
    RunBackstage(rt);
  } catch (const platform::ProgramClosed&) {
    FAIL() << "the program read more keys than its two waits";
  }
  ASSERT_EQ(host.frames_at_read.size(), 2u);
  const std::vector<uint8_t>& page = host.shown_at_read[0];
  auto black = [](const std::vector<uint8_t>& f) {
    return std::all_of(f.begin(), f.end(), [](uint8_t b) { return b == 0; });
  };
  // Nothing of phase 1 reaches video memory, so the frames scanned out after
  // the start's black fill are those of the copy.
  const auto first_wait = host.frames.begin() + static_cast<std::ptrdiff_t>(host.frames_at_read[0]);
  const auto last_black = std::find_if(std::make_reverse_iterator(first_wait), host.frames.rend(), black);
  ASSERT_TRUE(last_black != host.frames.rend()) << "the screen is cleared before phase 1";
  const auto cleared = last_black.base() - 1;
  ASSERT_TRUE(std::any_of(cleared, first_wait, [&](const auto& f) { return !black(f); }))
      << "the copy is seen while it runs";
  std::size_t copied = 0;
  for (auto frame = cleared; frame != first_wait; ++frame) {
    // The frame is the page's first k bytes and black behind them.
    const std::size_t k = static_cast<std::size_t>(
        std::mismatch(frame->begin(), frame->end(), page.begin()).first - frame->begin());
    EXPECT_TRUE(std::all_of(frame->begin() + static_cast<std::ptrdiff_t>(k), frame->end(),
                            [](uint8_t b) { return b == 0; }))
        << "frame " << (frame - host.frames.begin()) << " is not a top part of the page";
    EXPECT_GE(k, copied) << "the copy runs in ascending offsets";
    copied = k;
  }
}

}  // namespace
