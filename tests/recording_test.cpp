// --record on whole programs run headless: the GIF read back with giflib
// frame by frame, against the timer and the picture the run ends with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/short_names.h"
#include "maze/maze_window/maze_window.h"
#include "maze/mazewalk.h"
#include "pictures/flipbook.h"
#include "platform/host/headless/headless_run.h"
#include "platform/machine/machine_clock.h"
#include "primitives/dimmer.h"
#include "primitives/facet_fill.h"
#include "tests/support/gif_pictures.h"
#include "tests/support/raw_pictures.h"
#include "tests/support/test_folder.h"
#include "tiles/tile_glide.h"

void RunBackstage(platform::Runtime& rt);
void RunBackstageFast(platform::Runtime& rt);

namespace {

namespace fs = std::filesystem;

const platform::host::DosProgramInfo kDimmer{"dimmer", "", &RunDimmer};
const platform::host::DosProgramInfo kTileGlide{"tile_glide", "", &RunTileGlide};
const platform::host::DosProgramInfo kMazewalk{"mazewalk", "", &RunMazewalk};
const platform::host::DosProgramInfo kBackstage{"backstage", "", &RunBackstage};
const platform::host::DosProgramInfo kBackstageFast{"backstage_fast", "", &RunBackstageFast};
const platform::host::DosProgramInfo kFacetFill{"facet_fill", "", &RunFacetFill};
const platform::host::DosProgramInfo kFlipbook{"flipbook", PAGEDEMOS_SOURCE_DIR "/pictures/flipbook_data",
                                               &RunFlipbook};

// A GIF as the pictures it shows: after each frame, the whole canvas as 8-bit
// red, green, blue, with the frame's delay and whether it brought its own palette.
using Shown = GifPicture;

std::vector<Shown> Decode(const fs::path& path, int& width, int& height) {
  GifPictures decoded = DecodeGif(path.string());
  if (!decoded.error.empty()) ADD_FAILURE() << decoded.error;
  width = decoded.width;
  height = decoded.height;
  return std::move(decoded.pictures);
}

// The raw picture of maze_window's display (little-endian RGB565) as 8-bit RGB,
// as the picture files expand it.
std::vector<uint8_t> RgbOfRgb565Dump(const std::vector<uint8_t>& dump) {
  std::vector<uint8_t> rgb;
  auto expand5 = [](unsigned c) { return static_cast<uint8_t>((c * 255 * 2 + 31) / 62); };
  for (std::size_t i = 0; i + 1 < dump.size(); i += 2) {
    const unsigned value = dump[i] | (dump[i + 1] << 8);
    rgb.push_back(expand5(value >> 11));
    rgb.push_back(Expand6To8(static_cast<uint8_t>((value >> 5) & 63)));
    rgb.push_back(expand5(value & 31));
  }
  return rgb;
}

// When each picture of a recording begins, in hundredths of a second.
std::vector<int> StartTimes(const std::vector<Shown>& shown) {
  std::vector<int> starts;
  int time = 0;
  for (const Shown& s : shown) {
    starts.push_back(time);
    time += s.delay;
  }
  return starts;
}

// Every pixel of the rows first_row to end_row - 1 has one colour.
bool OneColour(const Shown& s, int first_row, int end_row) {
  const auto first = s.rgb.begin() + static_cast<std::ptrdiff_t>(first_row) * 320 * 3;
  const auto end = s.rgb.begin() + static_cast<std::ptrdiff_t>(end_row) * 320 * 3;
  for (auto pixel = first + 3; pixel != end; pixel += 3) {
    if (!std::equal(first, first + 3, pixel)) return false;
  }
  return true;
}

bool Uniform(const Shown& s) { return OneColour(s, 0, 200); }

// A program's frames in a recording: from the first picture that is not one
// colour to the last (the black of the mode switches left out), in hundredths.
int WalkSpan(const std::vector<Shown>& shown) {
  const std::vector<int> starts = StartTimes(shown);
  std::size_t first = 0, last = shown.size();
  while (first < shown.size() && Uniform(shown[first])) ++first;
  while (last > first && Uniform(shown[last - 1])) --last;
  return last > first ? starts[last - 1] - starts[first] : 0;
}

// A picture held at a wait for a key: headless, a second (the last one is held longer).
constexpr int kHeldAtAWait = 90;

// The first picture held at a wait; shown.size() when there is none.
std::size_t FirstHeld(const std::vector<Shown>& shown) {
  std::size_t i = 0;
  while (i < shown.size() && shown[i].delay < kHeldAtAWait) ++i;
  return i;
}

// The picture of each frame of a program that shows a frame for every key:
// frame k is what the screen holds, run headless, when the program looks at
// the keys after k of `key` (where the run ends, the key script used up).
std::vector<std::vector<uint8_t>> FramesOf(const platform::host::DosProgramInfo& program, const std::string& key,
                                           int count) {
  std::vector<std::vector<uint8_t>> frames;
  for (int k = 0; k <= count; ++k) {
    const std::string keys = k > 0 ? key + "*" + std::to_string(k) : std::string();
    auto run = platform::host::RunHeadless(program, {"--keys", keys, "--time", "100"});
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    frames.push_back(RawRgb(run.dump));
  }
  return frames;
}

// What a recorded picture is made of: the rows above `seam` of frame `upper`,
// the rest of frame `upper - 1`, as the beam shows a copy it overtakes. A
// whole frame has its seam at 200 (or at 0, with upper the frame after it).
struct MadeOf {
  std::size_t upper = 0;
  int seam = 0;
  bool Torn() const { return seam > 0 && seam < 200; }
};

// The first way the picture is made of two neighbouring frames, from `from` on.
std::optional<MadeOf> FramesInPicture(const Shown& s, const std::vector<std::vector<uint8_t>>& frames,
                                      std::size_t from = 0) {
  constexpr std::size_t kRowBytes = 320 * 3;
  auto row_of = [&](std::size_t frame, int row) {
    return std::equal(s.rgb.begin() + row * kRowBytes, s.rgb.begin() + (row + 1) * kRowBytes,
                      frames[frame].begin() + row * kRowBytes);
  };
  for (std::size_t k = from; k < frames.size(); ++k) {
    if (s.rgb == frames[k]) return MadeOf{k, 200};
    if (k == 0) continue;
    // The rows of frame k on top, as far as they go; below them frame k - 1 to the bottom.
    int top = 0;
    while (top < 200 && row_of(k, top)) ++top;
    int bottom = 200;
    while (bottom > 0 && row_of(k - 1, bottom - 1)) --bottom;
    if (bottom <= top) return MadeOf{k, top};
  }
  return std::nullopt;
}

// What each picture of a recording is made of, frames looked for in the
// order they came: a failure for a picture made of anything else.
// Pictures before `begin` are left out (nothing for them in `made`).
std::vector<MadeOf> MadeOfFrames(const std::vector<Shown>& shown, const std::vector<std::vector<uint8_t>>& frames,
                                 std::size_t begin = 0) {
  std::vector<MadeOf> made(begin);
  std::size_t from = 0;
  for (std::size_t i = begin; i < shown.size(); ++i) {
    const std::optional<MadeOf> picture = FramesInPicture(shown[i], frames, from);
    if (!picture) {
      ADD_FAILURE() << "picture " << i << " is not made of two neighbouring frames";
      return made;
    }
    made.push_back(*picture);
    from = picture->Torn() ? picture->upper - 1 : picture->upper;
  }
  return made;
}

// The screen the mode switch clears, then the frames of FramesOf.
std::vector<std::vector<uint8_t>> ClearedScreenAndFramesOf(const platform::host::DosProgramInfo& program,
                                                           const std::string& key, int count) {
  std::vector<std::vector<uint8_t>> frames{std::vector<uint8_t>(320 * 200 * 3, 0)};
  for (std::vector<uint8_t>& picture : FramesOf(program, key, count)) frames.push_back(std::move(picture));
  return frames;
}

class RecordingTest : public ::testing::Test {
 protected:
  TestFolder temp;
  const fs::path folder = temp.path();
};

TEST_F(RecordingTest, TheFadeIsRecordedWithAPalettePerFrame) {
  const fs::path gif = folder / "dimmer.gif";
  auto run = platform::host::RunHeadless(kDimmer, {"--keys", "x", "--record", gif.string()});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_EQ(run.error_output, "");
  int width = 0, height = 0;
  std::vector<Shown> shown = Decode(gif, width, height);
  ASSERT_GT(shown.size(), 30u) << "the 63 passes of the fade are seen";
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 200);

