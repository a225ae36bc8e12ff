// stamp: its block routines against the pixels they must set, and the whole
// program run headless against the same sequence drawn with pagelib.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/random_values.h"
#include "common/short_names.h"
#include "pagelib/short_names.h"
#include "pictures/stamp_blocks.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"
#include "platform/runtime/face.h"
#include "platform/runtime/runtime.h"
#include "tests/support/headless_program.h"
#include "tests/support/test_folder.h"

void RunStamp(platform::Runtime& rt);

namespace {

// A picture with every colour, colour 0 included.
void Pattern(Page& page, int salt) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) page.bytes[320 * y + x] = static_cast<uint8_t>((x * 3 + y * 11 + salt) % 256);
  }
}

// A w x h block at offset 0 whose pixels run through every colour, 0 included;
// the bytes after it are 0xEE, which no drawing may use.
void MakeBlock(BlockBuffer& buffer, int w, int h) {
  std::fill(buffer.bytes, buffer.bytes + kSegmentBytes, uint8_t{0xEE});
  buffer.bytes[0] = static_cast<uint8_t>(w);
  buffer.bytes[1] = static_cast<uint8_t>(h);
  for (int i = 0; i < w * h; ++i) buffer.bytes[2 + i] = static_cast<uint8_t>((i * 5) % 7 == 0 ? 0 : i % 256);
}

// The screen a blit must leave: inside the screen and the block's rectangle, the
// block's pixel (unless transparent and 0); everywhere else the old picture.
Page Expected(const Page& before, const BlockBuffer& block, int x, int y, bool transparent) {
  Page expected = before;
  const int w = block.bytes[0], h = block.bytes[1];
  for (int sy = 0; sy < 200; ++sy) {
    for (int sx = 0; sx < 320; ++sx) {
      if (sx < x || sx >= x + w || sy < y || sy >= y + h) continue;
      const uint8_t pixel = block.bytes[2 + (sy - y) * w + (sx - x)];
      if (!transparent || pixel != 0) expected.bytes[320 * sy + sx] = pixel;
    }
  }
  return expected;
}

bool SamePicture(const Page& a, const Page& b) {
  return std::memcmp(a.bytes, b.bytes, kPictureBytes) == 0;
}

class StampBlocks : public ::testing::Test {
 protected:
  void SetUp() override { rt.SetGraphicsMode(); }

  void Blit(int16_t x, int16_t y, bool transparent) {
    if (transparent) {
      BlitBlockTransparent(machine, x, y, *buffer);
    } else {
      BlitBlock(machine, x, y, *buffer);
    }
  }

  platform::TestHost host;
  platform::Machine machine{host};
  platform::Runtime rt{machine};
  Page& screen = machine.video();
  std::unique_ptr<BlockBuffer> buffer = MakeBlockBuffer();
};

TEST_F(StampBlocks, BlitDrawsTheBlockCutAtTheScreenEdges) {
  struct Case {
    int16_t x, y;
    int w, h;
  };
  const Case cases[] = {
      {100, 50, 17, 17},  // whole
      {320, 0, 17, 17},   // round(r * 320) = 320: wholly right of the screen, nothing
      {320, 199, 17, 17},
      {0, 199, 17, 17},   // y = 199: the top row only
      {310, 199, 17, 17},
      {303, 183, 17, 17}, // the last place where it fits whole
      {-3, 10, 17, 17},
      {0, -16, 17, 17},
      {-17, 0, 17, 17},
      {32767, 32767, 17, 17},
      {-32768, -32768, 17, 17},
      {40, 40, 5, 3},     // drawn as exactly h rows of w pixels
      {0, 0, 1, 1},
      {100, 100, 255, 1},
      {300, 190, 255, 255},
  };
  for (const Case& c : cases) {
    for (bool transparent : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at (" << c.x << ", " << c.y << ")"
                                      << (transparent ? " transparent" : " opaque"));
      MakeBlock(*buffer, c.w, c.h);
      Pattern(screen, c.x);
      const Page before = screen;
      Blit(c.x, c.y, transparent);
      EXPECT_TRUE(SamePicture(screen, Expected(before, *buffer, c.x, c.y, transparent)));
    }
  }
}

TEST_F(StampBlocks, BlocksWithoutWidthOrHeightDrawNothing) {
  const std::pair<uint8_t, uint8_t> headers[] = {{0, 5}, {5, 0}, {0, 0}};
  for (auto [w, h] : headers) {
    SCOPED_TRACE(testing::Message() << int{w} << " x " << int{h});
    std::fill(buffer->bytes, buffer->bytes + kSegmentBytes, uint8_t{9});
    buffer->bytes[0] = w;
    buffer->bytes[1] = h;
    for (bool transparent : {false, true}) {
      Pattern(screen, 0);
      const Page before = screen;
      Blit(10, 10, transparent);
      EXPECT_TRUE(SamePicture(screen, before));
    }
  }
}

