// Runs a program headless inside the calling process, as the host's main
// would with --headless: for tests, which call a program as a plain function.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/options/options.h"
#include "platform/host/run/programs.h"

namespace platform::host {

struct HeadlessRun {
  int exit_status = 0;
  std::string error_output;                   // what went to standard error
  std::vector<uint8_t> dump;                  // the --dump bytes of the end
  std::vector<std::vector<uint8_t>> shots;    // the raw picture of every wait, then the end
};

// `args` are the options after the program name; --headless is implied.
// Example: RunHeadless(program, {"--keys", "d*20 esc", "--time", "100"}).
HeadlessRun RunHeadless(const DosProgramInfo& program, const std::vector<std::string>& args);

// The same for a program of the windowed system.
HeadlessRun RunHeadless(const WindowsProgramInfo& program, const std::vector<std::string>& args);

// The same for any program run (a windowed system's, the gallery's); the headless
// host calls `between_steps` (if given) at every look at the keys and every sync.
HeadlessRun RunHeadless(const char* name, const char* data_folder,
                        const ProgramRun& run,
                        const std::vector<std::string>& args, const std::function<void()>& between_steps = {});

}  // namespace platform::host
