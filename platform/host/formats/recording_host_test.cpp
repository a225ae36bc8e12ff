#include "platform/host/formats/recording_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string_view>

#include "platform/machine/dac.h"
#include "tests/support/gif_pictures.h"
#include "tests/support/test_folder.h"

namespace platform::host {
namespace {

// An inner host that counts what is passed on; a wait for a key with none
// typed ahead lasts `wait` on the clock and ends with Enter.
struct CountingHost : SessionHost {
  int syncs = 0, presents = 0, reads = 0;
  int64_t wait = 0;
  void CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame&, MachineClock& clock) override {
    ++reads;
    if (read != KeyRead::kWait || !buffer.Empty()) return;
    clock.AdvanceTo(clock.now() + wait);
    buffer.Push(keys::kEnter);
  }
  void CollectEvents(std::deque<InputEvent>&, const Frame&, MachineClock&) override { ++reads; }
  void Sync(const Frame&, MachineClock&) override { ++syncs; }
  void Idle(const Frame&, MachineClock&) override {}
  void Present(const Frame&, const MachineClock&) override { ++presents; }
  double SecondsSinceMidnight() override { return 0; }
};

// The frames of a GIF: the delay, the entry of the default palette that the
// top-left pixel of each frame's rectangle shows, and whether it is marked as
// a wait for a key.
struct Written {
  int delay;
  int first_pixel;
  bool waits = false;
  friend bool operator==(const Written&, const Written&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Written& w) {
    return out << "{" << w.delay << ", " << w.first_pixel << (w.waits ? ", waits}" : "}");
  }
};

std::vector<Written> ReadBack(const std::string& path) {
  const GifPictures decoded = DecodeGif(path);
  if (!decoded.error.empty()) ADD_FAILURE() << decoded.error;
  const Palette palette = DefaultPalette();
  std::vector<Written> frames;
  for (const GifPicture& picture : decoded.pictures) {
    const uint8_t* rgb = &picture.rgb[(static_cast<std::size_t>(picture.top) * decoded.width + picture.left) * 3];
    int entry = 0;
    while (entry < 255 && (Expand6To8(palette.entries[entry].red) != rgb[0] ||
                           Expand6To8(palette.entries[entry].green) != rgb[1] ||
                           Expand6To8(palette.entries[entry].blue) != rgb[2])) {
      ++entry;
    }
    frames.push_back({picture.delay, entry, picture.marked_wait});
  }
  return frames;
}

class RecordingHostTest : public ::testing::Test {
 protected:
  // The picture: every pixel in colour `c`.
  Frame Picture(uint8_t c) {
    for (std::size_t i = 0; i < kPictureBytes; ++i) (*page)[static_cast<uint16_t>(i)] = c;
    return Frame{FrameKind::kIndexed, page.get(), &palette, nullptr, 320, 200};
  }
  std::vector<Written> Finish(RecordingHost& host, const Frame& shown) {
    std::string error;
    EXPECT_TRUE(host.Finish(shown, clock, error)) << error;
    return ReadBack(path);
  }

  TestFolder temp;
  const std::string path = (temp.path() / "recording.gif").string();
  std::unique_ptr<Page> page = MakePage();
  Palette palette = DefaultPalette();
  // Moves the machine's clock to `seconds`.
  MachineClock& At(double seconds) {
    clock.AdvanceTo(static_cast<int64_t>(seconds * kNanosecondsPerSecond));
    return clock;
  }
  CountingHost inner;
  MachineClock clock;
};

TEST_F(RecordingHostTest, PicturesAreTakenAtTheScanOutsOfTheMachineClockAndAtEveryPresent) {
  RecordingHost host(inner, path);
  host.Sync(Picture(1), At(0));        // the first scan-out
  host.Sync(Picture(2), At(0.005));    // before the next one at 1/70 s
  host.Sync(Picture(2), At(0.015));    // taken as seen at 1/70 s
  host.Present(Picture(3), At(0.020)); // a mode switch: taken at once
  KeyboardBuffer buffer;
  host.CollectKeys(buffer, KeyRead::kPoll, Picture(3), At(0.5));
  std::vector<Written> frames = Finish(host, Picture(4));  // seen at the next scan-out
  EXPECT_EQ(frames, (std::vector<Written>{{1, 1}, {1, 2}, {49, 3}, {200, 4}}));
  EXPECT_EQ(inner.syncs, 3);
  EXPECT_EQ(inner.presents, 1);
  EXPECT_EQ(inner.reads, 1);
}

// A wait for a key marks the picture it showed whole; a key typed ahead, or
// one that came before the next scan-out, is no wait that was seen.
TEST_F(RecordingHostTest, AWaitForAKeyMarksThePictureItShowed) {
  RecordingHost host(inner, path);
  KeyboardBuffer buffer;
  host.Sync(Picture(1), At(0));
  inner.wait = kNanosecondsPerSecond;
  host.CollectKeys(buffer, KeyRead::kWait, Picture(2), At(0.005));  // drawn, then a wait of 1 s
  host.CollectKeys(buffer, KeyRead::kWait, Picture(3), At(1.5));    // the key typed ahead
  buffer.Clear();
  inner.wait = kNanosecondsPerSecond / 1000;
  host.CollectKeys(buffer, KeyRead::kWait, Picture(4), At(2));  // answered within a millisecond
  EXPECT_EQ(Finish(host, Picture(4)),
            (std::vector<Written>{{1, 1}, {100, 2, true}, {50, 3}, {200, 4}}));
}

TEST_F(RecordingHostTest, SixteenBitSurfacesAreTakenOnlyWhenPresented) {
  RecordingHost host(inner, path);
  std::vector<uint16_t> surface(64 * 48, 0xF800);
  Frame frame{FrameKind::kRgb565, nullptr, nullptr, surface.data(), 64, 48, true};
  host.Present(frame, At(0));
  KeyboardBuffer buffer;
  std::fill(surface.begin(), surface.end(), 0x001F);  // drawn into, not flipped
  host.CollectKeys(buffer, KeyRead::kPoll, frame, At(1));
  host.Sync(frame, At(1.5));
  std::string error;
  ASSERT_TRUE(host.Finish(Frame{}, At(2), error)) << error;  // the display restored: text mode
  std::vector<Written> frames = ReadBack(path);
  ASSERT_EQ(frames.size(), 1u);
}

}  // namespace
}  // namespace platform::host
