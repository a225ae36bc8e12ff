// For tests: a program run whole inside the test's process, as its main runs
// it with --headless: the options checked, the run, the outputs it asks for
// and the exit status.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"

struct HeadlessRun {
  int exit_status = 0;
  std::string error_output;                 // what went to standard error
  std::vector<uint8_t> dump;                // the --dump bytes of the end
  std::vector<std::vector<uint8_t>> shots;  // the raw picture of every wait, then the end
};

// A DOS program: its name (in usage texts and messages), the folder it comes
// with ("" for none) and its entry.
struct DosProgramToRun {
  const char* name;
  const char* data_folder;
  platform::DosProgram entry;
};

// A windowed system's program: its entry gets the machine and the program's
// folder (the one it came with, unless --data names another).
struct WindowedProgramToRun {
  const char* name;
  const char* data_folder;
  std::function<void(platform::Machine&, const std::string& folder)> entry;
};

// `args` are the options after the program's name; --headless is implied.
// Example: RunHeadless({"probe", "", &RunProbe}, {"--keys", "x", "--dump", path}).
HeadlessRun RunHeadless(const DosProgramToRun& program, const std::vector<std::string>& args);
HeadlessRun RunHeadless(const WindowedProgramToRun& program, const std::vector<std::string>& args);
