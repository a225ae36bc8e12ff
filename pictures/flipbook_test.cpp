/*
 * Checks the bitmap loader, the timer arithmetic and the finished program, from the smallest piece
 * up to whole runs. The loader tests write a made-up bitmap into a temporary folder mapped as
 * drive D, load it into a machine object, and compare video memory and the DAC with the file's
 * bytes. The run tests start the program headless with scripted keys and a chosen clock, then
 * compare its final dump with frames cut straight from the shipped picture. That comparison relies
 * on properties of the picture which have a test of their own.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pictures/flipbook.h"
#include "pictures/screen_bitmap.h"
#include "platform/machine/dac.h"
#include "platform/machine/errors.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"
#include "tests/support/headless_program.h"
#include "tests/support/test_folder.h"

namespace {

constexpr std::size_t kPaletteAt = 54;
// The palette's 256 entries of 4 bytes lie between the two offsets: 54 + 1024 = 1078. Adding 320 *
// 200 = 64000 pixel bytes gives the full length, 65078.
constexpr std::size_t kPixelsAt = 1078;
constexpr std::size_t kFileBytes = 65078;


void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, not an error, so callers notice it through a
// size check or a bounds-checked access.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 320 x 200 8-bit bitmap: a proper header, palette entry i = (i & 63, ...),
// and pixel byte n of the file = n * 7 + 3.
std::vector<uint8_t> SampleBitmap() {
  std::vector<uint8_t> file(kFileBytes, 0);
  // Stores the low byte first, as bitmap headers do: 65078 is 0xFE36 and becomes 36 FE 00 00.
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) file[at + b] = static_cast<uint8_t>(v >> (8 * b));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, kFileBytes);
  put32(10, kPixelsAt);
  put32(14, 40);
  put32(18, 320);
  put32(22, 200);
  file[26] = 1;
  file[28] = 8;
  // The mask keeps each component within the DAC's 6 bits, so it reads back unchanged. The three
  // differ within an entry, which exposes swapped colours: entry 63 is red 63, green 0, blue 1.
  for (std::size_t i = 0; i < 256; ++i) {
    file[kPaletteAt + 4 * i] = static_cast<uint8_t>((i + 2) & 63);      // blue
    file[kPaletteAt + 4 * i + 1] = static_cast<uint8_t>((i + 1) & 63);  // green
    file[kPaletteAt + 4 * i + 2] = static_cast<uint8_t>(i & 63);        // red
  }
  // Only the low 8 bits are kept. Neighbouring pixels differ by 7 and neighbouring rows by 192
  // (320 * 7 modulo 256), so a shift by one pixel or one row shows up. The pattern repeats after
  // four rows.
  for (std::size_t n = 0; n < 64000; ++n) file[kPixelsAt + n] = static_cast<uint8_t>(n * 7 + 3);
  return file;
}

// The machine is built from the host, so the host has to be declared before it.
struct LoaderFixture : ::testing::Test {
  TestFolder folder;
  platform::TestHost host;
  platform::Machine machine{host};

  LoaderFixture() {
    machine.drives().Map('D', folder.path());
    machine.SetGraphicsMode();
  }
  void Load(const std::vector<uint8_t>& file) {
    WriteFile(folder.path() / "Test.bmp", file);
    LoadScreenBitmap(machine, "D:\\Test.bmp");
  }
  // Expects x in 0 to 319 and y in 0 to 199; the largest offset, 63999, still fits in 16 bits.
  uint8_t Pixel(int x, int y) const { return machine.video()[static_cast<uint16_t>(320 * y + x)]; }
  // The index is set once and the DAC then hands out red, green and blue on successive reads, so
  // the three reads must stay in this order.
  Rgb6 ReadBack(uint8_t index) {
    machine.OutPort(platform::kDacReadIndexPort, index);
    const uint8_t red = machine.InPort(platform::kDacDataPort);
    const uint8_t green = machine.InPort(platform::kDacDataPort);
    const uint8_t blue = machine.InPort(platform::kDacDataPort);
    return {red, green, blue};
  }
};

TEST_F(LoaderFixture, PaletteIsBlueGreenRedReservedAndTheReservedByteIsDropped) {
  auto file = SampleBitmap();
  const std::size_t entry5 = kPaletteAt + 4 * 5;
  // Eight bytes cover entries 5 and 6 together. If the reserved 99 were sent as a component,
  // everything after it would slip by one and entry 6 would come out wrong.
  std::copy_n(std::array<uint8_t, 8>{10, 20, 30, 99, 1, 2, 3, 4}.begin(), 8, file.begin() + entry5);
  Load(file);
  EXPECT_EQ(ReadBack(5), (Rgb6{30, 20, 10}));
  EXPECT_EQ(ReadBack(6), (Rgb6{3, 2, 1}));
  for (int i = 0; i < 256; ++i) {
    if (i == 5 || i == 6) continue;
    ASSERT_EQ(ReadBack(static_cast<uint8_t>(i)),
              (Rgb6{static_cast<uint8_t>(i & 63), static_cast<uint8_t>((i + 1) & 63),
                    static_cast<uint8_t>((i + 2) & 63)}))
        << "entry " << i;
  }
}

TEST_F(LoaderFixture, ComponentsAboveSixtyThreeGoUnscaledAndTheDacKeepsTheirLowSixBits) {
  auto file = SampleBitmap();
  const std::size_t entry7 = kPaletteAt + 4 * 7;
  // Each value has bits above the low six: 64 is kept as 0, 127 as 63 and 200 as 8.
  file[entry7] = 64;       // blue
  file[entry7 + 1] = 127;  // green
  file[entry7 + 2] = 200;  // red
  Load(file);
  // Divided by 4 they would read 16, 31, 50.
  EXPECT_EQ(ReadBack(7), (Rgb6{200 & 63, 127 & 63, 64 & 63}));
}

TEST_F(LoaderFixture, FirstRowOfTheFileIsTheBottomRowOfTheScreen) {
  auto file = SampleBitmap();
  file[kPixelsAt] = 201;             // first pixel byte
  file[kPixelsAt + 319] = 202;       // end of the first row
  file[kPixelsAt + 320] = 203;       // start of the second row
  // This is pixel byte 63999, that is row 199 of the file and column 319, so it belongs in the top
  // right corner.
  file[kFileBytes - 1] = 204;        // last pixel byte
  Load(file);
  EXPECT_EQ(Pixel(0, 199), 201);
  EXPECT_EQ(Pixel(319, 199), 202);
  EXPECT_EQ(Pixel(0, 198), 203);
  EXPECT_EQ(Pixel(319, 0), 204);
  // The four marks pin the corners; this loop then checks every pixel against the flipped row.
  // ASSERT stops at the first mismatch instead of reporting thousands.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(Pixel(x, y), file[kPixelsAt + 320 * (199 - y) + x]) << x << ", " << y;
    }
  }
}

struct HeaderCase {
  const char* name;
  uint32_t pixel_offset;  // what the header claims
  uint16_t bits;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LoaderHeader : public LoaderFixture, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(LoaderHeader, PixelDataStartAt1078WhateverTheHeaderSays) {
  auto file = SampleBitmap();
  for (int b = 0; b < 4; ++b) {
    file[10 + b] = static_cast<uint8_t>(GetParam().pixel_offset >> (8 * b));
  }
  file[28] = static_cast<uint8_t>(GetParam().bits);
  file[29] = static_cast<uint8_t>(GetParam().bits >> 8);
  // The mark differs from what the false offsets point at: byte 54 holds 2 and byte 2000 holds 57,
  // so a loader that followed the header would fail here.
  file[kPixelsAt] = 77;
  Load(file);
  EXPECT_EQ(Pixel(0, 199), 77);
  EXPECT_EQ(Pixel(1, 199), file[kPixelsAt + 1]);
}

INSTANTIATE_TEST_SUITE_P(LoadScreenBitmap, LoaderHeader,
                         ::testing::Values(HeaderCase{"OffsetAfterTheHeader", 54, 8},
                                           HeaderCase{"OffsetFurtherOn", 2000, 8},
                                           HeaderCase{"OtherBitDepth", 1078, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShortCase {
  const char* name;
  std::size_t length;
};

void PrintTo(const ShortCase& c, std::ostream* out) { *out << c.name; }

class LoaderShortFile : public LoaderFixture, public ::testing::WithParamInterface<ShortCase> {};

// Length 100 ends inside palette entry 11: blue 13 and green 12 are still there, red reads as 0.
// One byte short costs only the top right pixel, which would otherwise be 252.
TEST_P(LoaderShortFile, ReadsAsFarAsItGoesAndTheRestCountsAsZero) {
  const std::size_t length = GetParam().length;
  auto file = SampleBitmap();
  file.resize(length);
  // Filled with a non-zero value first, so a 0 found afterwards must have been written by the load
  // and not left from before.
  std::fill(std::begin(machine.video().bytes), std::end(machine.video().bytes), 0xEE);
  Load(file);

  auto byte_at = [&](std::size_t at) -> uint8_t { return at < length ? file[at] : 0; };
  for (int i = 0; i < 256; ++i) {
    const std::size_t at = kPaletteAt + 4 * static_cast<std::size_t>(i);
    ASSERT_EQ(ReadBack(static_cast<uint8_t>(i)),
              (Rgb6{static_cast<uint8_t>(byte_at(at + 2) & 63),
                    static_cast<uint8_t>(byte_at(at + 1) & 63),
                    static_cast<uint8_t>(byte_at(at) & 63)}))
        << "entry " << i;
  }
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(Pixel(x, y), byte_at(kPixelsAt + 320 * (199 - y) + x)) << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LoadScreenBitmap, LoaderShortFile,
                         ::testing::Values(ShortCase{"Empty", 0}, ShortCase{"InThePalette", 100},
                                           ShortCase{"InTheFirstRow", kPixelsAt + 100},
                                           ShortCase{"OneByteShort", kFileBytes - 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing has written Test.bmp into the fixture's folder here. The message must carry the DOS
// path, not the host's.
TEST_F(LoaderFixture, MissingFileIsARunTimeErrorNamingIt) {
  try {
    LoadScreenBitmap(machine, "D:\\Test.bmp");
    FAIL() << "no error";
  } catch (const platform::RuntimeError& error) {
    EXPECT_STREQ(error.what(), "File not found: D:\\Test.bmp");
  }
}

struct ElapsedCase {
  const char* name;
  float t0, now, seconds;
};

void PrintTo(const ElapsedCase& c, std::ostream* out) { *out << c.name; }

class Elapsed : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(Elapsed, CountsOnAcrossMidnight) {
  // Floats just below 86400 are 1/128 apart, so 86399.9 is really stored as 86399.8984375. The
  // case across midnight therefore gives 0.1484375 rather than 0.15, within the tolerance.
  EXPECT_NEAR(SecondsSince(GetParam().t0, GetParam().now), GetParam().seconds, 1.0 / 128);
}

INSTANTIATE_TEST_SUITE_P(
    SecondsSince, Elapsed,
    ::testing::Values(ElapsedCase{"SameDay", 100, 100.5f, 0.5f}, ElapsedCase{"NoTime", 7, 7, 0},
                      ElapsedCase{"AcrossMidnight", 86399.9f, 0.05f, 0.15f},
                      ElapsedCase{"RightAtMidnight", 86399.5f, 0, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Whole runs -----------------------------------------------------------

const std::string kDataFolder = PAGEDEMOS_SOURCE_DIR "/pictures/flipbook_data";
// Uses the string defined just above, which must stay first: objects at namespace scope in one
// file are initialised from top to bottom.
const DosProgramToRun kFlipbook{"flipbook", kDataFolder.c_str(), &RunFlipbook};

// Frame k of the shipped picture: the 16 x 16 square at (16 k, 0).
std::vector<uint8_t> ShippedFrame(int k) {
  // Read once and shared by later calls. If the picture is missing or short, at() below throws
  // instead of reading past the end.
  static const std::vector<uint8_t> file = ReadFile(kDataFolder + "/Test.bmp");
  std::vector<uint8_t> frame;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) frame.push_back(file.at(kPixelsAt + 320 * (199 - y) + 16 * k + x));
  }
  return frame;
}

TEST(ShippedPicture, IsAFullBitmapWithFourDifferentFramesOnColourZero) {
  const auto file = ReadFile(kDataFolder + "/Test.bmp");
  ASSERT_EQ(file.size(), kFileBytes);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(file[10] | file[11] << 8, 1078);
  EXPECT_EQ(file[28], 8);
  for (std::size_t i = kPaletteAt; i < kPixelsAt; i += 4) {
    // With no component above 63 the DAC's masking changes nothing, so the run tests can compare
    // dumped palette bytes with the file directly.
    for (std::size_t c = 0; c < 3; ++c) ASSERT_LE(file[i + c], 63) << "palette byte " << i + c;
  }
  for (int k = 0; k < 4; ++k) {
    const auto frame = ShippedFrame(k);
    // Each frame needs a good share of both kinds of the 256 pixels, so that transparency matters
    // and there is a figure to see.
    EXPECT_GT(std::count(frame.begin(), frame.end(), 0), 64) << "frame " << k;
    EXPECT_GT(std::count_if(frame.begin(), frame.end(), [](uint8_t p) { return p != 0; }), 32);
    // Frames must differ pairwise, or a run could show the wrong one and still match.
    for (int j = 0; j < k; ++j) EXPECT_NE(frame, ShippedFrame(j)) << "frames " << j << ", " << k;
  }
}

struct PlayCase {
  const char* time;  // the timer's start
  int waits;         // keyboard reads that find nothing before the key
  int frame;         // the frame shown last
};

void PrintTo(const PlayCase& play, std::ostream* out) {
  *out << play.waits << " empty reads from " << play.time << " s";
}

class FlipbookPlays : public ::testing::TestWithParam<PlayCase> {};

// A pass draws before it looks at the timer. With 7 empty reads the key arrives in pass 8, which
// has drawn frame 0 before it finds 7/64 s gone; with 8, pass 9 draws frame 1.
TEST_P(FlipbookPlays, ShowsTheFramesInTurnAtTheCentre) {
  const PlayCase& play = GetParam();
  TestFolder folder;
  const auto run = RunHeadless(
      kFlipbook, {"--keys", play.waits == 0 ? "x" : "wait:" + std::to_string(play.waits) + " x",
                  "--time", play.time,
                  "--dump", (folder.path() / "end.raw").string()});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  // The dump is the 64000 screen bytes followed by 256 palette entries of three bytes, red first.
  ASSERT_EQ(run.dump.size(), 64000u + 768u);

  // The page is colour 0 with the frame at (152, 92); its colour-0 pixels let the page show.
  std::vector<uint8_t> expected(64000, 0);
  const auto frame = ShippedFrame(play.frame);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) expected[320 * (92 + y) + 152 + x] = frame[16 * y + x];
  }
  const std::vector<uint8_t> video(run.dump.begin(), run.dump.begin() + 64000);
  EXPECT_TRUE(video == expected) << "expected frame " << play.frame;

  // Shown with the picture's palette.
  const auto file = ReadFile(kDataFolder + "/Test.bmp");
  for (std::size_t i = 0; i < 256; ++i) {
    const std::size_t at = kPaletteAt + 4 * i;
    ASSERT_EQ(run.dump[64000 + 3 * i], file[at + 2]) << "red " << i;
    ASSERT_EQ(run.dump[64000 + 3 * i + 1], file[at + 1]) << "green " << i;
    ASSERT_EQ(run.dump[64000 + 3 * i + 2], file[at]) << "blue " << i;
  }
}

// A read takes 1/64 s: a frame changes at the first pass that finds more than
// 0.1 s (7 reads) since the last change, which is timed at that pass.
INSTANTIATE_TEST_SUITE_P(
    Flipbook, FlipbookPlays,
    ::testing::Values(PlayCase{"0", 0, 0}, PlayCase{"0", 7, 0}, PlayCase{"0", 8, 1},
                      PlayCase{"0", 14, 1}, PlayCase{"0", 15, 2}, PlayCase{"0", 25, 3},
                      PlayCase{"0", 32, 0}, PlayCase{"0", 39, 1},
                      // Midnight passes during frame 0; the frames go on as on any other time.
                      PlayCase{"86399.9", 7, 0}, PlayCase{"86399.9", 8, 1},
                      PlayCase{"86399.9", 18, 2}, PlayCase{"86399.9", 25, 3},
                      PlayCase{"86399.9", 32, 0}),
    [](const auto& info) {
      // Test names may not contain a dot, so 86399.9 with 7 waits becomes Time86399_9Waits7.
      std::string time = info.param.time;
      std::replace(time.begin(), time.end(), '.', '_');
      return "Time" + time + "Waits" + std::to_string(info.param.waits);
    });

// Drive D is pointed at an empty folder in place of the shipped data. The load comes before the
// key loop, so the run ends without reading the key.
TEST(Flipbook, WithoutItsPictureEndsWithTheRunTimeError) {
  TestFolder empty;
  const auto run = RunHeadless(kFlipbook, {"--drive", "D=" + empty.path().string(), "--keys", "x"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.error_output.find("flipbook: File not found: D:\\Test.bmp"), std::string::npos)
      << run.error_output;
}

// A "picture" of 1 GiB (sparse, all zeros): only the bytes the loader uses
// are read, so the program runs as with any picture instead of running out
// of memory.
TEST(Flipbook, ReadsOnlyTheBytesItUsesEvenFromAHugeFile) {
  TestFolder folder;
  // resize_file needs an existing file, so an empty one is created first. The program asks for
  // Test.bmp, so on a host with case-sensitive names the drive lookup has to ignore case.
  std::ofstream(folder.path() / "TEST.BMP").close();
  std::filesystem::resize_file(folder.path() / "TEST.BMP", uint64_t{1} << 30);
  const auto run = RunHeadless(
      kFlipbook, {"--drive", "D=" + folder.path().string(), "--keys", "wait:3 x", "--dump",
                  (folder.path() / "end.raw").string()});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_EQ(run.error_output, "");
  ASSERT_EQ(run.dump.size(), 64768u);
  EXPECT_TRUE(std::all_of(run.dump.begin(), run.dump.end(), [](uint8_t b) { return b == 0; }))
      << "a black figure on a black page, through a black palette";
}

}  // namespace