  // The boxes at full brightness: the box of colour 15 (white) at (240, 0) to (255, 15).
  auto pixel = [&](const Shown& s, int x, int y) {
    std::size_t at = (static_cast<std::size_t>(y) * 320 + x) * 3;
    return std::vector<uint8_t>{s.rgb[at], s.rgb[at + 1], s.rgb[at + 2]};
  };
  // The boxes are drawn, in a pass that takes a while; then the wait holds them.
  const std::size_t boxes = FirstHeld(shown);
  ASSERT_LT(boxes, shown.size());
  EXPECT_EQ(pixel(shown[boxes], 248, 12), (std::vector<uint8_t>{255, 255, 255}));
  // Then darker with every frame until black, each frame of the fade with its
  // own palette (colours the first picture did not show).
  int previous = 255 * 3 + 1;
  std::size_t black_at = shown.size();
  for (std::size_t i = boxes; i < shown.size(); ++i) {
    std::vector<uint8_t> white = pixel(shown[i], 248, 12);
    int brightness = white[0] + white[1] + white[2];
    if (black_at == shown.size()) {
      // A scan-out may come while a pass has not reached the white entry yet.
      EXPECT_LE(brightness, previous) << "frame " << i << " is brighter";
      if (brightness == 0) black_at = i;
      EXPECT_TRUE(brightness == 0 || shown[i].own_palette) << i;
    }
    previous = brightness;
  }
  ASSERT_LT(black_at, shown.size());
  // The run ends on the cleared screen of the second mode switch.
  EXPECT_EQ(shown.back().rgb, RawRgb(run.dump));
}

