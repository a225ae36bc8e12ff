/*
 * Passes small programs, mostly lambdas, to RunHeadless with a key script and output options, then
 * checks what they read, the files written, the exit status and the error text. A run usually ends
 * inside a read, when the script has nothing left, so a program may loop forever and its results
 * go into captured variables rather than a return value. Pictures are checked twice where files
 * matter: as raw bytes, also kept in the result, and as a PNG decoded again. Tests that write
 * files do so in a TestFolder of their own.
 */
#include "platform/host/headless/headless_host.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/headless/headless_run.h"
#include "platform/host/formats/picture_files.h"
#include "platform/machine/errors.h"
#include "tests/support/test_folder.h"

namespace platform::host {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, which the size checks of the callers catch.
std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG read back as 8-bit red, green, blue.
std::vector<uint8_t> ReadPng(const fs::path& path, int& width, int& height) {
  png_image image;
  // libpng's simplified interface wants the structure zeroed and its version set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Set between the two read calls, this makes libpng convert whatever the file holds to three
  // bytes a pixel. PNG_IMAGE_SIZE depends on it, so the buffer is sized afterwards.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, so pixel (x, y) starts at 3 * (y * width +
  // x). On failure the width and height of the caller stay as they were.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}


TEST(HeadlessTest, AReadWithoutWaitingTakesOneToken) {
  std::vector<std::string> found;
  auto run = [&](Machine& machine, const Options&) {
    // The loop has no exit of its own; the ninth read finds the script used up and ends the run.
    for (;;) found.push_back(machine.ReadKey());
  };
  HeadlessRun result = RunHeadless("prog", "", run, {"--keys", "a wait:2 +left -left esc*2 A"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.error_output, "");
  // One entry a read: wait:2 gives two empty strings and the release of left another. The arrow
  // key's string needs its length given, as it starts with a zero byte that would otherwise end
  // it.
  const std::vector<std::string> expected = {"a", "", "", std::string("\0K", 2), "", "\x1b", "\x1b", "A"};
  EXPECT_EQ(found, expected);
}

TEST(HeadlessTest, AWaitTakesTheNextKeyPassingOverWaitsAndReleases) {
  std::vector<std::string> found;
  auto run = [&](Machine& machine, const Options&) {
    // Passes over wait:3 and the release of x, and returns q. The poll after it uses one count of
    // wait:9, so the next wait passes over the other eight to reach z.
    found.push_back(machine.WaitForKey());
    found.push_back(machine.ReadKey());
    found.push_back(machine.WaitForKey());
    found.push_back(machine.WaitForKey());
  };
  HeadlessRun result = RunHeadless("prog", "", run, {"--keys", "wait:3 -x q wait:9 z -up +f5 wait:1"});
  EXPECT_EQ(result.exit_status, 0);
  // The poll takes one count of wait:9; the waits take z and the press of F5;
  // the run ends at the next read.
  const std::vector<std::string> expected = {"q", "", "z", std::string("\0?", 2)};
  EXPECT_EQ(found, expected);
}

TEST(HeadlessTest, AnEventHandThroughTakesOneToken) {
  std::vector<std::deque<InputEvent>> found;
  auto run = [&](Machine& machine, const Options&) {
    for (;;) found.push_back(machine.HandThroughEvents());
  };
  HeadlessRun result = RunHeadless("prog", "", run, {"--keys", "a +up wait:2 -up"});
  EXPECT_EQ(result.exit_status, 0);
  using E = InputEvent::Kind;
  // Typing a gives both its events in one hand-through, while the press and release of up come in
  // separate ones. Each count of wait:2 gives an empty hand-through between them.
  const std::vector<std::deque<InputEvent>> expected = {
      {{E::kKeyDown, KeyForCharacter('a')}, {E::kKeyUp, KeyForCharacter('a')}},
      {{E::kKeyDown, keys::kUp}},
      {},
      {},
      {{E::kKeyUp, keys::kUp}}};
  EXPECT_EQ(found, expected);
}

TEST(HeadlessTest, TheEndOfTheScriptEndsTheRunAtTheNextRead) {
  int reads = 0;
  bool after = false;
  auto run = [&](Machine& machine, const Options&) {
    machine.ReadKey();
    ++reads;
    machine.WaitForKey();
    ++reads;
    machine.ReadKey();  // nothing left: the run ends here
    // Reached only if the read above returned; the end of the script leaves the lambda by an
    // exception.
    after = true;
  };
  HeadlessRun result = RunHeadless("prog", "", run, {"--keys", "x y"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(reads, 2);
  EXPECT_FALSE(after);
  // Without a script, the first read ends it.
  reads = 0;
  // The same lambda runs again with no keys, so it ends before its first count.
  EXPECT_EQ(RunHeadless("prog", "", run, {}).exit_status, 0);
  EXPECT_EQ(reads, 0);
}

TEST(HeadlessTest, TheVirtualTimerAdvancesASixtyFourthOfASecondARead) {
  struct Case {
    std::vector<std::string> args;
    std::vector<float> expected;  // before any read, then after each of three reads
  };
  // The last case starts two steps before midnight: the first read gives 86399.984375, the second
  // reaches 86400 and wraps to 0. Multiples of 1/64 of this size are exact in a float, so the
  // values can be compared for equality.
  const Case cases[] = {
      {{}, {0, 0.015625f, 0.03125f, 0.046875f}},
      {{"--time", "100"}, {100, 100.015625f, 100.03125f, 100.046875f}},
      {{"--time", "86399.96875"}, {86399.96875f, 86399.984375f, 0, 0.015625f}},
  };
  for (const Case& c : cases) {
    std::vector<float> seen;
    auto run = [&](Machine& machine, const Options&) {
      seen.push_back(machine.Timer());
      // The comma operator finishes the read before the timer is looked at; as two arguments their
      // order would be open.
      seen.push_back((machine.ReadKey(), machine.Timer()));
      seen.push_back(machine.Timer());  // a timer read alone does not advance it
      seen.push_back((machine.WaitForKey(), machine.Timer()));
      seen.push_back((machine.HandThroughEvents(), machine.Timer()));
    };
    std::vector<std::string> args = c.args;
    // Three keys for three reads, so the script does not run out before the last timer value is
    // taken.
    args.insert(args.end(), {"--keys", "a b c"});
    EXPECT_EQ(RunHeadless("prog", "", run, args).exit_status, 0);
    // The second value appears twice because two looks at the timer follow the first read.
    const std::vector<float> expected = {c.expected[0], c.expected[1], c.expected[1], c.expected[2],
                                         c.expected[3]};
    EXPECT_EQ(seen, expected);
  }
}

// Draws two pixels and a palette entry through the ports, then leaves the
// graphics mode: the picture written is the one from before.
void DrawAndLeave(Machine& machine, const Options&) {
  machine.SetGraphicsMode();
  machine.video()[0] = 7;
  // The last pixel, offset 63999, so the dump is checked at both ends of the picture.
  machine.video()[320 * 199 + 319] = 200;
  // The index is written once; the three data writes that follow fill red, green and blue of entry
  // 200 in that order, each from 0 to 63.
  machine.OutPort(kDacWriteIndexPort, 200);
  machine.OutPort(kDacDataPort, 63);
  machine.OutPort(kDacDataPort, 0);
  machine.OutPort(kDacDataPort, 32);
  machine.SetTextMode();
}

TEST(HeadlessTest, DumpIsVideoMemoryThenThePaletteTakenBeforeLeavingTheMode) {
  TestFolder temp;
  fs::path folder = temp.path();
  fs::path dump = folder / "picture.raw";
  fs::path shot = folder / "picture.png";
  HeadlessRun result = RunHeadless("prog", "", DrawAndLeave, {"--dump", dump.string(), "--shot", shot.string()});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.error_output, "");
  std::vector<uint8_t> bytes = ReadFile(dump);
  // 320 * 200 = 64000 bytes of pixels, then 256 * 3 = 768 bytes of palette.
  ASSERT_EQ(bytes.size(), 64768u);
  EXPECT_EQ(bytes, result.dump);
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[63999], 200);
  const Palette& standard = DefaultPalette();
  for (int i = 0; i < 256; ++i) {
    // Only entry 200 was rewritten; the others must still be the standard ones. The dump holds the
    // six-bit values as they are, not widened as in the PNG.
    Rgb6 entry = i == 200 ? Rgb6{63, 0, 32} : standard.entries[i];
    EXPECT_EQ(bytes[64000 + 3 * i], entry.red) << i;
    EXPECT_EQ(bytes[64000 + 3 * i + 1], entry.green) << i;
    EXPECT_EQ(bytes[64000 + 3 * i + 2], entry.blue) << i;
  }
  // The PNG is the native picture, each 6-bit component c as round(c * 255 / 63).
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb = ReadPng(shot, width, height);
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 200);
  const Rgb6& seven = standard.entries[7];
  EXPECT_EQ(rgb[0], Expand6To8(seven.red));
  EXPECT_EQ(rgb[1], Expand6To8(seven.green));
  EXPECT_EQ(rgb[2], Expand6To8(seven.blue));
  // The last pixel has colour 200, whose blue of 32 becomes 32 * 255 / 63 = 129.5, rounded to 130.
  const std::vector<uint8_t> last(rgb.end() - 3, rgb.end());
  EXPECT_EQ(last, (std::vector<uint8_t>{255, 0, 130}));
}

TEST(HeadlessTest, SixteenBitPicturesAreLittleEndianRgb565) {
  TestFolder temp;
  fs::path folder = temp.path();
  static const uint16_t pixels[] = {0xF800, 0x07E0, 0x001F, 0x8410, 0x0000, 0xFFFF};
  auto run = [&](Machine& machine, const Options&) { machine.ShowSurface(pixels, 3, 2, true); };
  HeadlessRun result = RunHeadless("prog", "", run, {"--shot", (folder / "s.png").string()});
  EXPECT_EQ(result.exit_status, 0);
  // Low byte first: 0xF800 is stored as 00 F8. Six pixels make 12 bytes, and no palette follows
  // them.
  const std::vector<uint8_t> expected = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84, 0, 0, 0xFF, 0xFF};
  EXPECT_EQ(result.dump, expected);
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb = ReadPng(folder / "s.png", width, height);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  // 0x8410: red 16 of 31 and blue 16 of 31 show as 132, green 32 of 63 as 130.
  const std::vector<uint8_t> expected_rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 130, 132, 0, 0, 0, 255, 255, 255};
  EXPECT_EQ(rgb, expected_rgb);
}

