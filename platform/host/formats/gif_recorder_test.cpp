#include "platform/host/formats/gif_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/machine/beam.h"
#include "platform/machine/dac.h"
#include "tests/support/gif_pictures.h"
#include "tests/support/test_folder.h"

namespace platform::host {
namespace {

// The 8-bit red, green, blue a display shows for 16-bit colours.
std::vector<uint8_t> RgbOf565(const std::vector<uint16_t>& pixels) {
  std::vector<uint8_t> rgb;
  auto expand5 = [](unsigned c) { return static_cast<uint8_t>((c * 255 * 2 + 31) / 62); };
  for (uint16_t p : pixels) {
    rgb.push_back(expand5(p >> 11));
    rgb.push_back(Expand6To8(static_cast<uint8_t>((p >> 5) & 63)));
    rgb.push_back(expand5(p & 31));
  }
  return rgb;
}

class GifRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { palette = DefaultPalette(); }
  TestFolder temp;
  const std::string path = (temp.path() / "recording.gif").string();
  Frame Indexed() const { return Frame{FrameKind::kIndexed, page.get(), &palette, nullptr, 320, 200}; }
  GifPictures Read() const {
    GifPictures decoded = DecodeGif(path);
    EXPECT_EQ(decoded.error, "");
    return decoded;
  }
  // The page through the palette, as the display shows it.
  std::vector<uint8_t> Shown() const {
    std::vector<uint8_t> rgb;
    for (std::size_t i = 0; i < kPictureBytes; ++i) {
      const Rgb6& e = palette.entries[page->bytes[i]];
      rgb.insert(rgb.end(), {Expand6To8(e.red), Expand6To8(e.green), Expand6To8(e.blue)});
    }
    return rgb;
  }
  void Finish(GifRecorder& recorder) {
    std::string error;
    ASSERT_TRUE(recorder.Finish(error)) << error;
  }

