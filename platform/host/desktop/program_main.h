// The main of a native program: options, the machine, the run in a window or
// headless, and what the options ask for when the run ends.
#pragma once

#include "platform/host/run/programs.h"

namespace platform::host {

// The whole main of a DOS program: parses the options (usage and exit status 2
// on a bad one), runs the program in a window or headless, writes --shot,
// --dump and --shots, reports a run-time error (exit status 1). Returns the
// exit status.
int RunDosProgram(int argc, char** argv, const DosProgramInfo& program);

// The same for a program of the windowed system.
int RunWindowsProgram(int argc, char** argv, const WindowsProgramInfo& program);

// The same for any other program (the gallery): `run` gets the machine and
// the parsed options; the host does all around it exactly as for a DOS program.
// `keys` are what the program's keys do, for -h and the window's help.
int RunProgram(int argc, char** argv, const char* name, const char* data_folder, const ProgramRun& run,
               ProgramKeys keys = {});

}  // namespace platform::host
