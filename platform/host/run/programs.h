// What a host knows of a program: its name, the folder it came with, its
// entry and what its keys do (for -h and the window's help), for a DOS
// program and for one of the windowed system (maze_window).
#pragma once

#include <functional>
#include <string>

#include "platform/host/options/options.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"

namespace platform::host {

struct DosProgramInfo {
  const char* name;        // "flipbook": in usage texts and error reports
  const char* data_folder; // the program's data folder ("" for none); flipbook's drive D
  DosProgram entry;
  ProgramKeys keys = {};   // its record's KEYS
};

// A windowed system's program: its entry gets the machine and the program's folder.
using WindowsProgram = void (*)(Machine& machine, const std::string& folder);

struct WindowsProgramInfo {
  const char* name;         // "maze_window": in usage texts and error reports
  const char* data_folder;  // the folder it came with; its folder unless --data names another
  WindowsProgram entry;
  ProgramKeys keys = {};    // its record's KEYS
};

// A program as the run sequence calls it: the machine and the parsed options.
using ProgramRun = std::function<void(Machine&, const Options&)>;

// A DOS program's entry as a ProgramRun: the run time on the machine, then the entry.
ProgramRun DosRun(DosProgram entry);

// A windowed system's entry as a ProgramRun: the folder the options name.
inline ProgramRun WindowsRun(WindowsProgram entry) {
  return [entry](Machine& machine, const Options& options) { entry(machine, options.data); };
}

}  // namespace platform::host
