// The run sequence every host shares: options, drives, the program, what the
// options ask for at the end, the error report and the exit status.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "platform/host/formats/picture_outputs.h"
#include "platform/host/options/options.h"
#include "platform/host/run/programs.h"
#include "platform/host/run/session_host.h"

namespace platform::host {

// Parses the options. Returns the exit status when the run ends here: 0 after
// --help or -h (usage on `out`) or --version (its line on `out`), 1 when that
// could not be written, 2 after a bad
// option (on `err`, a line with the reason and one pointing to --help). The
// usage text lists `keys`, the program's, and the window's. `data_folder`
// is the program's (DataFolderOfRun), whose files no output may replace.
std::optional<int> CheckOptions(int argc, const char* const* argv, const std::string& program_name,
                                Options& options, std::ostream& out, std::ostream& err, ProgramKeys keys = {},
                                const std::string& data_folder = "");

// Writes --help's or --version's `text` on `out`: 0, or 1 when it could not be
// written (a line on `err` saying "cannot write WHAT" and why).
int WriteAnswer(const std::string& text, const std::string& what, const std::string& program_name,
                std::ostream& out, std::ostream& err);

// With --replay, reads the saved run and takes its machine, speed and start
// into `options`. Returns the exit status when the run ends here: 1 after a
// bad file or a run of another program (one line on `err`).
std::optional<int> ReadReplay(Options& options, const std::string& program_name,
                              std::optional<SavedRun>& replay, std::ostream& err);

// Takes the saved run's machine, speed and start into `options`: its machine
// unless --machine gave one (a replay elsewhere), and its speed, a --speed
// given becoming the replay's pace (options.replay_pace). Returns ""
// or, for a run of another program, the reason ("a run of X, not of Y").
std::string TakeReplay(Options& options, const std::string& program_name, const SavedRun& replay);

// The data folder of a run: the program's installed one beside its
// executable, else the one it was built with (`data_folder`, "" for none).
std::string DataFolderOfRun(const std::string& program_name, const std::string& data_folder);

// Runs the program on the host: maps the drives, calls `run`, writes the
// outputs, reports a run-time error and each output not written, a line each.
// `data_folder` is drive D and the program's folder unless --data named another.
// With --save-run, the host's kept run is written at the end.
// Returns the exit status: 128 + N when stop signal N came (stop_signals.h),
// else 1 after an error or an output not written, else 0.
int RunSession(SessionHost& host, PictureOutputs& outputs, const Options& options,
               const std::string& program_name, const std::string& data_folder,
               const ProgramRun& run, std::ostream& err);

}  // namespace platform::host
