// The PNG encoder of picture files (libpng natively; the browser's build has
// none and its page saves pictures itself).
#pragma once

#include <cstdio>
#include <string>

#include "platform/machine/frame.h"

namespace platform::host {

// Writes the frame's native picture as a PNG into `file`; false, `reason`
// set to a one-line reason, when it is not written.
bool EncodePng(std::FILE* file, const Frame& frame, std::string& reason);

}  // namespace platform::host
