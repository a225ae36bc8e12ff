/*
 * Feeds command lines to the option parser and compares the options or the one-line reason that
 * come back with expected ones, mostly from tables of cases. Most tests go through a helper that
 * builds an argv; those about exit statuses start a headless run instead, or call the check that
 * also prints the help and version. Tests about output places first lay out real files, links and
 * FIFOs in a temporary folder, because the parser's answer depends on what is on disk. The last
 * tests hold the option table, the usage text and two documentation pages to each other, so a
 * change to one has to be made in the others too.
 */
#include "platform/host/options/options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Puts a program name in slot 0, since ParseOptions reads from argv[1] on. `args` is taken by
// value and lives until the return, which keeps the borrowed pointers in `argv` valid during the
// call.
std::optional<Options> Parse(std::vector<std::string> args, std::string& error, const std::string& data_folder = "") {
  std::vector<const char*> argv{"prog"};
  // The loop variable must stay a reference: c_str() of a copy would dangle as soon as its turn of
  // the loop ended.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), error, data_folder);
}

TEST(OptionsTest, ParsesEachOption) {
  TestFolder temp;
  fs::path folder = temp.path();
  std::string error;
  // --drive and --data need a folder that exists, hence the temporary one; the outputs are bare
  // names that need not exist yet. --drive may be given twice and keeps its order, and the
  // lower-case `d` must come back as 'D'.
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

  // `options` is reused from here on, but each parse starts from the defaults. That is why `time`
  // is expected to be empty again further down, after a parse that set it to 0.
  options = Parse({"--time", ".5"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->time, 0.5);
  // The --name=value spelling, mixed with a flag. A time of 0 is a given time and differs from
  // none at all, which is why the field is optional; 16 is the highest scale taken.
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
  // The pairs must all have one type for the braced list to work, so the second is written 4.0: a
  // plain 4 would make it a pair with an int.
  for (auto [text, speed] : {std::pair{"0.5", 0.5}, std::pair{"4", 4.0}, std::pair{"max", kMaxSpeed}}) {
    options = Parse({"--speed", text}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->speed, speed) << text;
  }
  // The last parse named no machine, so the default stands. Machines are compared by address: an
  // option must point at the table's own entry, not at an equal copy.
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
    // Only the start of the error has to match, so a case may leave out the hint that follows, as
    // '-2' does with the range of speeds.
    const char* reason;
  };
  // An empty value counts as a missing one, whether given as its own argument or after the equals
  // sign. Options that exclude each other give the same text in either order, as the two --replay
  // and --time cases show.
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
      {{"--replay", "run.txt", "--time", "5"}, "--replay and --time exclude each other"},
      {{"--time=0", "--replay=run.txt"}, "--replay and --time exclude each other"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a reason left by the case before cannot pass for this one's.
    std::string error;
    EXPECT_FALSE(Parse(c.args, error)) << c.args[0];
    // rfind with position 0 can match only at the very start, so this is a starts-with test: it
    // gives 0 or npos.
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.args[0] << " -> " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// No output can hold a run up: a FIFO where an output file goes, or at one of
// an output folder's names, is a bad option; a character device is not.
TEST(OptionsTest, AFifoIsNoOutputPlace) {
  // Opening a FIFO for writing normally blocks until a reader comes, so the parser has to tell one
  // by its file type. A check that simply tried to open the place would hang this test.
  TestFolder temp;
  const fs::path fifo = temp.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path pages = temp.path() / "pages";
  const fs::path shots = temp.path() / "shots";
  const fs::path links = temp.path() / "links";
  // The folders must be there before the FIFOs and links are made in them. Each gets a name that
  // one of the folder outputs would write: 01-page.raw for --dump-pages, 000.png for --shots.
  for (const fs::path& folder : {pages, shots, links}) fs::create_directory(folder);
  ASSERT_EQ(mkfifo((pages / "01-page.raw").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((shots / "000.png").c_str(), 0600), 0);
  fs::create_symlink(fifo, links / "02-blocks.raw");  // --dump-pages removes a link as a link
  fs::create_symlink(fifo, links / "001.raw");        // --shots would write into what it names
  struct Case {
    std::vector<std::string> args;
    std::string error;  // "" when taken
  };
  const std::string quoted = "'" + fifo.string() + "'";
  // Folder outputs are checked by the names they would use, so the same folder can be refused for
  // one option and taken for the other. `links` shows both: 001.raw leads --shots to the FIFO,
  // while --dump-pages takes the folder although its 02-blocks.raw is a link to the same FIFO.
  const Case cases[] = {
      {{"--shot", fifo}, "--shot: " + quoted + " is a FIFO, not a file"},
      {{"--dump", fifo}, "--dump: " + quoted + " is a FIFO, not a file"},
      {{"--record", fifo}, "--record: " + quoted + " is a FIFO, not a file"},
      {{"--save-run", fifo}, "--save-run: " + quoted + " is a FIFO, not a file"},
      {{"--dump-pages", pages}, "--dump-pages: '" + (pages / "01-page.raw").string() + "' is a FIFO, not a file"},
      {{"--shots", shots}, "--shots: '" + (shots / "000.png").string() + "' is a FIFO, not a file"},
      {{"--shots", links}, "--shots: '" + (links / "001.raw").string() + "' is a FIFO, not a file"},
      {{"--dump-pages", links}, ""},
      {{"--shots", pages}, ""},  // names of another output
      {{"--dump-pages", shots}, ""},
      {{"--dump", "/dev/null", "--shot", "/dev/null", "--save-run", "/dev/null"}, ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const bool taken = Parse(c.args, error).has_value();
    // Taken and an empty expected error must go together. The next check compares the whole text,
    // which also means that a successful parse leaves `error` empty.
    EXPECT_EQ(taken, c.error.empty()) << c.args[0] << " " << c.args[1] << ": " << error;
    EXPECT_EQ(error, c.error);
  }
  // Parsing must only look: the FIFO may not have been removed or replaced by a regular file.
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// An output that would replace or remove what the run reads is a bad option:
// the saved run it replays (however named), a file already in a folder its
// files come from; a new file there, or one beside them, is an output as any.
TEST(OptionsTest, AnOutputNeverReplacesAnInputOfTheRun) {
  TestFolder temp;
  const fs::path root = temp.path();
  const fs::path run = root / "run.txt";
  // The unnamed stream closes at the end of the statement, so the text is on disk before anything
  // links to the file or parses a command line. The last check reads it back.
  std::ofstream(run) << "kept run\n";
  // A hard link shares no path with run.txt and resolves to itself, so comparing names cannot find
  // the match; only the identity of the file can.
  fs::create_hard_link(run, root / "hard.txt");
  fs::create_symlink(run, root / "link.txt");
  const fs::path drive = root / "drive";
  fs::create_directories(drive / "sub");
  std::ofstream(drive / "sub" / "TEST.BMP") << "input";
  std::ofstream(drive / "01-page.raw") << "input";
  std::ofstream(drive / "000.png") << "input";
  fs::create_directory(root / "program");
  std::ofstream(root / "program" / "Map.dat") << "input";
  const std::string dir = drive.string();
  struct Case {
    std::vector<std::string> args;
    std::string error;  // "" when taken
  };
  const auto q = [](const fs::path& path) { return "'" + path.string() + "'"; };
  const std::string replayed = " is the --replay file, an input of the run";
  const std::string in_drive = " lies in the --drive folder " + q(drive) + ", an input of the run";
  // Names run.txt by a detour through the drive folder. The error must show this path as it was
  // given, not a shortened form.
  const fs::path above = drive / ".." / "run.txt";
  // No such file exists, so there is no file identity to compare. The replay is given as gone.txt
  // directly under the root, and the two match only once the `..` is worked out.
  const fs::path gone = drive / ".." / "gone.txt";
  const fs::path bitmap = drive / "sub" / "TEST.BMP";
  const fs::path map = root / "program" / "Map.dat";
  // An input folder protects the files already in it, at any depth here, but not new names:
  // TEST.BMP in `sub` is refused and new.png is taken. The protection does not reach upwards
  // either: with only `sub` as the drive, the 01-page.raw in the folder above may be replaced.
  const Case cases[] = {
      {{"--replay", run, "--dump", run}, "--dump: " + q(run) + replayed},
      {{"--replay", run, "--shot", above}, "--shot: " + q(above) + replayed},
      {{"--replay", run, "--record", root / "hard.txt"}, "--record: " + q(root / "hard.txt") + replayed},
      {{"--replay", root / "link.txt", "--dump", run}, "--dump: " + q(run) + replayed},
      {{"--replay", run, "--dump", root / "link.txt"}, "--dump: " + q(root / "link.txt") + replayed},
      {{"--replay", root / "gone.txt", "--dump", gone}, "--dump: " + q(gone) + replayed},
      {{"--replay", run, "--dump", root / "other.raw"}, ""},
      {{"--drive", "E=" + dir, "--dump", bitmap}, "--dump: " + q(bitmap) + in_drive},
      {{"--drive", "E=" + dir, "--shot", drive / "new.png"}, ""},
      {{"--drive", "E=" + dir, "--dump-pages", drive}, "--dump-pages: " + q(drive / "01-page.raw") + in_drive},
      {{"--drive", "E=" + dir, "--shots", dir + "/"}, "--shots: " + q(dir + "/000.png") + in_drive},
      {{"--data", dir, "--dump", bitmap},
       "--dump: " + q(bitmap) + " lies in the --data folder " + q(drive) + ", an input of the run"},
      {{"--drive", "E=" + (drive / "sub").string(), "--dump-pages", drive}, ""},  // the folder above: not read
      {{"--dump", map},
       "--dump: " + q(map) + " lies in the program's data folder " + q(root / "program") + ", an input of the run"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Every case runs with the program's data folder set, so its protection is on even where the
    // case names no input, as in the one that dumps over Map.dat.
    const bool taken = Parse(c.args, error, (root / "program").string()).has_value();
    EXPECT_EQ(taken, c.error.empty()) << c.args[0] << " " << c.args[1] << ": " << error;
    EXPECT_EQ(error, c.error);
  }
  std::ifstream kept(run);
  // None of the refused or taken command lines may have touched the saved run, since parsing comes
  // before any output is written.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept run\n");
}

// Outside text in an option's error is quoted as outside_text.h shows it: a
// value of any length gives a short line, and control characters and
// newlines in it are shown escaped, so the line stays one line.
TEST(OptionsTest, ErrorsQuoteOutsideTextShortAndEscaped) {
  const std::string long_value(100000, 'x');
  // Holds an escape sequence that sets a terminal's title, then a newline. Printed raw, it would
  // act on the terminal and split the message in two; `shown` is the same text with ESC, BEL and
  // newline spelled out in printable characters.
  const std::string hostile = "a\x1b]0;title\x07\nb";
  const std::string shown = "a\\e]0;title\\x07\\nb";
  struct Case {
    std::vector<std::string> args;
    std::string starts;  // the error starts with it
  };
  // The cut comes after 100 characters of the quoted text, whatever they are: a lone value keeps
  // 100 x, while '--' or 'x*' in front leaves room for 98. In the --keys case the newline ends the
  // key's token, so the final b is not quoted.
  const Case cases[] = {
      {{"--machine", long_value}, "--machine: unknown machine '" + std::string(100, 'x') + "...' ("},
      {{"--machine", hostile}, "--machine: unknown machine '" + shown + "' ("},
      {{"--" + long_value}, "unknown option '--" + std::string(98, 'x') + "...'"},
      {{"--" + hostile}, "unknown option '--" + shown + "'"},
      {{"--time", hostile}, "--time: bad number '" + shown + "'"},
      {{"--speed", long_value}, "--speed: bad value '" + std::string(100, 'x') + "...'"},
      {{"--scale", hostile}, "--scale: bad number '" + shown + "'"},
      {{"--drive", hostile}, "--drive: expected L=DIR, got '" + shown + "'"},
      {{"--drive", "D=" + hostile}, "--drive: no such folder '" + shown.substr(0) + "'"},
      {{"--data", long_value}, "--data: no such folder '" + std::string(100, 'x') + "...'"},
      {{"--shot", "/no/" + hostile + "/s.png"}, "--shot: no such folder '/no/" + shown + "'"},
      {{"--keys", "a " + hostile}, "--keys: unknown key 'a\\e]0;title\\x07' in key script"},
      {{"--keys", "x*" + long_value}, "--keys: bad count in key script token 'x*" + std::string(98, 'x') + "...'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, error));
    EXPECT_EQ(error.rfind(c.starts, 0), 0u) << error;
    // Leaves room for the option's name, the 100 quoted characters and the hint after them, yet is
    // far below the 100000 characters put in.
    EXPECT_LE(error.size(), 200u) << error.substr(0, 300);
    // Without the cast, a byte of 0x80 or more would be negative where char is signed, and would
    // count as a control character.
    EXPECT_TRUE(std::none_of(error.begin(), error.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }))
        << error.substr(0, 300);
  }
}

// --speed from a thousandth to a thousand, or max; at and beyond the limits.
// A run with a speed outside them does not start: status 2 and one line.
TEST(OptionsTest, SpeedsFromAThousandthToAThousandOrMax) {
  struct Case {
    const char* text;
    // Zero can stand for refused because 0 is itself no valid speed.
    double speed;  // 0: refused
  };
  // The near misses must not be rounded onto a limit: 1000.0000001 is over and 0.000999 is under.
  // 1e3 equals 1000 but is refused for its spelling, and MAX because only lower case is known.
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
      // A good speed stops here. Only refused ones go on to RunHeadless, so `ran` must still be
      // false after the whole table.
      continue;
    }
    EXPECT_FALSE(options) << c.text;
    HeadlessRun result = RunHeadless("prog", "", run, {"--speed", c.text});
    EXPECT_EQ(result.exit_status, 2) << c.text;
    // The whole output is compared: the program's name, the parser's reason, then one line that
    // points to the help.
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
    // Help that was asked for is no error: both spellings end with status 0 and an empty error
    // output, and the program is still not started.
    HeadlessRun help = RunHeadless("prog", "", run, {asked});
    EXPECT_EQ(help.exit_status, 0) << asked;
    EXPECT_EQ(help.error_output, "") << asked;
  }
  EXPECT_FALSE(ran);
  // The usage text must list the machines in the same words as the error for an unknown one.
  EXPECT_NE(UsageText("prog").find("386sx-16, 486dx2-66 or pentium-100"), std::string::npos);
}

// --version: one line, the program's name, the collection's and the build's
// version, then the commit where it was known; before the run, as --help.
TEST(OptionsTest, TheVersionLineNamesTheProgramTheBuildsVersionAndItsCommit) {
  const std::string line = VersionText("mazewalk");
  // The literals are joined by the compiler, so PAGEDEMOS_BUILD_VERSION has to be a string literal
  // itself.
  const std::string start = "mazewalk (pagedemos) " PAGEDEMOS_BUILD_VERSION;
  ASSERT_TRUE(line.starts_with(start)) << line;
  ASSERT_TRUE(line.ends_with("\n")) << line;
  // What lies between the version and the final newline; the last 1 taken off is that newline. For
  // "mazewalk (pagedemos) 0.1, commit a4ca183" it is ", commit a4ca183", and it is empty when the
  // commit was not known.
  std::string rest = line.substr(start.size(), line.size() - start.size() - 1);
  if (!rest.empty()) {
    ASSERT_TRUE(rest.starts_with(", commit ")) << line;
    // 9 is the length of ", commit ", and 10 below that of ", modified". Only the commit's own
    // digits are left for the two checks that follow.
    rest.erase(0, 9);
    if (rest.ends_with(", modified")) rest.resize(rest.size() - 10);
    // A shortened commit of 7 digits is enough; a longer one passes too.
    EXPECT_GE(rest.size(), 7u) << line;
    EXPECT_EQ(rest.find_first_not_of("0123456789abcdef"), std::string::npos) << line;
  }

  bool ran = false;
  auto run = [&](Machine&, const Options&) { ran = true; };
  HeadlessRun asked = RunHeadless("prog", "", run, {"--version"});
  EXPECT_EQ(asked.exit_status, 0);
  EXPECT_EQ(asked.error_output, "");
  EXPECT_FALSE(ran);
  std::string error;
  EXPECT_FALSE(Parse({"--version=1"}, error));
  EXPECT_EQ(error, "--version takes no value");

  const char* argv[] = {"prog", "--version"};
  Options options;
  std::ostringstream out, err;
  EXPECT_EQ(CheckOptions(2, argv, "prog", options, out, err), 0);
  EXPECT_EQ(out.str(), VersionText("prog"));
  EXPECT_EQ(err.str(), "");
  // --help is answered first when both are asked.
  const char* both[] = {"prog", "--version", "--help"};
  std::ostringstream help;
  EXPECT_EQ(CheckOptions(3, both, "prog", options, help, err), 0);
  EXPECT_EQ(help.str(), UsageText("prog"));
  EXPECT_NE(help.str().find("\n  --version "), std::string::npos);
  // A standard output that cannot be written is status 1, as for --help.
  std::ostringstream broken;
  // With badbit set every write to the stream fails, as on a closed standard output. `err` is
  // shared with the calls above, so the exact comparison below also shows that the --help call
  // wrote nothing to it.
  broken.setstate(std::ios::badbit);
  EXPECT_EQ(CheckOptions(2, argv, "prog", options, broken, err), 1);
  EXPECT_EQ(err.str(), "prog: cannot write the version\n");
}

// An option's spelling and the name of its value ("" for a flag).
using Spelling = std::pair<std::string, std::string>;

// The options docs/options.md's table "What each option does" lists: every
// `--name VALUE` in the first column of its rows.
std::vector<Spelling> DocumentedOptions() {
  // Read from the source tree when the test runs. A page that cannot be opened gives an empty list
  // and no error here, so the caller that compares the lists asserts that it is not empty.
  std::ifstream page(PAGEDEMOS_SOURCE_DIR "/docs/options.md");
  std::vector<Spelling> spellings;
  bool in_section = false;
  for (std::string line; std::getline(page, line);) {
    // Each second-level heading sets the flag anew, so the section ends at the next one and tables
    // elsewhere on the page are not read.
    if (line.starts_with("## ")) in_section = line == "## What each option does";
    if (!in_section || !line.starts_with("| ")) continue;
    // The first cell without its bars: in "| `-h` | help |" the next " |" is at 6, so 4 characters
    // from 2 on give "`-h`".
    const std::string cell = line.substr(2, line.find(" |", 1) - 2);
    // Takes the text between each pair of backquotes, so a cell may hold several spellings. A cell
    // without backquotes, such as a heading's, adds nothing.
    for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
      const std::size_t close = cell.find('`', open + 1);
      const std::string form = cell.substr(open + 1, close - open - 1);
      const std::size_t blank = form.find(' ');
      // "--shot FILE" becomes the pair --shot and FILE. A flag has no blank, so the substr up to
      // npos keeps all of it and the value is empty.
      spellings.emplace_back(form.substr(0, blank), blank == std::string::npos ? "" : form.substr(blank + 1));
      open = close + 1;
    }
  }
  // Sorted, as the table's list is below, so the page may list the options in an order of its own.
  std::sort(spellings.begin(), spellings.end());
  return spellings;
}

TEST(OptionsTest, TheOptionsPageListsTheOptionsOfTheTable) {
  std::vector<Spelling> table;
  for (const OptionSpec& option : OptionTable()) {
    table.emplace_back(option.name, option.value);
    if (!option.alias.empty()) table.emplace_back(option.alias, option.value);
  }
  std::sort(table.begin(), table.end());
  const std::vector<Spelling> documented = DocumentedOptions();
  ASSERT_FALSE(documented.empty()) << "no options table in " PAGEDEMOS_SOURCE_DIR "/docs/options.md";
  // Equal lists catch a difference either way: an option or alias the page lacks, one it lists
  // that the table lacks, or another name for a value.
  EXPECT_EQ(documented, table);
}

// Every option the options page lists starts a line of the usage text with its
// value's name, and the parser knows it: a flag alone is taken, an option
// with a value asks for one.
TEST(OptionsTest, EveryDocumentedOptionIsInTheUsageTextAndTheParser) {
  const std::string usage = UsageText("prog");
  for (const auto& [name, value] : DocumentedOptions()) {
    SCOPED_TRACE(name);
    const OptionSpec* option = nullptr;
    for (const OptionSpec& candidate : OptionTable()) {
      // The address is used after the loop, so `candidate` must be a reference into the table; the
      // address of a copy would dangle.
      if (candidate.name == name || candidate.alias == name) option = &candidate;
    }
    ASSERT_TRUE(option);
    // Built from the table's name even when the page's entry is the alias, as both share one line
    // of the usage text: the name, then the alias after a comma, then the value's name.
    std::string heading = "\n  " + std::string(option->name);
    if (!option->alias.empty()) heading += ", " + std::string(option->alias);
    if (!value.empty()) heading += " " + value;
    // The blank at the end keeps a name from matching a longer one that starts with it, as --shot
    // would match --shots.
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
  // The heading and the first key are searched as one string, so nothing may stand between them.
  const std::size_t program = usage.find("\nkeys of stamp:\n  any key: from the face");
  const std::size_t window = usage.find("\nkeys of the window");
  // These must stop the test: npos is the largest value, so a missing part could pass the order
  // checks, and substr below would throw on it.
  ASSERT_NE(help, std::string::npos);
  ASSERT_NE(program, std::string::npos) << usage;
  ASSERT_NE(window, std::string::npos) << usage;
  EXPECT_LT(help, program);
  EXPECT_LT(program, window);
  // Looked for as one unbroken piece, so each of the window's keys has to fit on a single line of
  // the usage text.
  for (std::string_view key : WindowKeys()) EXPECT_NE(usage.find(key, window), std::string::npos) << key;
  // Starts at the program's keys, so the limit of 80 is checked for the key lines only, not for
  // the options above them.
  std::istringstream lines(usage.substr(program));
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(UsageText("prog").find("keys of prog"), std::string::npos);  // a program without keys
}

// docs/window.md's table of the window's keys is WindowKeys(), row by row.
TEST(OptionsTest, TheWindowPageListsTheWindowsKeys) {
  std::ifstream page(PAGEDEMOS_SOURCE_DIR "/docs/window.md");
  std::vector<std::string> rows;
  bool in_section = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with("## ")) in_section = line == "## The window's own keys";
    if (!in_section || !line.starts_with("| ") || line.starts_with("| key |")) continue;
    const std::size_t bar = line.find(" | ");
    // "| Esc | ends |" has its inner bar at 5 and 14 characters: 3 from 2 on give "Esc", 4 from 8
    // on give "ends". The 5 taken off is the 3 of the separator and the 2 of the closing " |".
    rows.push_back(line.substr(2, bar - 2) + ": " + line.substr(bar + 3, line.size() - bar - 5));
  }
  const std::vector<std::string> expected(WindowKeys().begin(), WindowKeys().end());
  // Neither list is sorted here, so the page must also keep the order of WindowKeys().
  EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace platform::host
