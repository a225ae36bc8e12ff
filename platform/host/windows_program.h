// The host's side of a program written for the windowed system (maze_window):
// its entry gets the machine, the program's folder and the reader of its
// bitmap files; everything around it is the same as for a DOS program.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/files.h"
#include "platform/host/headless_run.h"
#include "platform/host/session.h"
#include "platform/machine/machine.h"

namespace platform::host {

using WindowsProgram = void (*)(Machine& machine, const std::string& folder, forms::BitmapReader reader);

struct WindowsProgramInfo {
  const char* name;         // "maze_window": in usage texts and error reports
  const char* data_folder;  // the folder it came with; its folder unless --data names another
  WindowsProgram entry;
};

// The entry as a ProgramRun: the folder the options name, and `reader`.
inline ProgramRun WindowsRun(WindowsProgram entry, forms::BitmapReader reader) {
  return [entry, reader](Machine& machine, const Options& options) { entry(machine, options.data, reader); };
}

// The whole main of the program, as RunDosProgram for a DOS program, with
// the SDL bitmap reader.
int RunWindowsProgram(int argc, char** argv, const WindowsProgramInfo& program);

// The program run headless inside the calling process, as its main would with --headless.
HeadlessRun RunHeadless(const WindowsProgramInfo& program, const std::vector<std::string>& args);

}  // namespace platform::host
