// The run time of the DOS programs' compiler, on top of the machine: screen
// modes, drawing on the screen, text output with the built-in 8 x 8 font,
// keyboard and waits, and ending the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace platform {

enum class LineEnd { kNo, kYes };

class Runtime {
 public:
  explicit Runtime(Machine& machine) : machine_(machine) {}

  Machine& machine() { return machine_; }
  Page& screen() { return machine_.video(); }

  // --- Screen modes ---------------------------------------------------------
  // 320 x 200 x 256: default palette, screen colour 0, text cursor home.
  void SetGraphicsMode();
  void SetTextMode();

  // --- Drawing on the screen ------------------------------------------------
  // Colours count with their low byte. Whatever lies outside 0..319 x 0..199
  // is left out pixel by pixel.
  void Pixel(int16_t x, int16_t y, int colour);
  // Both end points drawn; real end points are rounded half to even first.
  void Line(float x1, float y1, float x2, float y2, int colour);
  // Filled box, both corners included, in either order.
  void Box(float x1, float y1, float x2, float y2, int colour);
  // A closed ring of pixels around the centre (square pixels).
  void Circle(int16_t x, int16_t y, int16_t radius, int colour);
  // Every pixel connected to (x, y) through pixels not of the border colour
  // (four neighbours) takes the fill colour. A border of -1 is the fill colour.
  void FloodFill(int16_t x, int16_t y, int fill, int border = -1);
  // Clears the screen to colour 0 and puts the text cursor home.
  void ClearScreen();

  // --- Text -----------------------------------------------------------------
  // 40 x 25 cells of 8 x 8 pixels; row and column count from 1.
  void MoveCursor(int row, int column);
  // Code page 437 bytes in colour 15 on the cell's background (colour 0),
  // continuing on the next row past column 40 and scrolling at the bottom.
  void Print(std::string_view cp437, LineEnd end = LineEnd::kYes);
  // A blank before a non-negative number (a minus sign otherwise), one after.
  void PrintNumber(int16_t value, LineEnd end = LineEnd::kYes);
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }

  // --- Keyboard, timer, random numbers, end ----------------------------------
  std::string ReadKey() { return machine_.ReadKey(); }
  std::string WaitForKey() { return machine_.WaitForKey(); }
  float Timer() { return machine_.Timer(); }
  float Rnd() { return machine_.Rnd(); }
  void Randomize(double seed) { machine_.Randomize(seed); }
  [[noreturn]] void End();

 private:
  void PutCharacter(uint8_t code);
  // The midpoint circle's points, put(x, y) for each of its eight octants.
  template <class Put>
  static void WalkRing(int16_t cx, int16_t cy, int16_t radius, Put put);
  void NewLine();

  Machine& machine_;
  int row_ = 1;
  int column_ = 1;
};

// The DOS programs' entry: the host makes the machine and the run time and
// calls it; the program ends when it returns.
using DosProgram = void (*)(Runtime&);

}  // namespace platform
