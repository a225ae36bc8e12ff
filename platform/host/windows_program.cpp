/*
 * Both ways to run a windowed program bind its entry to the SDL bitmap reader through WindowsRun.
 */
#include "platform/host/windows_program.h"

#include "platform/host/main.h"
#include "platform/host/sdl_bitmap_reader.h"

namespace platform::host {

int RunWindowsProgram(int argc, char** argv, const WindowsProgramInfo& program) {
  return RunProgram(argc, argv, program.name, program.data_folder, WindowsRun(program.entry, &ReadSdlBitmap));
}

HeadlessRun RunHeadless(const WindowsProgramInfo& program, const std::vector<std::string>& args) {
  // Four arguments pick the other overload, so this does not recurse.
  return RunHeadless(program.name, program.data_folder, WindowsRun(program.entry, &ReadSdlBitmap), args);
}

}  // namespace platform::host