TEST_F(StampBlocks, CaptureTakesTheRectangleAsPagelibDoes) {
  struct Case {
    int16_t x1, y1, x2, y2;
  };
  const Case cases[] = {{0, 0, 16, 16}, {100, 50, 104, 52}, {319, 199, 319, 199}, {0, 0, 254, 0}, {65, 0, 319, 199}};
  auto reference = MakeBlockBuffer();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")");
    Pattern(screen, 17);
    const Page before = screen;
    *buffer = {};
    *reference = {};
    int16_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    CaptureBlock(machine, x1, y1, x2, y2, *buffer);
    EXPECT_EQ(buffer->bytes[0], c.x2 - c.x1 + 1);
    EXPECT_EQ(buffer->bytes[1], c.y2 - c.y1 + 1);
    GrabBlock(screen, c.x1, c.y1, c.x2, c.y2, *reference, 0);
    EXPECT_EQ(std::memcmp(buffer->bytes, reference->bytes, kSegmentBytes), 0);
    EXPECT_TRUE(x1 == c.x1 && y1 == c.y1 && x2 == c.x2 && y2 == c.y2) << "arguments are left as they were";
    // Stamped back where it was taken, it changes nothing.
    BlitBlock(machine, x1, y1, *buffer);
    EXPECT_TRUE(SamePicture(screen, before));
  }
}

// On colour 1, the transparent face leaves colour 1 wherever the face has colour
// 0, and draws its mouth and rims of colour 16.
TEST_F(StampBlocks, TransparentFaceNeverWritesItsColourZero) {
  platform::DrawFace(rt);
  int16_t x1 = 0, y1 = 0, x2 = 16, y2 = 16;
  CaptureBlock(machine, x1, y1, x2, y2, *buffer);
  const uint8_t* face = buffer->bytes + 2;
  ASSERT_TRUE(std::count(face, face + 289, 0) > 0 && std::count(face, face + 289, 16) > 0);
  rt.FloodFill(0, 0, 1, -1);
  ASSERT_EQ(screen.bytes[0], 1);
  const Page background = screen;
  const std::pair<int16_t, int16_t> places[] = {{50, 60}, {0, 0}, {310, 195}};
  for (auto [x, y] : places) {
    SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
    screen = background;
    BlitBlockTransparent(machine, x, y, *buffer);
    EXPECT_TRUE(SamePicture(screen, Expected(background, *buffer, x, y, true)));
  }
}

// The whole program, headless.

const DosProgramToRun kStamp{"stamp", "", &RunStamp};

std::vector<uint8_t> Raw(const Page& video, const platform::Dac& dac) {
  std::vector<uint8_t> raw(video.bytes, video.bytes + kPictureBytes);
  const Palette palette = dac.palette();
  for (const auto& entry : palette.entries) {
    raw.push_back(entry.red);
    raw.push_back(entry.green);
    raw.push_back(entry.blue);
  }
  return raw;
}

// The program's sequence drawn with pagelib's block routines instead of the
// program's own, from the same unseeded generator.
std::vector<std::vector<uint8_t>> ReferencePictures() {
  platform::TestHost host;
  platform::Machine machine(host);
  platform::Runtime rt(machine);
  Page& screen = machine.video();
  std::vector<std::vector<uint8_t>> pictures;
  auto face = MakeBlockBuffer();
  rt.SetGraphicsMode();
  platform::DrawFace(rt);
  GrabBlock(screen, 0, 0, 16, 16, *face, 0);
  pictures.push_back(Raw(screen, machine.dac()));

  rt.FloodFill(0, 0, 1, -1);
  rt.Print("Blit");
  for (int i = 0; i <= 50; ++i) {
    const int16_t x = ScaledRounded(rt.Rnd(), 320);
    const int16_t y = ScaledRounded(rt.Rnd(), 199);
    PutBlock(screen, x, y, *face, 0);
  }
  pictures.push_back(Raw(screen, machine.dac()));

  rt.ClearScreen();
  rt.FloodFill(0, 0, 1, -1);
  rt.MoveCursor(1, 1);
  rt.Print("Blittrans");
  for (int i = 0; i <= 50; ++i) {
    const int16_t x = ScaledRounded(rt.Rnd(), 320);
    const int16_t y = ScaledRounded(rt.Rnd(), 199);
    PutBlockTransparent(screen, x, y, *face, 0);
  }
  pictures.push_back(Raw(screen, machine.dac()));
  return pictures;
}

TEST(StampProgram, PicturesAtTheThreeWaitsAndTheEnd) {
  TestFolder dir;
  const auto run = RunHeadless(kStamp, {"--keys", "x x x", "--shots", dir.str()});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  ASSERT_EQ(run.shots.size(), 4u);

  // First: the face alone in the top-left corner, colour 0 around it and in
  // the square's corners.
  const std::vector<uint8_t>& first = run.shots[0];
  ASSERT_EQ(first.size(), kPictureBytes + 768);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (x > 16 || y > 16) {
        ASSERT_EQ(first[320 * y + x], 0) << "(" << x << ", " << y << ")";
      }
    }
  }
  for (auto [x, y] : {std::pair{0, 0}, {16, 0}, {0, 16}, {16, 16}}) EXPECT_EQ(first[320 * y + x], 0);
  EXPECT_EQ(first[320 * 8 + 8], 14);

  const auto reference = ReferencePictures();
  EXPECT_EQ(run.shots[0], reference[0]);
  EXPECT_EQ(run.shots[1], reference[1]) << "51 opaque faces on colour 1 under \"Blit\"";
  EXPECT_EQ(run.shots[2], reference[2]) << "51 transparent faces on colour 1 under \"Blittrans\"";
  EXPECT_EQ(run.shots[3], run.shots[2]) << "nothing is drawn after the last wait";
}

}  // namespace
