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
#include "platform/machine/machine_clock.h"

namespace platform::host {

namespace {

constexpr std::string_view kMagic = "pagedemos-run";

struct KindName {
  RunEvent::Kind kind;
  std::string_view name;
};
constexpr std::array<KindName, 11> kKindNames = {{{RunEvent::Kind::kKey, "key"},
                                                  {RunEvent::Kind::kEvent, "event"},
                                                  {RunEvent::Kind::kMouse, "mouse"},
                                                  {RunEvent::Kind::kWait, "wait"},
                                                  {RunEvent::Kind::kIdle, "idle"},
                                                  {RunEvent::Kind::kCatchUp, "catch-up"},
                                                  {RunEvent::Kind::kSpeed, "speed"},
                                                  {RunEvent::Kind::kPause, "pause"},
                                                  {RunEvent::Kind::kStep, "step"},
                                                  {RunEvent::Kind::kResume, "resume"},
                                                  {RunEvent::Kind::kEnd, "end"}}};

std::string_view NameOf(RunEvent::Kind kind) {
  for (const KindName& named : kKindNames)
    if (named.kind == kind) return named.name;
  return "?";
}


// A call's time and, after others at that time, its number: "12.000000500/2".
std::string PointText(const CallPoint& at) {
  return SecondsText(at.time) + (at.call != 0 ? "/" + std::to_string(at.call) : "");
}

// "12", "12.5", "12.000000500": seconds to the nanosecond, up to the clock's end.
std::optional<int64_t> ParseSeconds(std::string_view text) {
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
  if (nanoseconds > MachineClock::kEnd / kNanosecondsPerSecond) return std::nullopt;  // past the clock's end
  nanoseconds *= kNanosecondsPerSecond;
  int64_t part = 0;
  for (std::size_t i = 0; i < 9; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    part = part * 10 + (c - '0');
  }
  return nanoseconds + part;
}

std::optional<int> ParseInt(std::string_view text, int low, int high) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

std::string RunSpeedText(double speed) {
  if (speed == MachineClock::kUnpaced) return "max";
  std::ostringstream text;
  text.precision(17);
  text << speed;
  return text.str();
}

// The name of a key as --keys names it.
std::string KeyName(const Key& key) {
  static constexpr std::array<std::string_view, 13> kNames = {"esc",  "enter", "space", "tab",  "backspace",
                                                              "up",   "down",  "left",  "right", "home",
                                                              "end",  "pgup",  "pgdn"};
  for (std::string_view name : kNames)
    if (KeyForName(name) == key) return std::string(name);
  for (int n = 1; n <= 12; ++n)
    if (keys::Function(n) == key) return "f" + std::to_string(n);
  if (key.ascii > ' ' && key.ascii < 127) return std::string(1, static_cast<char>(key.ascii));
  return "?";
}

std::optional<Key> ParseKey(std::string_view name) {
  if (auto key = KeyForName(name)) return key;
  if (name.size() == 1 && name[0] > ' ' && name[0] < 127) return KeyForCharacter(name[0]);
  return std::nullopt;
}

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
  const std::size_t arguments = words.size() - std::min<std::size_t>(words.size(), 3);
  if ((what == "down" || what == "up") && arguments == 1) {
    auto key = ParseKey(words[3]);
    if (!key) {
      reason = "unknown key '" + std::string(words[3]) + "'";
      return std::nullopt;
    }
    input.kind = what == "down" ? Kind::kKeyDown : Kind::kKeyUp;
    input.key = *key;
    return input;
  }
  if ((what == "press" && arguments == 3) || (what == "release" && arguments == 2)) {
    auto x = ParseInt(words[3], 0, 65535);
    auto y = ParseInt(words[4], 0, 65535);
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
    if (auto notches = ParseInt(words[3], -1000, 1000); notches && *notches != 0) return InputEvent::Wheel(*notches);
  }
  reason = "bad " + std::string(words[1]) + " '" + std::string(what) + "'";
  return std::nullopt;
}

// One event line's words; `reason` set when bad.
std::optional<RunEvent> ParseEvent(const std::vector<std::string_view>& words, std::string& reason) {
  RunEvent event;
  std::string_view time = words[0];
  if (const std::size_t slash = time.find('/'); slash != std::string_view::npos) {
    auto call = ParseInt(time.substr(slash + 1), 1, 1'000'000'000);
    if (!call) {
      reason = "bad call '" + std::string(time) + "'";
      return std::nullopt;
    }
    event.at.call = static_cast<uint32_t>(*call);
    time = time.substr(0, slash);
  }
  auto nanoseconds = ParseSeconds(time);
  if (!nanoseconds) {
    reason = "bad time '" + std::string(words[0]) + "'";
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
    reason = "unknown event '" + std::string(words[1]) + "'";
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
        reason = "unknown key '" + std::string(words[2]) + "'";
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
        reason = "bad time '" + std::string(words[2]) + "'";
        return std::nullopt;
      }
      event.to = *to;
      return event;
    }
    case Kind::kSpeed: {
      if (arguments != 1) break;
      auto speed = ParseSpeedValue(words[2]);
      if (!speed) {
        reason = "bad speed '" + std::string(words[2]) + "' (0.001 to 1000, or max)";
        return std::nullopt;
      }
      event.speed = *speed;
      return event;
    }
    case Kind::kPause:
    case Kind::kStep:
    case Kind::kResume:
    case Kind::kEnd:
      if (arguments == 0) return event;
      break;
  }
  reason = "wrong number of values for '" + std::string(words[1]) + "'";
  return std::nullopt;
}