  std::unique_ptr<Page> page = MakePage();
  Palette palette;
};

TEST_F(GifRecorderTest, UnchangedPicturesMergeAndOnlyTheChangedRectangleIsStored) {
  GifRecorder recorder(path);
  recorder.Add(Indexed(), 10.0);
  recorder.Add(Indexed(), 10.25);  // the same picture: the first frame lasts longer
  (*page)[320 * 50 + 100] = 4;
  (*page)[320 * 60 + 110] = 4;
  recorder.Add(Indexed(), 10.5);
  Finish(recorder);

  const GifPictures decoded = Read();
  ASSERT_EQ(decoded.pictures.size(), 2u);
  EXPECT_EQ(decoded.width, 320);
  EXPECT_EQ(decoded.pictures[0].delay, 50);
  const GifPicture& second = decoded.pictures[1];
  EXPECT_EQ(second.left, 100);
  EXPECT_EQ(second.top, 50);
  EXPECT_EQ(second.width, 11);
  EXPECT_EQ(second.height, 11);
  // Pixel (100, 50) shows colour 4 of the palette, 8-bit red 170.
  EXPECT_EQ(second.rgb[(50 * 320 + 100) * 3], 170);
  EXPECT_EQ(second.rgb, Shown());
  // Drawn with a table of its two colours, not of 256: the fewest bits.
  EXPECT_EQ(second.table_entries, 2);
}

// A change of the palette is a frame only where it changes a colour shown:
// its pixels, with a table of the new colours; colours the first picture
// showed are drawn with the global table.
TEST_F(GifRecorderTest, APaletteChangeRedrawsOnlyThePixelsWhoseColourChanged) {
  std::fill(page->bytes, page->bytes + 320 * 100, uint8_t{1});
  (*page)[320 * 150 + 200] = 15;
  GifRecorder recorder(path);
  recorder.Add(Indexed(), 0.0);
  palette.entries[200] = Rgb6{63, 0, 0};  // no pixel shows it: the same picture
  recorder.Add(Indexed(), 0.1);
  const std::vector<uint8_t> first = Shown();
  palette.entries[15] = Rgb6{31, 31, 31};
  recorder.Add(Indexed(), 0.2);
  const std::vector<uint8_t> grey = Shown();
  palette = DefaultPalette();
  recorder.Add(Indexed(), 0.3);
  Finish(recorder);

  const GifPictures decoded = Read();
  ASSERT_EQ(decoded.pictures.size(), 3u);
  EXPECT_EQ(decoded.pictures[0].rgb, first);
  EXPECT_EQ(decoded.pictures[0].delay, 20);
  for (std::size_t i : {1u, 2u}) {
    const GifPicture& changed = decoded.pictures[i];
    EXPECT_EQ(std::vector<int>({changed.left, changed.top, changed.width, changed.height}),
              std::vector<int>({200, 150, 1, 1}))
        << i;
    EXPECT_EQ(changed.rgb, i == 1 ? grey : first) << i;
  }
  EXPECT_TRUE(decoded.pictures[1].own_palette) << "grey is a colour the first picture did not show";
  EXPECT_FALSE(decoded.pictures[2].own_palette) << "white is in the global table";
  EXPECT_EQ(decoded.pictures[1].delay, 10);
}

// A picture the beam read while the DAC changed, recorded: each pixel as its
// row's palette shows it, exactly, for a picture of at most 256 colours (as a
// fade's are: the two palettes differ in the entries changed so far).
TEST_F(GifRecorderTest, APictureInBandsOfPalettesIsRecordedAsTheBeamReadIt) {
  for (std::size_t i = 0; i < kPictureBytes; ++i) page->bytes[i] = static_cast<uint8_t>(i % 320 < 256 ? i % 320 : 7);
  Dac dac;
  Beam beam(*page, dac);
  beam.CatchUp(Beam::RowTime(1, 99));
  // Rows from 100 on: colours 0 to 63 darker.
  dac.SetWriteIndex(0);
  for (int c = 0; c < 64; ++c) {
    for (int component = 0; component < 3; ++component) dac.WriteData(0);
  }
  beam.CatchUp(Beam::RowTime(1, kScreenHeight - 1));
  ASSERT_EQ(beam.picture().palettes.size(), 2u);
  Frame frame = Indexed();
  frame.beam = &beam;
  GifRecorder recorder(path);
  recorder.Add(frame, 0);
  Finish(recorder);
  const GifPictures decoded = Read();
  ASSERT_EQ(decoded.pictures.size(), 1u);
  const std::vector<uint8_t>& rgb = decoded.pictures[0].rgb;
  for (int row : {0, 99, 100, 199}) {
    for (int x = 0; x < 320; ++x) {
      const std::size_t at = static_cast<std::size_t>(row) * 320 + x;
      const Rgb6& want = beam.picture().PaletteOf(row).entries[page->bytes[at]];
      ASSERT_EQ(rgb[at * 3], Expand6To8(want.red)) << x << ", " << row;
      ASSERT_EQ(rgb[at * 3 + 1], Expand6To8(want.green)) << x << ", " << row;
      ASSERT_EQ(rgb[at * 3 + 2], Expand6To8(want.blue)) << x << ", " << row;
    }
  }
}

TEST_F(GifRecorderTest, DelaysAddUpWithoutDriftAndAcrossMidnight) {
  GifRecorder recorder(path);
  double t = 86400 - 10.0 / 64;
  for (int i = 0; i < 20; ++i) {
    (*page)[static_cast<uint16_t>(i)] = static_cast<uint8_t>(1 + i % 15);  // a colour that is not black
    recorder.Add(Indexed(), t);
    t += 1.0 / 64;
    if (t >= 86400) t -= 86400;
  }
  Finish(recorder);
  const GifPictures decoded = Read();
  ASSERT_EQ(decoded.pictures.size(), 20u);
  int total = 0;
  for (int i = 0; i < 19; ++i) {
    int delay = decoded.pictures[static_cast<std::size_t>(i)].delay;
    EXPECT_TRUE(delay == 1 || delay == 2) << i << ": " << delay;
    total += delay;
  }
  EXPECT_EQ(total, 30);  // 19/64 s is 29.7 hundredths
}

// Runs of pictures, each shown for 2 hundredths: the recording, decoded as a
// viewer draws it (tables, transparency, the pixels kept), shows each picture
// as the run showed it, in turn.
struct RunCase {
  const char* name;
  int pictures;
  int largest_table;        // of the frames after the first: none needs more entries
  bool kept_transparent;    // the frames after the first leave the pixels kept transparent
};

void PrintTo(const RunCase& run, std::ostream* out) { *out << run.name; }

class RecordedRunTest : public GifRecorderTest, public ::testing::WithParamInterface<RunCase> {
 protected:
  // Shows picture `step` of the run and gives it, with what it looks like.
  Frame Step(int step, std::vector<uint8_t>& rgb) {
    const std::string_view name = GetParam().name;
    if (name == "sprites") {
      // Two 10 x 10 blocks of white moving apart over noise of 13 colours: the
      // rectangle that changed is most of the screen, its pixels mostly kept.
      if (step == 0) {
        uint32_t noise = 1;
        for (std::size_t i = 0; i < kPictureBytes; ++i) {
          noise = noise * 1103515245 + 12345;
          page->bytes[i] = static_cast<uint8_t>(1 + (noise >> 16) % 13);
        }
      }
      for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
          (*page)[static_cast<uint16_t>((10 + y + step) * 320 + 10 + x + step * 2)] = 15;
          (*page)[static_cast<uint16_t>((180 + y - step) * 320 + 300 + x - step * 2)] = 15;
        }
      }
    } else if (name == "fade") {
      // 256 colours, all darker a step at a time.
      if (step == 0) {
        for (std::size_t i = 0; i < kPictureBytes; ++i) page->bytes[i] = static_cast<uint8_t>(i % 320 + i / 320);
        for (int c = 0; c < 256; ++c) palette.entries[c] = Rgb6{uint8_t(c % 64), uint8_t(c / 4), uint8_t(63 - c % 64)};
      }
      for (Rgb6& e : palette.entries) {
        e.red = static_cast<uint8_t>(e.red * 7 / 8), e.green = static_cast<uint8_t>(e.green * 7 / 8);
        e.blue = static_cast<uint8_t>(e.blue * 7 / 8);
      }
    } else {
      // A 16-bit surface of 200 colours: bands sliding sideways, a square that grows.
      surface.resize(96 * 64);
      for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x) {
          const int band = (x + step * 5) / 4 % 100;
          const int colour = (band % 32) << 11 | (band / 32 * 16) << 5 | (y < 32 ? 0 : 31);
          surface[static_cast<std::size_t>(y) * 96 + x] =
              static_cast<uint16_t>(x < step * 2 && y < step * 2 ? 0xFFE0 + step % 2 : colour);
        }
      }
      rgb = RgbOf565(surface);
      return Frame{FrameKind::kRgb565, nullptr, nullptr, surface.data(), 96, 64, true};
    }
    rgb = Shown();
    return Indexed();
  }
  std::vector<uint16_t> surface;
};

