// maze_window: a menu of two views, then a textured first-person walk through
// a maze read from the program's folder, on an exclusive 16-bit display.
#pragma once

#include <string>

#include "maze/maze_window/dererori.h"
#include "maze/maze_window/display/display.h"
#include "platform/forms/forms.h"
#include "platform/machine/machine.h"

namespace maze_window {

class FrmMazewalk;

// The menu: two buttons, one for each view.
class FrmMenu : public platform::forms::Form {
 public:
  FrmMenu(platform::forms::Application& app, FrmMazewalk& view);

  // The system's own names, kept on purpose.
  platform::forms::Button Command1;  // the full-screen 320 x 200 view
  platform::forms::Button Command2;  // the 640 x 480 view with the map panel

 private:
  void Command1_Click();
  void Command2_Click();

  FrmMazewalk& view_;
};

// The view form: it owns the frame loop and the map views.
class FrmMazewalk : public platform::forms::Form {
 public:
  explicit FrmMazewalk(platform::forms::Application& app);

  // Left, Right, Up and Down held; the 320 x 200 view's minimap shown (Space).
  // dMap and the others are the system's own names, kept on purpose.
  bool lkey = false;
  bool rkey = false;
  bool ukey = false;
  bool dkey = false;
  bool dMap = false;
  bool FullScreen = false;

  Dererori maze;
  Display display;

  // What a menu button sets up: the full-screen 320 x 200 view or the
  // 640 x 480 one, with its map, the display and its two pictures.
  void SetUpView(bool full_screen);

  void Load() override;
  void QueryUnload() override;
  void KeyDown(int key_code) override;
  void KeyUp(int key_code) override;

  // The frame loop; never returns.
  [[noreturn]] void main();
  // Steps 1 to 3 of a frame: background, walls and map view into the back buffer.
  void DrawFrame();
  // Step 5: at most one move or turn, the first held key of Down, Up, Left, Right.
  void MoveOrTurn();
  // Drawmap: the map panel of the 640 x 480 view; Drawmap2: the minimap of the
  // 320 x 200 view. The system's own names, kept on purpose.
  void Drawmap();
  void Drawmap2();

 private:
  // Walks `sign` times ten units along the view, undone in a wall cell.
  void Walk(float sign);
  bool IsWall(float x, float y) const;

  FrmMenu menu_;
};

// The program: `folder` is its folder (App.Path).
void RunMazeWindow(platform::Machine& machine, const std::string& folder);

}  // namespace maze_window
