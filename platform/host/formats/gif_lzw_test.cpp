#include "platform/host/formats/gif_lzw.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace platform::host {
namespace {

// The pixels of a one-image GIF whose data is `data`, as giflib decodes them.
std::vector<uint8_t> DecodedPixels(const std::string& path, int width, int height, int code_size,
                                   const std::vector<uint8_t>& data) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  EXPECT_NE(gif, nullptr);
  if (!gif) return {};
  std::vector<GifColorType> colours(std::size_t{1} << code_size, GifColorType{0, 0, 0});
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
  for (std::size_t at = 0; ok && at < data.size(); at += data[at] + 1u) {
    ok = (at == 0 ? EGifPutCode(gif, code_size, &data[at]) : EGifPutCodeNext(gif, &data[at])) != GIF_ERROR;
  }
  ok = ok && EGifPutCodeNext(gif, nullptr) != GIF_ERROR;
  GifFreeMapObject(map);
  EXPECT_NE(EGifCloseFile(gif, &error), GIF_ERROR);
  EXPECT_TRUE(ok);

  gif = DGifOpenFileName(path.c_str(), &error);
  EXPECT_NE(gif, nullptr);
  if (!gif) return {};
  std::vector<uint8_t> pixels;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
    pixels.assign(gif->SavedImages[0].RasterBits, gif->SavedImages[0].RasterBits + width * height);
  } else {
    ADD_FAILURE() << "giflib cannot read the data: " << GifErrorString(gif->Error);
  }
  DGifCloseFile(gif, &error);
  return pixels;
}

struct LzwCase {
  const char* name;
  int code_size;
  int width, height;
  // The pixel at i: noise of the code size's values, or runs and repeats.
  int (*pixel)(int i, int code_size);
};

void PrintTo(const LzwCase& c, std::ostream* out) { *out << c.name; }

int Noise(int i, int code_size) {
  uint32_t h = static_cast<uint32_t>(i) * 0x9E3779B9u;  // mixed as MurmurHash3 ends
  h ^= h >> 16, h *= 0x85EBCA6Bu, h ^= h >> 13, h *= 0xC2B2AE35u, h ^= h >> 16;
  return static_cast<int>(h & ((1u << code_size) - 1));
}
int Tiles(int i, int code_size) {
  return (i % 320 / 8 + i / 320 / 8) % 3 == 0 ? 0 : (i % 7) & ((1 << code_size) - 1);
}
int AllTheSame(int, int) { return 1; }

class GifLzwTest : public ::testing::TestWithParam<LzwCase> {};

// Each way with a full table gives data giflib decodes to the pixels, for
// data that fills the table many times over, for the first code widening,
// and for one pixel.
TEST_P(GifLzwTest, GiflibDecodesThePixels) {
  const LzwCase& c = GetParam();
  std::vector<uint8_t> pixels(static_cast<std::size_t>(c.width) * c.height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<uint8_t>(c.pixel(static_cast<int>(i), c.code_size));
  }
  TestFolder folder;
  for (const FullTable full : {FullTable::kClear, FullTable::kKeep}) {
    SCOPED_TRACE(full == FullTable::kClear ? "cleared when full" : "kept when full");
    const std::vector<uint8_t> data = GifLzw(pixels, c.code_size, full);
    ASSERT_FALSE(data.empty());
    for (std::size_t at = 0; at < data.size(); at += data[at] + 1u) {
      ASSERT_GT(data[at], 0) << "an empty block ends the data early";
      ASSERT_LE(at + data[at] + 1u, data.size()) << "a block runs past the end";
    }
    EXPECT_TRUE(DecodedPixels((folder.path() / "lzw.gif").string(), c.width, c.height, c.code_size, data) == pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GifLzwTest,
                         ::testing::Values(LzwCase{"noise_8_bits", 8, 320, 200, &Noise},
                                           LzwCase{"noise_2_bits", 2, 320, 200, &Noise},
                                           LzwCase{"noise_5_bits", 5, 640, 480, &Noise},
                                           LzwCase{"tiles_4_bits", 4, 320, 200, &Tiles},
                                           LzwCase{"one_colour", 2, 640, 480, &AllTheSame},
                                           LzwCase{"first_widening", 2, 5, 1, &Noise},
                                           LzwCase{"one_pixel", 8, 1, 1, &Noise}),
                         [](const auto& info) { return std::string(info.param.name); });

// Going on with the full table is what pays for a picture that repeats what
// came before it; starting a new one for a picture whose lower half shows
// other colours than its upper half.
TEST(GifLzw, AFullTableKeptSuitsRepeatsAndAClearedOneAChange) {
  std::vector<uint8_t> tiles(320 * 200), change(320 * 200);
  for (int i = 0; i < 320 * 200; ++i) {
    const int x = i % 320, y = i / 320;
    tiles[static_cast<std::size_t>(i)] = static_cast<uint8_t>((x % 16) ^ (y % 16) ^ (x / 16 + y / 16) % 3);
    change[static_cast<std::size_t>(i)] = static_cast<uint8_t>(Noise(i, 3) + (y < 100 ? 0 : 8));
  }
  EXPECT_LT(GifLzw(tiles, 4, FullTable::kKeep).size(), GifLzw(tiles, 4, FullTable::kClear).size());
  EXPECT_GT(GifLzw(change, 4, FullTable::kKeep).size(), GifLzw(change, 4, FullTable::kClear).size());
}

}  // namespace
}  // namespace platform::host