// The fade as a recording shows it: from the last picture at full brightness
// to the first black one, in hundredths of a second, and how many pictures.
struct Fade {
  int hundredths = 0;
  int pictures = 0;
};

Fade FadeOf(const fs::path& gif, const std::vector<std::string>& speed) {
  std::vector<std::string> args{"--keys", "x", "--record", gif.string()};
  args.insert(args.end(), speed.begin(), speed.end());
  auto run = platform::host::RunHeadless(kDimmer, args);
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  int width = 0, height = 0;
  std::vector<Shown> shown = Decode(gif, width, height);
  const std::vector<int> starts = StartTimes(shown);
  auto white = [](const Shown& s) { return s.rgb[(12 * 320 + 248) * 3]; };  // the box of colour 15
  const std::size_t first = FirstHeld(shown);  // the boxes, held at the wait
  std::size_t black = first;
  while (black < shown.size() && white(shown[black]) != 0) ++black;
  if (black == shown.size()) {
    ADD_FAILURE() << "the fade never reaches black";
    return {};
  }
  return {starts[black] - starts[first + 1], static_cast<int>(black - first)};
}

TEST_F(RecordingTest, TheFadeLastsSecondsAndItsStepsAreSeenAndTheSpeedScalesIt) {
  const Fade fade = FadeOf(folder / "fade.gif", {});
  EXPECT_GE(fade.hundredths, 100);
  EXPECT_LE(fade.hundredths, 400);
  EXPECT_GE(fade.pictures, 30);
  const Fade twice = FadeOf(folder / "twice.gif", {"--speed", "2"});
  EXPECT_NEAR(twice.hundredths, fade.hundredths / 2.0, 3);
  const Fade unpaced = FadeOf(folder / "max.gif", {"--speed", "max"});
  EXPECT_LE(unpaced.hundredths, 2) << "unpaced, the work takes no time";
  // On the slower machine longer, on the faster one shorter (the README gives the figures).
  const Fade on_386 = FadeOf(folder / "386.gif", {"--machine", "386sx-16"});
  const Fade on_pentium = FadeOf(folder / "pentium.gif", {"--machine", "pentium-100"});
  RecordProperty("fade_386sx_16", on_386.hundredths);
  RecordProperty("fade_486dx2_66", fade.hundredths);
  RecordProperty("fade_pentium_100", on_pentium.hundredths);
  EXPECT_GT(on_386.hundredths, fade.hundredths);
  EXPECT_LT(on_pentium.hundredths, fade.hundredths);
}

