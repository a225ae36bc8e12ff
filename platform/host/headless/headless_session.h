// A run on the headless host: keys from --keys, the virtual timer; or a replay (--replay).
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "platform/host/formats/picture_outputs.h"
#include "platform/host/options/options.h"
#include "platform/host/run/programs.h"

namespace platform::host {

// RunSession with the headless host, which calls `between_steps` (if given)
// at every look at the keys and every sync.
int RunHeadlessSession(PictureOutputs& outputs, const Options& options,
                       const std::string& program_name, const std::string& data_folder,
                       const ProgramRun& run, std::ostream& err, const std::function<void()>& between_steps = {});

}  // namespace platform::host
