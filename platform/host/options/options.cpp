#include "platform/host/options/options.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/host/options/key_script.h"

namespace platform::host {

namespace {

// A plain decimal number: digits with an optional fraction ("12", "0.5", ".5").
// strtod reads it once the text is known to be no more than that; it rounds
// correctly, and the C++ library of the browser build has no from_chars for it.
bool ParseDecimal(const std::string& text, double& value) {
  int points = 0;
  int digits = 0;
  for (char c : text) {
    if (c == '.') {
      ++points;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      ++digits;
    } else {
      return false;
    }
  }
  if (points > 1 || digits == 0) return false;
  value = std::strtod(text.c_str(), nullptr);
  return std::isfinite(value);
}

// Seconds of a day.
bool ParseSeconds(const std::string& text, double& seconds) {
  double value = 0;
  if (!ParseDecimal(text, value) || value >= 86400) return false;
  seconds = value;
  return true;
}

bool ParseScale(const std::string& text, int& scale) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 16) return false;
  scale = value;
  return true;
}

// A decimal number from the clock's slowest pace to its fastest, or "max" for
// no pacing: outside them the clock's costs would round away or grow past its range.
bool ParseSpeed(const std::string& text, double& speed) {
  if (text == "max") {
    speed = kMaxSpeed;
    return true;
  }
  double value = 0;
  if (!ParseDecimal(text, value) || value < MachineClock::kSlowest || value > MachineClock::kFastest) return false;
  speed = value;
  return true;
}

// "386sx-16, 486dx2-66 or pentium-100".
std::string MachineNames() {
  std::string names;
  for (std::size_t i = 0; i < kPeriodMachines.size(); ++i) {
    if (i > 0) names += i + 1 == kPeriodMachines.size() ? " or " : ", ";
    names += kPeriodMachines[i]->name;
  }
  return names;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

// Why new files cannot be made in the folder, "" when they can.
std::string FolderError(const std::filesystem::path& folder) {
  if (!IsFolder(folder.string())) return "no such folder '" + folder.string() + "'";
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return "cannot write in the folder '" + folder.string() + "': " + std::strerror(errno);
  return "";
}

// The folder a path names lies in ("." for a bare name); a trailing '/' is no part of the name.
std::filesystem::path FolderOf(std::filesystem::path path) {
  if (path.filename().empty() && path.has_relative_path()) path = path.parent_path();
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Why an output file cannot be written at `path` (its folder missing or not
// writable, a folder of that name, a file there that may not be written),
// "" when it can. A file there is replaced in the folder it lies in, the link
// to it followed; a device or a pipe (/dev/null) is written into. Nothing is
// made: the outputs are written at the end.
std::string OutputFileError(const std::string& path) {
  if (std::filesystem::path(path).filename().empty()) return "'" + path + "' names a folder";
  std::error_code ec;
  std::filesystem::path file = path;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (std::filesystem::is_directory(status)) return "'" + path + "' is a folder";
  if (std::filesystem::exists(status)) {
    if (access(path.c_str(), W_OK) != 0) return "cannot write '" + path + "': " + std::strerror(errno);
    if (!std::filesystem::is_regular_file(status)) return "";
    std::filesystem::path linked = std::filesystem::canonical(file, ec);
    if (!ec) file = linked;
  }
  return FolderError(FolderOf(file));
}

// The same for the folder of --shots: one that is there, or one that the run
// can make (in a folder that is there: none above it is made).
std::string ShotsFolderError(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status)) {
    if (!std::filesystem::is_directory(status)) return "'" + path + "' is not a folder";
    return FolderError(path);
  }
  return FolderError(FolderOf(path));
}

}  // namespace

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string name(arg);
    std::optional<std::string> inline_value;
    if (arg.starts_with("--")) {
      auto equals = arg.find('=');
      if (equals != std::string_view::npos) {
        name = std::string(arg.substr(0, equals));
        inline_value = std::string(arg.substr(equals + 1));
      }
    }
    // Takes the option's value: after '=' or the next argument.
    // An empty value is missing too, except for a key script.
    auto value = [&](std::string& out) {
      if (inline_value) {
        out = *inline_value;
      } else if (i + 1 < argc) {
        out = argv[++i];
      } else {
        error = "missing value for " + name;
        return false;
      }
      if (out.empty() && name != "--keys") {
        error = "missing value for " + name;
        return false;
      }
      return true;
    };
    auto flag = [&](bool& out) {
      if (inline_value) {
        error = name + " takes no value";
        return false;
      }
      out = true;
      return true;
    };

    std::string text;
    if (name == "--headless") {
      if (!flag(options.headless)) return std::nullopt;
    } else if (name == "--window") {
      if (!flag(options.window)) return std::nullopt;
    } else if (name == "--fullscreen") {
      if (!flag(options.fullscreen)) return std::nullopt;
    } else if (name == "--help" || name == "-h") {
      if (!flag(options.help)) return std::nullopt;
    } else if (name == "--keys") {
      if (!value(options.keys)) return std::nullopt;
      std::string script_error;
      if (!ParseKeyScript(options.keys, script_error)) {
        error = "--keys: " + script_error;
        return std::nullopt;
      }
    } else if (name == "--shot" || name == "--dump" || name == "--record") {
      std::string& file = name == "--shot" ? options.shot : name == "--dump" ? options.dump : options.record;
      if (!value(file)) return std::nullopt;
      if (std::string place = OutputFileError(file); !place.empty()) {
        error = name + ": " + place;
        return std::nullopt;
      }
    } else if (name == "--shots") {
      if (!value(options.shots)) return std::nullopt;
      if (std::string place = ShotsFolderError(options.shots); !place.empty()) {
        error = "--shots: " + place;
        return std::nullopt;
      }
    } else if (name == "--time") {
      if (!value(text)) return std::nullopt;
      double seconds = 0;
      if (!ParseSeconds(text, seconds)) {
        error = "--time: bad number '" + text + "' (seconds from 0 to below 86400)";
        return std::nullopt;
      }
      options.time = seconds;
    } else if (name == "--scale") {
      if (!value(text)) return std::nullopt;
      if (!ParseScale(text, options.scale)) {
        error = "--scale: bad number '" + text + "' (a whole number from 1 to 16)";
        return std::nullopt;
      }
    } else if (name == "--speed") {
      if (!value(text)) return std::nullopt;
      if (!ParseSpeed(text, options.speed)) {
        error = "--speed: bad value '" + text + "' (a number from 0.001 to 1000, or max)";
        return std::nullopt;
      }
    } else if (name == "--machine") {
      if (!value(text)) return std::nullopt;
      options.machine = FindPeriodMachine(text);
      if (!options.machine) {
        error = "--machine: unknown machine '" + text + "' (" + MachineNames() + ")";
        return std::nullopt;
      }
    } else if (name == "--drive") {
      if (!value(text)) return std::nullopt;
      if (text.size() < 3 || text[1] != '=' || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        error = "--drive: expected L=DIR, got '" + text + "'";
        return std::nullopt;
      }
      std::string folder = text.substr(2);
      if (!IsFolder(folder)) {
        error = "--drive: no such folder '" + folder + "'";
        return std::nullopt;
      }
      options.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))),
                                  folder);
    } else if (name == "--data") {
      if (!value(options.data)) return std::nullopt;
      if (!IsFolder(options.data)) {
        error = "--data: no such folder '" + options.data + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return std::nullopt;
    }
  }
  if (options.window && options.fullscreen) {
    error = "--window and --fullscreen exclude each other";
    return std::nullopt;
  }
  if (options.headless && (options.window || options.fullscreen)) {
    error = std::string("--headless and ") + (options.window ? "--window" : "--fullscreen") +
            " exclude each other";
    return std::nullopt;
  }
  return options;
}

