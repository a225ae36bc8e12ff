#include "maze/maze_window/maze_window.h"

#include <gtest/gtest.h>

#include "tests/support/test_folder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine/test_host.h"
#include "tests/support/headless_program.h"

namespace maze_window {
namespace {

namespace fs = std::filesystem;

using platform::forms::Rgb565;
using platform::forms::Surface;

constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kEscape = 27, kSpace = 32;

// The view form on a test machine with a closed 10 x 10 ring.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.maze.BuildTables();
    view.maze.MapSize = 10;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) view.maze.Map(x, y) = (x == 0 || y == 0 || x == 9 || y == 9) ? 1 : 0;
    }
  }
  platform::TestHost host;
  platform::Machine machine{host};
  platform::forms::Application app{machine, MAZE_WINDOW_DATA_DIR};
  FrmMazewalk view{app};
};

struct Turn {
  const char* name;
  int from;
  int key;
  std::vector<int> angles;  // after each frame
};

class TurnTest : public ViewTest, public ::testing::WithParamInterface<Turn> {};

TEST_P(TurnTest, TurnsFifteenUnitsAFrameWrappingAtTheEnds) {
  const Turn t = GetParam();
  view.maze.PlayerAngle = static_cast<int16_t>(t.from);
  view.KeyDown(t.key);
  for (int angle : t.angles) {
    view.MoveOrTurn();
    EXPECT_EQ(view.maze.PlayerAngle, angle) << t.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, TurnTest,
                         ::testing::Values(Turn{"left_at_0", 0, kLeft, {1920, 1905, 1890}},
                                           Turn{"left_at_15", 15, kLeft, {0, 1920}},
                                           Turn{"right_at_1920", 1920, kRight, {0, 15}},
                                           Turn{"right_at_1905", 1905, kRight, {1920, 0}},
                                           Turn{"right_at_480", 480, kRight, {495, 510}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ViewTest, UpWinsOverLeftAndDownWinsOverUp) {
  view.maze.PlayerX = 300;
  view.maze.PlayerY = 300;
  view.maze.PlayerAngle = 0;
  view.KeyDown(kUp);
  view.KeyDown(kLeft);
  view.MoveOrTurn();
  EXPECT_EQ(view.maze.PlayerAngle, 0);
  EXPECT_EQ(view.maze.PlayerX, 300 + view.maze.CosTable[0] * 10);
  EXPECT_EQ(view.maze.PlayerY, 300 + view.maze.SinTable[0] * 10);
  view.KeyDown(kDown);
  view.MoveOrTurn();
  view.MoveOrTurn();
  EXPECT_LT(view.maze.PlayerX, 300);
  view.KeyUp(kDown);
  view.KeyUp(kUp);
  view.MoveOrTurn();
  EXPECT_EQ(view.maze.PlayerAngle, 1920);
}

TEST_F(ViewTest, AStepIntoAWallIsUndoneInTheSameFrame) {
  view.maze.Map(2, 1) = 1;
  view.maze.PlayerX = 128;
  view.maze.PlayerY = 128;
  view.maze.PlayerAngle = 1440;  // facing the wall of cell (2, 1)
  view.KeyDown(kUp);
  view.MoveOrTurn();
  // Undone by adding the step back, in single precision: the cell stays (2, 2)
  // and the position moves by less than the precision of its digits.
  volatile float step_x = view.maze.CosTable[1440] * 10;
  volatile float moved_x = 128 + step_x;
  EXPECT_EQ(view.maze.PlayerX, moved_x - step_x);
  EXPECT_NEAR(view.maze.PlayerX, 128, 1e-4);
  EXPECT_EQ(view.maze.PlayerY, 128);
  view.KeyUp(kUp);
  view.KeyDown(kDown);  // backwards is free
  view.MoveOrTurn();
  EXPECT_EQ(view.maze.PlayerY, 128 - view.maze.SinTable[1440] * 10);
}

TEST_F(ViewTest, SpaceActsOnlyWhenReleased) {
  view.KeyDown(kSpace);
  EXPECT_FALSE(view.dMap);
  view.KeyUp(kSpace);
  EXPECT_TRUE(view.dMap);
  view.KeyUp(kSpace);
  EXPECT_FALSE(view.dMap);
}

// The whole program on a host that hands one event through at a time: a held
// Escape leaves the frame loop running until the events run out (which closes
// the window); its release ends the program at once, with the events after it
// never handed through.
TEST(EscapeTest, EndsTheProgramOnlyWhenReleased) {
  using Kind = platform::InputEvent::Kind;
  const platform::InputEvent enter_down{Kind::kKeyDown, platform::keys::kEnter}, enter_up{Kind::kKeyUp, platform::keys::kEnter};
  const platform::InputEvent esc_down{Kind::kKeyDown, platform::keys::kEscape}, esc_up{Kind::kKeyUp, platform::keys::kEscape};
  const platform::InputEvent other{Kind::kKeyDown, platform::KeyForCharacter('a')};
  struct Case {
    const char* what;
    std::deque<platform::InputEvent> events;
    std::size_t left;
  };
  const Case cases[] = {
      {"held", {enter_down, enter_up, esc_down, other, other, other}, 0},
      {"released", {enter_down, enter_up, esc_down, esc_up, other, other, other}, 3},
  };
  for (const Case& c : cases) {
    platform::TestHost host;
    host.events = c.events;
    platform::Machine machine(host);
    try {
      RunMazeWindow(machine, MAZE_WINDOW_DATA_DIR);
    } catch (const platform::ProgramEnded&) {
    } catch (const platform::ProgramClosed&) {
    }
    EXPECT_EQ(host.events.size(), c.left) << c.what;
  }
}

// The 640 x 480 view with the shipped files.
class MapPanelTest : public ::testing::TestWithParam<std::array<float, 3>> {
 protected:
  void SetUp() override {
      const std::string folder = MAZE_WINDOW_DATA_DIR;
    view.maze.LoadMap(folder + "\\Map2.dat", false);
    view.display.InitDisplay(view, 640, 480, 16);
    ASSERT_TRUE(view.display.LoadSurface(folder + "\\wall.bmp", 64, 64));
    ASSERT_TRUE(view.display.LoadSurface(folder + "\\cloud2.bmp", 320, 200));
    view.maze.BuildTables();
  }
  platform::TestHost host;
  platform::Machine machine{host};
  platform::forms::Application app{machine, MAZE_WINDOW_DATA_DIR};
  FrmMazewalk view{app};
};

// Rays that end on the same point share one line: drawing every ray's line
// once more over the frame changes nothing.
TEST_P(MapPanelTest, EveryRayHasItsLineOnThePanel) {
  const auto [x, y, a] = GetParam();
  view.maze.PlayerX = x;
  view.maze.PlayerY = y;
  view.maze.PlayerAngle = static_cast<int16_t>(a);
  view.DrawFrame();
  Surface all = view.display.back_buffer();
  const int from_x = static_cast<int>(std::lrint(x)) / 2 + 320;
  const int from_y = static_cast<int>(std::lrint(y)) / 2 + 160;
  for (int c = 0; c < kViewColumns; ++c) {
    platform::forms::DrawLine(all, from_x, from_y, view.maze.RayEndX[c] + 320, view.maze.RayEndY[c] + 160,
                              Rgb565(0, 255, 0));
  }
  const Surface& frame = view.display.back_buffer();
  for (int py = 0; py < 480; ++py) {
    for (int px = 0; px < 640; ++px) ASSERT_EQ(frame.Pixel(px, py), all.Pixel(px, py)) << px << "," << py;
  }
}

INSTANTIATE_TEST_SUITE_P(Poses, MapPanelTest,
                         ::testing::Values(std::array<float, 3>{128, 128, 480}, std::array<float, 3>{100.5f, 330.25f, 1000},
                                           std::array<float, 3>{330, 200, 0}, std::array<float, 3>{128, 128.1f, 1440},
                                           std::array<float, 3>{360, 460, 1905}));

// --- Whole runs through the headless host ---------------------------------

HeadlessRun RunMaze(const std::vector<std::string>& args) {
  return RunHeadless({"maze_window", MAZE_WINDOW_DATA_DIR, &RunMazeWindow}, args);
}

uint16_t DumpPixel(const std::vector<uint8_t>& dump, int width, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 2;
  return static_cast<uint16_t>(dump[i] | (dump[i + 1] << 8));
}

const char* kWalk = "+up wait:20 -up +right wait:10 -right esc";

struct Mode {
  const char* name;
  const char* menu_keys;
  std::size_t dump_size;
};

class WholeRunTest : public ::testing::TestWithParam<Mode> {};

TEST_P(WholeRunTest, AWalkGivesTheSamePictureEveryTime) {
  const Mode m = GetParam();
  const std::string walk = std::string(m.menu_keys) + " " + kWalk;
  const HeadlessRun first = RunMaze({"--keys", walk});
  const HeadlessRun second = RunMaze({"--keys", walk});
  const HeadlessRun start = RunMaze({"--keys", m.menu_keys});
  ASSERT_EQ(first.exit_status, 0) << first.error_output;
  EXPECT_EQ(first.error_output, "");
  ASSERT_EQ(first.dump.size(), m.dump_size);
  EXPECT_EQ(first.dump, second.dump);
  ASSERT_EQ(start.exit_status, 0) << start.error_output;
  ASSERT_EQ(start.dump.size(), m.dump_size);
  EXPECT_NE(first.dump, start.dump) << "the walk moved the view";
}

INSTANTIATE_TEST_SUITE_P(Modes, WholeRunTest,
                         ::testing::Values(Mode{"full_screen", "enter", 320 * 200 * 2},
                                           Mode{"with_map", "tab enter", 640 * 480 * 2}),
                         [](const auto& info) { return info.param.name; });

TEST(WholeRun, TheMapPanelShowsTheStartPositionTexts) {
  const HeadlessRun run = RunMaze({"--keys", "tab enter"});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  ASSERT_EQ(run.dump.size(), 614400u);
  Surface want(320, 48);
  const uint16_t green = Rgb565(0, 255, 0);
  platform::forms::DrawText(want, 0, 0, "Beobachter X:128", green);
  platform::forms::DrawText(want, 0, 16, "Beobachter Y:128", green);
  platform::forms::DrawText(want, 0, 32, "Beobachter Richtung:90 Grad", green);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(DumpPixel(run.dump, 640, 320 + x, y), want.Pixel(x, y)) << x << "," << y;
    }
  }
  // The map: cell (0, 0) a red square with a black outline, cell (2, 2) black.
  EXPECT_EQ(DumpPixel(run.dump, 640, 320 + 16, 160 + 16), Rgb565(255, 0, 0));
  EXPECT_EQ(DumpPixel(run.dump, 640, 320, 160), 0);
  EXPECT_EQ(DumpPixel(run.dump, 640, 320 + 64 + 20, 160 + 64 + 28), 0);
  // Below the view, left of the map: black.
  EXPECT_EQ(DumpPixel(run.dump, 640, 100, 300), 0);
}

TEST(WholeRun, SpaceShowsTheMinimapOnlyInTheFullScreenView) {
  const HeadlessRun plain = RunMaze({"--keys", "enter wait:1"});
  const HeadlessRun with_map = RunMaze({"--keys", "enter space wait:1"});
  ASSERT_EQ(with_map.exit_status, 0) << with_map.error_output;
  ASSERT_EQ(with_map.dump.size(), 128000u);
  EXPECT_EQ(DumpPixel(with_map.dump, 320, 299, 0), Rgb565(0, 255, 0));  // cell (0, 0), a wall
  EXPECT_EQ(DumpPixel(with_map.dump, 320, 301, 2), Rgb565(255, 0, 0));  // the player's cell (2, 2)
  EXPECT_NE(DumpPixel(plain.dump, 320, 299, 0), Rgb565(0, 255, 0));
  EXPECT_NE(DumpPixel(plain.dump, 320, 301, 2), Rgb565(255, 0, 0));
  // In the map view Space changes nothing to see.
  const HeadlessRun map_plain = RunMaze({"--keys", "tab enter wait:1"});
  const HeadlessRun map_space = RunMaze({"--keys", "tab enter space wait:1"});
  EXPECT_EQ(map_plain.dump, map_space.dump);
}

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Map.dat", "Map2.dat", "wall.bmp", "cloud2.bmp"}) {
      fs::copy_file(fs::path(MAZE_WINDOW_DATA_DIR) / name, folder_ / name);
    }
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary | std::ios::trunc) << text;
  }
  std::string Dos(const std::string& name) const { return folder_.string() + "\\" + name; }
  TestFolder temp_{"maze_window_data_"};
  const fs::path& folder_ = temp_.path();
};

