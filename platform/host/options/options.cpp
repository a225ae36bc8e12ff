#include "platform/host/options/options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <tuple>

#include "platform/host/formats/atomic_file.h"
#include "platform/host/formats/page_dumps.h"
#include "platform/host/formats/picture_files.h"
#include "platform/host/options/key_script.h"
#include "platform/host/options/outside_text.h"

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

bool ParseSpeed(const std::string& text, double& speed) {
  auto value = ParseSpeedValue(text);
  if (value) speed = *value;
  return value.has_value();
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
  if (!IsFolder(folder.string())) return "no such folder " + Quoted(folder.string());
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return "cannot write in the folder " + Quoted(folder.string()) + ": " + std::strerror(errno);
  return "";
}

// The folder a path names lies in ("." for a bare name); a trailing '/' is no part of the name.
std::filesystem::path FolderOf(std::filesystem::path path) {
  if (path.filename().empty() && path.has_relative_path()) path = path.parent_path();
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// "'/tmp/f' is a FIFO, not a file" for what an output is never written into
// (formats/atomic_file.h), "" for a plain file, a character device or nothing.
std::string NotAFileError(const std::filesystem::path& path, std::filesystem::file_type type) {
  const char* kind = NotWrittenInto(type);
  return kind ? Quoted(path.string()) + " is " + kind + ", not a file" : "";
}

// Why an output file cannot be written at `path` (its folder missing or not
// writable, a folder, a FIFO, a socket or a block device there, a file there
// that may not be written), "" when it can. A file there is replaced in the
// folder it lies in, the link to it followed; a character device (/dev/null)
// is written into without blocking. Nothing is made: the outputs are written
// at the end.
std::string OutputFileError(const std::string& path) {
  if (std::filesystem::path(path).filename().empty()) return Quoted(path) + " names a folder";
  std::error_code ec;
  std::filesystem::path file = path;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (std::filesystem::is_directory(status)) return Quoted(path) + " is a folder";
  if (std::string error = NotAFileError(path, status.type()); !error.empty()) return error;
  if (std::filesystem::exists(status)) {
    if (access(path.c_str(), W_OK) != 0) return "cannot write " + Quoted(path) + ": " + std::strerror(errno);
    if (!std::filesystem::is_regular_file(status)) return "";
    std::filesystem::path linked = std::filesystem::canonical(file, ec);
    if (!ec) file = linked;
  }
  return FolderError(FolderOf(file));
}

// The names of the files --shots writes: "000.png", "000.raw", "1000.png", ...
bool IsShotName(std::string_view name) { return IsNumberedName(name, 3, {".png", ".raw"}); }

// How an output folder treats the files of its names already there.
enum class FolderFiles {
  kReplaced,  // --shots: each replaced as an output file is, a link followed
  kRemoved,   // --dump-pages: all removed first, a link as a link (page_dumps.h)
};

// The files of the folder's names already there, if it can be read.
std::vector<std::filesystem::path> FilesOfNames(const std::filesystem::path& folder, FolderFiles files,
                                                std::error_code& ec) {
  std::vector<std::filesystem::path> found;
  const auto named = files == FolderFiles::kRemoved ? IsPageDumpName : IsShotName;
  for (std::filesystem::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
    if (named(entry->path().filename().string())) found.push_back(entry->path());
  }
  return found;
}

// The same as OutputFileError for an output folder (--shots, --dump-pages):
// one that is there, or one that the run can make (in a folder that is
// there: none above it is made). A file of the folder's names there that
// would not be written (a FIFO, a socket, a folder) makes it one that cannot.
std::string OutputFolderError(const std::string& path, FolderFiles files) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) return FolderError(FolderOf(path));
  if (!std::filesystem::is_directory(status)) return Quoted(path) + " is not a folder";
  if (std::string error = FolderError(path); !error.empty()) return error;
  const std::vector<std::filesystem::path> found = FilesOfNames(path, files, ec);
  if (ec) {
    // --dump-pages lists the folder to remove an earlier run's pages; --shots only writes.
    if (files == FolderFiles::kRemoved) return "cannot read the folder " + Quoted(path) + ": " + ec.message();
    return "";
  }
  for (const std::filesystem::path& file : found) {
    const std::filesystem::file_status there =
        files == FolderFiles::kRemoved ? std::filesystem::symlink_status(file, ec) : std::filesystem::status(file, ec);
    if (std::string error = NotAFileError(file, there.type()); !error.empty()) return error;
  }
  return "";
}

