// The options every program understands.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/machine_clock.h"

namespace platform::host {

// --speed max: the machine as fast as the host allows.
inline constexpr double kMaxSpeed = MachineClock::kUnpaced;

struct Options {
  bool headless = false;
  std::string keys;                 // the key script, as given
  std::string shot;                 // PNG at the end
  std::string dump;                 // raw picture at the end
  std::string shots;                // folder for 000.png, 000.raw, ...
  std::optional<double> time;       // the timer's start
  std::vector<std::pair<char, std::string>> drives;  // --drive L=DIR, upper-case letters
  std::string data;                 // maze_window's folder
  std::string record;               // animated GIF
  double speed = 1;                 // the machine's pace against the period PC; kMaxSpeed unpaced
  const PeriodMachine* machine = &kDefaultMachine;  // --machine NAME: the PC whose costs are kept
  bool window = false;
  bool fullscreen = false;
  int scale = 0;                    // 0: the host's choice
  bool help = false;
};

// Parses argv[1..]; on an unknown option, a missing value or a bad number
// returns nothing and sets `error` to a one-line reason.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);

// The usage text for the program.
std::string UsageText(const std::string& program_name);

}  // namespace platform::host