// Text mode only, or only a form of the windowed system: no display picture,
// and the outputs asked for are not written: status 1.
TEST(HeadlessTest, NoPictureShownWritesNoFileAndSaysSo) {
  // Static, so that the lambdas below can use it without capturing it.
  static const uint16_t form[4] = {1, 2, 3, 4};
  const std::function<void(Machine&, const Options&)> runs[] = {
      [](Machine& machine, const Options&) { machine.ReadKey(); },
      [](Machine& machine, const Options&) {
        // The last argument is false for a form and true for a display picture, as in the 16-bit
        // test; with false the wait below makes no shot either.
        machine.ShowSurface(form, 2, 2, false);
        machine.WaitForKey();
      },
  };
  for (const auto& run : runs) {
    TestFolder temp;
    fs::path folder = temp.path();
    HeadlessRun result = RunHeadless("prog", "", run,
                                     {"--dump", (folder / "d.raw").string(), "--shot", (folder / "s.png").string(),
                                      "--shots", (folder / "shots").string()});
    EXPECT_EQ(result.exit_status, 1);
    // The PNG is named before the raw file although --dump comes first in the arguments: the order
    // of the message is not that of the options.
    EXPECT_EQ(result.error_output, "prog: no picture was shown, not written: " + (folder / "s.png").string() + ", " +
                                       (folder / "d.raw").string() + "\n");
    EXPECT_FALSE(fs::exists(folder / "d.raw"));
    EXPECT_FALSE(fs::exists(folder / "s.png"));
    EXPECT_FALSE(fs::exists(folder / "shots" / "000.raw"));
    EXPECT_TRUE(result.dump.empty());
    EXPECT_TRUE(result.shots.empty());
  }
}

