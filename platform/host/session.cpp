#include "platform/host/session.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/host/key_script.h"
#include "platform/host/program_files.h"
#include "platform/host/stop_signals.h"
#ifndef PAGEDEMOS_NO_FILE_FORMATS
#include "platform/host/recording_host.h"
#endif
#include "platform/machine/errors.h"

namespace platform::host {

ProgramRun DosRun(DosProgram entry) {
  return [entry](Machine& machine, const Options&) {
    Runtime runtime(machine);
    entry(runtime);
  };
}

std::optional<int> CheckOptions(int argc, const char* const* argv, const std::string& program_name,
                                Options& options, std::ostream& out, std::ostream& err) {
  std::string error;
  auto parsed = ParseOptions(argc, argv, error);
  if (!parsed) {
    err << program_name << ": " << error << '\n' << "Try '" << program_name << " --help' for the options.\n";
    return 2;
  }
  options = *parsed;
  if (options.help) {
    errno = 0;
    out << UsageText(program_name) << std::flush;
    if (out) return 0;
    err << program_name << ": cannot write the usage text" << (errno ? std::string(": ") + std::strerror(errno) : "")
        << '\n';
    return 1;
  }
  return std::nullopt;
}

std::string PrepareRun(Options& options, const std::string& program_name, const std::string& data_folder) {
  std::string data = DataFolderOf(program_name, data_folder, ExecutableFolder());
  if (options.data.empty()) options.data = data;
  return data;
}

namespace {

void MapDrives(Machine& machine, const Options& options, const std::string& data_folder) {
  bool drive_d_given = false;
  for (const auto& [letter, folder] : options.drives) drive_d_given |= letter == 'D';
  if (!data_folder.empty() && !drive_d_given) machine.drives().Map('D', data_folder);
  for (const auto& [letter, folder] : options.drives) machine.drives().Map(letter, folder);
}

// Runs the program; returns the report of a run-time error, "" when it ended
// (returned, ended, or was closed: by its window, the key script or a stop signal).
std::string RunToItsEnd(Machine& machine, const Options& options, const ProgramRun& run,
                        const std::string& program_name) {
  try {
    run(machine, options);
  } catch (const ProgramEnded&) {
  } catch (const ProgramClosed&) {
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
#ifdef PAGEDEMOS_NO_FILE_FORMATS
  // A build without giflib (the browser's) records nothing.
  if (!options.record.empty()) {
    err << program_name << ": --record: GIF files are not written by this build\n";
    return 1;
  }
  SessionHost& machine_host = host;
#else
  // With --record the machine runs on a host that records what this one shows.
  std::optional<RecordingHost> recording;
  if (!options.record.empty()) recording.emplace(host, options.record);
  SessionHost& machine_host = recording ? static_cast<SessionHost&>(*recording) : host;
#endif
  Machine machine(machine_host, options.speed, *options.machine);
  machine_host.Attach(machine);
  MapDrives(machine, options, data_folder);

  // What went wrong, a line each: the run-time error, then each output not written.
  std::vector<std::string> failures;
  if (std::string report = RunToItsEnd(machine, options, run, program_name); !report.empty())
    failures.push_back(report);
#ifndef PAGEDEMOS_NO_FILE_FORMATS
  std::string record_error;
  if (recording && !recording->Finish(machine.CurrentFrame(), machine.clock(), record_error))
    failures.push_back(program_name + ": --record: " + record_error);
#endif
  for (std::string& failure : outputs.AtEnd(outputs.LastDisplayPicture(machine.CurrentFrame()), program_name))
    failures.push_back(std::move(failure));
  for (const std::string& failure : failures) err << failure << '\n';
  err.flush();
  if (!failures.empty()) host.ShowError(machine, failures.front());
  if (const int signal = StopSignal()) return 128 + signal;
  return failures.empty() ? 0 : 1;
}

int RunHeadlessSession(PictureOutputs& outputs, const Options& options,
                       const std::string& program_name, const std::string& data_folder,
                       const ProgramRun& run, std::ostream& err, const std::function<void()>& between_steps) {
  std::string error;
  auto tokens = ParseKeyScript(options.keys, error);
  if (!tokens) {  // ParseOptions has checked the script already
    err << program_name << ": --keys: " << error << '\n';
    return 2;
  }
  HeadlessHost host(KeyScript(std::move(*tokens)), options.time.value_or(0), outputs, between_steps);
  return RunSession(host, outputs, options, program_name, data_folder, run, err);
}

}  // namespace platform::host
