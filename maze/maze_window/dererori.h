// The Dererori module of maze_window: the player's state, the map, the angle
// tables and the ray caster that draws the textured first-person view.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "maze/maze_window/display/display.h"

namespace maze_window {

// One angle unit is 1/1920 of a turn; the tables have an entry for 0 to 1920.
inline constexpr int kAngleUnits = 1920;
inline constexpr int kTableSize = kAngleUnits + 1;
inline constexpr int kMapWidth = 321;   // Map(x, y): x from 0 to 320
inline constexpr int kMapHeight = 201;  // y from 0 to 200
inline constexpr int kViewColumns = 320;

// The longest half height of a slice: 100 + half stays within 16 bits.
inline constexpr int32_t kMaxHalfHeight = 32667;

// Dererori and the names of its state and routines (PlayerX, Map, CastRays,
// ...) are the system's own names, kept on purpose.
struct Dererori {
  // Player state: world units (a cell is 64 x 64), angle in angle units.
  float PlayerX = 128;
  float PlayerY = 128;
  int16_t PlayerAngle = 480;

  int16_t MapSize = 0;

  std::array<float, kTableSize> TanTable{};
  std::array<float, kTableSize> InvTanTable{};
  std::array<float, kTableSize> CosTable{};
  std::array<float, kTableSize> InvCosTable{};
  std::array<float, kTableSize> SinTable{};
  std::array<float, kTableSize> StepYTable{};
  std::array<float, kTableSize> StepXTable{};

  // Where each column's ray ended, halved.
  std::array<int16_t, kViewColumns> RayEndX{};
  std::array<int16_t, kViewColumns> RayEndY{};

  // Map(x, y), the only way to the map; the cell must lie in the 321 x 201 array.
  int16_t& Map(int x, int y) { return cells_[static_cast<std::size_t>(y) * kMapWidth + x]; }
  int16_t Map(int x, int y) const { return cells_[static_cast<std::size_t>(y) * kMapWidth + x]; }
  static bool InMap(int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < kMapWidth && y < kMapHeight; }

  // Fills the square of MapSize x MapSize cells (20 for the full-screen view,
  // else 10) from a map text in a Windows-style path, row by row.
  void LoadMap(std::string_view path, bool full_screen);
  void BuildTables();
  // The table index of the first column's ray for the angle a.
  static int FirstRayIndex(int a);
  // Draws the 320 wall columns into the back buffer and records the ray ends.
  void CastRays(Display& display);
  // The wall strip of each column, recording the ray ends; CastRays draws them.
  std::array<WallStrip, kViewColumns> CastStrips();

 private:
  std::vector<int16_t> cells_ = std::vector<int16_t>(kMapWidth * kMapHeight, 0);  // row by row
};

}  // namespace maze_window