TEST(HeadlessTest, ShotsAreNumberedAtEveryWaitAndAtTheEnd) {
  TestFolder temp;
  fs::path folder = temp.path() / "shots";  // made by the run
  auto run = [&](Machine& machine, const Options&) {
    machine.SetGraphicsMode();
    for (uint8_t colour = 1;; ++colour) {
      machine.video()[0] = colour;
      machine.ReadKey();  // a read without waiting makes no shot
      // The only way out of the loop: the script ends at a wait. The shot is taken before the
      // script is asked for a key, so even that last wait leaves one.
      machine.WaitForKey();
    }
  };
  HeadlessRun result = RunHeadless("prog", "", run, {"--keys", "a b c", "--shots", folder.string()});
  EXPECT_EQ(result.exit_status, 0);
  // The poll takes a, the wait b (colour 1), the poll c, the wait finds the
  // script used up (colour 2); then the end (colour 2).
  const std::vector<uint8_t> colours = {1, 2, 2};
  // Fatal, because the loop below indexes result.shots by the same count.
  ASSERT_EQ(result.shots.size(), colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "%03zu", i);
    std::vector<uint8_t> raw = ReadFile(folder / (std::string(stem) + ".raw"));
    ASSERT_EQ(raw.size(), 64768u) << stem;
    EXPECT_EQ(raw[0], colours[i]) << stem;
    EXPECT_EQ(raw, result.shots[i]) << stem;
    int width = 0;
    int height = 0;
    EXPECT_EQ(ReadPng(folder / (std::string(stem) + ".png"), width, height).size(), 320u * 200 * 3) << stem;
  }
  // Two polls and two waits were answered or tried; a fourth file would mean that a poll had made
  // a shot too.
  EXPECT_FALSE(fs::exists(folder / "003.raw"));
  EXPECT_FALSE(fs::exists(folder / "003.png"));
}