std::string UsageText(const std::string& program_name) {
  return "usage: " + program_name +
         " [options]\n"
         "  --headless        run without a window: keys only from --keys, virtual timer\n"
         "  --keys SCRIPT     keys typed in order, before the real keyboard; tokens separated\n"
         "                    by blanks: a printable character, esc enter space tab backspace\n"
         "                    up down left right home end pgup pgdn f1..f12, TOKEN*N,\n"
         "                    +NAME / -NAME (press / release), wait:N (N keyboard reads\n"
         "                    find nothing)\n"
         "  --shot FILE       at the end, write the picture last shown as a PNG\n"
         "  --dump FILE       at the end, write the raw picture last shown\n"
         "  --shots DIR       also write DIR/000.png and DIR/000.raw, 001, ... at every wait\n"
         "                    for a key, and at the end\n"
         "  --time SECONDS    the timer starts at SECONDS (0 to below 86400)\n"
         "  --drive L=DIR     DOS drive L is the folder DIR (repeatable)\n"
         "  --data DIR        the program's folder of data files\n"
         "  --record FILE     record what is shown as an animated GIF\n"
         "  --speed N         run the machine N times as fast as the PC it was made for\n"
         "                    (0.001 to 1000, 1 by default, 0.5 half as fast); --speed max:\n"
         "                    unpaced\n"
         "  --machine NAME    the PC whose time the machine keeps (" + std::string(kDefaultMachine.name) +
         " by default):\n"
         "                    " + MachineNames() + "\n"
         "  --window          keep a window, also for full-screen display modes\n"
         "  --fullscreen      start on the full screen (Alt+Enter toggles)\n"
         "  --scale N         the window N times the size of the picture (1 to 16), at most\n"
         "                    the screen; a 320 x 200 picture is shown at 4:3, N x 320 by\n"
         "                    N x 240\n"
         "  --help, -h        show this text\n";
}

}  // namespace platform::host
