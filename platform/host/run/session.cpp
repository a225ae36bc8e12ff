#include "platform/host/run/session.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/host/formats/page_dumps.h"
#include "platform/host/options/outside_text.h"
#include "platform/host/run/program_files.h"
#include "platform/host/run/stop_signals.h"
#include "platform/host/formats/recording.h"
#include "platform/machine/errors.h"

namespace platform::host {

ProgramRun DosRun(DosProgram entry) {
  return [entry](Machine& machine, const Options&) {
    Runtime runtime(machine);
    entry(runtime);
  };
}

std::optional<int> CheckOptions(int argc, const char* const* argv, const std::string& program_name,
                                Options& options, std::ostream& out, std::ostream& err, ProgramKeys keys,
                                const std::string& data_folder) {
  std::string error;
  auto parsed = ParseOptions(argc, argv, error, data_folder);
  if (!parsed) {
    err << program_name << ": " << error << '\n' << "Try '" << program_name << " --help' for the options.\n";
    return 2;
  }
  options = *parsed;
  if (options.help) return WriteAnswer(UsageText(program_name, keys), "the usage text", program_name, out, err);
  if (options.version) return WriteAnswer(VersionText(program_name), "the version", program_name, out, err);
  return std::nullopt;
}

int WriteAnswer(const std::string& text, const std::string& what, const std::string& program_name,
                std::ostream& out, std::ostream& err) {
  errno = 0;
  out << text << std::flush;
  if (out) return 0;
  err << program_name << ": cannot write " << what << (errno ? std::string(": ") + std::strerror(errno) : "")
      << '\n';
  return 1;
}

std::optional<int> ReadReplay(Options& options, const std::string& program_name,
                              std::optional<SavedRun>& replay, std::ostream& err) {
  if (options.replay.empty()) return std::nullopt;
  std::string error;
  replay = ReadSavedRun(options.replay, error);
  if (replay) {
    if (std::string other = TakeReplay(options, program_name, *replay); !other.empty())
      error = OutsideText(options.replay) + ": " + other;
  }
  if (!error.empty()) {
    err << program_name << ": --replay: " << error << '\n';
    replay.reset();
    return 1;
  }
  return std::nullopt;
}

std::string TakeReplay(Options& options, const std::string& program_name, const SavedRun& replay) {
  if (replay.program != program_name) return "a run of " + OutsideText(replay.program) + ", not of " + program_name;
  // A replay on another machine when --machine asks for one. The machine runs
  // at the run's speed, so that it meets every event where it came; --speed
  // sets how fast the replay is shown against the kept run instead.
  if (!options.machine_given) options.machine = FindPeriodMachine(replay.machine);
  options.replay_pace = options.speed_given ? options.speed : 1;
  options.speed = replay.speed;
  options.time = replay.start;
  return "";
}

std::string DataFolderOfRun(const std::string& program_name, const std::string& data_folder) {
  return DataFolderOf(program_name, data_folder, ExecutableFolder());
}

namespace {

void MapDrives(Machine& machine, const Options& options, const std::string& data_folder) {
  bool drive_d_given = false;
  for (const auto& [letter, folder] : options.drives) drive_d_given |= letter == 'D';
  if (!data_folder.empty() && !drive_d_given) machine.drives().Map('D', data_folder);
  for (const auto& [letter, folder] : options.drives) machine.drives().Map(letter, folder);
}

// Runs the program; returns the report of a run-time error, "" when it ended
// (returned, ended, or was closed: by its window, the key script or a stop
// signal, which sets `closed`).
std::string RunToItsEnd(Machine& machine, const Options& options, const ProgramRun& run,
                        const std::string& program_name, bool& closed) {
  closed = false;
  try {
    run(machine, options);
  } catch (const ProgramEnded&) {
  } catch (const ProgramClosed&) {
    closed = true;
  } catch (const std::bad_alloc&) {
    return program_name + ": Out of memory";  // the run time's words, not the C++ library's
  } catch (const std::exception& error) {
    // A run-time error of the program, or a file of --shots that could not be written.
    return program_name + ": " + error.what();
  }
  return "";
}

}  // namespace

int RunSession(SessionHost& host, PictureOutputs& outputs, const Options& options,
               const std::string& program_name, const std::string& data_folder,
               const ProgramRun& run, std::ostream& err) {
  // With --record the machine runs on a host that records what this one shows.
  std::unique_ptr<Recording> recording;
  if (!options.record.empty()) {
    try {
      recording = StartRecording(host, options.record);
    } catch (const std::runtime_error& error) {
      err << program_name << ": --record: " << error.what() << '\n';
      return 1;
    }
  }
  SessionHost& machine_host = recording ? recording->host() : host;
  Machine machine(machine_host, options.speed, *options.machine);
  machine_host.Attach(machine);
  MapDrives(machine, options, data_folder);
  if (!options.dump_pages.empty()) machine.made().KeepCopies();

  // What went wrong, a line each: the run-time error, then each output not written.
  std::vector<std::string> failures;
  // The program's folder is the data folder unless --data named another.
  Options program_options = options;
  if (program_options.data.empty()) program_options.data = data_folder;
  bool closed = false;
  if (std::string report = RunToItsEnd(machine, program_options, run, program_name, closed); !report.empty())
    failures.push_back(report);
  if (!closed) host.EndedByItself(machine.clock());
  if (!options.dump_pages.empty()) {
    try {
      WriteMadePages(options.dump_pages, machine.made().TakeCopies(), machine.dac().palette());
    } catch (const std::exception& error) {
      failures.push_back(program_name + ": --dump-pages: " + error.what());
    }
  }
  if (!options.save_run.empty()) {
    try {
      if (auto kept = host.KeptRun()) WriteSavedRun(options.save_run, *kept);
    } catch (const std::exception& error) {
      failures.push_back(program_name + ": --save-run: " + error.what());
    }
  }
  std::string record_error;
  if (recording && !recording->Finish(machine.CurrentFrame(), machine.clock(), record_error))
    failures.push_back(program_name + ": --record: " + record_error);
  for (std::string& failure : outputs.AtEnd(outputs.LastDisplayPicture(machine.CurrentFrame()), program_name))
    failures.push_back(std::move(failure));
  for (const std::string& failure : failures) err << failure << '\n';
  err.flush();
  if (!failures.empty()) host.ShowError(machine, failures.front());
  if (const int signal = StopSignal()) return 128 + signal;
  return failures.empty() ? 0 : 1;
}

}  // namespace platform::host
