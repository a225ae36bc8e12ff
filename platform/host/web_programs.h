// The programs of the browser build's one module: the table is made by the
// build (web/), one entry for each program added with add_dos_program.
#pragma once

#include <span>

#include "platform/host/main.h"

namespace platform::host {

std::span<const DosProgramInfo> WebPrograms();

}  // namespace platform::host
