// The reader of the browser build against SDL's: the same 16-bit pictures
// from the files maze_window ships and from bitmaps of each layout it takes,
// and nothing from the files it does not take.
#include "platform/host/formats/bitmap_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/window/sdl_bitmap_reader.h"
#include "tests/support/test_folder.h"

namespace platform::host {
namespace {

// Writes the byte order U16 reads back; b must already reach at + 1.
void Put16(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A bitmap with a 40-byte header: `bits` 8 (a 256-entry colour table of
// varied colours), 24 or 32; a negative height is stored top down. The pixels
// are a pattern that uses every bit of every component.
std::vector<uint8_t> MakeBitmap(int width, int height, int bits, uint32_t compression = 0) {
  // 256 entries of 4 bytes. The count at offset 46 stays zero, which the reader takes as 256.
  const std::size_t table = bits == 8 ? 1024 : 0;
  const int rows = height < 0 ? -height : height;
  const std::size_t stride = (static_cast<std::size_t>(width) * bits / 8 + 3) / 4 * 4;
  std::vector<uint8_t> b(54 + table + stride * rows, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(54 + table));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(width));
  // A negative height wraps to its two's complement here, and the reader's cast to int32_t brings
  // it back.
  Put32(b, 22, static_cast<uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<uint32_t>(bits));
  Put32(b, 30, compression);
  // Entry e starts with 149 * e modulo 256, and as 149 is odd all 256 entries differ. Without i /
  // 4 the factor would be 148 and the colours would repeat every 64 entries.
  for (std::size_t i = 0; i < table; ++i) b[54 + i] = static_cast<uint8_t>(i * 37 + i / 4);
  for (std::size_t i = 54 + table; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 53 + 7);
  return b;
}

class BitmapFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = folder_.path() / name;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a reader opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // A failed ASSERT leaves only this helper, so the caller goes on to its next picture. The order
  // matters: both results must exist before they are dereferenced, and equal sizes keep the loop
  // inside the second picture.
  static void ExpectSameAsSdl(const std::filesystem::path& path) {
    const auto own = ReadBitmapFile(path);
    const auto sdl = ReadSdlBitmap(path);
    ASSERT_TRUE(own.has_value()) << path;
    ASSERT_TRUE(sdl.has_value()) << path;
    ASSERT_EQ(own->width(), sdl->width());
    ASSERT_EQ(own->height(), sdl->height());
    for (int y = 0; y < own->height(); ++y) {
      for (int x = 0; x < own->width(); ++x) ASSERT_EQ(own->Pixel(x, y), sdl->Pixel(x, y)) << path << " " << x << "," << y;
    }
  }
  TestFolder folder_;
};

TEST_F(BitmapFileTest, TheShippedPicturesReadAsWithSdl) {
  for (const char* name : {"wall.bmp", "cloud2.bmp"}) ExpectSameAsSdl(std::string(MAZE_WINDOW_DATA_DIR "/") + name);
}

TEST_F(BitmapFileTest, EachLayoutItTakesReadsAsWithSdl) {
  ExpectSameAsSdl(Write("8bit.bmp", MakeBitmap(13, 7, 8)));
  // 39 bytes of pixels and one of padding a row, so a wrong stride would shift the rows after the
  // first.
  ExpectSameAsSdl(Write("24bit_odd_width.bmp", MakeBitmap(13, 7, 24)));
  ExpectSameAsSdl(Write("24bit_top_down.bmp", MakeBitmap(5, -9, 24)));
  ExpectSameAsSdl(Write("32bit.bmp", MakeBitmap(6, 4, 32)));
}

TEST_F(BitmapFileTest, OtherFilesGiveNothing) {
  std::vector<uint8_t> short_pixels = MakeBitmap(13, 7, 24);
  // The byte lost is only padding, yet the remaining 279 bytes hold six whole rows of 40, not
  // seven, and the reader refuses the file.
  short_pixels.resize(short_pixels.size() - 1);
  std::vector<uint8_t> os2 = MakeBitmap(4, 4, 24);
  // With size 12 the sides are read as 16-bit numbers: width 4, and height 0 from the upper half
  // of the 32-bit width. BitmapHeaderFits already refuses that.
  Put32(os2, 14, 12);
  std::vector<uint8_t> header_only = MakeBitmap(4, 4, 24);
  // Enough for the 26-byte header check, but under the 54 bytes ReadBitmapFile needs.
  header_only.resize(30);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"rle8.bmp", MakeBitmap(8, 8, 8, 1)},
      {"16bit.bmp", MakeBitmap(8, 8, 16)},
      {"short_pixels.bmp", short_pixels},
      {"os2_header.bmp", os2},
      {"header_only.bmp", header_only},
      {"not_a_bitmap.bmp", std::vector<uint8_t>(100, 'x')},
  };
  // EXPECT rather than ASSERT, so one wrongly accepted file does not hide the cases after it.
  for (const auto& c : cases) EXPECT_FALSE(ReadBitmapFile(Write(c.name, c.bytes)).has_value()) << c.name;
  EXPECT_FALSE(ReadBitmapFile(folder_.path() / "missing.bmp").has_value());
}

}  // namespace
}  // namespace platform::host
