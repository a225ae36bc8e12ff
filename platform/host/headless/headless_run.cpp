/*
 * Builds a command line in memory, checks it as options and runs the program with its output
 * caught in strings and vectors. The overloads for the two kinds of program only wrap their entry
 * and end in the first one.
 */
#include "platform/host/headless/headless_run.h"

#include <sstream>

#include "platform/host/headless/headless_session.h"
#include "platform/host/run/session.h"

namespace platform::host {

HeadlessRun RunHeadless(const char* name, const char* data_folder,
                        const ProgramRun& run,
                        const std::vector<std::string>& args, const std::function<void()>& between_steps) {
  // Holds pointers into name and args, which the caller keeps alive for the whole call.
  std::vector<const char*> argv{name, "--headless"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  HeadlessRun result;
  std::ostringstream out;
  std::ostringstream err;
  Options options;
  const std::string data = DataFolderOfRun(name, data_folder);
  // A status here means that there is nothing to run: it becomes the exit status, and dump and
  // shots stay empty.
  if (auto status = CheckOptions(static_cast<int>(argv.size()), argv.data(), name, options, out, err, {}, data)) {
    result.exit_status = *status;
  } else {
    PictureOutputs outputs(options, /*keep=*/true);
    result.exit_status = RunHeadlessSession(outputs, options, name, data, run, err, between_steps);
    result.dump = outputs.dump();
    result.shots = outputs.shots();
  }
  // Read after both branches, so it holds complaints about options as well as errors of the run.
  result.error_output = err.str();
  return result;
}

HeadlessRun RunHeadless(const DosProgramInfo& program, const std::vector<std::string>& args) {
  return RunHeadless(program.name, program.data_folder, DosRun(program.entry), args);
}

HeadlessRun RunHeadless(const WindowsProgramInfo& program, const std::vector<std::string>& args) {
  return RunHeadless(program.name, program.data_folder, WindowsRun(program.entry), args);
}

}  // namespace platform::host
