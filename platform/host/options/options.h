// The options every program understands.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
  std::string dump_pages;           // folder for the program's pages and block buffers at the end
  std::optional<double> time;       // the timer's start
  std::vector<std::pair<char, std::string>> drives;  // --drive L=DIR, upper-case letters
  std::string data;                 // maze_window's folder
  std::string record;               // animated GIF
  std::string save_run;             // the run's events at the end (saved_run.h)
  std::string replay;               // a saved run to play back
  double speed = 1;                 // the machine's pace against the period PC; kMaxSpeed unpaced
  const PeriodMachine* machine = &kDefaultMachine;  // --machine NAME: the PC whose costs are kept
  bool speed_given = false;         // --speed and --machine were given (a replay obeys them)
  bool machine_given = false;
  double replay_pace = 1;           // with --replay: how fast it is shown against the kept run (kMaxSpeed unpaced)
  bool window = false;
  bool fullscreen = false;
  int scale = 0;                    // 0: the host's choice
  bool help = false;
  bool version = false;
};

// One option of every program, as the parser reads it and the usage text shows it.
struct OptionSpec {
  std::string_view name;        // "--shot"
  std::string_view alias = {};  // another spelling ("-h"), or empty
  std::string_view value = {};  // the value's name in the usage text ("FILE"); empty for a flag
  bool empty_value = false;  // an empty value is a value (a key script), not a missing one
  // Takes the value (empty for a flag) into `options`; on a bad one false with
  // `reason` set, which the parser puts after the option's name.
  bool (*take)(const std::string& value, Options& options, std::string& reason) = nullptr;
  std::string usage = {};  // its lines of the usage text, without their indent
};

// A speed as --speed and a saved run give it: a plain decimal number from
// 0.001 to 1000 (bounds read exactly on the digits), or "max" (kMaxSpeed).
std::optional<double> ParseSpeedValue(std::string_view text);

// The options, in the order of the usage text.
std::span<const OptionSpec> OptionTable();

// Parses argv[1..]; on an unknown option, a missing value, a bad number, an
// output place that cannot be written or options that exclude each other
// returns nothing and sets `error` to a one-line reason, outside text in it
// quoted (outside_text.h). An output that would write over or remove what the
// run reads is one that cannot be written: the --replay file, or a file
// already in a --drive or --data folder or in `data_folder`, the program's.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error,
                                    const std::string& data_folder = "");

// What a program's keys do, a "key: what it does" text each (its record's KEYS).
using ProgramKeys = std::span<const std::string_view>;

// The window's own keys, the same in every program, as "key: what it does"
// texts: they never reach the program.
ProgramKeys WindowKeys();

// The speed `steps` steps up (or down, when negative) the ladder of the
// window's speed keys: a quarter, a half, 1, 2, 4, max; it stays at its ends.
double SteppedSpeed(double speed, int steps);
// A speed as the title and the help say it: "max", "2", "0.25".
std::string SpeedText(double speed);

// A "key: what it does" text broken at blanks into lines of at most `columns`
// characters; the lines after the first are indented under the text after
// the key (by 2 when the key is long), a word longer than a line is cut.
std::vector<std::string> WrapKeyText(std::string_view text, std::size_t columns);

// The usage text for the program: its options, then its keys and the window's.
std::string UsageText(const std::string& program_name, ProgramKeys program_keys = {});

// --version's line: "mazewalk (pagedemos) 0.1, commit a4ca183\n", the
// commit the build was made from (", modified" after it when the checkout
// differed from it), or the version alone where it was not known.
std::string VersionText(const std::string& program_name);

}  // namespace platform::host
