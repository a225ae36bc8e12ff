#include "platform/host/options/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/headless/headless_run.h"
#include "platform/host/run/session.h"
#include "tests/support/test_folder.h"

namespace platform::host {
namespace {

namespace fs = std::filesystem;

std::optional<Options> Parse(std::vector<std::string> args, std::string& error) {
  std::vector<const char*> argv{"prog"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(OptionsTest, ParsesEachOption) {
  TestFolder temp;
  fs::path folder = temp.path();
  std::string error;
  auto options = Parse({"--headless", "--keys", "a esc", "--shot", "s.png", "--dump", "d.raw", "--shots", "dir",
                        "--dump-pages", "pages", "--time", "100.5", "--drive", "d=" + folder.string(), "--drive", "E=" + folder.string(),
                        "--data", folder.string(), "--record", "r.gif", "--scale", "4", "--help"},
                       error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(options->keys, "a esc");
  EXPECT_EQ(options->shot, "s.png");
  EXPECT_EQ(options->dump, "d.raw");
  EXPECT_EQ(options->shots, "dir");
  EXPECT_EQ(options->dump_pages, "pages");
  EXPECT_EQ(options->time, 100.5);
  ASSERT_EQ(options->drives.size(), 2u);
  EXPECT_EQ(options->drives[0], std::make_pair('D', folder.string()));
  EXPECT_EQ(options->drives[1], std::make_pair('E', folder.string()));
  EXPECT_EQ(options->data, folder.string());
  EXPECT_EQ(options->record, "r.gif");
  EXPECT_EQ(options->scale, 4);
  EXPECT_TRUE(options->help);

  options = Parse({"--time", ".5"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->time, 0.5);
  options = Parse({"--window", "--time=0", "--scale=16"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->window);
  EXPECT_EQ(options->time, 0.0);
  EXPECT_EQ(options->scale, 16);
  options = Parse({"--fullscreen", "--scale", "1"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->fullscreen);
  EXPECT_FALSE(options->time);
  EXPECT_EQ(options->scale, 1);
  EXPECT_EQ(options->speed, 1);
  for (auto [text, speed] : {std::pair{"0.5", 0.5}, std::pair{"4", 4.0}, std::pair{"max", kMaxSpeed}}) {
    options = Parse({"--speed", text}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->speed, speed) << text;
  }
  EXPECT_EQ(options->machine, &kDefaultMachine);
  for (const PeriodMachine* machine : kPeriodMachines) {
    options = Parse({"--machine", std::string(machine->name)}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->machine, machine) << machine->name;
  }
}

TEST(OptionsTest, RejectsBadOptionsWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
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
      {{"--time", "."}, "--time: bad number '.'"},
      {{"--time", "1.2.3"}, "--time: bad number '1.2.3'"},
      {{"--scale", "0"}, "--scale: bad number '0'"},
      {{"--scale", "17"}, "--scale: bad number '17'"},
      {{"--scale", "2.5"}, "--scale: bad number '2.5'"},
      {{"--speed", "0"}, "--speed: bad value '0' (a number from 0.001 to 1000, or max)"},
      {{"--speed", "-2"}, "--speed: bad value '-2'"},
      {{"--speed", "fast"}, "--speed: bad value 'fast'"},
      {{"--speed", "inf"}, "--speed: bad value 'inf'"},
      {{"--speed"}, "missing value for --speed"},
      {{"--machine", "486"}, "--machine: unknown machine '486' (386sx-16, 486dx2-66 or pentium-100)"},
      {{"--machine", "486DX2-66"}, "--machine: unknown machine '486DX2-66'"},
      {{"--machine"}, "missing value for --machine"},
      {{"--drive", "D"}, "--drive: expected L=DIR"},
      {{"--drive", "1=/tmp"}, "--drive: expected L=DIR"},
      {{"--drive", "D=/no/such/folder"}, "--drive: no such folder"},
      {{"--data", "/no/such/folder"}, "--data: no such folder"},
      // An output place that cannot be written is a bad option: the run would be lost.
      {{"--shot", "/no/such/folder/s.png"}, "--shot: no such folder '/no/such/folder'"},
      {{"--dump=/no/such/folder/d.raw"}, "--dump: no such folder '/no/such/folder'"},
      {{"--record", "/nonexistent/r.gif"}, "--record: no such folder '/nonexistent'"},
      {{"--shot", "."}, "--shot: '.' is a folder"},
      {{"--dump", "/no/such/folder/"}, "--dump: '/no/such/folder/' names a folder"},
      {{"--shots", "/nonexistent/dir"}, "--shots: no such folder '/nonexistent'"},  // only DIR itself is made
      {{"--shots", "/dev/null"}, "--shots: '/dev/null' is not a folder"},
      {{"--dump-pages", "/nonexistent/dir"}, "--dump-pages: no such folder '/nonexistent'"},
      {{"--dump-pages", "/dev/null"}, "--dump-pages: '/dev/null' is not a folder"},
      {{"--keys", "a hello"}, "--keys: unknown key 'hello'"},
      {{"--headless=1"}, "--headless takes no value"},
      {{"--window", "--fullscreen"}, "--window and --fullscreen exclude each other"},
      {{"--headless", "--window"}, "--headless and --window exclude each other"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, error)) << c.args[0];
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.args[0] << " -> " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// --speed from a thousandth to a thousand, or max; at and beyond the limits.
// A run with a speed outside them does not start: status 2 and one line.
TEST(OptionsTest, SpeedsFromAThousandthToAThousandOrMax) {
  struct Case {
    const char* text;
    double speed;  // 0: refused
  };
  const Case cases[] = {
      {"0.001", 0.001},     {"1000", 1000},   {"1000.0", 1000}, {".001", 0.001}, {"max", kMaxSpeed},
      {"0.0009", 0},        {"0.000999", 0},  {"1000.1", 0},    {"1000.0000001", 0},
      {"0.000000000001", 0}, {"1e3", 0},      {"1e-3", 0},      {"100000000000000000000", 0},
      {"MAX", 0},           {"0", 0},
  };
  bool ran = false;
  auto run = [&](Machine&, const Options&) { ran = true; };
  for (const Case& c : cases) {
    std::string error;
    const auto options = Parse({"--speed", c.text}, error);
    if (c.speed != 0) {
      ASSERT_TRUE(options) << c.text << ": " << error;
      EXPECT_EQ(options->speed, c.speed) << c.text;
      continue;
    }
    EXPECT_FALSE(options) << c.text;
    HeadlessRun result = RunHeadless("prog", "", run, {"--speed", c.text});
    EXPECT_EQ(result.exit_status, 2) << c.text;
    EXPECT_EQ(result.error_output, std::string("prog: --speed: bad value '") + c.text +
                                       "' (a number from 0.001 to 1000, or max)\nTry 'prog --help' for the options.\n");
  }
  EXPECT_FALSE(ran);
}

// Bad options and --help end the run before the program starts.
TEST(OptionsTest, ExitStatusesBeforeTheRun) {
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
      {{"--shots", "/nonexistent/dir"}, 2, "prog: --shots: no such folder '/nonexistent'"},
      {{"--machine", "vax"}, 2, "prog: --machine: unknown machine 'vax' (386sx-16, 486dx2-66 or pentium-100)"},
  };
  for (const Case& c : cases) {
    HeadlessRun result = RunHeadless("prog", "", run, c.args);
    EXPECT_EQ(result.exit_status, c.status) << c.args[0];
    EXPECT_EQ(result.error_output, std::string(c.first_line) + "\nTry 'prog --help' for the options.\n");
  }
  for (const char* asked : {"--help", "-h"}) {
    HeadlessRun help = RunHeadless("prog", "", run, {asked});
    EXPECT_EQ(help.exit_status, 0) << asked;
    EXPECT_EQ(help.error_output, "") << asked;
  }
  EXPECT_FALSE(ran);
  EXPECT_NE(UsageText("prog").find("386sx-16, 486dx2-66 or pentium-100"), std::string::npos);
}

// An option's spelling and the name of its value ("" for a flag).
using Spelling = std::pair<std::string, std::string>;

// The options the README's table "Options of every program" lists: every
// `--name VALUE` in the first column of its rows.
std::vector<Spelling> ReadmeOptions() {
  std::ifstream readme(PAGEDEMOS_SOURCE_DIR "/README.md");
  std::vector<Spelling> spellings;
  bool in_section = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("## ")) in_section = line == "## Options of every program";
    if (!in_section || !line.starts_with("| ")) continue;
    const std::string cell = line.substr(2, line.find(" |", 1) - 2);
    for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
      const std::size_t close = cell.find('`', open + 1);
      const std::string form = cell.substr(open + 1, close - open - 1);
      const std::size_t blank = form.find(' ');
      spellings.emplace_back(form.substr(0, blank), blank == std::string::npos ? "" : form.substr(blank + 1));
      open = close + 1;
    }
  }
  std::sort(spellings.begin(), spellings.end());
  return spellings;
}

TEST(OptionsTest, TheReadmeListsTheOptionsOfTheTable) {
  std::vector<Spelling> table;
  for (const OptionSpec& option : OptionTable()) {
    table.emplace_back(option.name, option.value);
    if (!option.alias.empty()) table.emplace_back(option.alias, option.value);
  }
  std::sort(table.begin(), table.end());
  const std::vector<Spelling> readme = ReadmeOptions();
  ASSERT_FALSE(readme.empty()) << "no options table in " PAGEDEMOS_SOURCE_DIR "/README.md";
  EXPECT_EQ(readme, table);
}

// Every option the README lists starts a line of the usage text with its
// value's name, and the parser knows it: a flag alone is taken, an option
// with a value asks for one.
TEST(OptionsTest, EveryOptionOfTheReadmeIsInTheUsageTextAndTheParser) {
  const std::string usage = UsageText("prog");
  for (const auto& [name, value] : ReadmeOptions()) {
    SCOPED_TRACE(name);
    const OptionSpec* option = nullptr;
    for (const OptionSpec& candidate : OptionTable()) {
      if (candidate.name == name || candidate.alias == name) option = &candidate;
    }
    ASSERT_TRUE(option);
    std::string heading = "\n  " + std::string(option->name);
    if (!option->alias.empty()) heading += ", " + std::string(option->alias);
    if (!value.empty()) heading += " " + value;
    EXPECT_NE(usage.find(heading + " "), std::string::npos) << usage;

    std::string error;
    if (value.empty()) {
      EXPECT_TRUE(Parse({name}, error)) << error;
    } else {
      EXPECT_FALSE(Parse({name}, error));
      EXPECT_EQ(error, "missing value for " + name);
    }
  }
}

TEST(OptionsTest, KeyTextsBreakAtBlanksUnderTheirKeysText) {
  struct Case {
    std::string_view text;
    std::size_t columns;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Esc: ends", 20, {"Esc: ends"}},
      {"", 20, {""}},
      {"a d: move the view one tile", 16, {"a d: move the", "     view one", "     tile"}},
      // A key longer than half the line: its further lines are indented by 2.
      {"Enter or Space or a click: presses", 20, {"Enter or Space or a", "  click: presses"}},
      {"x: abcdefghijklmnopqrstuvwxyz", 12, {"x:", "   abcdefghi", "   jklmnopqr", "   stuvwxyz"}},
      {"x: two  blanks", 8, {"x: two", "   blank", "   s"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapKeyText(c.text, c.columns), c.lines) << c.text;
}

// After the options: the program's keys, then the window's, each line within 80 columns.
TEST(OptionsTest, TheUsageTextEndsWithTheProgramsKeysAndTheWindows) {
  const std::string_view keys[] = {
      "any key: from the face to the opaque stamps (\"Blit\"), to the transparent ones (\"Blittrans\"), to the end"};
  const std::string usage = UsageText("stamp", keys);
  const std::size_t help = usage.find("\n  --help");
  const std::size_t program = usage.find("\nkeys of stamp:\n  any key: from the face");
  const std::size_t window = usage.find("\nkeys of the window");
  ASSERT_NE(help, std::string::npos);
  ASSERT_NE(program, std::string::npos) << usage;
  ASSERT_NE(window, std::string::npos) << usage;
  EXPECT_LT(help, program);
  EXPECT_LT(program, window);
  for (std::string_view key : WindowKeys()) EXPECT_NE(usage.find(key, window), std::string::npos) << key;
  std::istringstream lines(usage.substr(program));
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(UsageText("prog").find("keys of prog"), std::string::npos);  // a program without keys
}

// The README's table of the window's keys is WindowKeys(), row by row.
TEST(OptionsTest, TheReadmeListsTheWindowsKeys) {
  std::ifstream readme(PAGEDEMOS_SOURCE_DIR "/README.md");
  std::vector<std::string> rows;
  bool in_section = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("## ")) in_section = line == "## In a window";
    if (!in_section || !line.starts_with("| ") || line.starts_with("| key |")) continue;
    const std::size_t bar = line.find(" | ");
    rows.push_back(line.substr(2, bar - 2) + ": " + line.substr(bar + 3, line.size() - bar - 5));
  }
  const std::vector<std::string> expected(WindowKeys().begin(), WindowKeys().end());
  EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace platform::host
