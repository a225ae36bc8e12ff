// The host's side of a program's main: options, the machine, the run, and what
// the options ask for when the run ends.
#pragma once

#include <functional>
#include <string>

#include "platform/host/options.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"

namespace platform::host {

struct DosProgramInfo {
  const char* name;        // "flipbook": in usage texts and error reports
  const char* data_folder; // the program's data folder ("" for none); flipbook's drive D
  DosProgram entry;
};

// The whole main of a DOS program: parses the options (usage and exit status 2
// on a bad one), runs the program in a window or headless, writes --shot,
// --dump and --shots, reports a run-time error (exit status 1). Returns the
// exit status.
int RunDosProgram(int argc, char** argv, const DosProgramInfo& program);

// The same for a program that is not a DOS program (maze_window): `run` gets
// the machine and the parsed options and does the rest; the host does all
// around it exactly as for a DOS program.
int RunProgram(int argc, char** argv, const char* name, const char* data_folder,
               const std::function<void(Machine&, const Options&)>& run);

}  // namespace platform::host