// backstage and backstage_fast: the page reaches the screen in one copy (held
// at the wait), then phase 2 starts from one colour and builds up, picture by
// picture, until the last wait.
struct PhaseCase {
  const platform::host::DosProgramInfo* program;
  int longest_copy;  // hundredths
};

void PrintTo(const PhaseCase& c, std::ostream* out) { *out << c.program->name; }

class PhaseTest : public RecordingTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(PhaseTest, PhaseTwoBuildsUpVisiblyAndTheCopyIsQuickerThanIt) {
  const fs::path gif = folder / "run.gif";
  auto run = platform::host::RunHeadless(*GetParam().program, {"--keys", "x x", "--record", gif.string()});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  int width = 0, height = 0;
  std::vector<Shown> shown = Decode(gif, width, height);
  const std::vector<int> starts = StartTimes(shown);
  // The page, held at the first wait; the copy began after the last black picture before it.
  const std::size_t page = FirstHeld(shown);
  ASSERT_LT(page + 1, shown.size());
  std::size_t copy = page;
  while (copy > 0 && !Uniform(shown[copy - 1])) --copy;
  const int copy_time = starts[page] - starts[copy] + 1;  // and the scan-out that shows it done
  // Phase 2: from the screen filled with one colour (its bottom row is done) to the last picture.
  std::size_t phase2 = page + 1;
  while (phase2 < shown.size() && !OneColour(shown[phase2], 199, 200)) ++phase2;
  ASSERT_LT(phase2, shown.size());
  const std::size_t last = shown.size() - 1;
  const int phase2_time = starts[last] - starts[phase2];
  EXPECT_GE(phase2_time, 50);
  EXPECT_GE(last - phase2, 20u) << "pictures while phase 2 builds up";
  EXPECT_LT(copy_time * 2, phase2_time);
  EXPECT_LE(copy_time, GetParam().longest_copy);
  EXPECT_EQ(shown.back().rgb, RawRgb(run.dump));
}

INSTANTIATE_TEST_SUITE_P(Programs, PhaseTest,
                         ::testing::Values(PhaseCase{&kBackstage, 100}, PhaseCase{&kBackstageFast, 10}),
                         [](const auto& info) { return std::string(info.param.program->name); });

TEST_F(RecordingTest, TheRandomTrianglesBuildUpOverManyPictures) {
  const fs::path gif = folder / "facets.gif";
  auto run = platform::host::RunHeadless(kFacetFill, {"--keys", "x x", "--record", gif.string()});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  int width = 0, height = 0;
  std::vector<Shown> shown = Decode(gif, width, height);
  // The fixed pair held at the first wait, then the 401 until the last picture.
  const std::size_t pair = FirstHeld(shown);
  ASSERT_LT(pair, shown.size());
  EXPECT_GE(shown.size() - 1 - pair, 10u);
}

TEST_F(RecordingTest, TheFlipbooksFiguresChangeEveryTenthOfASecond) {
  const fs::path gif = folder / "flip.gif";
  auto run = platform::host::RunHeadless(kFlipbook, {"--keys", "wait:100", "--record", gif.string()});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  int width = 0, height = 0;
  std::vector<Shown> shown = Decode(gif, width, height);
  // The picture is loaded (bottom row first) and cut; from the first copy on,
  // the top of the screen is one colour and only the figure changes.
  std::size_t first = shown.size();
  while (first > 0 && OneColour(shown[first - 1], 0, 90)) --first;
  ASSERT_LT(first + 5, shown.size());
  // A scan-out may catch a copy passing the figure: that short picture is
  // part of the time the figure before it was shown.
  for (std::size_t i = first + 1; i + 1 < shown.size(); ++i) {
    int held = shown[i].delay;
    while (i + 2 < shown.size() && shown[i + 1].delay < 5) held += shown[++i].delay;
    EXPECT_GE(held, 10) << i;
    EXPECT_LE(held, 13) << i;
  }
}

