// host_demo as a whole program: in-process through RunHeadless, and the real
// executable for its exit statuses and what it writes on standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/headless/headless_run.h"
#include "platform/machine/test_host.h"
#include "platform/runtime/runtime.h"
#include "tests/support/test_folder.h"

void RunHostDemo(platform::Runtime& runtime);

namespace {

namespace fs = std::filesystem;

const platform::host::DosProgramInfo kHostDemo{"host_demo", PAGEDEMOS_SOURCE_DIR "/tests/host_demo_data",
                                               &RunHostDemo};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the executable with the arguments (each quoted for the shell).
Outcome RunExecutable(const std::vector<std::string>& args, const fs::path& folder) {
  std::string command = "'" HOST_DEMO_PATH "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " >'" + (folder / "out.txt").string() + "' 2>'" + (folder / "err.txt").string() + "'";
  int raw = std::system(command.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.out = ReadText(folder / "out.txt");
  outcome.err = ReadText(folder / "err.txt");
  return outcome;
}

// The typed keys appear as text in row 14 (pixel rows 104 to 111).
TEST(HostDemoTest, EchoesTypedKeysUntilEscape) {
  auto blank = platform::host::RunHeadless(kHostDemo, {"--keys", "esc"});
  auto typed = platform::host::RunHeadless(kHostDemo, {"--keys", "H i up esc x"});
  ASSERT_EQ(blank.exit_status, 0);
  ASSERT_EQ(typed.exit_status, 0);
  ASSERT_EQ(blank.dump.size(), 64768u);
  ASSERT_EQ(typed.dump.size(), 64768u);
  // Esc ended the run before x: one shot per wait (H, i, up, esc), then the end.
  EXPECT_EQ(typed.shots.size(), 5u);
  auto differs_in_rows = [&](int top, int bottom) {
    for (int offset = top * 320; offset < (bottom + 1) * 320; ++offset) {
      if (blank.dump[offset] != typed.dump[offset]) return true;
    }
    return false;
  };
  EXPECT_FALSE(differs_in_rows(0, 103));
  EXPECT_TRUE(differs_in_rows(104, 111));
  EXPECT_FALSE(differs_in_rows(112, 199));
  // The colour bars: colour 4 at x 40 to 49, the palette ramp from x 32.
  EXPECT_EQ(typed.dump[10 * 320 + 45], 4);
  EXPECT_EQ(typed.dump[70 * 320 + 32 + 200], 200);
}

TEST(HostDemoTest, F1ShowsTheLineOfTheFileOnDriveD) {
  auto with = platform::host::RunHeadless(kHostDemo, {"--keys", "f1 esc"});
  EXPECT_EQ(with.exit_status, 0);
  EXPECT_EQ(with.error_output, "");
  ASSERT_EQ(with.dump.size(), 64768u);
  // The file's line in the built-in font on text row 15 (pixel rows 112 to 119), as the run time prints it.
  platform::TestHost host;
  platform::Machine machine(host);
  platform::Runtime runtime(machine);
  runtime.SetGraphicsMode();
  runtime.MoveCursor(15, 1);
  runtime.Print("Greetings from drive D.");
  const uint8_t* want = machine.video().bytes + 112 * 320;
  EXPECT_TRUE(std::equal(want, want + 8 * 320, with.dump.begin() + 112 * 320)) << "row 15 is not the file's line";
}

TEST(HostDemoTest, ExecutableExitStatusesAndMessages) {
  TestFolder temp;
  fs::path folder = temp.path();
  fs::path empty = folder / "empty";
  fs::create_directories(empty);
  fs::path dump = folder / "dump.raw";

  Outcome ended = RunExecutable({"--headless", "--keys", "h i esc", "--dump", dump.string()}, folder);
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.err, "");
  EXPECT_EQ(fs::file_size(dump), 64768u);
  auto in_process = platform::host::RunHeadless(kHostDemo, {"--keys", "h i esc"});
  EXPECT_EQ(ReadText(dump), std::string(in_process.dump.begin(), in_process.dump.end()));

  Outcome script_used_up = RunExecutable({"--headless", "--keys", "a b"}, folder);
  EXPECT_EQ(script_used_up.status, 0);
  EXPECT_EQ(script_used_up.err, "");

  Outcome missing = RunExecutable({"--headless", "--keys", "f1", "--drive", "D=" + empty.string()}, folder);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "host_demo: File not found: D:\\HOSTDEMO.TXT\n");

  Outcome bad = RunExecutable({"--headless", "--scale", "zero"}, folder);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')), "host_demo: --scale: bad number 'zero' (a whole number from 1 to 16)");
  EXPECT_EQ(bad.err.substr(bad.err.find('\n') + 1), "Try 'host_demo --help' for the options.\n");

  Outcome unknown = RunExecutable({"--colour"}, folder);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err.substr(0, unknown.err.find('\n')), "host_demo: unknown option '--colour'");

  Outcome help = RunExecutable({"--help"}, folder);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: host_demo [options]\n", 0), 0u);
  EXPECT_EQ(help.err, "");
}

}  // namespace
