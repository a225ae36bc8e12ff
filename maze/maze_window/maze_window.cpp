/*
 * Runs the maze walk as an endless frame loop started from the view form's Load. RunMazeWindow
 * hands that form to the application, Load shows the menu modally, and the clicked button loads
 * map, display and pictures before the loop begins. Each pass draws and flips a frame, then makes
 * at most one move or turn. Arrow-key events only set flags that MoveOrTurn reads, so a press
 * handed through in DoEvents moves the player one pass later.
 */
#include "maze/maze_window/maze_window.h"

#include <algorithm>
#include <cmath>

#include "common/rounding.h"
#include "platform/forms/number_text.h"
#include "platform/machine/keys.h"

namespace maze_window {

namespace {

// In units of 1920 to the circle, so one step is 2.8125 degrees.
constexpr int kTurnStep = 15;
// In map units, 64 to a cell: a step straight at a wall is too short to jump over it.
constexpr float kWalkStep = 10;

// A map value as a colour intensity: 255 times the value, held to 0..255.
int Intensity(int16_t value) { return std::clamp(value * 255, 0, 255); }

}  // namespace

// --- The menu -----------------------------------------------------------------

FrmMenu::FrmMenu(platform::forms::Application& app, FrmMazewalk& view) : Form(app), view_(view) {
  caption = "Reveravido";
  left = 60;
  top = 345;
  width = 2910;
  height = 2040;
  Command1 = {"Full-Screen Reveravido (320x200)", 240, 240, 2415, 735, [this] { Command1_Click(); }};
  Command2 = {"Reveravido mit 2D-Karte (640x480)", 240, 1080, 2415, 735, [this] { Command2_Click(); }};
  // The order matters to the keyboard: Enter alone picks the first button, Tab and Enter the
  // second.
  AddButton(Command1);
  AddButton(Command2);
}

void FrmMenu::Command1_Click() {
  app().Unload(*this);
  view_.SetUpView(true);
}

void FrmMenu::Command2_Click() {
  app().Unload(*this);
  view_.SetUpView(false);
}

// --- The view form ------------------------------------------------------------

FrmMazewalk::FrmMazewalk(platform::forms::Application& app)
    : Form(app), display(app.machine()), menu_(app, *this) {
  caption = "Form1";
  left = 0;
  top = 0;
  width = 3135;
  height = 1965;
}

void FrmMazewalk::SetUpView(bool full_screen) {
  FullScreen = full_screen;
  maze.LoadMap(app().Path() + (full_screen ? "\\Map.dat" : "\\Map2.dat"), full_screen);
  display.InitDisplay(*this, full_screen ? 320 : 640, full_screen ? 200 : 480, 16);
  // Keep the load order: DrawFrame asks for the background, loaded second, as picture 2.
  display.LoadSurface(app().Path() + "\\wall.bmp", 64, 64);
  display.LoadSurface(app().Path() + "\\cloud2.bmp", 320, 200);
}

void FrmMazewalk::Load() {
  // The menu sets up the chosen view while it is shown.
  app().ShowModal(menu_, *this);
  maze.BuildTables();
  // A quarter circle (480 of 1920), shown as 90 degrees; 128 is two cells of 64, so the walk
  // starts in cell (2, 2).
  maze.PlayerAngle = 480;
  maze.PlayerX = 128;
  maze.PlayerY = 128;
  main();
}

void FrmMazewalk::main() {
  // No condition ends the loop; it is left by an exception, such as the ProgramEnded and
  // ProgramClosed that the tests catch.
  for (;;) {
    DrawFrame();
    display.FlipScreen();
    MoveOrTurn();
    app().DoEvents();
  }
}

void FrmMazewalk::DrawFrame() {
  // The background goes first because the walls are drawn over it, and the rays are cast before
  // Drawmap reads their end points.
  display.BlitPicture(2, 0, 0, false);
  maze.CastRays(display);
  if (!FullScreen) {
    Drawmap();
  } else if (dMap) {
    Drawmap2();
  }
}

void FrmMazewalk::QueryUnload() {
  app().Unload(*this);
  display.CloseDisplay();
  app().End();
}

void FrmMazewalk::KeyDown(int key_code) {
  switch (key_code) {
    case platform::kVkLeft: lkey = true; break;
    case platform::kVkRight: rkey = true; break;
    case platform::kVkUp: ukey = true; break;
    case platform::kVkDown: dkey = true; break;
    default: break;
  }
}

void FrmMazewalk::KeyUp(int key_code) {
  switch (key_code) {
    case platform::kVkLeft: lkey = false; break;
    case platform::kVkRight: rkey = false; break;
    case platform::kVkUp: ukey = false; break;
    case platform::kVkDown: dkey = false; break;
    case platform::kVkEscape: app().Unload(*this); break;
    // Toggled on release, so repeated key-down events while Space is held cannot make the minimap
    // flicker.
    case platform::kVkSpace: dMap = !dMap; break;
    default: break;
  }
}

void FrmMazewalk::MoveOrTurn() {
  if (dkey) {
    Walk(-1);
  } else if (ukey) {
    Walk(1);
  } else if (lkey) {
    maze.PlayerAngle = static_cast<int16_t>(maze.PlayerAngle - kTurnStep);
    // The angle indexes the sine and cosine tables, so it must stay within 0..1920, both ends
    // included: 15 turns left to 0, then 1920, then 1905.
    if (maze.PlayerAngle < 0) maze.PlayerAngle = kAngleUnits;
  } else if (rkey) {
    maze.PlayerAngle = static_cast<int16_t>(maze.PlayerAngle + kTurnStep);
    if (maze.PlayerAngle > kAngleUnits) maze.PlayerAngle = 0;
  }
}

// Only the sign of `sign` counts, not its size. A blocked step is taken back on both axes, so the
// player does not slide along walls. The undo is float arithmetic, not a saved position, and may
// differ in the last digits.
void FrmMazewalk::Walk(float sign) {
  const float c = maze.CosTable[maze.PlayerAngle];
  const float s = maze.SinTable[maze.PlayerAngle];
  const float step_x = c * kWalkStep;
  const float step_y = s * kWalkStep;
  if (sign > 0) {
    maze.PlayerX = maze.PlayerX + step_x;
    maze.PlayerY = maze.PlayerY + step_y;
    if (IsWall(maze.PlayerX, maze.PlayerY)) {
      maze.PlayerX = maze.PlayerX - step_x;
      maze.PlayerY = maze.PlayerY - step_y;
    }
  } else {
    maze.PlayerX = maze.PlayerX - step_x;
    maze.PlayerY = maze.PlayerY - step_y;
    if (IsWall(maze.PlayerX, maze.PlayerY)) {
      maze.PlayerX = maze.PlayerX + step_x;
      maze.PlayerY = maze.PlayerY + step_y;
    }
  }
}

// A cell outside the map array counts as a wall, so the player never leaves it.
bool FrmMazewalk::IsWall(float x, float y) const {
  // Rounded before the division: 127.6 becomes 128 and cell 2, while 127.4 is still cell 1. InMap
  // must come before Map in the test below to guard the index.
  const int64_t cx = RoundToInt32(x) / 64;
  const int64_t cy = RoundToInt32(y) / 64;
  return !Dererori::InMap(cx, cy) || maze.Map(static_cast<int>(cx), static_cast<int>(cy)) != 0;
}

void FrmMazewalk::Drawmap() {
  const float x = maze.PlayerX;
  const float y = maze.PlayerY;
  const int a = maze.PlayerAngle;

  display.SetFillStyle(0);
  display.SetFillColor(0, 0, 0);
  // These two boxes repaint all but the 320 x 200 view at the top left, clearing the last frame's
  // texts and rays.
  display.DrawBox(0, 200, 640, 480);
  display.DrawBox(320, 0, 640, 200);

  display.SetForeColor(0, 255, 0);
  display.DrawText(320, 0, "Beobachter X:" + std::to_string(static_cast<int64_t>(std::floor(x))));
  display.DrawText(320, 16, "Beobachter Y:" + platform::forms::RealText(y));
  // Rounded down: 495 units are 92.8125 degrees and show as 92.
  const auto degrees = static_cast<int64_t>(std::floor(360.0 / 1920.0 * a));
  display.DrawText(320, 32, "Beobachter Richtung:" + std::to_string(degrees) + " Grad");

  display.SetForeColor(0, 0, 0);
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      // Map takes the column first, then the row. A cell is 32 pixels wide, half its 64 map units.
      display.SetFillColor(Intensity(maze.Map(j, i)), 0, 0);
      display.DrawBox(320 + 32 * j, 160 + 32 * i, 352 + 32 * j, 192 + 32 * i);
    }
  }

  display.SetForeColor(0, 255, 0);
  // Same half scale as the cells: position 128 lands at 384 across and 224 down. The ray ends are
  // already halved and need only the offset.
  const int from_x = RoundToInt32(x) / 2 + 320;
  const int from_y = RoundToInt32(y) / 2 + 160;
  for (int c = 0; c < kViewColumns; ++c) {
    // Neighbouring rays often end on the same halved point; the same line in
    // the same colour again would change nothing.
    if (c > 0 && maze.RayEndX[c] == maze.RayEndX[c - 1] && maze.RayEndY[c] == maze.RayEndY[c - 1]) continue;
    display.DrawLine(from_x, from_y, maze.RayEndX[c] + 320, maze.RayEndY[c] + 160);
  }
  // Boxes are outlined in the fore colour, so green left here would frame the next frame's panel.
  display.SetForeColor(0, 0, 0);
}

void FrmMazewalk::Drawmap2() {
  for (int i = 0; i < 20; ++i) {
    for (int j = 0; j < 20; ++j) {
      // Free cells are skipped, leaving the view visible between the walls.
      if (maze.Map(j, i) != 0) {
        display.SetForeColor(0, Intensity(maze.Map(j, i)), 0);
        display.DrawLine(299 + j, i, 300 + j, i);
      }
    }
  }
  // Drawn last so that the red mark stays on top, in the cell IsWall would compute for this
  // position.
  display.SetForeColor(255, 0, 0);
  const int cx = RoundToInt32(maze.PlayerX) / 64;
  const int cy = RoundToInt32(maze.PlayerY) / 64;
  display.DrawLine(cx + 299, cy, cx + 300, cy);
  display.SetForeColor(0, 0, 0);
}

// --- The program --------------------------------------------------------------

void RunMazeWindow(platform::Machine& machine, const std::string& folder) {
  // Declared before the view, which uses it, and so destroyed after it.
  platform::forms::Application app(machine, folder);
  FrmMazewalk view(app);
  app.Run(view);
}

}  // namespace maze_window
