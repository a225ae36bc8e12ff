#include "platform/host/session.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "platform/host/headless_host.h"
#include "platform/host/key_script.h"
#include "platform/host/program_files.h"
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
    out << UsageText(program_name);
    return 0;
  }
  return std::nullopt;
}

std::string PrepareRun(Options& options, const std::string& program_name, const std::string& data_folder) {
  std::string data = DataFolderOf(program_name, data_folder, ExecutableFolder());
  if (options.data.empty()) options.data = data;
  return data;
}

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
  Machine machine(machine_host, options.speed);
  machine_host.Attach(machine);
  bool drive_d_given = false;
  for (const auto& [letter, folder] : options.drives) drive_d_given |= letter == 'D';
  if (!data_folder.empty() && !drive_d_given) machine.drives().Map('D', data_folder);
  for (const auto& [letter, folder] : options.drives) machine.drives().Map(letter, folder);

  int status = 0;
  std::string report;
  try {
    run(machine, options);
  } catch (const ProgramEnded&) {
  } catch (const ProgramClosed&) {
  } catch (const std::bad_alloc&) {
    status = 1;
    report = program_name + ": Out of memory";  // the run time's words, not the C++ library's
  } catch (const std::exception& error) {
    // A run-time error of the program, or a file of --shots that could not be written.
    status = 1;
    report = program_name + ": " + error.what();
  }
#ifndef PAGEDEMOS_NO_FILE_FORMATS
  if (recording) {
    std::string record_error;
    if (!recording->Finish(machine.CurrentFrame(), machine.clock(), record_error)) {
      err << program_name << ": --record: " << record_error << '\n';
      status = 1;
    }
  }
#endif
  try {
    outputs.AtEnd(outputs.LastDisplayPicture(machine.CurrentFrame()), program_name, err);
  } catch (const std::exception& error) {
    if (report.empty()) report = program_name + ": " + error.what();
    else err << program_name << ": " << error.what() << '\n';
    status = 1;
  }
  if (!report.empty()) {
    err << report << '\n';
    err.flush();
    host.ShowError(machine, report);
  }
  return status;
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
