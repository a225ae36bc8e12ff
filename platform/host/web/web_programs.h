// The programs of the browser build's one module: the tables are made by the
// build (web/), an entry for each program of add_dos_program and of
// add_windows_program.
#pragma once

#include <span>

#include "platform/host/run/programs.h"

namespace platform::host {

std::span<const DosProgramInfo> WebPrograms();
std::span<const WindowsProgramInfo> WebWindowsPrograms();

}  // namespace platform::host
