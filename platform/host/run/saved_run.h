// A saved run (--save-run, Ctrl+F6, --replay): a text file that says what
// reached the machine from outside, and when, so that a replay is exact.
//
//   pagedemos-run 1                 the format and its version
//   program backstage               the program
//   machine 486dx2-66               the period machine, and the speed it started at
//   speed 1
//   start 43200.5                   the timer's seconds since midnight at the clock's 0
//   0.250000000 key a               from here on an event a line: the machine clock's
//   0.262000000/1 event down esc      seconds at the host's call, "/N" for the call after
//   1.000000000 wait 3.500000000      N others at that time, then what happened there
//   9.000000000 end
//
// Blank lines and lines starting with '#' are passed over. The events, in the
// order they happened:
//   key NAME                 a key into the keyboard buffer (the names of --keys)
//   event down|up NAME       a key event handed through (the windowed system's)
//   event press X Y N        the left button pressed at pixel (X, Y), N clicks
//   event release X Y        the left button released
//   event wheel N            the wheel turned N notches
//   mouse ...                the same events for the mouse driver of a DOS program
//   wait|idle|catch-up T     the clock moved on to T from outside the machine: a
//                            wait for a key, an idle sleep, a host that fell behind
//   idles N                  this call and the N - 1 calls right after it each
//                            idled to the next scan-out (a look that found nothing)
//   speed N|max              the machine's speed from here on
//   pause, step, resume      the window paused, stepped to the next scan-out, went on
//                            (the clock stood; nothing for a replay to do)
//   end                      the run was closed or saved here: a replay ends here
//   exit                     the program ended by itself, its clock at the time
//                            (no call): a replay runs to it, and no further
//
// A file holds at most kMaxSavedRunBytes and a line kMaxSavedRunLine
// characters; times lie below the clock's end. A replay that runs out of
// events before an end or an exit ends one scan-out after its last one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/keys.h"

namespace platform::host {

inline constexpr int kSavedRunVersion = 1;
// The bounds of a saved run's text, and of one line of it.
inline constexpr std::size_t kMaxSavedRunBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxSavedRunLine = 4096;

// A host's call into which the machine's input came: the clock's time, and how
// many calls came before it at that same time (a look that charged nothing).
struct CallPoint {
  int64_t time = 0;
  uint32_t call = 0;
  friend auto operator<=>(const CallPoint&, const CallPoint&) = default;
};

struct RunEvent {
  enum class Kind { kKey, kEvent, kMouse, kWait, kIdle, kIdles, kCatchUp, kSpeed, kPause, kStep, kResume, kEnd, kExit };
  CallPoint at;
  Kind kind = Kind::kKey;
  Key key;             // kKey
  InputEvent input;    // kEvent, kMouse
  int64_t to = 0;      // kWait, kIdle, kCatchUp: the clock's new time
  uint32_t calls = 0;  // kIdles: the calls that idled, from this one on
  double speed = 1;    // kSpeed: MachineClock::kUnpaced for max

  bool MovesClock() const { return kind == Kind::kWait || kind == Kind::kIdle || kind == Kind::kCatchUp; }
};

struct SavedRun {
  std::string program;
  std::string machine;     // a period machine's name
  double speed = 1;        // MachineClock::kUnpaced for max
  double start = 0;        // seconds since midnight at the clock's 0
  std::vector<RunEvent> events;
};

// The file's text.
std::string FormatSavedRun(const SavedRun& run);

// A time of the machine's clock as the file writes it: seconds with nine decimals.
std::string SecondsText(int64_t nanoseconds);

// Reads a run's text a line at a time, keeping only the events.
class SavedRunReader {
 public:
  // Takes the next line (without its newline); false, with `error` "line N:
  // reason", for a bad line, a time going backwards, an unknown key, a machine
  // that is not one, a line or a text past its bound.
  bool TakeLine(std::string_view line, std::string& error);
  // The run read; nothing, with `error`, when its header is not whole.
  std::optional<SavedRun> Finish(std::string& error);

 private:
  bool Fail(const std::string& reason, std::string& error) const;
  bool TakeEvent(const std::vector<std::string_view>& words, std::string& error);

  SavedRun run_;
  bool versioned_ = false;
  std::array<bool, 4> given_{};  // program, machine, speed, start
  CallPoint last_;
  int64_t reached_ = 0;  // the time the clock was moved on to
  bool ended_ = false;
  std::size_t lines_ = 0;
  std::size_t bytes_ = 0;
};

// The run of a file's text; nothing, with `error` "line N: reason", for a bad
// line, a time going backwards, an unknown key, a machine that is not one.
std::optional<SavedRun> ParseSavedRun(std::string_view text, std::string& error);

// Reads and parses the file a line at a time; nothing, with `error` a one-line reason naming it.
std::optional<SavedRun> ReadSavedRun(const std::filesystem::path& path, std::string& error);

// Writes the file whole or not at all; throws std::runtime_error with a one-line reason.
void WriteSavedRun(const std::filesystem::path& path, const SavedRun& run);

}  // namespace platform::host
