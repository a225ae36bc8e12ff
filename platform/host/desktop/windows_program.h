// A windowed system's program run headless inside the calling process, with
// the SDL bitmap reader its native main uses.
#pragma once

#include <string>
#include <vector>

#include "platform/host/headless/headless_run.h"
#include "platform/host/run/programs.h"

namespace platform::host {

HeadlessRun RunHeadless(const WindowsProgramInfo& program, const std::vector<std::string>& args);

}  // namespace platform::host
