// A key pressed in a frame-loop program is shown within the time of one pass
// of its loop (the frame composed and copied) and a scan-out: the programs run
// on a host that scans video memory out on the pacer's schedule of the
// machine's clock, as a window does, and the first scan-out that shows the new
// view is timed against the read that took the key.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "maze/mazewalk.h"
#include "platform/host/run/pacer.h"
#include "platform/machine/errors.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"
#include "tiles/tile_glide.h"
#include "tiles/tile_hop.h"

namespace {

using platform::Frame;
using platform::MachineClock;

class ScanOutHost : public platform::Host, private platform::host::PacedHost {
 public:
  // One entry a keyboard read: a key, or nothing.
  std::vector<std::optional<char>> reads;
  int64_t key_taken_at = -1;
  std::vector<int64_t> read_times;
  struct ScanOut {
    int64_t time;
    std::vector<uint8_t> video;
  };
  std::vector<ScanOut> scan_outs;

  void CollectKeys(platform::KeyboardBuffer& buffer, platform::KeyRead, const Frame& shown,
                   MachineClock& clock) override {
    Sync(shown, clock);
    if (next_read_ == reads.size()) throw platform::ProgramClosed{};
    read_times.push_back(clock.now());
    if (auto key = reads[next_read_++]) {
      buffer.Push(platform::KeyForCharacter(*key));
      key_taken_at = clock.now();
    }
  }
  void CollectEvents(std::deque<platform::InputEvent>&, const Frame&, MachineClock&) override {}
  void Sync(const Frame& shown, MachineClock& clock) override {
    if (shown.kind == platform::FrameKind::kIndexed) pacer_.ScanOutIfDue(shown, clock);
  }
  void Idle(const Frame&, MachineClock&) override {}
  void Present(const Frame&, const MachineClock&) override {}
  double SecondsSinceMidnight() override { return 0; }

 private:
  void ScanOut(const Frame& shown, int64_t time) override {
    scan_outs.push_back({time, {shown.video->bytes, shown.video->bytes + kPictureBytes}});
  }

  std::size_t next_read_ = 0;
  platform::host::Pacer pacer_{*this};
};

struct Program {
  const char* name;
  void (*run)(platform::Runtime&);
  char key;
};

void PrintTo(const Program& p, std::ostream* out) { *out << p.name; }

class KeyResponseTest : public ::testing::TestWithParam<Program> {};

TEST_P(KeyResponseTest, TheNewViewIsShownWithinAPassAndAScanOut) {
  ScanOutHost host;
  host.reads.assign(10, std::nullopt);
  host.reads.push_back(GetParam().key);
  host.reads.resize(20, std::nullopt);
  platform::Machine machine(host);
  platform::Runtime rt(machine);
  try {
    GetParam().run(rt);
  } catch (const platform::ProgramClosed&) {
  }
  ASSERT_GE(host.key_taken_at, 0);
  // The view before the key: the last scan-out before it was taken.
  std::size_t before = 0;
  while (before + 1 < host.scan_outs.size() && host.scan_outs[before + 1].time <= host.key_taken_at) ++before;
  std::size_t changed = before + 1;
  while (changed < host.scan_outs.size() && host.scan_outs[changed].video == host.scan_outs[before].video)
    ++changed;
  ASSERT_LT(changed, host.scan_outs.size()) << "the key changed nothing";
  const int64_t pass = host.read_times[12] - host.read_times[11];  // the pass after the key's
  EXPECT_LE(host.scan_outs[changed].time - host.key_taken_at, pass + platform::kScanOutNanoseconds);
}

INSTANTIATE_TEST_SUITE_P(Programs, KeyResponseTest,
                         ::testing::Values(Program{"mazewalk", &RunMazewalk, 'd'},
                                           Program{"tile_hop", &RunTileHop, 'd'},
                                           Program{"tile_glide", &RunTileGlide, 'd'}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