TEST_P(RecordedRunTest, EveryPictureDecodesAsTheRunShowedIt) {
  const RunCase& run = GetParam();
  GifRecorder recorder(path);
  std::vector<std::vector<uint8_t>> shown(static_cast<std::size_t>(run.pictures));
  for (int step = 0; step < run.pictures; ++step) {
    recorder.Add(Step(step, shown[static_cast<std::size_t>(step)]), step * 0.02);
  }
  Finish(recorder);
  const GifPictures decoded = Read();
  ASSERT_EQ(decoded.pictures.size(), shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const GifPicture& picture = decoded.pictures[i];
    ASSERT_TRUE(picture.rgb == shown[i]) << "picture " << i;
    EXPECT_EQ(picture.delay, i + 1 < shown.size() ? 2 : 200) << "picture " << i;
    if (i > 0) {
      EXPECT_LE(picture.table_entries, run.largest_table) << "picture " << i;
      EXPECT_TRUE(!run.kept_transparent || picture.transparent >= 0) << "picture " << i << " redraws the pixels kept";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordedRunTest,
                         ::testing::Values(RunCase{"sprites", 30, 16, true}, RunCase{"fade", 20, 256, false},
                                           RunCase{"surface", 25, 256, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Quantise, ExactForFewColoursAndCloseForMany) {
  std::vector<uint16_t> few = {0x0000, 0xF800, 0x07E0, 0x001F, 0xF800};
  std::vector<uint8_t> indices, palette;
  QuantiseRgb565(few.data(), static_cast<int>(few.size()), indices, palette);
  EXPECT_EQ(indices[1], indices[4]);
  EXPECT_EQ(palette[indices[1] * 3], 255);
  EXPECT_EQ(palette[indices[2] * 3 + 1], 255);
  EXPECT_EQ(palette[indices[3] * 3 + 2], 255);

  std::vector<uint16_t> many(65536);
  for (int i = 0; i < 65536; ++i) many[i] = static_cast<uint16_t>(i);
  QuantiseRgb565(many.data(), 65536, indices, palette);
  double error = 0;
  for (int i = 0; i < 65536; i += 97) {
    int r = ((i >> 11) * 255 + 15) / 31, b = ((i & 31) * 255 + 15) / 31;
    error += std::abs(palette[indices[i] * 3] - r) + std::abs(palette[indices[i] * 3 + 2] - b);
  }
  EXPECT_LT(error / (65536 / 97) / 2, 24);  // within a few steps of 256 levels on average
}

}  // namespace
}  // namespace platform::host