// A file's identity: its device and inode.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOf(const std::filesystem::path& path, bool follow_link = true) {
  struct stat status {};
  if ((follow_link ? stat(path.c_str(), &status) : lstat(path.c_str(), &status)) != 0) return std::nullopt;
  return FileId{status.st_dev, status.st_ino};
}

// What the run reads, which no output may write over or remove: the saved
// run it replays and the folders its files come from.
struct RunInputs {
  std::string replay;
  std::optional<FileId> replay_id;
  std::vector<std::pair<FileId, std::string>> folders;  // each with its words: "the --data folder 'x'"
};

RunInputs InputsOf(const Options& options, const std::string& data_folder) {
  RunInputs inputs;
  inputs.replay = options.replay;
  if (!options.replay.empty()) inputs.replay_id = IdOf(options.replay);
  const auto add_folder = [&](const std::string& folder, const std::string& words) {
    if (auto id = IdOf(folder)) inputs.folders.emplace_back(*id, words + " " + Quoted(folder));
  };
  for (const auto& [letter, folder] : options.drives) add_folder(folder, "the --drive folder");
  if (!options.data.empty()) add_folder(options.data, "the --data folder");
  if (!data_folder.empty()) add_folder(data_folder, "the program's data folder");
  return inputs;
}

// Why an output at `file` would write over or remove an input of the run,
// "" when it would not: it is the replayed file, or a file already in an
// input folder or a folder below it. The same file is the same device and
// inode; a file not there is the replayed one if their paths are the same
// once made absolute, links and "..", "." resolved. With `follow_link` a link
// at `file` stands for the file it names (an output file replaces that one).
std::string InputError(const std::filesystem::path& file, bool follow_link, const RunInputs& inputs) {
  std::error_code ec;
  const std::optional<FileId> id = IdOf(file, follow_link);
  if (!inputs.replay.empty()) {
    bool same = false;
    if (id && inputs.replay_id) {
      same = *id == *inputs.replay_id;
    } else if (!id && !inputs.replay_id) {
      std::error_code replay_ec;
      const std::filesystem::path output = std::filesystem::weakly_canonical(file, ec);
      const std::filesystem::path replay = std::filesystem::weakly_canonical(inputs.replay, replay_ec);
      same = !ec && !replay_ec && output == replay;
    }
    if (same) return Quoted(file.string()) + " is the --replay file, an input of the run";
  }
  if (!id || inputs.folders.empty()) return "";
  std::filesystem::path folder = follow_link ? std::filesystem::canonical(file, ec).parent_path()
                                             : std::filesystem::canonical(FolderOf(file), ec);
  if (ec) return "";
  for (;;) {
    if (const std::optional<FileId> folder_id = IdOf(folder)) {
      for (const auto& [input, words] : inputs.folders) {
        if (*folder_id == input) return Quoted(file.string()) + " lies in " + words + ", an input of the run";
      }
    }
    if (folder == folder.parent_path() || folder.empty()) return "";
    folder = folder.parent_path();
  }
}

// What each option does with its value.

template <bool Options::*flag>
bool TakeFlag(const std::string&, Options& options, std::string&) {
  options.*flag = true;
  return true;
}

bool TakeKeys(const std::string& value, Options& options, std::string& reason) {
  options.keys = value;
  return ParseKeyScript(value, reason).has_value();
}

template <std::string Options::*file>
bool TakeOutputFile(const std::string& value, Options& options, std::string& reason) {
  options.*file = value;
  reason = OutputFileError(value);
  return reason.empty();
}

template <std::string Options::*folder, FolderFiles files>
bool TakeOutputFolder(const std::string& value, Options& options, std::string& reason) {
  options.*folder = value;
  reason = OutputFolderError(value, files);
  return reason.empty();
}

bool TakeReplay(const std::string& value, Options& options, std::string&) {
  options.replay = value;  // read when the run starts: a bad file is a failed run
  return true;
}

bool TakeTime(const std::string& value, Options& options, std::string& reason) {
  double seconds = 0;
  if (!ParseSeconds(value, seconds)) {
    reason = "bad number " + Quoted(value) + " (seconds from 0 to below 86400)";
    return false;
  }
  options.time = seconds;
  return true;
}

bool TakeScale(const std::string& value, Options& options, std::string& reason) {
  if (ParseScale(value, options.scale)) return true;
  reason = "bad number " + Quoted(value) + " (a whole number from 1 to 16)";
  return false;
}

bool TakeSpeed(const std::string& value, Options& options, std::string& reason) {
  options.speed_given = true;
  if (ParseSpeed(value, options.speed)) return true;
  reason = "bad value " + Quoted(value) + " (a number from 0.001 to 1000, or max)";
  return false;
}