TEST_F(RecordingTest, TheBeamOvertakesTheCopyOfMazewalksFramesAndShowsTheirSeams) {
  // 100 turns, a frame each; the copy of a frame to the screen takes longer
  // than a scan-out, so the beam meets it in many of them. Where it does
  // depends on where each copy begins against the beam: turning left, the
  // frames' lengths spread the copies' beginnings over the scan-out. (Turning
  // right, a frame takes nearly three and a half scan-outs: the copies begin
  // at two places that drift slowly, and fewer of them meet the beam.)
  constexpr int kTurns = 100;
  const std::vector<std::vector<uint8_t>> frames = ClearedScreenAndFramesOf(kMazewalk, "a", kTurns);
  const fs::path gif = folder / "walk.gif";
  auto run = platform::host::RunHeadless(
      kMazewalk, {"--keys", "a*" + std::to_string(kTurns) + " esc", "--time", "100", "--record", gif.string()});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  int width = 0, height = 0;
  std::vector<Shown> shown = Decode(gif, width, height);
  // Every picture is a frame, or the top of one above the rest of the one
  // before it, in the order the frames came, up to the last frame; then the
  // black of text mode, where the program ends.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_TRUE(Uniform(shown.back()));
  shown.pop_back();
  const std::vector<MadeOf> made = MadeOfFrames(shown, frames);
  ASSERT_EQ(made.size(), shown.size());
  const auto torn = std::count_if(made.begin(), made.end(), [](const MadeOf& m) { return m.Torn(); });
  EXPECT_GE(torn, 10) << "pictures with a seam between two frames, of " << shown.size();
  // The last frame is seen, or the one before it when the mode switch at the
  // end comes before the beam has read a scan of the last frame.
  EXPECT_GE(made.back().upper + 2, frames.size());
}

// tile_glide's 20 moves, at the default speed and twice as fast.
std::vector<Shown> Glide(const fs::path& gif, const char* speed, std::vector<uint8_t>& dump) {
  auto run = platform::host::RunHeadless(
      kTileGlide, {"--keys", "d*20 esc", "--time", "100", "--speed", speed, "--record", gif.string()});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  dump = run.dump;
  int width = 0, height = 0;
  return Decode(gif, width, height);
}

TEST_F(RecordingTest, DelaysFollowTheMachineClockAndTheLastFrameIsTheEndPicture) {
  // Each "d" moves the view; each pass of the loop is a keyboard read, the
  // view composed in the page and a copy of the page to the screen.
  std::vector<uint8_t> dump, dump_twice;
  const std::vector<Shown> shown = Glide(folder / "glide.gif", "1", dump);
  const std::vector<Shown> twice = Glide(folder / "twice.gif", "2", dump_twice);
  ASSERT_GE(shown.size(), 21u) << "the start and each of the 20 moves";
  for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
    EXPECT_GE(shown[i].delay, 1) << i;
    EXPECT_NE(shown[i].rgb, shown[i + 1].rgb) << i;
  }
  // The start (the tiles being made on the screen), then each of the 20
  // moves, whole or as the top of a picture where the beam overtook the copy
  // (below it, the frame before).
  const std::vector<std::vector<uint8_t>> frames = FramesOf(kTileGlide, "d", 20);
  std::size_t begin = 0;
  while (begin < shown.size() && !FramesInPicture(shown[begin], frames, 1)) ++begin;
  EXPECT_LE(begin, 3u) << "pictures of the start";
  const std::vector<MadeOf> made = MadeOfFrames(shown, frames, begin);
  ASSERT_EQ(made.size(), shown.size());
  std::vector<std::size_t> first_seen(frames.size(), shown.size());
  for (std::size_t i = shown.size(); i-- > begin;) first_seen[made[i].upper] = i;
  for (std::size_t k = 1; k < frames.size(); ++k) EXPECT_LT(first_seen[k], shown.size()) << "move " << k;
  EXPECT_NEAR(WalkSpan(twice), WalkSpan(shown) / 2.0, 3) << "the moves take half the time at twice the speed";
  EXPECT_EQ(shown.back().rgb, RawRgb(dump));
  EXPECT_EQ(shown.back().rgb, frames.back());
  EXPECT_EQ(twice.back().rgb, shown.back().rgb);
}

