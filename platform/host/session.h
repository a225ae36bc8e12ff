// The run sequence every host shares: options, drives, the program, what the
// options ask for at the end, the error report and the exit status.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/host/options.h"
#include "platform/host/picture_outputs.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"

namespace platform::host {

// A host a run is made with: the machine's Host and what the run sequence
// needs of it besides.
class SessionHost : public Host {
 public:
  // The machine made on this host, before the program starts.
  virtual void Attach(Machine&) {}
  // After a run-time error: shows the report line on the screen (a window
  // until a key is pressed or it is closed); a headless host shows nothing.
  virtual void ShowError(Machine&, const std::string&) {}
};

using ProgramRun = std::function<void(Machine&, const Options&)>;

// A DOS program's entry as a ProgramRun: the run time on the machine, then the entry.
ProgramRun DosRun(DosProgram entry);

// Parses the options. Returns the exit status when the run ends here: 0 after
// --help or -h (usage on `out`; 1 when it could not be written), 2 after a bad
// option (on `err`, a line with the reason and one pointing to --help).
std::optional<int> CheckOptions(int argc, const char* const* argv, const std::string& program_name,
                                Options& options, std::ostream& out, std::ostream& err);

// The data folder of a run: the program's installed one beside its
// executable, else the one it was built with (`data_folder`, "" for none). It
// becomes the program's folder (options.data) unless --data named another.
std::string PrepareRun(Options& options, const std::string& program_name, const std::string& data_folder);

// Runs the program on the host: maps the drives, calls `run`, writes the
// outputs, reports a run-time error and each output not written, a line each.
// Returns the exit status: 128 + N when stop signal N came (stop_signals.h),
// else 1 after an error or an output not written, else 0.
int RunSession(SessionHost& host, PictureOutputs& outputs, const Options& options,
               const std::string& program_name, const std::string& data_folder,
               const ProgramRun& run, std::ostream& err);

// The same with the headless host (keys from --keys, virtual timer), which
// calls `between_steps` (if given) at every look at the keys and every sync.
int RunHeadlessSession(PictureOutputs& outputs, const Options& options,
                       const std::string& program_name, const std::string& data_folder,
                       const ProgramRun& run, std::ostream& err, const std::function<void()>& between_steps = {});

}  // namespace platform::host
