// maze_window's main: the host runs the program with the folder of its map
// and picture files (--data, else the data folder it came with).
#include "maze/maze_window/maze_window.h"
#include "platform/host/main.h"
#include "platform/host/sdl_bitmap_reader.h"

int main(int argc, char** argv) {
  platform::host::UseSdlBitmapReader();
  return platform::host::RunProgram(
      argc, argv, "maze_window", MAZE_WINDOW_DATA_DIR,
      [](platform::Machine& machine, const platform::host::Options& options) {
        maze_window::RunMazeWindow(machine, options.data.empty() ? MAZE_WINDOW_DATA_DIR : options.data);
      });
}
