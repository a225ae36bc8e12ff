/*
 * Tests the host side from key scripts up to the window. Scripts, options and pixel conversion are
 * called directly; whole runs go through RunHeadless, which takes a small program and command-line
 * arguments and gives back exit status, error output, dump and shots. Several of these programs
 * loop without an end, because the read that finds the script used up does not return and so ends
 * the run. The window tests share a fixture: Open builds outputs, host and machine in that order,
 * SDL events are queued by hand, and the next call on the machine takes them in.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/host/frame_texture.h"
#include "platform/host/headless_run.h"
#include "platform/host/indexed_pixels.h"
#include "platform/host/key_script.h"
#include "platform/host/options.h"
#include "platform/host/picture_files.h"
#include "platform/host/window_host.h"
#include "platform/machine/errors.h"
#include "tests/support/test_folder.h"

namespace platform::host {
namespace {

namespace fs = std::filesystem;
using Kind = ScriptToken::Kind;

// A file that cannot be opened gives an empty vector, not an error, so the callers' checks of the
// size also catch a missing file.
std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG read back as 8-bit red, green, blue.
std::vector<uint8_t> ReadPng(const fs::path& path, int& width, int& height) {
  png_image image;
  // libpng's simplified reader wants the whole structure zeroed and the version set before the
  // first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Set between the two read calls: it asks for three bytes a pixel whatever the file holds, and
  // PNG_IMAGE_SIZE below works the buffer size out from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // On failure the vector is empty and width and height keep the caller's values, so a test that
  // starts them at 0 sees the failure in its size check.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

// ---------------------------------------------------------------------------
// Key scripts

TEST(KeyScriptTest, ParsesEveryTokenForm) {
  struct Case {
    const char* script;
    std::vector<ScriptToken> tokens;
  };
  // Counts multiply: a*2*3 is one token of 6 and wait:5*3 one of 15. A star at the start of a
  // token is the key itself, so **2 is that key twice. A lone + or - is a key too, but in front of
  // a key name it makes a press or a release.
  const Case cases[] = {
      {"a", {{Kind::kType, KeyForCharacter('a'), 1}}},
      {"A 7", {{Kind::kType, KeyForCharacter('A'), 1}, {Kind::kType, KeyForCharacter('7'), 1}}},
      {"esc enter space tab backspace",
       {{Kind::kType, keys::kEscape, 1},
        {Kind::kType, keys::kEnter, 1},
        {Kind::kType, keys::kSpace, 1},
        {Kind::kType, keys::kTab, 1},
        {Kind::kType, keys::kBackspace, 1}}},
      {"up down left right",
       {{Kind::kType, keys::kUp, 1},
        {Kind::kType, keys::kDown, 1},
        {Kind::kType, keys::kLeft, 1},
        {Kind::kType, keys::kRight, 1}}},
      {"f1 f10 f12", {{Kind::kType, keys::Function(1), 1}, {Kind::kType, keys::Function(10), 1},
                      {Kind::kType, keys::Function(12), 1}}},
      {"d*20", {{Kind::kType, KeyForCharacter('d'), 20}}},
      {"left*3", {{Kind::kType, keys::kLeft, 3}}},
      {"a*2*3", {{Kind::kType, KeyForCharacter('a'), 6}}},
      {"**2", {{Kind::kType, KeyForCharacter('*'), 2}}},
      {"* + -", {{Kind::kType, KeyForCharacter('*'), 1}, {Kind::kType, KeyForCharacter('+'), 1},
                 {Kind::kType, KeyForCharacter('-'), 1}}},
      {"+left -left", {{Kind::kPress, keys::kLeft, 1}, {Kind::kRelease, keys::kLeft, 1}}},
      {"+a -a +esc*2", {{Kind::kPress, KeyForCharacter('a'), 1}, {Kind::kRelease, KeyForCharacter('a'), 1},
                        {Kind::kPress, keys::kEscape, 2}}},
      {"wait:5", {{Kind::kWait, {}, 5}}},
      {"wait:5*3", {{Kind::kWait, {}, 15}}},
      {"  a \t b\n", {{Kind::kType, KeyForCharacter('a'), 1}, {Kind::kType, KeyForCharacter('b'), 1}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto tokens = ParseKeyScript(c.script, error);
    ASSERT_TRUE(tokens) << c.script << ": " << error;
    EXPECT_EQ(*tokens, c.tokens) << c.script;
  }
  // A long chain of counts is no deep recursion.
  std::string chain = "a";
  for (int i = 0; i < 100000; ++i) chain += "*1";
  std::string error;
  // The hundred thousand ones leave the count at 1, so the closing *4 alone makes it 4.
  auto tokens = ParseKeyScript(chain + "*4", error);
  ASSERT_TRUE(tokens) << error;
  EXPECT_EQ(*tokens, (std::vector<ScriptToken>{{Kind::kType, KeyForCharacter('a'), 4}}));
}

TEST(KeyScriptTest, RejectsBadTokensNamingThem) {
  // Names are case-sensitive: F1 is refused although f1 parses. Counts must be whole numbers of at
  // least 1, and the product is bounded as well: wait:1000000*1000000 would be 1,000,000,000,000.
  const char* bad[] = {"hello", "f0", "f13", "F1", "a*0", "a*", "a*x", "a*-1", "*3", "wait:", "wait:0",
                       "wait:x", "wait:-2", "+nokey", "-f13", "a*99999999999", "wait:1000000*1000000"};
  for (const char* script : bad) {
    std::string error;
    // Good tokens stand on both sides, so one bad token in the middle has to refuse the whole
    // script, and the message has to quote that token as it was written.
    EXPECT_FALSE(ParseKeyScript(std::string("a ") + script + " b", error)) << script;
    EXPECT_NE(error.find(script), std::string::npos) << script << " -> " << error;
  }
}

TEST(KeyScriptTest, StepsTakeOneCountAndKeysPassOverWaitsAndReleases) {
  std::string error;
  KeyScript script(*ParseKeyScript("a*2 wait:2 -b +c x", error));
  // A token with a count is used up one count at a time: a*2 gives two steps of count 1, and the
  // third step takes the first of the two waits.
  auto step = script.TakeStep();
  EXPECT_EQ(step->kind, Kind::kType);
  EXPECT_EQ(step->count, 1u);
  EXPECT_EQ(script.TakeStep()->kind, Kind::kType);
  EXPECT_EQ(script.TakeStep()->kind, Kind::kWait);
  // One count of the wait is left; taking a key passes over it and the release.
  EXPECT_EQ(script.TakeKey(), KeyForCharacter('c'));
  EXPECT_EQ(script.TakeKey(), KeyForCharacter('x'));
  EXPECT_TRUE(script.Done());
  // A script that is used up answers both calls with an empty optional, however often it is asked.
  EXPECT_FALSE(script.TakeKey());
  EXPECT_FALSE(script.TakeStep());
}

// ---------------------------------------------------------------------------
// Options

std::optional<Options> Parse(std::vector<std::string> args, std::string& error) {
  // ParseOptions gets a command line as main would, with the program name in front. The pointers
  // stay valid during the call because `args` is a copy that lives until the return.
  std::vector<const char*> argv{"prog"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(OptionsTest, ParsesEachOption) {
  TestFolder temp;
  // The folder has to exist, since --drive and --data refuse one that does not.
  fs::path folder = temp.path();
  std::string error;
  auto options = Parse({"--headless", "--keys", "a esc", "--shot", "s.png", "--dump", "d.raw", "--shots", "dir",
                        "--time", "100.5", "--drive", "d=" + folder.string(), "--drive", "E=" + folder.string(),
                        "--data", folder.string(), "--record", "r.gif", "--scale", "4", "--help"},
                       error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(options->keys, "a esc");
  EXPECT_EQ(options->shot, "s.png");
  EXPECT_EQ(options->dump, "d.raw");
  EXPECT_EQ(options->shots, "dir");
  EXPECT_EQ(options->time, 100.5);
  ASSERT_EQ(options->drives.size(), 2u);
  // The drive letter was given as a small d and comes out as a capital; repeated --drive options
  // add up in the order given.
  EXPECT_EQ(options->drives[0], std::make_pair('D', folder.string()));
  EXPECT_EQ(options->drives[1], std::make_pair('E', folder.string()));
  EXPECT_EQ(options->data, folder.string());
  EXPECT_EQ(options->record, "r.gif");
  EXPECT_EQ(options->scale, 4);
  EXPECT_TRUE(options->help);

  options = Parse({"--time", ".5"}, error);
  ASSERT_TRUE(options) << error;
  // Halves have an exact binary form, so comparing for equality is sound here and for 100.5 above.
  EXPECT_EQ(options->time, 0.5);
  options = Parse({"--window", "--time=0", "--scale=16"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->window);
  EXPECT_EQ(options->time, 0.0);
  EXPECT_EQ(options->scale, 16);
  options = Parse({"--fullscreen", "--scale", "1"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->fullscreen);
  // Without --time the optional stays empty, which differs from the 0.0 that --time=0 gives above.
  // RunHeadlessSession turns the empty one into second 0.
  EXPECT_FALSE(options->time);
  EXPECT_EQ(options->scale, 1);
  EXPECT_EQ(options->speed, 1);
  for (auto [text, speed] : {std::pair{"0.5", 0.5}, std::pair{"4", 4.0}, std::pair{"max", kMaxSpeed}}) {
    options = Parse({"--speed", text}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->speed, speed) << text;
  }
}

TEST(OptionsTest, RejectsBadOptionsWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // Each reason is only the start of the message. An empty value counts as missing, in both
  // spellings (--shot "" and --dump=). The time must lie in 0 up to but not including 86400, and
  // forms that strtod would take, such as 1e3, 0x10, +5, nan or a leading blank, are refused. The
  // last two cases are options that are good alone and clash together.
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"extra"}, "unknown option 'extra'"},
      {{"--keys"}, "missing value for --keys"},
      {{"--shot"}, "missing value for --shot"},
      {{"--shot", ""}, "missing value for --shot"},
      {{"--dump="}, "missing value for --dump"},
      {{"--time"}, "missing value for --time"},
      {{"--time", "abc"}, "--time: bad number 'abc'"},
      {{"--time", "-1"}, "--time: bad number '-1'"},
      {{"--time", "86400"}, "--time: bad number '86400'"},
      {{"--time", "5x"}, "--time: bad number '5x'"},
      {{"--time", "nan"}, "--time: bad number 'nan'"},
      {{"--time", " 5"}, "--time: bad number ' 5'"},
      {{"--time", "0x10"}, "--time: bad number '0x10'"},
      {{"--time", "1e3"}, "--time: bad number '1e3'"},
      {{"--time", "+5"}, "--time: bad number '+5'"},
      {{"--scale", "0"}, "--scale: bad number '0'"},
      {{"--scale", "17"}, "--scale: bad number '17'"},
      {{"--scale", "2.5"}, "--scale: bad number '2.5'"},
      {{"--speed", "0"}, "--speed: bad value '0' (a positive number, or max)"},
      {{"--speed", "-2"}, "--speed: bad value '-2'"},
      {{"--speed", "fast"}, "--speed: bad value 'fast'"},
      {{"--speed", "inf"}, "--speed: bad value 'inf'"},
      {{"--speed"}, "missing value for --speed"},
      {{"--drive", "D"}, "--drive: expected L=DIR"},
      {{"--drive", "1=/tmp"}, "--drive: expected L=DIR"},
      {{"--drive", "D=/no/such/folder"}, "--drive: no such folder"},
      {{"--data", "/no/such/folder"}, "--data: no such folder"},
      {{"--keys", "a hello"}, "--keys: unknown key 'hello'"},
      {{"--headless=1"}, "--headless takes no value"},
      {{"--window", "--fullscreen"}, "--window and --fullscreen exclude each other"},
      {{"--headless", "--window"}, "--headless and --window exclude each other"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, error)) << c.args[0];
    // rfind from position 0 can match only at the very start, so this checks a prefix.
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.args[0] << " -> " << error;
    // The message has to stay on one line, because the run prints it after the program name and
    // puts its own hint on the line below.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// Bad options and --help end the run before the program starts.
TEST(OptionsTest, ExitStatusesBeforeTheRun) {
  // Shared by all the runs below and looked at once after the last of them: had any run reached
  // the program, it would be true.
  bool ran = false;
  auto run = [&](Machine&, const Options&) { ran = true; };
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* first_line;
  };
  const Case cases[] = {
      {{"--frobnicate"}, 2, "prog: unknown option '--frobnicate'"},
      {{"--time"}, 2, "prog: missing value for --time"},
      {{"--scale", "x"}, 2, "prog: --scale: bad number 'x' (a whole number from 1 to 16)"},
      {{"--keys", "nokey"}, 2, "prog: --keys: unknown key 'nokey' in key script"},
  };
  for (const Case& c : cases) {
    HeadlessRun result = RunHeadless("prog", "", run, c.args);
    EXPECT_EQ(result.exit_status, c.status) << c.args[0];
    // The whole output is compared, so nothing may come before the reason or after the hint.
    EXPECT_EQ(result.error_output, std::string(c.first_line) + "\nTry 'prog --help' for the options.\n");
  }
  for (const char* asked : {"--help", "-h"}) {
    HeadlessRun help = RunHeadless("prog", "", run, {asked});
    EXPECT_EQ(help.exit_status, 0) << asked;
    // Help that was asked for is no error: the status is 0 and the error stream stays empty.
    EXPECT_EQ(help.error_output, "") << asked;
  }
  EXPECT_FALSE(ran);
  EXPECT_NE(UsageText("prog").find("--drive L=DIR"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The headless host

TEST(HeadlessTest, AReadWithoutWaitingTakesOneToken) {
  std::vector<std::string> found;
  auto run = [&](Machine& machine, const Options&) {
    // The loop has no way out of its own. The ninth read finds the script used up and ends the run
    // from inside the call, which still counts as status 0.
    for (;;) found.push_back(machine.ReadKey());
  };
  HeadlessRun result = RunHeadless("prog", "", run, {"--keys", "a wait:2 +left -left esc*2 A"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.error_output, "");
  // Eight reads, one count each: a, two empty ones for wait:2, the press of left, an empty one for
  // its release, two escapes and A. Extended keys are a zero byte and a second character, so the
  // string needs its length given; a plain literal would end at the zero.
  const std::vector<std::string> expected = {"a", "", "", std::string("\0K", 2), "", "\x1b", "\x1b", "A"};
  EXPECT_EQ(found, expected);
}

TEST(HeadlessTest, AWaitTakesTheNextKeyPassingOverWaitsAndReleases) {
  std::vector<std::string> found;
  auto run = [&](Machine& machine, const Options&) {
    found.push_back(machine.WaitForKey());
    found.push_back(machine.ReadKey());
    found.push_back(machine.WaitForKey());
    found.push_back(machine.WaitForKey());
  };
  // The first wait passes over all three counts of wait:3 and the release of x before it takes q.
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
  // A typed key gives its press and release in one hand-through, while + and - give one half each.
  // Each count of wait:2 gives an empty batch, so the script lasts for five hand-throughs and the
  // sixth ends the run.
  const std::vector<std::deque<InputEvent>> expected = {
      {{E::kKeyDown, KeyForCharacter('a')}, {E::kKeyUp, KeyForCharacter('a')}},
      {{E::kKeyDown, keys::kUp}},
      {},
      {},
      {{E::kKeyUp, keys::kUp}}};
  EXPECT_EQ(found, expected);
}

TEST(HeadlessTest, TheEndOfTheScriptEndsTheRunAtTheNextRead) {
  // Each counter step comes after a read that returned, so the counter tells how far the program
  // got before the run ended.
  int reads = 0;
  bool after = false;
  auto run = [&](Machine& machine, const Options&) {
    machine.ReadKey();
    ++reads;
    machine.WaitForKey();
    ++reads;
    machine.ReadKey();  // nothing left: the run ends here
    after = true;
  };
  HeadlessRun result = RunHeadless("prog", "", run, {"--keys", "x y"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(reads, 2);
  EXPECT_FALSE(after);
  // Without a script, the first read ends it.
  reads = 0;
  EXPECT_EQ(RunHeadless("prog", "", run, {}).exit_status, 0);
  // Still 0, because the very first ReadKey does not return when there is no script.
  EXPECT_EQ(reads, 0);
}

TEST(HeadlessTest, TheVirtualTimerAdvancesASixtyFourthOfASecondARead) {
  struct Case {
    std::vector<std::string> args;
    std::vector<float> expected;  // before any read, then after each of three reads
  };
  // A 64th of a second is a power of two and these values fit a float exactly, so they can be
  // compared for equality. In the last case 86399.96875 + 0.015625 is 86399.984375; one step more
  // reaches 86400, which wraps to 0, and the next read gives 0.015625.
  const Case cases[] = {
      {{}, {0, 0.015625f, 0.03125f, 0.046875f}},
      {{"--time", "100"}, {100, 100.015625f, 100.03125f, 100.046875f}},
      {{"--time", "86399.96875"}, {86399.96875f, 86399.984375f, 0, 0.015625f}},
  };
  for (const Case& c : cases) {
    std::vector<float> seen;
    auto run = [&](Machine& machine, const Options&) {
      seen.push_back(machine.Timer());
      // The comma operator makes the read happen first and passes on the timer's value after it.
      seen.push_back((machine.ReadKey(), machine.Timer()));
      seen.push_back(machine.Timer());  // a timer read alone does not advance it
      seen.push_back((machine.WaitForKey(), machine.Timer()));
      seen.push_back((machine.HandThroughEvents(), machine.Timer()));
    };
    std::vector<std::string> args = c.args;
    // Three keys for three reads, one of each sort, so none of them finds the script used up and
    // the program runs to its end.
    args.insert(args.end(), {"--keys", "a b c"});
    EXPECT_EQ(RunHeadless("prog", "", run, args).exit_status, 0);
    // The second value stands twice, for the sample that was taken without a read before it.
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
  // 320 * 199 + 319 is 63999, the last byte of the picture, so both ends of the video memory are
  // marked.
  machine.video()[320 * 199 + 319] = 200;
  // The index port selects the palette entry; the three writes to the data port that follow are
  // its red, green and blue, each from 0 to 63. Their order matters, as the port has no other way
  // to tell them apart.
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
  // 64768 is 320 * 200 bytes of pixels and 256 * 3 bytes of palette; entry i therefore starts at
  // 64000 + 3 * i.
  ASSERT_EQ(bytes.size(), 64768u);
  EXPECT_EQ(bytes, result.dump);
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[63999], 200);
  const Palette& standard = DefaultPalette();
  for (int i = 0; i < 256; ++i) {
    // Only entry 200 was written by the program. The other 255 must still hold the standard
    // colours, which shows that the palette was taken whole.
    Rgb6 entry = i == 200 ? Rgb6{63, 0, 32} : standard.entries[i];
    EXPECT_EQ(bytes[64000 + 3 * i], entry.red) << i;
    EXPECT_EQ(bytes[64000 + 3 * i + 1], entry.green) << i;
    EXPECT_EQ(bytes[64000 + 3 * i + 2], entry.blue) << i;
  }
  // The PNG is the native picture, each 6-bit component c as round(c * 255 / 63).
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb = ReadPng(shot, width, height);
  // These must stop the test on failure: if the PNG could not be read, the sizes are still 0 and
  // `rgb` is empty, and the lines below would index past its end.
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 200);
  const Rgb6& seven = standard.entries[7];
  EXPECT_EQ(rgb[0], Expand6To8(seven.red));
  EXPECT_EQ(rgb[1], Expand6To8(seven.green));
  EXPECT_EQ(rgb[2], Expand6To8(seven.blue));
  const std::vector<uint8_t> last(rgb.end() - 3, rgb.end());
  // The last pixel has index 200, set to 63, 0, 32. 63 becomes 255, and 32 * 255 / 63 is 129.5,
  // rounded to 130.
  EXPECT_EQ(last, (std::vector<uint8_t>{255, 0, 130}));
}

TEST(HeadlessTest, SixteenBitPicturesAreLittleEndianRgb565) {
  TestFolder temp;
  fs::path folder = temp.path();
  static const uint16_t pixels[] = {0xF800, 0x07E0, 0x001F, 0x8410, 0x0000, 0xFFFF};
  auto run = [&](Machine& machine, const Options&) { machine.ShowSurface(pixels, 3, 2, true); };
  HeadlessRun result = RunHeadless("prog", "", run, {"--shot", (folder / "s.png").string()});
  EXPECT_EQ(result.exit_status, 0);
  // Low byte first: 0xF800 is stored as 00 F8. Six pixels give twelve bytes, and no palette
  // follows them as it does for an indexed picture.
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

// Text mode only, or only a form of the windowed system: no display picture.
TEST(HeadlessTest, NoPictureShownWritesNoFileAndSaysSo) {
  // Static, so that the lambdas below can use it with an empty capture list.
  static const uint16_t form[4] = {1, 2, 3, 4};
  const std::function<void(Machine&, const Options&)> runs[] = {
      [](Machine& machine, const Options&) { machine.ReadKey(); },
      [](Machine& machine, const Options&) {
        // The last argument tells a form (false) from a display of its own (true, as in the test
        // above). With false, nothing counts as a picture to write.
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
    EXPECT_EQ(result.exit_status, 0);
    // The message names the shot before the dump, whatever the order of the options, and says
    // nothing of the --shots folder. The status stays 0.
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
    // No condition: the run ends in the second WaitForKey, after the second colour has been drawn.
    for (uint8_t colour = 1;; ++colour) {
      machine.video()[0] = colour;
      machine.ReadKey();  // a read without waiting makes no shot
      machine.WaitForKey();
    }
  };
  HeadlessRun result = RunHeadless("prog", "", run, {"--keys", "a b c", "--shots", folder.string()});
  EXPECT_EQ(result.exit_status, 0);
  // The poll takes a, the wait b (colour 1), the poll c, the wait finds the
  // script used up (colour 2); then the end (colour 2).
  const std::vector<uint8_t> colours = {1, 2, 2};
  ASSERT_EQ(result.shots.size(), colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    char stem[32];
    // Shot numbers have three digits with leading zeros and start at 000.
    std::snprintf(stem, sizeof stem, "%03zu", i);
    std::vector<uint8_t> raw = ReadFile(folder / (std::string(stem) + ".raw"));
    ASSERT_EQ(raw.size(), 64768u) << stem;
    EXPECT_EQ(raw[0], colours[i]) << stem;
    // The shots that RunHeadless hands back must be the same bytes as the files on disk.
    EXPECT_EQ(raw, result.shots[i]) << stem;
    int width = 0;
    int height = 0;
    EXPECT_EQ(ReadPng(folder / (std::string(stem) + ".png"), width, height).size(), 320u * 200 * 3) << stem;
  }
  // Three shots take the numbers 000 to 002, so a file 003 would mean one shot too many.
  EXPECT_FALSE(fs::exists(folder / "003.raw"));
  EXPECT_FALSE(fs::exists(folder / "003.png"));
}

TEST(HeadlessTest, EndsAndErrorsGiveTheirExitStatus) {
  TestFolder temp;
  const fs::path empty = temp.path() / "empty";
  const fs::path data = temp.path() / "data";
  fs::create_directories(empty);
  fs::create_directories(data);
  // Stored in capitals and opened below as Test.bmp: a DOS name has to be found whatever its case.
  std::ofstream(data / "TEST.BMP") << "BM";
  struct Case {
    const char* what;
    DosProgram program;
    std::vector<std::string> args;
    int status;
    std::string error_output;
  };
  // The data folder serves as drive D until --drive D= puts another folder in its place. That is
  // why the same OpenBinary succeeds in the third case and fails with status 1 in the fourth,
  // where D is the empty folder.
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
    // For a bad option only the status is checked here; its full text is covered by
    // ExitStatusesBeforeTheRun.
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
    // The run-time error comes while the graphics mode is still on, so the picture written is the
    // one on display at that moment, not one taken on leaving the mode.
    machine.OpenBinary("C:\\NOFILE.DAT");
  };
  HeadlessRun result = RunHeadless("prog", "", run, {"--dump", (folder / "d.raw").string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.error_output, "prog: File not found: C:\\NOFILE.DAT\n");
  std::vector<uint8_t> bytes = ReadFile(folder / "d.raw");
  ASSERT_EQ(bytes.size(), 64768u);
  EXPECT_EQ(bytes[5], 9);
}

TEST(HeadlessTest, AFileThatCannotBeWrittenIsAnError) {
  HeadlessRun result = RunHeadless("prog", "", DrawAndLeave, {"--dump", "/no/such/folder/d.raw"});
  // The program itself came to a normal end; the failed write alone turns the status into 1.
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.error_output.rfind("prog: cannot write /no/such/folder/d.raw: ", 0), 0u) << result.error_output;
}

// ---------------------------------------------------------------------------
// The window's pixels

TEST(IndexedPixelsTest, EveryMethodGivesThePaletteColours) {
  auto video = MakePage();
  // A fixed seed gives the same picture and palette each time, so a failure can be repeated.
  std::mt19937 random(5);
  for (std::size_t i = 0; i < kPictureBytes; ++i) video->bytes[i] = static_cast<uint8_t>(random());
  Palette palette;
  // The remainder by 64 keeps each component within the 6 bits of a palette entry, 0 to 63.
  for (Rgb6& entry : palette.entries)
    entry = {static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 64),
             static_cast<uint8_t>(random() % 64)};
  std::vector<IndexedPixels::Method> methods;
  for (auto method : {IndexedPixels::Method::kTable, IndexedPixels::Method::kAvx2, IndexedPixels::Method::kVbmi,
                      IndexedPixels::Method::kBest}) {
    // A method that this processor lacks is left out, so how many are tested depends on the
    // machine.
    if (IndexedPixels::Available(method)) methods.push_back(method);
  }
  for (IndexedPixels::Method method : methods) {
    IndexedPixels pixels(method);
    // Rows wider than the picture, as a texture's may be; the gap stays untouched.
    constexpr int kPitch = 336 * 4;
    std::vector<uint32_t> target(336 * 200, 0x12345678);
    // Both passes use the same converter. Between them the entry that pixel 0 uses is replaced, so
    // colours kept from the first pass would show up as a mismatch in the second.
    for (int pass = 0; pass < 2; ++pass) {
      pixels.Convert(*video, palette, target.data(), kPitch);
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 336; ++x) {
          uint32_t expected =
              x < 320 ? IndexedPixels::PixelOf(palette.entries[video->bytes[y * 320 + x]]) : 0x12345678u;
          // Stops at the first wrong pixel; a check that went on could report up to 336 * 200 of
          // them for each pass.
          ASSERT_EQ(target[y * 336 + x], expected) << static_cast<int>(method) << " " << x << "," << y;
        }
      }
      palette.entries[video->bytes[0]] = {63, 31, 0};  // a changed palette is taken up
    }
  }
  // Pins the layout to a known value: full alpha, then red 63 as FF, green 0 as 00 and blue 32 as
  // 82 (130).
  EXPECT_EQ(IndexedPixels::PixelOf({63, 0, 32}), 0xFFFF0082u);
}

// A picture of random indices through a random palette, as the window's pixels.
struct IndexedPicture {
  std::unique_ptr<Page> video = MakePage();
  Palette palette;
  explicit IndexedPicture(unsigned seed) {
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < kPictureBytes; ++i) video->bytes[i] = static_cast<uint8_t>(random());
    for (Rgb6& entry : palette.entries)
      entry = {static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 64),
               static_cast<uint8_t>(random() % 64)};
  }
  // Adding one changes the byte whatever it held, as 255 wraps to 0; the row is sure to differ
  // from before.
  void Change(int x, int y) { ++video->bytes[y * kScreenWidth + x]; }
  // Works out each pixel anew from the present bytes and palette, without a converter, so it can
  // show up rows that a partial update left stale.
  std::vector<uint32_t> Expected() const {
    std::vector<uint32_t> pixels(kPictureBytes);
    for (std::size_t i = 0; i < kPictureBytes; ++i)
      pixels[i] = IndexedPixels::PixelOf(palette.entries[video->bytes[i]]);
    return pixels;
  }
};

TEST(IndexedPixelsTest, TheRowsToConvertSpanTheRowsThatChanged) {
  using Rows = IndexedPixels::Rows;
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // pixels, x and y
    bool new_palette;
    Rows expected;
  };
  // A range holds its first row and ends before its second number: {7, 8} is row 7 alone, and
  // changes in rows 3 and 150 give {3, 151}. A changed palette asks for all the rows, even if no
  // index has changed.
  const Case cases[] = {
      {"nothing", {}, false, Rows{}},
      {"one pixel", {{5, 7}}, false, {7, 8}},
      {"the last pixel of the last row", {{319, 199}}, false, {199, 200}},
      {"two rows far apart, and the rows between", {{0, 3}, {319, 150}}, false, {3, 151}},
      {"the first and the last row", {{160, 0}, {160, 199}}, false, IndexedPixels::kAllRows},
      {"only the palette", {}, true, IndexedPixels::kAllRows},
  };
  std::vector<uint32_t> pixels(kPictureBytes);
  for (const Case& c : cases) {
    // Picture and converter are new for each case. `pixels` is shared, but the full conversion
    // below overwrites what the case before left in it.
    IndexedPicture picture(9);
    IndexedPixels converter;
    EXPECT_EQ(converter.Changed(*picture.video, picture.palette), IndexedPixels::kAllRows) << "nothing converted yet";
    converter.Convert(*picture.video, picture.palette, pixels.data(), kScreenWidth * 4);
    for (auto [x, y] : c.changed) picture.Change(x, y);
    // Flipping the lowest bit is sure to change the value and keeps it within 0 to 63.
    if (c.new_palette) picture.palette.entries[17].red ^= 1;
    Rows rows = converter.Changed(*picture.video, picture.palette);
    EXPECT_EQ(rows, c.expected) << c.what;
    // Converting those rows brings the pixels up to date, and nothing is left to do.
    converter.Convert(*picture.video, picture.palette, rows, pixels.data() + rows.first * kScreenWidth,
                      kScreenWidth * 4);
    EXPECT_TRUE(converter.Changed(*picture.video, picture.palette).Empty()) << c.what;
    // Holds for the case without changes too, where Convert was given an empty range and had to
    // leave the pixels as they were.
    EXPECT_EQ(pixels, picture.Expected()) << c.what;
    // Puts the converter back to where a new one starts: all rows are due although nothing has
    // changed since.
    converter.Forget();
    EXPECT_EQ(converter.Changed(*picture.video, picture.palette), IndexedPixels::kAllRows) << c.what;
  }
}

TEST(IndexedPixelsTest, RowsConvertedInANewPaletteLeaveTheOthersToDo) {
  IndexedPicture picture(4);
  IndexedPixels converter;
  std::vector<uint32_t> pixels(kPictureBytes);
  converter.Convert(*picture.video, picture.palette, pixels.data(), kScreenWidth * 4);
  picture.palette.entries[0].blue ^= 1;
  // The target pointer is that of the first row converted, not of the picture's start, hence the
  // offset of 20 rows.
  converter.Convert(*picture.video, picture.palette, {20, 30}, pixels.data() + 20 * kScreenWidth, kScreenWidth * 4);
  // Only rows 20 to 29 were done in the new palette; the other 190 still show the old one. If the
  // converter took the palette as known after a partial conversion, those rows would stay wrong.
  EXPECT_EQ(converter.Changed(*picture.video, picture.palette), IndexedPixels::kAllRows);
}

// The texture on a renderer that draws into memory, read back after each
// update: partial updates keep the whole picture right.
TEST(FrameTextureTest, EveryUpdateShowsTheWholePicture) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(target, nullptr) << SDL_GetError();
  // Draws into the surface in memory, so the test needs no window and can read back what was
  // drawn.
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  {
    // The inner block ends the texture's life before the renderer is destroyed below. SDL frees a
    // renderer's textures along with it, so this order must be kept.
    FrameTexture texture(renderer);
    IndexedPicture picture(11);
    // The frame only points at the picture's bytes and palette, so later changes to `picture` show
    // at the next Update without building a new frame.
    Frame frame{FrameKind::kIndexed, picture.video.get(), &picture.palette, nullptr, kScreenWidth, kScreenHeight};
    // One update, drawn and read back as a whole picture. When Update gives no texture the result
    // is empty, which cannot equal an expected picture of 64000 pixels.
    auto shown = [&] {
      SDL_Texture* drawn = texture.Update(frame);
      if (!drawn) return std::vector<uint32_t>{};
      // Without blending the copy replaces the target's pixels, so nothing of an earlier picture
      // can mix into the comparison.
      SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_NONE);
      SDL_RenderCopy(renderer, drawn, nullptr, nullptr);
      std::vector<uint32_t> pixels(kPictureBytes);
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kScreenWidth * 4);
      return pixels;
    };
    EXPECT_EQ(shown(), picture.Expected()) << "the first picture";
    // Unchanged speaks of the latest Update, so it has to be asked after shown() and before the
    // next one.
    EXPECT_FALSE(texture.Unchanged());
    picture.Change(0, 10);
    picture.Change(100, 120);
    EXPECT_EQ(shown(), picture.Expected()) << "two rows changed";
    EXPECT_FALSE(texture.Unchanged());
    EXPECT_EQ(shown(), picture.Expected()) << "nothing changed";
    EXPECT_TRUE(texture.Unchanged());
    picture.Change(319, 199);
    EXPECT_EQ(shown(), picture.Expected()) << "the last row changed";
    EXPECT_FALSE(texture.Unchanged());
    // The entry replaced is the one pixel 0 uses, so the new palette is certain to be visible.
    picture.palette.entries[picture.video->bytes[0]] = {1, 2, 3};
    EXPECT_EQ(shown(), picture.Expected()) << "a new palette";
    EXPECT_FALSE(texture.Unchanged());
    // A text mode frame shows black: no texture, which is new once.
    Frame text;
    EXPECT_EQ(texture.Update(text), nullptr);
    EXPECT_FALSE(texture.Unchanged());
    texture.Update(text);
    EXPECT_TRUE(texture.Unchanged());
    // The picture is the same as before the text frame, but the screen went black in between, so
    // it has to count as new again.
    EXPECT_EQ(shown(), picture.Expected()) << "the picture again after text";
    EXPECT_FALSE(texture.Unchanged());
  }
  // The renderer goes first, as it draws into the surface.
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

// ---------------------------------------------------------------------------
// The window host, on SDL's display without a screen

class WindowHostTest : public ::testing::Test {
 protected:
  // Runs before the test's body and so before Open makes the window host; SDL reads the variable
  // when its video part starts. The 1 replaces a value set outside.
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  // Builds each part on the one before: the host refers to the outputs, the machine to the host,
  // and Attach needs both finished. The arguments must parse, since the result is dereferenced at
  // once.
  void Open(std::vector<std::string> args) {
    std::vector<const char*> argv{"prog"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::string error;
    options_ = *ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
    outputs_ = std::make_unique<PictureOutputs>(options_, true);
    host_ = std::make_unique<WindowHost>(options_, "prog", *outputs_);
    machine_ = std::make_unique<Machine>(*host_);
    host_->Attach(*machine_);
  }
  static void Type(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // SDL's text field has 32 bytes. At most 31 are copied, and the zeroed event supplies the
    // closing zero.
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
  }
  // Only queues the event, as the other helpers do; the host sees it when a call on the machine
  // pumps the queue.
  static void Press(SDL_Keycode code, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = code;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    SDL_PushEvent(&event);
  }
  static void Release(SDL_Keycode code) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.keysym.sym = code;
    SDL_PushEvent(&event);
  }
  static void Click(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    // Press and release at the same place, in pixels of the window and not of the frame.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event event{};
      event.type = type;
      event.button.button = button;
      event.button.x = x;
      event.button.y = y;
      SDL_PushEvent(&event);
    }
  }
  void TearDown() override {
    // The machine goes before the host it was built on. Calling this twice is harmless, which
    // matters because ClicksArePixelsOfTheFrame calls it itself and the test framework calls it
    // once more.
    machine_.reset();
    host_.reset();
  }

  // Declared in the order Open fills them. Members are destroyed in reverse, so options and
  // outputs outlast the host and the machine.
  Options options_;
  std::unique_ptr<PictureOutputs> outputs_;
  std::unique_ptr<WindowHost> host_;
  std::unique_ptr<Machine> machine_;
};

TEST_F(WindowHostTest, KeysComeAsAPcKeyboardGivesThem) {
  Open({"--scale", "1"});
  machine_->SetGraphicsMode();
  // One text event with three characters, which must come out as three keys.
  Type("aA ");
  Press(SDLK_ESCAPE);
  Press(SDLK_LEFT);
  Press(SDLK_LEFT, 0, 1);  // a repeat is typed again
  Press(SDLK_F1);
  Press(SDLK_RETURN);
  Press(SDLK_a);  // letters come as text, not as a key press
  const std::vector<std::string> expected = {"a", "A", " ", "\x1b", std::string("\0K", 2), std::string("\0K", 2),
                                             std::string("\0;", 2), "\r"};
  std::vector<std::string> found;
  found.push_back(machine_->WaitForKey());
  while (found.size() < expected.size()) {
    std::string key = machine_->ReadKey();
    // Stops the test when a key is missing; otherwise the loop would wait for ever for the count
    // to be reached.
    ASSERT_FALSE(key.empty());
    found.push_back(key);
  }
  EXPECT_EQ(found, expected);
  // Nothing is left over: the press of SDLK_a at the end gave no key of its own.
  EXPECT_EQ(machine_->ReadKey(), "");
}

TEST_F(WindowHostTest, AFullBufferDropsKeys) {
  Open({"--scale", "1"});
  Type("abcdefghijklmnopqrst");  // twenty keys
  std::string typed = machine_->WaitForKey();
  while (true) {
    std::string key = machine_->ReadKey();
    if (key.empty()) break;
    typed += key;
  }
  // Fifteen keys fit, a to o. The five that came when the buffer was full, p to t, are lost; the
  // older ones are not pushed out.
  EXPECT_EQ(typed, "abcdefghijklmno");
}

TEST_F(WindowHostTest, ScriptKeysComeFirstThenTheKeyboard) {
  Open({"--scale", "1", "--keys", "x wait:1 y"});
  Type("k");  // typed while the script lasts: not taken
  EXPECT_EQ(machine_->WaitForKey(), "x");
  // The wait passes over wait:1 to reach y, and the k from the keyboard does not get in between.
  EXPECT_EQ(machine_->WaitForKey(), "y");
  Type("z");
  EXPECT_EQ(machine_->WaitForKey(), "z");
}

TEST_F(WindowHostTest, ClosingTheWindowEndsTheCallInProgress) {
  Open({"--scale", "1"});
  machine_->SetGraphicsMode();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_THROW(machine_->WaitForKey(), ProgramClosed);
  // Only one quit event was queued, yet the second wait ends as well: a closed window stays
  // closed.
  EXPECT_THROW(machine_->WaitForKey(), ProgramClosed);
}

TEST_F(WindowHostTest, KeyEventsOfTheWindowedSystem) {
  Open({"--scale", "1"});
  static const uint16_t form[100 * 50] = {};
  machine_->ShowSurface(form, 100, 50, false);
  machine_->HandThroughEvents();  // the program hands events through from now on
  Press(SDLK_LEFT);
  Press(SDLK_LEFT, 0, 1);  // repeats are no new key presses
  Release(SDLK_LEFT);
  Press(SDLK_q);
  Press(SDLK_RETURN, KMOD_LALT);  // Alt+Enter belongs to the window
  Type("w");  // the events wait for the next pump; a wait for a key pumps at once
  machine_->WaitForKey();
  using E = InputEvent::Kind;
  // The repeat, Alt+Enter and the typed w leave no event here. q does, although a letter's key
  // press gives no typed key, and it has no release because none was queued.
  const std::deque<InputEvent> expected = {
      {E::kKeyDown, keys::kLeft}, {E::kKeyUp, keys::kLeft}, {E::kKeyDown, KeyForCharacter('q')}};
  EXPECT_EQ(machine_->HandThroughEvents(), expected);
}

// Clicks are mapped back through the scaling to pixels of the frame shown.
// SDL's display without a screen is 1024 x 768.
TEST_F(WindowHostTest, ClicksArePixelsOfTheFrame) {
  static const uint16_t pixels[320 * 200] = {};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int width, height;
    bool exclusive;
    int click_x, click_y;
    std::optional<std::pair<int, int>> pixel;
  };
  // Worked out: at scale 2 the form covers 200 x 100 pixels, so 51, 21 halves to 25, 10, and x 250
  // lies outside. On the full 1024 x 768 screen a pixel is 3.2 wide and 3.84 high: 35 / 3.2 is
  // 10.9 and 20 / 3.84 is 5.2, giving 10, 5. In the window of 320 x 240 a row is 1.2 high, so y 6
  // is row 5.
  const Case cases[] = {
      {"a form at twice its size", {"--scale", "2"}, 100, 50, false, 51, 21, std::pair{25, 10}},
      {"outside the form", {"--scale", "2"}, 100, 50, false, 250, 21, std::nullopt},
      // A 320 x 200 display mode fills the 4:3 screen, as on a monitor of the PC.
      {"an exclusive display", {}, 320, 200, true, 35, 20, std::pair{10, 5}},
      // In a window of 320 x 240: the 200 rows are stretched to 240.
      {"an exclusive display kept in a window", {"--window", "--scale", "1"}, 320, 200, true, 10, 6,
       std::pair{10, 5}},
  };
  for (const Case& c : cases) {
    Open(c.args);
    machine_->ShowSurface(pixels, c.width, c.height, c.exclusive);
    // Made before the clicks, so that the program counts as one that takes events.
    machine_->HandThroughEvents();
    Click(c.click_x, c.click_y);
    Click(c.click_x, c.click_y, SDL_BUTTON_RIGHT);  // only the left button clicks
    // Gives the wait below a key to return with; on its way to it the wait pumps the clicks into
    // the event queue.
    Type("w");
    machine_->WaitForKey();
    std::deque<InputEvent> expected;
    if (c.pixel) {
      // The press carries a click count of 1, the release none. For a click outside the frame
      // `expected` stays empty.
      expected.push_back({InputEvent::Kind::kMouseDown, Key{}, c.pixel->first, c.pixel->second, 1});
      expected.push_back({InputEvent::Kind::kMouseUp, Key{}, c.pixel->first, c.pixel->second});
    }
    EXPECT_EQ(machine_->HandThroughEvents(), expected) << c.what;
    // Open replaces the outputs first, so the host and machine that still use the old ones have to
    // be gone before the next case.
    TearDown();
  }
}

TEST_F(WindowHostTest, TheTimerStartsAtTheGivenSecond) {
  Open({"--time", "3600"});
  double seconds = host_->SecondsSinceMidnight();
  // A range and not one value, as this timer runs on in real time, unlike the virtual timer of the
  // headless runs.
  EXPECT_GE(seconds, 3600);
  EXPECT_LT(seconds, 3600 + 600);  // bounded only by how long a test can take
}

}  // namespace
}  // namespace platform::host