bool TakeMachine(const std::string& value, Options& options, std::string& reason) {
  options.machine = FindPeriodMachine(value);
  options.machine_given = true;
  if (options.machine) return true;
  reason = "unknown machine " + Quoted(value) + " (" + MachineNames() + ")";
  return false;
}

// L=DIR: the drive letter upper-cased, the folder one that is there.
bool TakeDrive(const std::string& value, Options& options, std::string& reason) {
  if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
    reason = "expected L=DIR, got " + Quoted(value);
    return false;
  }
  std::string folder = value.substr(2);
  if (!IsFolder(folder)) {
    reason = "no such folder " + Quoted(folder);
    return false;
  }
  options.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))), folder);
  return true;
}

bool TakeDataFolder(const std::string& value, Options& options, std::string& reason) {
  options.data = value;
  if (IsFolder(value)) return true;
  reason = "no such folder " + Quoted(value);
  return false;
}

const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& option : OptionTable()) {
    if (name == option.name || (!option.alias.empty() && name == option.alias)) return &option;
  }
  return nullptr;
}

// Reads the option at argv[i] into `options`, its value after '=' or the next
// argument (i moves past it). An empty value is a missing one, unless the
// option takes empty values.
bool ReadOption(int argc, const char* const* argv, int& i, Options& options, std::string& error) {
  const std::string_view arg = argv[i];
  std::string name(arg);
  std::optional<std::string> inline_value;
  if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
    name = std::string(arg.substr(0, equals));
    inline_value = std::string(arg.substr(equals + 1));
  }
  const OptionSpec* option = FindOption(name);
  if (!option) {
    error = "unknown option " + Quoted(arg);
    return false;
  }
  std::string value;
  if (option->value.empty()) {
    if (inline_value) {
      error = name + " takes no value";
      return false;
    }
  } else {
    const bool given = inline_value || i + 1 < argc;
    if (given) value = inline_value ? *inline_value : argv[++i];
    if (!given || (value.empty() && !option->empty_value)) {
      error = "missing value for " + name;
      return false;
    }
  }
  if (std::string reason; !option->take(value, options, reason)) {
    error = name + ": " + reason;
    return false;
  }
  return true;
}

// The options given together that exclude each other, "" when there are none.
std::string ConflictError(const Options& options) {
  if (options.window && options.fullscreen) return "--window and --fullscreen exclude each other";
  if (options.headless && (options.window || options.fullscreen))
    return std::string("--headless and ") + (options.window ? "--window" : "--fullscreen") + " exclude each other";
  if (!options.replay.empty()) {
    if (!options.keys.empty()) return "--replay and --keys exclude each other";
    if (!options.save_run.empty()) return "--replay and --save-run exclude each other";
    // The replay's timer starts where the kept run's did.
    if (options.time) return "--replay and --time exclude each other";
  }
  return "";
}

// An output that would write over or remove what the run reads, "" when there
// is none: "--dump: 'run.txt' is the --replay file, an input of the run".
std::string OutputOverInputError(const Options& options, const std::string& data_folder) {
  const RunInputs inputs = InputsOf(options, data_folder);
  if (inputs.replay.empty() && inputs.folders.empty()) return "";
  const std::pair<const char*, const std::string*> files[] = {
      {"--shot", &options.shot}, {"--dump", &options.dump}, {"--record", &options.record},
      {"--save-run", &options.save_run}};
  for (const auto& [name, file] : files) {
    if (file->empty()) continue;
    if (std::string error = InputError(*file, true, inputs); !error.empty()) return std::string(name) + ": " + error;
  }
  const std::tuple<const char*, const std::string*, FolderFiles> folders[] = {
      {"--shots", &options.shots, FolderFiles::kReplaced},
      {"--dump-pages", &options.dump_pages, FolderFiles::kRemoved}};
  for (const auto& [name, folder, kind] : folders) {
    if (folder->empty()) continue;
    std::error_code ec;
    for (const std::filesystem::path& file : FilesOfNames(*folder, kind, ec)) {
      if (std::string error = InputError(file, kind == FolderFiles::kReplaced, inputs); !error.empty())
        return std::string(name) + ": " + error;
    }
  }
  return "";
}

// Where the usage text's descriptions start: the options and their values before it.
constexpr std::size_t kUsageColumn = 20;
// The usage text's width, for the keys' lines.
constexpr std::size_t kUsageWidth = 80;

}  // namespace

