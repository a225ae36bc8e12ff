/*
 * Records pictures through GifRecorder into a temporary folder, reads the file back with giflib
 * and checks its images, rectangles, palettes and delays. The fixture's frame points at its own
 * page and palette, so a test changes those in place between calls of Add. Finish has to succeed
 * before the file is read back. The last test leaves the recorder out and checks QuantiseRgb565 on
 * its own.
 */
#include "platform/host/gif_recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/machine/dac.h"
#include "tests/support/test_folder.h"

namespace platform::host {
namespace {

struct Decoded {
  GifFileType* gif = nullptr;
  // Runs also when an ASSERT leaves the test early; gif is null if the file could not be opened.
  ~Decoded() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

// The delay, in hundredths of a second, comes from the graphics control extension stored with the
// image. The block starts zeroed, so an image without that extension gives 0.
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
  // A fatal assertion needs a void function, so the file goes out through the parameter.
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
  // The changed pixels (100, 50) and (110, 60) span columns 100 to 110 and rows 50 to 60, hence 11
  // by 11. The first picture lasted from 10.0 to 10.5, hence 50.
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
  // No pixel changes here, so the second image comes from the palette alone.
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

TEST_F(GifRecorderTest, DelaysAddUpWithoutDriftAndAcrossMidnight) {
  GifRecorder recorder(path);
  // Ten steps before midnight. A 64th is exact in binary, so t reaches 86400 exactly and wraps to
  // 0.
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
  // The last image has no picture after it to end its delay, so 19 gaps count. Rounding each
  // 1.5625 on its own would give 38, not 30.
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
    // Widens five bits to eight with rounding: 16 gives (4080 + 15) / 31 = 132.
    int r = ((i >> 11) * 255 + 15) / 31, b = ((i & 31) * 255 + 15) / 31;
    error += std::abs(palette[indices[i] * 3] - r) + std::abs(palette[indices[i] * 3 + 2] - b);
  }
  EXPECT_LT(error / (65536 / 97) / 2, 24);  // within a few steps of 256 levels on average
}

}  // namespace
}  // namespace platform::host
