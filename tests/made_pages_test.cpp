// The pages and block buffers whole programs make, as the machine lists them
// while they run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maze/mazewalk.h"
#include "pictures/flipbook.h"
#include "platform/host/headless/headless_run.h"
#include "platform/machine/machine.h"

void RunBackstage(platform::Runtime& rt);
void RunStamp(platform::Runtime& rt);

namespace {

using platform::host::DosProgramInfo;
using platform::host::DosRun;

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

}  // namespace
