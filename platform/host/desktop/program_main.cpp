#include "platform/host/desktop/program_main.h"

#include <csignal>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/host/headless/headless_session.h"
#include "platform/host/run/session.h"
#include "platform/host/run/stop_signals.h"
#include "platform/host/window/window_host.h"

namespace platform::host {

namespace {

int RunOrFail(int argc, char** argv, const char* name, const char* data_folder, const ProgramRun& run,
              ProgramKeys keys) {
  // A write past the file size limit (ulimit -f) fails with EFBIG, a failed
  // write of its output like any other, instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string data = DataFolderOfRun(name, data_folder);
  Options options;
  if (auto status = CheckOptions(argc, argv, name, options, std::cout, std::cerr, keys, data)) return *status;
  // From here on SIGINT, SIGTERM and SIGHUP end the run as a close does.
  CatchStopSignals();
  PictureOutputs outputs(options, /*keep=*/false);
  if (options.headless) return RunHeadlessSession(outputs, options, name, data, run, std::cerr);
  std::optional<SavedRun> replay;
  if (auto status = ReadReplay(options, name, replay, std::cerr)) return *status;
  std::unique_ptr<WindowHost> host;
  try {
    host = std::make_unique<WindowHost>(options, name, outputs, keys, std::move(replay));
  } catch (const std::exception& error) {
    std::cerr << name << ": " << error.what() << '\n';
    return 1;
  }
  return RunSession(*host, outputs, options, name, data, run, std::cerr);
}

}  // namespace

int RunProgram(int argc, char** argv, const char* name, const char* data_folder, const ProgramRun& run,
               ProgramKeys keys) {
  // Memory running out outside the program's run (reading a saved run, writing the outputs) is one line too.
  try {
    return RunOrFail(argc, argv, name, data_folder, run, keys);
  } catch (const std::bad_alloc&) {
    std::cerr << name << ": Out of memory" << std::endl;
    return 1;
  }
}

int RunDosProgram(int argc, char** argv, const DosProgramInfo& program) {
  return RunProgram(argc, argv, program.name, program.data_folder, DosRun(program.entry), program.keys);
}

int RunWindowsProgram(int argc, char** argv, const WindowsProgramInfo& program) {
  return RunProgram(argc, argv, program.name, program.data_folder, WindowsRun(program.entry), program.keys);
}

}  // namespace platform::host