namespace {

// Whether a plain decimal number's text lies from 0.001 to 1000, read exactly
// on its digits: a text just outside the bounds would round onto them as a double.
bool WithinSpeedBounds(std::string_view text) {
  const std::size_t point = std::min(text.find('.'), text.size());
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point < text.size() ? text.substr(point + 1) : std::string_view{};
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  fraction = fraction.substr(0, fraction.find_last_not_of('0') + 1);
  if (whole.size() > 4 || (whole.size() == 4 && (whole > "1000" || !fraction.empty()))) return false;
  if (!whole.empty()) return true;
  return fraction.substr(0, 3).find_first_not_of('0') != std::string_view::npos;
}

}  // namespace

std::optional<double> ParseSpeedValue(std::string_view text) {
  if (text == "max") return kMaxSpeed;
  double value = 0;
  if (!ParseDecimal(std::string(text), value) || !WithinSpeedBounds(text)) return std::nullopt;
  static_assert(MachineClock::kSlowest == 0.001 && MachineClock::kFastest == 1000);
  return value;
}

std::span<const OptionSpec> OptionTable() {
  static const std::vector<OptionSpec> table = {
      {.name = "--headless",
       .take = TakeFlag<&Options::headless>,
       .usage = "run without a window: keys only from --keys, virtual timer"},
      {.name = "--keys",
       .value = "SCRIPT",
       .empty_value = true,
       .take = TakeKeys,
       .usage = "keys typed in order, before the real keyboard; tokens separated\n"
                "by blanks: a printable character, esc enter space tab backspace\n"
                "up down left right home end pgup pgdn f1..f12, TOKEN*N,\n"
                "+NAME / -NAME (press / release), wait:N (N keyboard reads\n"
                "find nothing)"},
      {.name = "--shot",
       .value = "FILE",
       .take = TakeOutputFile<&Options::shot>,
       .usage = "at the end, write the picture last shown as a PNG"},
      {.name = "--dump",
       .value = "FILE",
       .take = TakeOutputFile<&Options::dump>,
       .usage = "at the end, write the raw picture last shown"},
      {.name = "--dump-pages",
       .value = "DIR",
       .take = TakeOutputFolder<&Options::dump_pages, FolderFiles::kRemoved>,
       .usage = "at the end, write each page and block buffer the program\n"
                "made, as it was let go, in the order made: DIR/01-page.raw\n"
                "(as --dump, the palette of the end), DIR/02-blocks.raw\n"
                "(65536 bytes), ...; files of those names already in DIR (an\n"
                "earlier run's) are removed first, nothing else in it"},
      {.name = "--shots",
       .value = "DIR",
       .take = TakeOutputFolder<&Options::shots, FolderFiles::kReplaced>,
       .usage = "also write DIR/000.png and DIR/000.raw, 001, ... at every wait\n"
                "for a key, and at the end"},
      {.name = "--time",
       .value = "SECONDS",
       .take = TakeTime,
       .usage = "the timer starts at SECONDS (0 to below 86400)"},
      {.name = "--drive",
       .value = "L=DIR",
       .take = TakeDrive,
       .usage = "DOS drive L is the folder DIR (repeatable)"},
      {.name = "--data", .value = "DIR", .take = TakeDataFolder, .usage = "the program's folder of data files"},
      {.name = "--record",
       .value = "FILE",
       .take = TakeOutputFile<&Options::record>,
       .usage = "record what is shown as an animated GIF"},
      {.name = "--save-run",
       .value = "FILE",
       .take = TakeOutputFile<&Options::save_run>,
       .usage = "at the end, write the run (its keys and waits, timed by the\n"
                "machine's clock) for --replay"},
      {.name = "--replay",
       .value = "FILE",
       .take = TakeReplay,
       .usage = "play a run saved by --save-run or Ctrl+F6 back exactly, its\n"
                "keys, times, machine and speed from the file (--speed: how\n"
                "fast it is shown, --machine: another machine); not with\n"
                "--keys, --save-run or --time"},
      {.name = "--speed",
       .value = "N",
       .take = TakeSpeed,
       .usage = "run the machine N times as fast as the PC it was made for\n"
                "(0.001 to 1000, 1 by default, 0.5 half as fast); --speed max:\n"
                "unpaced"},
      {.name = "--machine",
       .value = "NAME",
       .take = TakeMachine,
       .usage = "the PC whose time the machine keeps (" + std::string(kDefaultMachine.name) + " by default):\n" +
                MachineNames()},
      {.name = "--window",
       .take = TakeFlag<&Options::window>,
       .usage = "keep a window, also for full-screen display modes"},
      {.name = "--fullscreen",
       .take = TakeFlag<&Options::fullscreen>,
       .usage = "start on the full screen (Alt+Enter toggles)"},
      {.name = "--scale",
       .value = "N",
       .take = TakeScale,
       .usage = "the window N times the size of the picture (1 to 16), at most\n"
                "the screen; a 320 x 200 picture is shown at 4:3, N x 320 by\n"
                "N x 240"},
      {.name = "--help", .alias = "-h", .take = TakeFlag<&Options::help>, .usage = "show this text"},
      {.name = "--version",
       .take = TakeFlag<&Options::version>,
       .usage = "show the collection's version and the commit it was built from"},
  };
  return table;
}

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error,
                                    const std::string& data_folder) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (!ReadOption(argc, argv, i, options, error)) return std::nullopt;
  }
  error = ConflictError(options);
  if (error.empty()) error = OutputOverInputError(options, data_folder);
  if (!error.empty()) return std::nullopt;
  return options;
}

