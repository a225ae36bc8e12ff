/*
 * Turns a SavedRun into text and back, with a check on each line read. FormatSavedRun writes the
 * version line, four header lines and then one line an event. Reading goes through SavedRunReader:
 * TakeLine checks bounds and version, hands header lines to TakeHeader and event lines to
 * TakeEvent, which parses them and checks that time does not run backwards; Finish then gives up
 * the run. ParseSavedRun feeds it from memory and ReadSavedRun from a file in chunks. The writing
 * and parsing helpers come in pairs, so a change to one side of the format needs the same change
 * on the other.
 */
#include "platform/host/run/saved_run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/host/formats/picture_files.h"
#include "platform/host/options/options.h"
#include "platform/host/options/outside_text.h"
#include "platform/host/run/pacer.h"
#include "platform/machine/machine_clock.h"

namespace platform::host {

namespace {

constexpr std::string_view kMagic = "pagedemos-run";

struct KindName {
  RunEvent::Kind kind;
  std::string_view name;
};
// Serves both ways: NameOf looks up the word to write, ParseEvent the kind to read. A kind with no
// entry would be written as "?", which ParseEvent refuses, so a new kind needs a row here and a
// larger array size.
constexpr std::array<KindName, 13> kKindNames = {{{RunEvent::Kind::kKey, "key"},
                                                  {RunEvent::Kind::kEvent, "event"},
                                                  {RunEvent::Kind::kMouse, "mouse"},
                                                  {RunEvent::Kind::kWait, "wait"},
                                                  {RunEvent::Kind::kIdle, "idle"},
                                                  {RunEvent::Kind::kIdles, "idles"},
                                                  {RunEvent::Kind::kCatchUp, "catch-up"},
                                                  {RunEvent::Kind::kSpeed, "speed"},
                                                  {RunEvent::Kind::kPause, "pause"},
                                                  {RunEvent::Kind::kStep, "step"},
                                                  {RunEvent::Kind::kResume, "resume"},
                                                  {RunEvent::Kind::kEnd, "end"},
                                                  {RunEvent::Kind::kExit, "exit"}}};

std::string_view NameOf(RunEvent::Kind kind) {
  for (const KindName& named : kKindNames)
    if (named.kind == kind) return named.name;
  return "?";
}


// A call's time and, after others at that time, its number: "12.000000500/2".
std::string PointText(const CallPoint& at) {
  return SecondsText(at.time) + (at.call != 0 ? "/" + std::to_string(at.call) : "");
}

// "12", "12.5", "12.000000500": seconds to the nanosecond, below the clock's end.
std::optional<int64_t> ParseSeconds(std::string_view text) {
  // Without a point, substr(0, npos) takes the whole text. A point needs digits on both sides, so
  // "12." and ".5" are refused. Ten digits at most keep the sum below well inside 64 bits.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if (whole.empty() || whole.size() > 10 || (point != std::string_view::npos && (fraction.empty() || fraction.size() > 9)))
    return std::nullopt;
  int64_t nanoseconds = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    nanoseconds = nanoseconds * 10 + (c - '0');
  }
  // Still whole seconds at this step. The check has to come before the multiplication, which could
  // overflow for a ten-digit number such as 9999999999.
  if (nanoseconds > MachineClock::kEnd / kNanosecondsPerSecond) return std::nullopt;  // past the clock's end
  nanoseconds *= kNanosecondsPerSecond;
  int64_t part = 0;
  // Missing decimals count as zeros: for "12.5" the loop reads 5 and eight zeros, so part is
  // 500000000 and the result 12500000000.
  for (std::size_t i = 0; i < 9; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    part = part * 10 + (c - '0');
  }
  // The whole time, fraction and all: at the clock's end it stands, and a replay waiting there would wait for ever.
  if (part >= MachineClock::kEnd - nanoseconds) return std::nullopt;
  return nanoseconds + part;
}

// The whole text must be the number: "12x" stops early and fails, and from_chars takes no leading
// blank or plus sign. Both limits are included.
std::optional<int> ParseInt(std::string_view text, int low, int high) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

std::string RunSpeedText(double speed) {
  if (speed == MachineClock::kUnpaced) return "max";
  std::ostringstream text;
  // Seventeen significant digits tell any two doubles apart, so the speed can be read back
  // exactly.
  text.precision(17);
  text << speed;
  return text.str();
}

// The name of a key as --keys names it.
std::string KeyName(const Key& key) {
  static constexpr std::array<std::string_view, 13> kNames = {"esc",  "enter", "space", "tab",  "backspace",
                                                              "up",   "down",  "left",  "right", "home",
                                                              "end",  "pgup",  "pgdn"};
  // Names are tried before characters, since a key with a name of its own may also carry an ASCII
  // code. A plain character must lie above the blank: a blank written as itself would be lost when
  // Words splits the line, so that key goes by "space".
  for (std::string_view name : kNames)
    if (KeyForName(name) == key) return std::string(name);
  for (int n = 1; n <= 12; ++n)
    if (keys::Function(n) == key) return "f" + std::to_string(n);
  if (key.ascii > ' ' && key.ascii < 127) return std::string(1, static_cast<char>(key.ascii));
  return "?";
}

// The other direction of KeyName: names first, then a single printable character from '!' to '~'.
std::optional<Key> ParseKey(std::string_view name) {
  if (auto key = KeyForName(name)) return key;
  if (name.size() == 1 && name[0] > ' ' && name[0] < 127) return KeyForCharacter(name[0]);
  return std::nullopt;
}

// Gives the words that ParseInput reads back, in the same order. The caller writes "event" or
// "mouse" before them, so the same text serves both.
std::string InputText(const InputEvent& input) {
  using Kind = InputEvent::Kind;
  switch (input.kind) {
    case Kind::kKeyDown: return "down " + KeyName(input.key);
    case Kind::kKeyUp: return "up " + KeyName(input.key);
    case Kind::kMouseDown:
      return "press " + std::to_string(input.x) + " " + std::to_string(input.y) + " " + std::to_string(input.clicks);
    case Kind::kMouseUp: return "release " + std::to_string(input.x) + " " + std::to_string(input.y);
    case Kind::kWheel: return "wheel " + std::to_string(input.notches);
  }
  return "";
}

// Splits at blanks, tabs and carriage returns, so a file with CRLF line ends reads the same. The
// words are views into `line` and hold only as long as its text does.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// An input event's words after "event" or "mouse"; `reason` set when bad.
std::optional<InputEvent> ParseInput(const std::vector<std::string_view>& words, std::string& reason) {
  using Kind = InputEvent::Kind;
  InputEvent input;
  const std::string_view what = words.size() > 2 ? words[2] : "";
  // The words are the whole line: time, "event" or "mouse", the action, then its values. Taking
  // off min(size, 3) gives 0 instead of wrapping round when the action is missing. The branches
  // below test this count before they index words[3] and up.
  const std::size_t arguments = words.size() - std::min<std::size_t>(words.size(), 3);
  if ((what == "down" || what == "up") && arguments == 1) {
    auto key = ParseKey(words[3]);
    if (!key) {
      reason = "unknown key " + Quoted(words[3]);
      return std::nullopt;
    }
    input.kind = what == "down" ? Kind::kKeyDown : Kind::kKeyUp;
    input.key = *key;
    return input;
  }
  if ((what == "press" && arguments == 3) || (what == "release" && arguments == 2)) {
    auto x = ParseInt(words[3], 0, 65535);
    auto y = ParseInt(words[4], 0, 65535);
    // A release has no click count in the file, so 0 stands in and the test below can treat both
    // actions alike. A number out of range falls through to the common "bad" reason at the end.
    auto clicks = what == "press" ? ParseInt(words[5], 1, 2) : std::optional<int>(0);
    if (x && y && clicks) {
      input.kind = what == "press" ? Kind::kMouseDown : Kind::kMouseUp;
      input.x = *x;
      input.y = *y;
      input.clicks = *clicks;
      return input;
    }
  }
  if (what == "wheel" && arguments == 1) {
    // A turn of 0 notches is refused, as it would be an event in which nothing happened.
    if (auto notches = ParseInt(words[3], -1000, 1000); notches && *notches != 0) return InputEvent::Wheel(*notches);
  }
  reason = "bad " + std::string(words[1]) + " " + Quoted(what);
  return std::nullopt;
}

// One event line's words; `reason` set when bad.
std::optional<RunEvent> ParseEvent(const std::vector<std::string_view>& words, std::string& reason) {
  RunEvent event;
  std::string_view time = words[0];
  if (const std::size_t slash = time.find('/'); slash != std::string_view::npos) {
    // The first call at a time is written without a suffix, so "/0" is refused and a point has
    // just one form: "0.262/1" is the second call at that time.
    auto call = ParseInt(time.substr(slash + 1), 1, 1'000'000'000);
    if (!call) {
      reason = "bad call " + Quoted(time);
      return std::nullopt;
    }
    event.at.call = static_cast<uint32_t>(*call);
    time = time.substr(0, slash);
  }
  auto nanoseconds = ParseSeconds(time);
  if (!nanoseconds) {
    reason = "bad time " + Quoted(words[0]);
    return std::nullopt;
  }
  event.at.time = *nanoseconds;
  if (words.size() < 2) {
    reason = "no event after the time";
    return std::nullopt;
  }
  const KindName* named = nullptr;
  for (const KindName& kind_name : kKindNames)
    if (kind_name.name == words[1]) named = &kind_name;
  if (!named) {
    reason = "unknown event " + Quoted(words[1]);
    return std::nullopt;
  }
  event.kind = named->kind;
  using Kind = RunEvent::Kind;
  const std::size_t arguments = words.size() - 2;
  switch (event.kind) {
    case Kind::kKey: {
      if (arguments != 1) break;
      auto key = ParseKey(words[2]);
      if (!key) {
        reason = "unknown key " + Quoted(words[2]);
        return std::nullopt;
      }
      event.key = *key;
      return event;
    }
    case Kind::kEvent:
    case Kind::kMouse: {
      auto input = ParseInput(words, reason);
      if (!input) return std::nullopt;
      event.input = *input;
      return event;
    }
    case Kind::kWait:
    case Kind::kIdle:
    case Kind::kCatchUp: {
      if (arguments != 1) break;
      auto to = ParseSeconds(words[2]);
      if (!to) {
        reason = "bad time " + Quoted(words[2]);
        return std::nullopt;
      }
      event.to = *to;
      return event;
    }
    case Kind::kIdles: {
      if (arguments != 1) break;
      // A count of 1 is allowed, though the keeper writes a lone idle as kIdle: a replay stopped
      // after the first call of a kIdles line leaves 1.
      auto calls = ParseInt(words[2], 1, 1'000'000'000);
      if (!calls) {
        reason = "bad count " + Quoted(words[2]) + " (calls from 1 to 1000000000)";
        return std::nullopt;
      }
      event.calls = static_cast<uint32_t>(*calls);
      return event;
    }
    case Kind::kSpeed: {
      if (arguments != 1) break;
      auto speed = ParseSpeedValue(words[2]);
      if (!speed) {
        reason = "bad speed " + Quoted(words[2]) + " (0.001 to 1000, or max)";
        return std::nullopt;
      }
      event.speed = *speed;
      return event;
    }
    case Kind::kExit:
      // The exit comes from the program and not from a host's call, so a "/N" has no meaning here.
      // A good one goes on to the check that no values follow.
      if (event.at.call != 0) {
        reason = "an exit is at a time, not a call";
        return std::nullopt;
      }
      [[fallthrough]];
    case Kind::kPause:
    case Kind::kStep:
    case Kind::kResume:
    case Kind::kEnd:
      if (arguments == 0) return event;
      break;
  }
  reason = "wrong number of values for " + Quoted(words[1]);
  return std::nullopt;
}

// A header line's value into the run; `reason` set when bad.
bool TakeHeader(std::string_view name, std::string_view value, SavedRun& run, std::string& reason) {
  if (name == "program") {
    run.program = value;
  } else if (name == "machine") {
    if (!FindPeriodMachine(value)) {
      reason = "unknown machine " + Quoted(value);
      return false;
    }
    run.machine = value;
  } else if (name == "speed") {
    auto speed = ParseSpeedValue(value);
    if (!speed) {
      reason = "bad speed " + Quoted(value) + " (0.001 to 1000, or max)";
      return false;
    }
    run.speed = *speed;
  } else if (name == "start") {
    auto start = ParseSeconds(value);
    // The start is a time of day, so 86400 itself is out. It goes through ParseSeconds and so has
    // the same form and precision as the times of events.
    if (!start || *start >= 86400 * kNanosecondsPerSecond) {
      reason = "bad start " + Quoted(value) + " (seconds from 0 to below 86400)";
      return false;
    }
    run.start = static_cast<double>(*start) / kNanosecondsPerSecond;
  }
  return true;
}

}  // namespace

// "12.000000500".
std::string SecondsText(int64_t nanoseconds) {
  char text[40];
  // Expects zero or more: the remainder of a negative time would print a minus sign of its own.
  // The nine padded digits keep small fractions right, as 500 ns must read .000000500 and not
  // .500.
  std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(nanoseconds / kNanosecondsPerSecond),
                static_cast<long long>(nanoseconds % kNanosecondsPerSecond));
  return text;
}

// The header lines must come first, as the reader refuses an event while one is missing. The start
// is rounded to the nearest nanosecond, because cutting it off could lose one where the double
// lies just below the decimal value.
std::string FormatSavedRun(const SavedRun& run) {
  std::ostringstream text;
  text << kMagic << ' ' << kSavedRunVersion << '\n'
       << "program " << run.program << '\n'
       << "machine " << run.machine << '\n'
       << "speed " << RunSpeedText(run.speed) << '\n'
       << "start " << SecondsText(std::llround(run.start * kNanosecondsPerSecond)) << '\n';
  for (const RunEvent& event : run.events) {
    text << SecondsText(event.at.time);
    if (event.at.call != 0) text << '/' << event.at.call;
    text << ' ' << NameOf(event.kind);
    // The values must match in number and order what ParseEvent expects for the kind. Kinds under
    // default are written without a value, and ParseEvent refuses them with one.
    switch (event.kind) {
      case RunEvent::Kind::kKey: text << ' ' << KeyName(event.key); break;
      case RunEvent::Kind::kEvent:
      case RunEvent::Kind::kMouse: text << ' ' << InputText(event.input); break;
      case RunEvent::Kind::kWait:
      case RunEvent::Kind::kIdle:
      case RunEvent::Kind::kCatchUp: text << ' ' << SecondsText(event.to); break;
      case RunEvent::Kind::kIdles: text << ' ' << event.calls; break;
      case RunEvent::Kind::kSpeed: text << ' ' << RunSpeedText(event.speed); break;
      default: break;
    }
    text << '\n';
  }
  return text.str();
}

namespace {
// The order gives the index into SavedRunReader::given_, so both arrays must keep the same length
// and order.
constexpr std::array<std::string_view, 4> kHeaders = {"program", "machine", "speed", "start"};

// Why a text past kMaxSavedRunBytes is no run.
std::string TooLong() { return "the run is longer than " + std::to_string(kMaxSavedRunBytes >> 20) + " MiB"; }
}  // namespace

// Returns false so that a check can report and leave in one statement. TakeLine counts the line
// before it checks anything, so the number starts at 1 and takes in blank and comment lines.
bool SavedRunReader::Fail(const std::string& reason, std::string& error) const {
  error = "line " + std::to_string(lines_) + ": " + reason;
  return false;
}

bool SavedRunReader::TakeLine(std::string_view line, std::string& error) {
  ++lines_;
  // Counts a newline for each line, though the last may have none. The extra 1 in the limit makes
  // up for that, so a text of exactly kMaxSavedRunBytes without a final newline still passes.
  bytes_ += line.size() + 1;
  if (bytes_ > kMaxSavedRunBytes + 1)
    return Fail(TooLong(), error);
  if (line.size() > kMaxSavedRunLine)
    return Fail("longer than " + std::to_string(kMaxSavedRunLine) + " characters", error);
  if (line.find('\0') != std::string_view::npos) return Fail("a NUL byte in the line", error);
  const std::vector<std::string_view> words = Words(line);
  // The version must stand on the very first line: blank lines and '#' lines are passed over only
  // after it.
  if (!versioned_) {
    if (words.size() != 2 || words[0] != kMagic) return Fail("not a saved run (it starts with 'pagedemos-run 1')", error);
    if (words[1] != std::to_string(kSavedRunVersion))
      return Fail("version " + OutsideText(words[1]) + " of saved runs is not known (this program reads " +
                      std::to_string(kSavedRunVersion) + ")",
                  error);
    versioned_ = true;
    return true;
  }
  if (words.empty() || words[0].starts_with('#')) return true;
  if (auto header = std::find(kHeaders.begin(), kHeaders.end(), words[0]); header != kHeaders.end()) {
    // Headers are closed once an event is kept, so what the run started with cannot change halfway
    // through the events.
    if (!run_.events.empty()) return Fail(Quoted(words[0]) + " after the events", error);
    if (words.size() != 2) return Fail(Quoted(words[0]) + " takes one value", error);
    std::string reason;
    if (!TakeHeader(words[0], words[1], run_, reason)) return Fail(reason, error);
    given_[static_cast<std::size_t>(header - kHeaders.begin())] = true;
    return true;
  }
  // An event line is known by the digit its time starts with. Blank lines have returned above, so
  // words[0] has a first character.
  if (words[0][0] < '0' || words[0][0] > '9') return Fail("unknown line " + Quoted(line), error);
  // Checked at each event, so a missing header is reported at the first event line and not at the
  // end of the file.
  for (std::size_t i = 0; i < kHeaders.size(); ++i)
    if (!given_[i]) return Fail("an event before the '" + std::string(kHeaders[i]) + "' line", error);
  return TakeEvent(words, error);
}

bool SavedRunReader::TakeEvent(const std::vector<std::string_view>& words, std::string& error) {
  std::string reason;
  auto event = ParseEvent(words, reason);
  if (!event) return Fail(reason, error);
  if (ended_) return Fail("an event after the end", error);
  using Kind = RunEvent::Kind;
  if (event->kind == Kind::kExit) {
    // The program's own end lies at a time after every call of the run.
    if (event->at.time < std::max(last_.time, reached_))
      return Fail("the time goes backwards (the exit at " + SecondsText(event->at.time) + ")", error);
    ended_ = true;
    run_.events.push_back(*event);
    return true;
  }
  if (!run_.events.empty() && event->at < last_)
    return Fail("the time goes backwards (" + PointText(event->at) + " after " + PointText(last_) + ")", error);
  // Events of one call share its point even after the clock has moved in it, so an equal point
  // passes. After "1.0 wait 3.5", "1.0 key a" is still the same call, but "1.0/1 key a" and "2.0
  // key a" name later calls at times the clock has left behind.
  if (event->at != last_ && event->at.time < reached_)
    return Fail("the time goes backwards (" + PointText(event->at) + " after the clock reached " +
                    SecondsText(reached_) + ")",
                error);
  if (event->MovesClock()) {
    if (event->to < event->at.time)
      return Fail("the clock moves back (to " + SecondsText(event->to) + " at " + SecondsText(event->at.time) + ")",
                  error);
    reached_ = event->to;
  }
  if (event->kind == Kind::kIdles) {
    // The line tells where its first idle ends but not when the later calls came, so reached_ is
    // only the earliest time the next call can have.
    if (ScanOutAfter(event->at.time) >= MachineClock::kEnd) return Fail("idles past the clock's end", error);
    reached_ = ScanOutAfter(event->at.time);
  }
  ended_ = event->kind == Kind::kEnd;
  last_ = event->at;
  run_.events.push_back(*event);
  return true;
}

// Moves the run out, so the reader is spent after a success. An end or exit event is not required,
// but a text without the version line or one of the four headers gives no run.
std::optional<SavedRun> SavedRunReader::Finish(std::string& error) {
  if (!versioned_) {
    error = "line 1: not a saved run (it starts with 'pagedemos-run 1')";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < kHeaders.size(); ++i) {
    if (!given_[i]) {
      error = "no '" + std::string(kHeaders[i]) + "' line";
      return std::nullopt;
    }
  }
  return std::move(run_);
}

std::optional<SavedRun> ParseSavedRun(std::string_view text, std::string& error) {
  SavedRunReader reader;
  if (text.size() > kMaxSavedRunBytes) {
    error = TooLong();
    return std::nullopt;
  }
  // A final newline does not make an empty last line, as `at` then equals the size and the loop
  // stops. An empty text feeds no line at all, and Finish reports it.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (!reader.TakeLine(text.substr(at, end - at), error)) return std::nullopt;
    at = end + 1;
  }
  return reader.Finish(error);
}

