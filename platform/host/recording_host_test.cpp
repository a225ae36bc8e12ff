#include "platform/host/recording_host.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/machine/dac.h"

namespace platform::host {
namespace {

// An inner host with a timer the test sets; counts what is passed on.
struct ClockHost : SessionHost {
  double seconds = 0;
  int refreshes = 0, presents = 0, reads = 0;
  void CollectKeys(KeyboardBuffer&, KeyRead, const Frame&) override { ++reads; }
  void CollectEvents(std::deque<InputEvent>&, const Frame&) override { ++reads; }
  void Refresh(const Frame&) override { ++refreshes; }
  void Present(const Frame&) override { ++presents; }
  double SecondsSinceMidnight() override { return seconds; }
};

// The frames of a GIF: the delay and the colour index of the top-left pixel
// of each frame's rectangle.
struct Written {
  int delay;
  int first_pixel;
  friend bool operator==(const Written&, const Written&) = default;
};

std::vector<Written> ReadBack(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  std::vector<Written> frames;
  if (!gif || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot read " << path;
  } else {
    for (int i = 0; i < gif->ImageCount; ++i) {
      GraphicsControlBlock control{};
      DGifSavedExtensionToGCB(gif, i, &control);
      frames.push_back({control.DelayTime, gif->SavedImages[i].RasterBits[0]});
    }
  }
  if (gif) DGifCloseFile(gif, &error);
  return frames;
}

class RecordingHostTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(path); }
  // The picture: every pixel in colour `c`.
  Frame Picture(uint8_t c) {
    for (std::size_t i = 0; i < kPictureBytes; ++i) (*page)[static_cast<uint16_t>(i)] = c;
    return Frame{FrameKind::kIndexed, page.get(), &palette, nullptr, 320, 200};
  }
  std::vector<Written> Finish(RecordingHost& host, const Frame& shown) {
    std::string error;
    EXPECT_TRUE(host.Finish(shown, error)) << error;
    return ReadBack(path);
  }

  std::string path = (std::filesystem::temp_directory_path() /
                      ("recording_host_" + std::to_string(getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".gif"))
                         .string();
  std::unique_ptr<Page> page = MakePage();
  Palette palette = DefaultPalette();
  ClockHost inner;
};

TEST_F(RecordingHostTest, ARealTimerIsScannedOutSeventyTimesASecondAndEveryPresentIsTaken) {
  RecordingHost host(inner, path, /*virtual_time=*/false);
  host.Refresh(Picture(1));          // 0 s: taken
  inner.seconds = 0.010;
  host.Refresh(Picture(2));          // less than 1/70 s later: not yet
  inner.seconds = 0.020;
  KeyboardBuffer buffer;
  host.CollectKeys(buffer, KeyRead::kPoll, Picture(2));  // taken
  inner.seconds = 0.025;
  host.Present(Picture(3));          // a flip: taken at once
  inner.seconds = 0.030;
  host.Refresh(Picture(4));          // 1/70 s after the last scan-out only at 0.0343
  inner.seconds = 0.5;
  std::vector<Written> frames = Finish(host, Picture(3));
  EXPECT_EQ(frames, (std::vector<Written>{{2, 1}, {1, 2}, {200, 3}}));
  EXPECT_EQ(inner.refreshes, 3);
  EXPECT_EQ(inner.presents, 1);
  EXPECT_EQ(inner.reads, 1);
}

TEST_F(RecordingHostTest, AVirtualTimerTakesEveryReadAndScansOutPhasesWithoutReads) {
  RecordingHost host(inner, path, /*virtual_time=*/true);
  KeyboardBuffer buffer;
  host.Present(Picture(1));          // the mode switch at 0 s
  host.CollectKeys(buffer, KeyRead::kWait, Picture(2));  // replaces it within the same moment
  inner.seconds = 1.0 / 64;
  for (int i = 1; i < RecordingHost::kRefreshesPerScanOut; ++i) host.Refresh(Picture(3));
  host.Refresh(Picture(4));          // one scan-out's worth of refreshes: 1/70 s more
  host.CollectKeys(buffer, KeyRead::kPoll, Picture(5));
  std::vector<Written> frames = Finish(host, Picture(5));
  // 2 at 0, 4 at 1/64 + 1/70 (3 hundredths), 5 at the same moment as 4 replaces it.
  EXPECT_EQ(frames, (std::vector<Written>{{3, 2}, {200, 5}}));
  EXPECT_EQ(inner.refreshes, RecordingHost::kRefreshesPerScanOut);
}

TEST_F(RecordingHostTest, SixteenBitSurfacesAreTakenOnlyWhenPresented) {
  RecordingHost host(inner, path, /*virtual_time=*/true);
  std::vector<uint16_t> surface(64 * 48, 0xF800);
  Frame frame{FrameKind::kRgb565, nullptr, nullptr, surface.data(), 64, 48, true};
  host.Present(frame);
  KeyboardBuffer buffer;
  inner.seconds = 1;
  std::fill(surface.begin(), surface.end(), 0x001F);  // drawn into, not flipped
  host.CollectKeys(buffer, KeyRead::kPoll, frame);
  inner.seconds = 2;
  std::string error;
  ASSERT_TRUE(host.Finish(Frame{}, error)) << error;  // the display restored: text mode
  std::vector<Written> frames = ReadBack(path);
  ASSERT_EQ(frames.size(), 1u);
}

}  // namespace
}  // namespace platform::host