ProgramKeys WindowKeys() {
  static constexpr std::string_view keys[] = {
      "F1: shows the help over the picture (F1 or Esc hides it)",
      "Pause: pauses and resumes the machine",
      "Ctrl+Right: one scan-out while paused",
      "Ctrl+Up / Ctrl+Down: faster / slower (1/4, 1/2, 1, 2, 4, max)",
      "Ctrl+F5: saves a PNG of the picture",
      "Ctrl+F6: saves the run so far",
      "Alt+Enter: full screen or a window",
  };
  return keys;
}

double SteppedSpeed(double speed, int steps) {
  static constexpr double kSteps[] = {0.25, 0.5, 1, 2, 4, kMaxSpeed};
  const auto* first = std::begin(kSteps);
  const auto* last = std::end(kSteps);
  for (; steps > 0; --steps) {
    const auto* up = std::upper_bound(first, last, speed);
    if (up != last) speed = *up;
  }
  for (; steps < 0; ++steps) {
    const auto* down = std::lower_bound(first, last, speed);
    if (down != first) speed = *(down - 1);
  }
  return speed;
}

std::string SpeedText(double speed) {
  if (speed == kMaxSpeed) return "max";
  char text[32];
  std::snprintf(text, sizeof text, "%g", speed);
  return text;
}

std::vector<std::string> WrapKeyText(std::string_view text, std::size_t columns) {
  columns = std::max<std::size_t>(columns, 8);
  std::size_t indent = text.find(": ");
  indent = indent == std::string_view::npos || indent + 2 > columns / 2 ? 2 : indent + 2;
  std::vector<std::string> lines;
  std::string lead;  // the indent of the lines after the first
  do {
    const std::size_t room = columns - lead.size();
    std::size_t cut = text.size();
    if (cut > room) {
      cut = text.rfind(' ', room);
      if (cut == std::string_view::npos || cut == 0) cut = room;  // a word longer than the line
    }
    std::string_view line = text.substr(0, cut);
    line.remove_suffix(line.size() - std::min(line.find_last_not_of(' ') + 1, line.size()));
    lines.push_back(lead + std::string(line));
    text.remove_prefix(cut);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    lead.assign(indent, ' ');
  } while (!text.empty());
  return lines;
}

// Each option on its line: its spellings and value, then its description,
// whose further lines are indented to the same column. Then the keys, a line each.
std::string UsageText(const std::string& program_name, ProgramKeys program_keys) {
  std::string text = "usage: " + program_name + " [options]\n";
  for (const OptionSpec& option : OptionTable()) {
    std::string line = "  " + std::string(option.name);
    if (!option.alias.empty()) line += ", " + std::string(option.alias);
    if (!option.value.empty()) line += " " + std::string(option.value);
    line.resize(std::max(line.size() + 1, kUsageColumn), ' ');
    for (char c : option.usage) {
      line += c;
      if (c == '\n') line.append(kUsageColumn, ' ');
    }
    text += line + '\n';
  }
  if (!program_keys.empty()) {
    text += "keys of " + program_name + ":\n";
    for (std::string_view key : program_keys) {
      for (const std::string& line : WrapKeyText(key, kUsageWidth - 2)) text += "  " + line + '\n';
    }
  }
  text += "keys of the window (never typed into the program):\n";
  for (std::string_view key : WindowKeys()) {
    for (const std::string& line : WrapKeyText(key, kUsageWidth - 2)) text += "  " + line + '\n';
  }
  return text;
}

}  // namespace platform::host