std::optional<SavedRun> ReadSavedRun(const std::filesystem::path& path, std::string& error) {
  const std::string name = OutsideText(path.string());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "'" + name + "': " + (std::filesystem::exists(path, ec) ? "not a file" : "no such file");
    return std::nullopt;
  }
  // Refuses a file that is too large before it is read. When the size cannot be had, or the file
  // grows meanwhile, the count in TakeLine still holds the bound.
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxSavedRunBytes) {
    error = name + ": " + TooLong();
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read '" + name + "': " + std::strerror(errno);
    return std::nullopt;
  }
  // A line at a time, each kept no longer than one past its bound: the reader keeps the events alone.
  SavedRunReader reader;
  std::string line;
  std::array<char, 4096> chunk{};
  // Puts the file's name before the reader's "line N: reason".
  auto take = [&] {
    if (reader.TakeLine(line, error)) return true;
    error = name + ": " + error;
    return false;
  };
  // The last read is usually short and sets the fail bit though it brought bytes, so gcount
  // decides whether there is still something to take.
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    const std::string_view read(chunk.data(), static_cast<std::size_t>(in.gcount()));
    for (std::size_t at = 0; at < read.size();) {
      const std::size_t end = std::min(read.find('\n', at), read.size());
      // Stores at most kMaxSavedRunLine + 1 characters and drops the rest. The one past the bound
      // is what makes TakeLine refuse the line: of 5000 characters 4097 are kept, which is more
      // than 4096. A file without newlines therefore cannot fill the memory.
      line.append(read, at, std::min(end - at, kMaxSavedRunLine + 1 - line.size()));
      // The line goes on in the next chunk, so what has been gathered stays in `line` and is not
      // taken yet.
      if (end == read.size()) break;
      if (!take()) return std::nullopt;
      line.clear();
      at = end + 1;
    }
  }
  // Tells a read error from the normal end of the file. It comes before the last line is taken, so
  // a text cut short by the error is not reported as a bad line.
  if (in.bad()) {
    error = "cannot read '" + name + "': " + std::strerror(errno);
    return std::nullopt;
  }
  // Takes a last line that has no newline. After a final newline `line` is empty, and no further
  // line is counted, as in ParseSavedRun.
  if (!line.empty() && !take()) return std::nullopt;
  auto run = reader.Finish(error);
  if (!run) error = name + ": " + error;
  return run;
}

void WriteSavedRun(const std::filesystem::path& path, const SavedRun& run) {
  // The whole text is made in memory first and handed over in one call.
  const std::string text = FormatSavedRun(run);
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace platform::host