// maze_window's 16-bit display, each frame quantised to 256 colours of its own:
// in both modes the recording shows the walk and ends on the last picture of
// the display (the one --dump writes), not on what is left when it closes.
struct MazeMode {
  const char* name;
  const char* menu_keys;
  int width, height;
};

void PrintTo(const MazeMode& mode, std::ostream* out) { *out << mode.name; }

class MazeWindowRecordingTest : public RecordingTest, public ::testing::WithParamInterface<MazeMode> {};

TEST_P(MazeWindowRecordingTest, TheWalkIsRecordedAndEndsOnTheLastPictureShown) {
  const MazeMode mode = GetParam();
  const fs::path gif = folder / "maze.gif";
  const platform::host::WindowsProgramInfo maze{"maze_window", MAZE_WINDOW_DATA_DIR, &maze_window::RunMazeWindow};
  auto run = platform::host::RunHeadless(
      maze, {"--keys", std::string(mode.menu_keys) + " +up wait:6 -up +right wait:4 -right", "--record", gif.string()});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  ASSERT_EQ(run.dump.size(), static_cast<std::size_t>(mode.width) * mode.height * 2);
  int width = 0, height = 0;
  std::vector<Shown> shown = Decode(gif, width, height);
  EXPECT_EQ(width, mode.width);
  EXPECT_EQ(height, mode.height);
  ASSERT_GT(shown.size(), 10u) << "a frame for each step and turn";
  for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
    EXPECT_NE(shown[i].rgb, shown[i + 1].rgb) << "frame " << i << " is repeated";
  }

  // The display has more than 256 colours: the last frame is near the end
  // picture, pixel by pixel, not equal to it.
  const std::vector<uint8_t> want = RgbOfRgb565Dump(run.dump);
  const std::vector<uint8_t>& last = shown.back().rgb;
  ASSERT_EQ(last.size(), want.size());
  long total_error = 0;
  int largest_error = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const int error = std::abs(last[i] - want[i]);
    total_error += error;
    largest_error = std::max(largest_error, error);
  }
  EXPECT_LE(largest_error, 32) << "the last frame is not the end picture";
  EXPECT_LT(static_cast<double>(total_error) / static_cast<double>(want.size()), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, MazeWindowRecordingTest,
                         ::testing::Values(MazeMode{"full_screen", "enter", 320, 200},
                                           MazeMode{"with_map", "tab enter", 640, 480}),
                         [](const auto& info) { return std::string(info.param.name); });

// The place of the recording is checked before the run: a folder that is not
// there is a bad option, and nothing runs (no other output is written).
TEST_F(RecordingTest, AFolderThatIsNotThereIsABadOptionAndNothingRuns) {
  const fs::path gif = folder / "no-such-folder" / "dimmer.gif";
  auto run = platform::host::RunHeadless(kDimmer, {"--keys", "x", "--record", gif.string(),
                                                   "--dump", (folder / "end.raw").string()});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.error_output.rfind("dimmer: --record: no such folder '" + (folder / "no-such-folder").string() +
                                       "'\n",
                                   0),
            0u)
      << run.error_output;
  EXPECT_FALSE(fs::exists(folder / "end.raw"));
  EXPECT_FALSE(fs::exists(folder / "no-such-folder"));
}

}  // namespace

