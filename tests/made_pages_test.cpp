// The pages and block buffers whole programs make: as the machine lists them
// while they run, and as --dump-pages writes them at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "maze/mazewalk.h"
#include "pictures/flipbook.h"
#include "platform/host/headless/headless_run.h"
#include "platform/machine/machine.h"
#include "tests/support/raw_pictures.h"
#include "tests/support/test_folder.h"

void RunBackstage(platform::Runtime& rt);
void RunStamp(platform::Runtime& rt);

namespace {

using platform::host::DosProgramInfo;
using platform::host::DosRun;
namespace fs = std::filesystem;

const DosProgramInfo kBackstage{"backstage", "", &RunBackstage};
const DosProgramInfo kStamp{"stamp", "", &RunStamp};
const DosProgramInfo kFlipbook{"flipbook", PAGEDEMOS_SOURCE_DIR "/pictures/flipbook_data", &RunFlipbook};
const DosProgramInfo kMazewalk{"mazewalk", "", &RunMazewalk};

// A made segment as the test compares it: "page 1", "blocks 2".
std::vector<std::string> Listed(const platform::Machine& machine) {
  std::vector<std::string> listed;
  for (const platform::MadeSegment& made : machine.made_segments())
    listed.push_back((made.is_page ? "page " : "blocks ") + std::to_string(made.number));
  return listed;
}

// Every program makes its pages and buffers at its start and keeps them to
// its end: at every look at the keys and every sync the list is the same,
// none of them video memory, each its own.
TEST(MadePages, EachProgramListsWhatItMadeInTheOrderMade) {
  struct Case {
    const DosProgramInfo& program;
    const char* keys;
    std::vector<std::string> made;
  };
  const Case cases[] = {
      {kBackstage, "a a", {"page 1", "blocks 2"}},
      {kStamp, "a a a", {"blocks 1"}},
      {kFlipbook, "wait:5 a", {"page 1", "blocks 2", "blocks 3"}},
      {kMazewalk, "d*3 esc", {"page 1"}},
  };
  for (const Case& c : cases) {
    const platform::Machine* machine = nullptr;
    const platform::host::ProgramRun dos_run = DosRun(c.program.entry);
    const auto run = [&](platform::Machine& m, const platform::host::Options& options) {
      machine = &m;
      dos_run(m, options);
    };
    int looks = 0;
    const auto look = [&] {
      if (!machine || machine->made_segments().empty()) return;  // before the program made them
      ++looks;
      EXPECT_EQ(Listed(*machine), c.made) << c.program.name << " at look " << looks;
      for (const platform::MadeSegment& made : machine->made_segments()) {
        EXPECT_NE(made.memory, &machine->video()) << c.program.name;
        for (const platform::MadeSegment& other : machine->made_segments()) {
          if (&other != &made) {
            EXPECT_NE(made.memory, other.memory) << c.program.name;
          }
        }
      }
    };
    const auto result = platform::host::RunHeadless(c.program.name, c.program.data_folder, run,
                                                    {"--keys", c.keys}, look);
    EXPECT_EQ(result.exit_status, 0) << c.program.name << ": " << result.error_output;
    EXPECT_GT(looks, 0) << c.program.name;
  }
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// backstage ended at its first wait: its invisible page is what the copy put
// on the screen, so the page's file is the dump, palette and all; its block
// buffer holds the face grabbed from the screen's corner. The folder is made.
TEST(DumpPages, BackstagesInvisiblePageAndItsSprite) {
  TestFolder temp;
  const fs::path pages = temp.path() / "pages";
  const auto result = platform::host::RunHeadless(
      kBackstage, {"--keys", "", "--dump", (temp.path() / "end.raw").string(), "--dump-pages", pages.string()});
  ASSERT_EQ(result.exit_status, 0) << result.error_output;
  EXPECT_EQ(result.error_output, "");
  ASSERT_EQ(FilesIn(pages), (std::vector<std::string>{"01-page.raw", "02-blocks.raw"}));
  const std::vector<uint8_t> page = FileBytes(pages / "01-page.raw");
  ASSERT_EQ(page.size(), kRawBytes);
  ASSERT_EQ(result.dump.size(), kRawBytes);
  EXPECT_EQ(FirstDifference(page.data(), result.dump.data(), kRawBytes), "");
  const std::vector<uint8_t> blocks = FileBytes(pages / "02-blocks.raw");
  ASSERT_EQ(blocks.size(), kSegmentBytes);
  EXPECT_EQ(blocks[0], 17);
  EXPECT_EQ(blocks[1], 17);
  EXPECT_NE(std::count(blocks.begin() + 2, blocks.begin() + 2 + 17 * 17, 0), 17 * 17) << "the face has colours";
  EXPECT_EQ(std::count(blocks.begin() + 2 + 17 * 17, blocks.end(), 0), kSegmentBytes - 2 - 17 * 17);
}

// stamp at its first wait shows the face at the corner it grabbed the block from.
TEST(DumpPages, StampsBlockBufferHoldsItsBlock) {
  TestFolder temp;
  const auto result = platform::host::RunHeadless(
      kStamp, {"--keys", "", "--dump", (temp.path() / "end.raw").string(), "--dump-pages", temp.str()});
  ASSERT_EQ(result.exit_status, 0) << result.error_output;
  ASSERT_EQ(FilesIn(temp.path()), (std::vector<std::string>{"01-blocks.raw", "end.raw"}));
  const std::vector<uint8_t> blocks = FileBytes(temp.path() / "01-blocks.raw");
  ASSERT_EQ(blocks.size(), kSegmentBytes);
  EXPECT_EQ(blocks[0], 17);
  EXPECT_EQ(blocks[1], 17);
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 17; ++x)
      ASSERT_EQ(blocks[2 + 17 * y + x], RawPixel(result.dump, x, y)) << x << ", " << y;
  }
}