TEST(HeadlessTest, EndsAndErrorsGiveTheirExitStatus) {
  TestFolder temp;
  const fs::path empty = temp.path() / "empty";
  const fs::path data = temp.path() / "data";
  fs::create_directories(empty);
  fs::create_directories(data);
  // Stored in capitals but opened as Test.bmp, so the case that succeeds also shows that the
  // letter case of a name does not matter.
  std::ofstream(data / "TEST.BMP") << "BM";
  struct Case {
    const char* what;
    DosProgram program;
    std::vector<std::string> args;
    int status;
    std::string error_output;
  };
  // The two file cases run the same program and differ only in --drive: without it drive D is the
  // data folder, with it the empty folder, where the file is not found.
  const Case cases[] = {
      {"returns", [](Runtime&) {}, {}, 0, ""},
      {"ends", [](Runtime& runtime) { runtime.End(); }, {}, 0, ""},
      {"file on the data folder's drive D",
       [](Runtime& runtime) { runtime.machine().OpenBinary("D:\\Test.bmp"); }, {}, 0, ""},
      {"missing file", [](Runtime& runtime) { runtime.machine().OpenBinary("D:\\Test.bmp"); },
       {"--drive", "D=" + empty.string()}, 1, "flipbook: File not found: D:\\Test.bmp\n"},
      {"bad option", [](Runtime&) {}, {"--bad"}, 2, ""},
  };
  for (const Case& c : cases) {
    HeadlessRun result = RunHeadless({"flipbook", data.c_str(), c.program}, c.args);
    EXPECT_EQ(result.exit_status, c.status) << c.what;
    // For a bad option only the status is compared, not the text; the empty string in its row is
    // not an expectation.
    if (c.status != 2) {
      EXPECT_EQ(result.error_output, c.error_output) << c.what;
    }
  }
}

TEST(HeadlessTest, TheFilesAreWrittenAfterARunTimeErrorToo) {
  TestFolder temp;
  fs::path folder = temp.path();
  auto run = [&](Machine& machine, const Options&) {
    machine.SetGraphicsMode();
    machine.video()[5] = 9;
    // Ends the run with an error after the pixel is drawn. Status 1 comes from this error, while
    // the dump must still hold the 9.
    machine.OpenBinary("C:\\NOFILE.DAT");
  };
  HeadlessRun result = RunHeadless("prog", "", run, {"--dump", (folder / "d.raw").string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.error_output, "prog: File not found: C:\\NOFILE.DAT\n");
  std::vector<uint8_t> bytes = ReadFile(folder / "d.raw");
  ASSERT_EQ(bytes.size(), 64768u);
  EXPECT_EQ(bytes[5], 9);
}

// The folder of --dump and --shots goes away during the run: the shot at the
// wait fails and ends the run, the end tries each output again but not the
// shots, and each failure is one line; --shot is still written.
TEST(HeadlessTest, EveryOutputIsTriedAndEachFailureReportedOnce) {
  TestFolder temp;
  const fs::path gone = temp.path() / "gone";
  fs::create_directories(gone);
  auto run = [&](Machine& machine, const Options&) {
    machine.SetGraphicsMode();
    machine.video()[5] = 9;
    // Removed only once the program runs, so the outputs fail while they are being written and not
    // at the start.
    fs::remove_all(gone);
    // The shot is tried before the script is asked, so its failure ends the run with x still
    // unused.
    machine.WaitForKey();
  };
  const fs::path shot = temp.path() / "s.png";
  HeadlessRun result = RunHeadless("prog", "", run,
                                   {"--keys", "x", "--shots", (gone / "shots").string(), "--dump",
                                    (gone / "d.raw").string(), "--shot", shot.string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.error_output, "prog: cannot make the folder " + (gone / "shots").string() +
                                     ": No such file or directory\n"
                                     "prog: cannot write " + (gone / "d.raw").string() +
                                     ": No such file or directory\n");
  int width = 0;
  int height = 0;
  EXPECT_EQ(ReadPng(shot, width, height).size(), 320u * 200 * 3);
  // The result keeps the bytes of the dump even though its file could not be written.
  EXPECT_EQ(result.dump.at(5), 9);
  // Counts the entries of the folder: neither the removed folder nor a half-written file may be
  // there.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1)
      << "s.png alone: no temporary file is left";
}

}  // namespace
}  // namespace platform::host
