#include "platform/host/formats/gif_recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/machine/beam.h"
#include "platform/machine/dac.h"
#include "tests/support/test_folder.h"

namespace platform::host {
namespace {

struct Decoded {
  GifFileType* gif = nullptr;
  ~Decoded() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

int DelayOf(const SavedImage& image) {
  GraphicsControlBlock control{};
  for (int i = 0; i < image.ExtensionBlockCount; ++i) {
    if (image.ExtensionBlocks[i].Function == GRAPHICS_EXT_FUNC_CODE) {
      DGifExtensionToGCB(image.ExtensionBlocks[i].ByteCount, image.ExtensionBlocks[i].Bytes, &control);
    }
  }
  return control.DelayTime;
}

class GifRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { palette = DefaultPalette(); }
  TestFolder temp;
  const std::string path = (temp.path() / "recording.gif").string();
  Frame Indexed() const { return Frame{FrameKind::kIndexed, page.get(), &palette, nullptr, 320, 200}; }
  void Read(Decoded& decoded) {
    int error = 0;
    decoded.gif = DGifOpenFileName(path.c_str(), &error);
    ASSERT_NE(decoded.gif, nullptr);
    ASSERT_EQ(DGifSlurp(decoded.gif), GIF_OK);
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
  std::string error;
  ASSERT_TRUE(recorder.Finish(error)) << error;

  Decoded decoded;
  Read(decoded);
  ASSERT_EQ(decoded.gif->ImageCount, 2);
  EXPECT_EQ(decoded.gif->SWidth, 320);
  EXPECT_EQ(DelayOf(decoded.gif->SavedImages[0]), 50);
  const GifImageDesc& second = decoded.gif->SavedImages[1].ImageDesc;
  EXPECT_EQ(second.Left, 100);
  EXPECT_EQ(second.Top, 50);
  EXPECT_EQ(second.Width, 11);
  EXPECT_EQ(second.Height, 11);
  // Pixel (100, 50) shows colour 4 of the palette as 8-bit red.
  const SavedImage& image = decoded.gif->SavedImages[1];
  EXPECT_EQ(image.RasterBits[0], 4);
  EXPECT_EQ(image.ImageDesc.ColorMap->Colors[4].Red, 170);
}

TEST_F(GifRecorderTest, APaletteChangeStoresTheWholePictureWithItsOwnPalette) {
  GifRecorder recorder(path);
  recorder.Add(Indexed(), 0.0);
  palette.entries[15] = Rgb6{31, 31, 31};
  recorder.Add(Indexed(), 1.0 / 64);
  std::string error;
  ASSERT_TRUE(recorder.Finish(error)) << error;
  Decoded decoded;
  Read(decoded);
  ASSERT_EQ(decoded.gif->ImageCount, 2);
  EXPECT_EQ(decoded.gif->SavedImages[1].ImageDesc.Width, 320);
  EXPECT_EQ(decoded.gif->SavedImages[1].ImageDesc.ColorMap->Colors[15].Red, Expand6To8(31));
  EXPECT_EQ(DelayOf(decoded.gif->SavedImages[0]), 2);  // 1.5625 hundredths, rounded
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
  std::string error;
  ASSERT_TRUE(recorder.Finish(error)) << error;
  Decoded decoded;
  Read(decoded);
  ASSERT_EQ(decoded.gif->ImageCount, 1);
  const SavedImage& image = decoded.gif->SavedImages[0];
  const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : decoded.gif->SColorMap;
  for (int row : {0, 99, 100, 199}) {
    for (int x = 0; x < 320; ++x) {
      const std::size_t at = static_cast<std::size_t>(row) * 320 + x;
      const Rgb6& want = beam.picture().PaletteOf(row).entries[page->bytes[at]];
      const GifColorType& got = map->Colors[image.RasterBits[at]];
      ASSERT_EQ(got.Red, Expand6To8(want.red)) << x << ", " << row;
      ASSERT_EQ(got.Green, Expand6To8(want.green)) << x << ", " << row;
      ASSERT_EQ(got.Blue, Expand6To8(want.blue)) << x << ", " << row;
    }
  }
}

TEST_F(GifRecorderTest, DelaysAddUpWithoutDriftAndAcrossMidnight) {
  GifRecorder recorder(path);
  double t = 86400 - 10.0 / 64;
  for (int i = 0; i < 20; ++i) {
    (*page)[static_cast<uint16_t>(i)] = static_cast<uint8_t>(i + 1);
    recorder.Add(Indexed(), t);
    t += 1.0 / 64;
    if (t >= 86400) t -= 86400;
  }
  std::string error;
  ASSERT_TRUE(recorder.Finish(error)) << error;
  Decoded decoded;
  Read(decoded);
  ASSERT_EQ(decoded.gif->ImageCount, 20);
  int total = 0;
  for (int i = 0; i < 19; ++i) {
    int delay = DelayOf(decoded.gif->SavedImages[i]);
    EXPECT_TRUE(delay == 1 || delay == 2) << i << ": " << delay;
    total += delay;
  }
  EXPECT_EQ(total, 30);  // 19/64 s is 29.7 hundredths
}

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