// A replay writes them too, the same as the run it replays.
TEST(DumpPages, AReplayWritesThePagesOfTheRunItReplays) {
  TestFolder temp;
  const fs::path run = temp.path() / "run.txt";
  const auto saved = platform::host::RunHeadless(
      kBackstage, {"--keys", "a", "--save-run", run.string(), "--dump-pages", (temp.path() / "saved").string()});
  ASSERT_EQ(saved.exit_status, 0) << saved.error_output;
  const auto replayed = platform::host::RunHeadless(
      kBackstage, {"--replay", run.string(), "--dump-pages", (temp.path() / "replayed").string()});
  ASSERT_EQ(replayed.exit_status, 0) << replayed.error_output;
  for (const char* file : {"01-page.raw", "02-blocks.raw"}) {
    const std::vector<uint8_t> original = FileBytes(temp.path() / "saved" / file);
    ASSERT_FALSE(original.empty()) << file;
    EXPECT_EQ(FileBytes(temp.path() / "replayed" / file), original) << file;
  }
}

// Each as it was when the program let it go; a program that made none writes
// nothing, not even the folder; a folder that cannot be made is one line and status 1.
TEST(DumpPages, EachAsLetGoNoneForNoneAndAFolderThatCannotBeMade) {
  using platform::Machine;
  using platform::host::Options;
  TestFolder temp;
  const auto two_pages = [](Machine&, const Options&) {
    for (uint8_t colour : {5, 6}) {
      auto page = MakePage();
      page->bytes[0] = colour;
      auto buffer = MakeBlockBuffer();
      buffer->bytes[65535] = colour;
    }
  };
  const fs::path pages = temp.path() / "pages";
  auto result = platform::host::RunHeadless("prog", "", two_pages, {"--dump-pages", pages.string()});
  ASSERT_EQ(result.exit_status, 0) << result.error_output;
  ASSERT_EQ(FilesIn(pages), (std::vector<std::string>{"01-page.raw", "02-blocks.raw", "03-page.raw", "04-blocks.raw"}));
  EXPECT_EQ(FileBytes(pages / "01-page.raw").at(0), 5);
  EXPECT_EQ(FileBytes(pages / "03-page.raw").at(0), 6);
  EXPECT_EQ(FileBytes(pages / "04-blocks.raw").at(65535), 6);

  const fs::path unused = temp.path() / "unused";
  result = platform::host::RunHeadless("prog", "", [](Machine&, const Options&) {}, {"--dump-pages", unused.string()});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.error_output, "");
  EXPECT_FALSE(fs::exists(unused));

  // The folder's place taken by a file while the program ran.
  const fs::path taken = temp.path() / "taken";
  const auto takes_the_place = [&](Machine& machine, const Options& options) {
    std::ofstream(taken) << "a file";
    two_pages(machine, options);
  };
  result = platform::host::RunHeadless("prog", "", takes_the_place, {"--dump-pages", taken.string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.error_output.rfind("prog: --dump-pages: cannot make the folder " + taken.string() + ": ", 0), 0u)
      << result.error_output;
  EXPECT_EQ(std::count(result.error_output.begin(), result.error_output.end(), '\n'), 1) << result.error_output;
}

// A second run into the folder leaves its own pages only: the files of the
// names --dump-pages gives, an earlier run's, go first (a link among them as
// a link, what it names stays); nothing else in the folder is touched. A FIFO
// at one of those names, put there while the program ran, is not removed
// and not written into: one line and status 1.
TEST(DumpPages, TheFolderHoldsThisRunsPagesOnly) {
  using platform::Machine;
  using platform::host::Options;
  TestFolder temp;
  const fs::path pages = temp.path() / "pages";
  const auto made = [](int count) {
    return [count](Machine&, const Options&) {
      for (int i = 0; i < count; ++i) MakePage()->bytes[0] = static_cast<uint8_t>(count);
    };
  };
  auto result = platform::host::RunHeadless("prog", "", made(3), {"--dump-pages", pages.string()});
  ASSERT_EQ(result.exit_status, 0) << result.error_output;
  ASSERT_EQ(FilesIn(pages), (std::vector<std::string>{"01-page.raw", "02-page.raw", "03-page.raw"}));
  const fs::path outside = temp.path() / "outside.raw";
  std::ofstream(outside) << "not a page";
  fs::create_symlink(outside, pages / "05-blocks.raw");
  for (const char* other : {"notes.txt", "7-page.raw", "01-page.raw.old", "01-page.png"}) std::ofstream(pages / other);
  std::ofstream(pages / "123-blocks.raw") << "an earlier run's";

  result = platform::host::RunHeadless("prog", "", made(1), {"--dump-pages", pages.string()});
  ASSERT_EQ(result.exit_status, 0) << result.error_output;
  EXPECT_EQ(FilesIn(pages),
            (std::vector<std::string>{"01-page.png", "01-page.raw", "01-page.raw.old", "7-page.raw", "notes.txt"}));
  EXPECT_EQ(FileBytes(pages / "01-page.raw").at(0), 1);
  EXPECT_EQ(FileBytes(outside).size(), 10u);

  const fs::path fifo = pages / "09-blocks.raw";
  const auto makes_a_fifo = [&](Machine& machine, const Options& options) {
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    made(2)(machine, options);
  };
  result = platform::host::RunHeadless("prog", "", makes_a_fifo, {"--dump-pages", pages.string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.error_output, "prog: --dump-pages: cannot remove " + fifo.string() +
                                     ": it is a FIFO, not a file of an earlier run\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