// A header line's value into the run; `reason` set when bad.
bool TakeHeader(std::string_view name, std::string_view value, SavedRun& run, std::string& reason) {
  if (name == "program") {
    run.program = value;
  } else if (name == "machine") {
    if (!FindPeriodMachine(value)) {
      reason = "unknown machine '" + std::string(value) + "'";
      return false;
    }
    run.machine = value;
  } else if (name == "speed") {
    auto speed = ParseSpeedValue(value);
    if (!speed) {
      reason = "bad speed '" + std::string(value) + "' (0.001 to 1000, or max)";
      return false;
    }
    run.speed = *speed;
  } else if (name == "start") {
    auto start = ParseSeconds(value);
    if (!start || *start >= 86400 * kNanosecondsPerSecond) {
      reason = "bad start '" + std::string(value) + "' (seconds from 0 to below 86400)";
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
  std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(nanoseconds / kNanosecondsPerSecond),
                static_cast<long long>(nanoseconds % kNanosecondsPerSecond));
  return text;
}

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
    switch (event.kind) {
      case RunEvent::Kind::kKey: text << ' ' << KeyName(event.key); break;
      case RunEvent::Kind::kEvent:
      case RunEvent::Kind::kMouse: text << ' ' << InputText(event.input); break;
      case RunEvent::Kind::kWait:
      case RunEvent::Kind::kIdle:
      case RunEvent::Kind::kCatchUp: text << ' ' << SecondsText(event.to); break;
      case RunEvent::Kind::kSpeed: text << ' ' << RunSpeedText(event.speed); break;
      default: break;
    }
    text << '\n';
  }
  return text.str();
}

std::optional<SavedRun> ParseSavedRun(std::string_view text, std::string& error) {
  SavedRun run;
  bool versioned = false;
  std::array<bool, 4> given{};  // program, machine, speed, start
  static constexpr std::array<std::string_view, 4> kHeaders = {"program", "machine", "speed", "start"};
  CallPoint last;
  int64_t reached = 0;  // the time the clock was moved on to
  bool ended = false;
  std::size_t number = 0;
  auto fail = [&](const std::string& reason) {
    error = "line " + std::to_string(number) + ": " + reason;
    return std::nullopt;
  };
  for (std::size_t at = 0; at < text.size() || number == 0;) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    const std::vector<std::string_view> words = Words(line);
    if (!versioned) {
      if (words.size() != 2 || words[0] != kMagic) return fail("not a saved run (it starts with 'pagedemos-run 1')");
      if (words[1] != std::to_string(kSavedRunVersion))
        return fail("version " + std::string(words[1]) + " of saved runs is not known (this program reads " +
                    std::to_string(kSavedRunVersion) + ")");
      versioned = true;
      continue;
    }
    if (words.empty() || words[0].starts_with('#')) continue;
    if (auto header = std::find(kHeaders.begin(), kHeaders.end(), words[0]); header != kHeaders.end()) {
      if (!run.events.empty()) return fail("'" + std::string(words[0]) + "' after the events");
      if (words.size() != 2) return fail("'" + std::string(words[0]) + "' takes one value");
      std::string reason;
      if (!TakeHeader(words[0], words[1], run, reason)) return fail(reason);
      given[static_cast<std::size_t>(header - kHeaders.begin())] = true;
      continue;
    }
    if (words[0].empty() || words[0][0] < '0' || words[0][0] > '9') return fail("unknown line '" + std::string(line) + "'");
    for (std::size_t i = 0; i < kHeaders.size(); ++i)
      if (!given[i]) return fail("an event before the '" + std::string(kHeaders[i]) + "' line");
    std::string reason;
    auto event = ParseEvent(words, reason);
    if (!event) return fail(reason);
    if (ended) return fail("an event after the end");
    if (!run.events.empty() && event->at < last)
      return fail("the time goes backwards (" + PointText(event->at) + " after " + PointText(last) + ")");
    if (event->at != last && event->at.time < reached)
      return fail("the time goes backwards (" + PointText(event->at) + " after the clock reached " + SecondsText(reached) + ")");
    if (event->MovesClock()) {
      if (event->to < event->at.time)
        return fail("the clock moves back (to " + SecondsText(event->to) + " at " + SecondsText(event->at.time) + ")");
      reached = event->to;
    }
    ended = event->kind == RunEvent::Kind::kEnd;
    last = event->at;
    run.events.push_back(*event);
  }
  for (std::size_t i = 0; i < kHeaders.size(); ++i) {
    if (!given[i]) {
      error = "no '" + std::string(kHeaders[i]) + "' line";
      return std::nullopt;
    }
  }
  return run;
}

std::optional<SavedRun> ReadSavedRun(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "'" + path.string() + "': " + (std::filesystem::exists(path, ec) ? "not a file" : "no such file");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) {
    error = "cannot read '" + path.string() + "': " + std::strerror(errno);
    return std::nullopt;
  }
  auto run = ParseSavedRun(text.str(), error);
  if (!run) error = path.string() + ": " + error;
  return run;
}

void WriteSavedRun(const std::filesystem::path& path, const SavedRun& run) {
  const std::string text = FormatSavedRun(run);
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace platform::host
