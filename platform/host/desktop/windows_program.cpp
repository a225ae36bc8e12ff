/*
 * Runs a windowed program headless by forwarding its name, data folder and entry, joined with the
 * SDL bitmap reader.
 */
#include "platform/host/desktop/windows_program.h"

#include "platform/host/window/sdl_bitmap_reader.h"

namespace platform::host {

HeadlessRun RunHeadless(const WindowsProgramInfo& program, const std::vector<std::string>& args) {
  return RunHeadless(program.name, program.data_folder, WindowsRun(program.entry, &ReadSdlBitmap), args);
}

}  // namespace platform::host