// The pace of the frame loops: 100 turns of mazewalk, 100 steps of
// tile_glide, each a frame composed in a page and copied to the screen, from
// the first frame to the last, on each of the period machines.
struct PaceCase {
  const platform::host::DosProgramInfo* program;
  const char* machine;
  int shortest, longest;  // hundredths of a second for the 100 frames
};

void PrintTo(const PaceCase& c, std::ostream* out) { *out << c.program->name << " on " << c.machine; }

class PaceTest : public RecordingTest, public ::testing::WithParamInterface<PaceCase> {};

int FramesSpan(const PaceCase& c, const fs::path& gif, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args{"--keys", "d*100 esc", "--machine", c.machine, "--record", gif.string()};
  args.insert(args.end(), more.begin(), more.end());
  auto run = platform::host::RunHeadless(*c.program, args);
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  int width = 0, height = 0;
  const std::vector<Shown> shown = Decode(gif, width, height);
  return WalkSpan(shown);
}

TEST_P(PaceTest, OneHundredFramesTakeThePeriodMachinesTime) {
  const int span = FramesSpan(GetParam(), folder / "walk.gif");
  RecordProperty("hundredths", span);
  EXPECT_GE(span, GetParam().shortest);
  EXPECT_LE(span, GetParam().longest);
}

// 15 to 35 frames a second for mazewalk on the default machine, 25 to 45 for
// tile_glide; the 386 slower and the Pentium faster than the 486.
INSTANTIATE_TEST_SUITE_P(
    Machines, PaceTest,
    ::testing::Values(PaceCase{&kMazewalk, "486dx2-66", 290, 670}, PaceCase{&kTileGlide, "486dx2-66", 220, 400},
                      PaceCase{&kMazewalk, "386sx-16", 671, 100000}, PaceCase{&kMazewalk, "pentium-100", 1, 289}),
    [](const auto& info) {
      std::string name = std::string(info.param.program->name) + "_" + info.param.machine;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

TEST_F(RecordingTest, UnpacedTheFramesTakeNoTime) {
  EXPECT_LE(FramesSpan({&kMazewalk, "386sx-16", 0, 0}, folder / "max.gif", {"--speed", "max"}), 2);
}

// backstage_fast's first phase composes 500 rounds in the page: the screen
// stays black for a while before the copy shows them at once.
TEST_F(RecordingTest, TheScreenStaysBlackWhilePhaseOneIsComposed) {
  const fs::path gif = folder / "black.gif";
  auto run = platform::host::RunHeadless(kBackstageFast, {"--keys", "x x", "--record", gif.string()});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  int width = 0, height = 0;
  const std::vector<Shown> shown = Decode(gif, width, height);
  const std::vector<int> starts = StartTimes(shown);
  // The first picture that is not all black is the copy's.
  std::size_t copy = 0;
  while (copy < shown.size() && Uniform(shown[copy])) ++copy;
  ASSERT_LT(copy, shown.size());
  for (std::size_t i = 0; i < copy; ++i) EXPECT_EQ(shown[i].rgb, shown[0].rgb) << "black before the copy: " << i;
  EXPECT_EQ(shown[0].rgb[0], 0);
  EXPECT_GE(starts[copy], 30);
}

// flipbook reads its 65078-byte picture a byte at a time and pokes its 64000
// pixels into video memory: the load is seen over at least 0.3 s.
TEST_F(RecordingTest, TheFlipbooksPictureTakesItsTimeToLoad) {
  const fs::path gif = folder / "load.gif";
  auto run = platform::host::RunHeadless(kFlipbook, {"--keys", "wait:10", "--record", gif.string()});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  int width = 0, height = 0;
  const std::vector<Shown> shown = Decode(gif, width, height);
  const std::vector<int> starts = StartTimes(shown);
  // From the first picture with rows of it (bottom up) to the first copy of
  // the page, after which the top of the screen is one colour.
  std::size_t copy = shown.size();
  while (copy > 0 && OneColour(shown[copy - 1], 0, 90)) --copy;
  std::size_t loading = 0;
  while (loading < copy && Uniform(shown[loading])) ++loading;
  ASSERT_LT(loading, copy);
  EXPECT_GE(starts[copy] - starts[loading], 30);
}