TEST_F(DataFolderTest, TheFilesOfTheDataFolderAreUsed) {
  // An empty square room: from the start the view looks far down the room.
  std::string map;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) map += (x == 0 || y == 0 || x == 9 || y == 9) ? "1 " : "0 ";
  }
  // The shipped map goes; the room takes its place under a name of other case.
  fs::remove(folder_ / "Map2.dat");
  Write("MAP2.DAT", map);
  const HeadlessRun own = RunMaze({"--data", folder_.string(), "--keys", "tab enter"});
  const HeadlessRun shipped = RunMaze({"--keys", "tab enter"});
  ASSERT_EQ(own.exit_status, 0) << own.error_output;
  ASSERT_EQ(own.dump.size(), 614400u);
  EXPECT_NE(own.dump, shipped.dump);
  // Cell (1, 1) of the panel's map is free in this room.
  EXPECT_EQ(DumpPixel(own.dump, 640, 320 + 32 + 16, 160 + 32 + 8), 0);
}

struct BadData {
  const char* name;
  const char* file;
  const char* contents;  // nullptr: the file is removed
  const char* menu_keys;
  const char* error;
};

class BadDataTest : public DataFolderTest, public ::testing::WithParamInterface<BadData> {};

TEST_P(BadDataTest, EndsWithOneLineNamingTheFile) {
  const BadData b = GetParam();
  if (b.contents == nullptr) {
    fs::remove(folder_ / b.file);
  } else {
    Write(b.file, b.contents);
  }
  const HeadlessRun run = RunMaze({"--data", folder_.string(), "--keys", b.menu_keys});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.error_output, "maze_window: " + std::string(b.error) + ": " + Dos(b.file) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadDataTest,
    ::testing::Values(BadData{"missing_map", "Map.dat", nullptr, "enter", "File not found"},
                      BadData{"short_map", "Map2.dat", "1,1,1", "tab enter", "Input past end of file"},
                      BadData{"bad_number", "Map.dat", "1,1,zwei", "enter", "Bad number"},
                      BadData{"overflow", "Map2.dat", "1,99999", "tab enter", "Overflow"},
                      BadData{"missing_wall", "wall.bmp", nullptr, "enter", "File not found"},
                      BadData{"broken_background", "cloud2.bmp", "no picture", "tab enter", "Bad file format"}),
    [](const auto& info) { return info.param.name; });

// Esc on the menu closes it as its close button does: the run ends there,
// before the Enter after it chooses a view.
TEST(WholeRun, EscOnTheMenuEndsTheProgram) {
  const HeadlessRun run = RunMaze({"--keys", "esc enter wait:5"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.error_output, "");
  EXPECT_TRUE(run.dump.empty()) << "a view was set up: dumped " << run.dump.size() << " bytes";
}

TEST(WholeRun, ClosingTheMenuWithoutAChoiceEndsCleanly) {
  const HeadlessRun run = RunMaze({"--keys", "tab"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.error_output, "");
  // No display was set up, so there is no 16-bit picture to dump (the menu is a window, not a display).
  EXPECT_TRUE(run.dump.empty()) << "dumped " << run.dump.size() << " bytes";
}

}  // namespace
}  // namespace maze_window
