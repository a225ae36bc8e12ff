// The windowed system's bitmap reader against SDL's loader: the same 16-bit
// pictures from the files maze_window ships and from a small bitmap of each
// layout SDL reads, and nothing from the files SDL refuses.
#include "platform/forms/bitmap_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/sdl_bitmap.h"
#include "tests/support/test_folder.h"

namespace platform::forms {
namespace {

// A bitmap file, field by field.
struct Bmp {
  Bmp& Width(int v) {
    width = v;
    return *this;
  }
  Bmp& Height(int v) {
    height = v;
    return *this;
  }
  Bmp& Bits(int v) {
    bits = v;
    return *this;
  }
  Bmp& Compression(uint32_t v) {
    compression = v;
    return *this;
  }
  Bmp& Header(uint32_t v) {
    header = v;
    return *this;
  }
  Bmp& ColoursUsed(uint32_t v) {
    colours_used = v;
    return *this;
  }
  Bmp& Table(int v) {
    table_entries = v;
    return *this;
  }
  Bmp& Masks(std::vector<uint32_t> v) {
    masks = std::move(v);
    return *this;
  }
  Bmp& Pixels(std::vector<uint8_t> v) {
    pixels = std::move(v);
    return *this;
  }

  int width = 5;
  int height = 3;  // negative: rows stored top down
  int bits = 24;
  uint32_t compression = 0;
  uint32_t header = 40;         // 12 (OS/2), 40, 52, 56, 108, 124
  uint32_t colours_used = 0;    // the header's count of colour table entries
  int table_entries = 0;        // the entries written (3 bytes each in the OS/2 header)
  std::vector<uint32_t> masks;  // bit fields after the 40 bytes of the header
  std::vector<uint8_t> pixels;  // as stored; empty: a pattern filling every row
};

// The bytes of a stored row: pixels of fewer than 8 bits packed, the others
// in whole bytes (2 for 12 bits a pixel); padded to 4 bytes.
std::size_t Stride(const Bmp& b) {
  const std::size_t bits =
      b.bits < 8 ? static_cast<std::size_t>(b.bits) : (static_cast<std::size_t>(b.bits) + 7) / 8 * 8;
  return (static_cast<std::size_t>(b.width) * bits + 31) / 32 * 4;
}

std::vector<uint8_t> Bytes(const Bmp& b) {
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const uint32_t entry = b.header == 12 ? 3 : 4;
  // The bit fields of a 40-byte header follow it, in place of a colour table.
  const uint32_t fields = b.header == 40 ? 4 * static_cast<uint32_t>(b.masks.size()) : 0;
  const uint32_t pixels_at = 14 + b.header + fields + entry * static_cast<uint32_t>(b.table_entries);
  out.push_back('B');
  out.push_back('M');
  put(0, 4);  // the file's size: not read
  put(0, 4);
  put(pixels_at, 4);
  put(b.header, 4);
  if (b.header == 12) {
    put(static_cast<uint32_t>(b.width), 2);
    put(static_cast<uint32_t>(b.height), 2);
    put(1, 2);
    put(static_cast<uint32_t>(b.bits), 2);
  } else {
    put(static_cast<uint32_t>(b.width), 4);
    put(static_cast<uint32_t>(b.height), 4);
    put(1, 2);
    put(static_cast<uint32_t>(b.bits), 2);
    put(b.compression, 4);
    for (int field = 0; field < 3; ++field) put(0, 4);  // image size, resolution
    put(b.colours_used, 4);
    put(0, 4);
    for (uint32_t mask : b.masks) put(mask, 4);
    out.resize(14 + b.header + fields, 0);
  }
  for (int i = 0; i < b.table_entries; ++i) {
    put(static_cast<uint32_t>(i * 37 + 11) & 0xFF, 1);   // blue
    put(static_cast<uint32_t>(i * 91 + 5) & 0xFF, 1);    // green
    put(static_cast<uint32_t>(255 - i * 13) & 0xFF, 1);  // red
    if (entry == 4) put(0, 1);
  }
  out.resize(pixels_at, 0);
  if (!b.pixels.empty()) {
    out.insert(out.end(), b.pixels.begin(), b.pixels.end());
  } else {
    const std::size_t size = Stride(b) * static_cast<std::size_t>(b.height < 0 ? -b.height : b.height);
    for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(i * 53 + 7));
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<uint8_t> bytes;
};

class BitmapFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = folder_.path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static void ExpectSameAsSdl(const std::filesystem::path& path) {
    const auto own = ReadBitmapFile(path);
    const auto sdl = test_support::ReadBitmapWithSdl(path);
    ASSERT_TRUE(sdl.has_value()) << path << ": the case is no picture SDL reads";
    ASSERT_TRUE(own.has_value()) << path;
    ASSERT_EQ(own->width(), sdl->width()) << path;
    ASSERT_EQ(own->height(), sdl->height()) << path;
    for (int y = 0; y < own->height(); ++y) {
      for (int x = 0; x < own->width(); ++x)
        ASSERT_EQ(own->Pixel(x, y), sdl->Pixel(x, y)) << path << " " << x << "," << y;
    }
  }
  TestFolder folder_;
};

TEST_F(BitmapFileTest, TheShippedPicturesReadAsWithSdl) {
  for (const char* name : {"wall.bmp", "cloud2.bmp"}) ExpectSameAsSdl(std::string(MAZE_WINDOW_DATA_DIR "/") + name);
}

// Run-length encoded rows (from the bottom row up): runs, pixels as they
// stand (padded to 16 bits), end of line, a delta, pixels left unset, a run
// past the row's end and a delta past the picture, then the end of bitmap.
const std::vector<uint8_t> kRle8 = {3, 9, 0,  3, 1, 2,   3, 0,  // 3 x 9, then 1 2 3 and a pad byte
                                    0, 0,                       // end of line
                                    2, 4, 0,  2, 2, 1,   7, 5,  // 2 x 4, two right and one up, 7 x 5
                                    0, 2, 90, 0, 2, 255,        // far right, then past the last column
                                    0, 1};
const std::vector<uint8_t> kRle4 = {5, 0x1A, 0, 5, 0x23, 0x45, 0x60, 0,  // 1 A 1 A 1, then 2 3 4 5 6 and a
                                                                         // pad
                                    0, 0, 4, 0xF0, 0, 2, 1, 1, 3, 0x7C, 0, 1};

TEST_F(BitmapFileTest, EachLayoutSdlReadsReadsTheSame) {
  const std::vector<uint32_t> k565{0xF800, 0x07E0, 0x001F};
  const Case cases[] = {
      {"1bit", Bytes(Bmp().Width(13).Height(5).Bits(1).Table(2))},
      {"2bit", Bytes(Bmp().Width(7).Height(3).Bits(2).ColoursUsed(4).Table(4))},
      {"4bit", Bytes(Bmp().Width(7).Height(3).Bits(4).Table(16))},
      {"8bit", Bytes(Bmp().Width(13).Height(7).Bits(8).Table(256))},
      {"8bit_small_table",
       Bytes(Bmp().Width(3).Height(2).Bits(8).ColoursUsed(16).Table(16).Pixels({0, 15, 7, 0, 3, 3, 3, 0}))},
      {"8bit_top_down", Bytes(Bmp().Width(6).Height(-4).Bits(8).Table(256))},
      {"12bit", Bytes(Bmp().Width(5).Height(3).Bits(12))},
      {"16bit", Bytes(Bmp().Width(5).Height(3).Bits(16))},
      {"16bit_bitfields_565", Bytes(Bmp().Width(5).Height(3).Bits(16).Compression(3).Masks(k565))},
      {"16bit_bitfields_bgr555",
       Bytes(Bmp().Width(3).Height(2).Bits(16).Compression(3).Masks({0x001F, 0x03E0, 0x7C00}))},
      {"16bit_v3_argb4444",
       Bytes(Bmp().Width(4).Height(2).Bits(16).Compression(3).Header(56).Masks({0x0F00, 0x00F0, 0x000F, 0xF000}))},
      {"24bit_odd_width", Bytes(Bmp().Width(13).Height(7).Bits(24))},
      {"24bit_top_down", Bytes(Bmp().Width(5).Height(-9).Bits(24))},
      {"32bit", Bytes(Bmp().Width(6).Height(4).Bits(32))},
      {"32bit_bitfields", Bytes(Bmp().Width(3).Height(2).Bits(32).Compression(3).Masks({0xFF0000, 0xFF00, 0xFF}))},
      {"32bit_v4_bgra",
       Bytes(Bmp().Width(3).Height(2).Bits(32).Compression(3).Header(108).Masks({0xFF00, 0xFF0000, 0xFF000000, 0xFF}))},
      {"32bit_v5_2101010", Bytes(Bmp().Width(3).Height(2).Bits(32).Compression(3).Header(124).Masks(
                               {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}))},
      {"os2_8bit", Bytes(Bmp().Width(5).Height(3).Bits(8).Header(12).Table(256))},
      {"os2_4bit", Bytes(Bmp().Width(5).Height(3).Bits(4).Header(12).Table(16))},
      {"os2_24bit", Bytes(Bmp().Width(5).Height(3).Bits(24).Header(12))},
      {"rle8", Bytes(Bmp().Width(6).Height(4).Bits(8).Compression(1).Table(256).Pixels(kRle8))},
      {"rle8_top_down", Bytes(Bmp().Width(6).Height(-4).Bits(8).Compression(1).Table(256).Pixels(kRle8))},
      {"rle8_small_table",
       Bytes(Bmp().Width(6).Height(4).Bits(8).Compression(1).ColoursUsed(4).Table(4).Pixels(kRle8))},
      {"rle4", Bytes(Bmp().Width(7).Height(3).Bits(4).Compression(2).Table(16).Pixels(kRle4))},
  };
  for (const Case& c : cases) ExpectSameAsSdl(Write(std::string(c.name) + ".bmp", c.bytes));
}

TEST_F(BitmapFileTest, FilesSdlRefusesGiveNothing) {
  std::vector<uint8_t> short_pixels = Bytes(Bmp().Width(13).Height(7).Bits(24));
  short_pixels.pop_back();
  std::vector<uint8_t> header_only = Bytes(Bmp());
  header_only.resize(30);
  std::vector<uint8_t> rle_cut_short = Bytes(Bmp().Width(6).Height(4).Bits(8).Compression(1).Table(256).Pixels(kRle8));
  rle_cut_short.resize(rle_cut_short.size() - 2);  // no end of bitmap
  std::vector<uint8_t> absolute_cut_short =
      Bytes(Bmp().Width(6).Height(4).Bits(8).Compression(1).Table(256).Pixels({0, 0, 0, 5, 1, 2}));
  const Case cases[] = {
      {"short_pixels", short_pixels},
      {"header_only", header_only},
      {"not_a_bitmap", std::vector<uint8_t>(100, 'x')},
      {"empty", {}},
      {"rle8_without_end", rle_cut_short},
      {"rle8_absolute_cut_short", absolute_cut_short},
      {"index_past_the_table",
       Bytes(Bmp().Width(3).Height(2).Bits(8).ColoursUsed(16).Table(16).Pixels({0, 16, 7, 0, 3, 3, 3, 0}))},
      {"4bit_index_past_the_table",
       Bytes(Bmp().Width(2).Height(1).Bits(4).ColoursUsed(2).Table(2).Pixels({0x12, 0, 0, 0}))},
      {"unknown_bitfields", Bytes(Bmp().Width(3).Height(2).Bits(16).Compression(3).Masks({0x7000, 0x0F00, 0x00FF}))},
      {"0bit", Bytes(Bmp().Bits(0))},
      {"3bit", Bytes(Bmp().Bits(3))},
      {"9bit", Bytes(Bmp().Bits(9))},
      {"zero_width", Bytes(Bmp().Width(0))},
      {"zero_height", Bytes(Bmp().Height(0))},
      {"too_wide", Bytes(Bmp().Width(kMaxBitmapSide + 1).Height(1))},
      {"too_high_top_down", Bytes(Bmp().Width(1).Height(-kMaxBitmapSide - 1))},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = Write(std::string(c.name) + ".bmp", c.bytes);
    EXPECT_FALSE(test_support::ReadBitmapWithSdl(path).has_value()) << c.name << ": SDL reads it";
    EXPECT_FALSE(ReadBitmapFile(path).has_value()) << c.name;
  }
  EXPECT_FALSE(ReadBitmapFile(folder_.path() / "missing.bmp").has_value());
}

}  // namespace
}  // namespace platform::forms
