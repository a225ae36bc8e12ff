// The browser build's entry points, called by the page (web/page.js): a run
// of a program by the headless rules (virtual timer, the key script, the end
// of the script ends the run), then the raw picture and the error output of
// that run for the page to read out of the module's memory.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/bitmap_file.h"
#include "platform/host/headless_run.h"
#include "platform/host/web_programs.h"

namespace {

platform::host::HeadlessRun last_run;

}  // namespace

extern "C" {

// Runs the program NAME with the key script and, unless `time` is empty, the
// timer starting at `time` seconds. Returns the exit status: 0, 1 after a
// run-time error, 2 for a bad option or an unknown program.
EMSCRIPTEN_KEEPALIVE int pagedemos_run_headless(const char* name, const char* keys, const char* time) {
  using namespace platform::host;
  last_run = {};
  std::vector<std::string> args{"--keys", keys};
  if (*time != '\0') args.insert(args.end(), {"--time", time});
  for (const DosProgramInfo& program : WebPrograms()) {
    if (std::string_view(program.name) != name) continue;
    last_run = RunHeadless(program, args);
    return last_run.exit_status;
  }
  for (const WindowsProgramInfo& program : WebWindowsPrograms()) {
    if (std::string_view(program.name) != name) continue;
    last_run = RunHeadless(program.name, program.data_folder, WindowsRun(program.entry, &ReadBitmapFile), args);
    return last_run.exit_status;
  }
  last_run.exit_status = 2;
  last_run.error_output = std::string("no program named ") + name + "\n";
  return last_run.exit_status;
}

// The raw picture the last run ended on (as --dump writes it), and its size.
EMSCRIPTEN_KEEPALIVE const uint8_t* pagedemos_dump() { return last_run.dump.data(); }
EMSCRIPTEN_KEEPALIVE int pagedemos_dump_size() { return static_cast<int>(last_run.dump.size()); }

// What the last run wrote to standard error.
EMSCRIPTEN_KEEPALIVE const char* pagedemos_error_output() { return last_run.error_output.c_str(); }

// The programs, one name a line.
EMSCRIPTEN_KEEPALIVE const char* pagedemos_programs() {
  static std::string names;
  names.clear();
  for (const platform::host::DosProgramInfo& program : platform::host::WebPrograms()) {
    names += program.name;
    names += '\n';
  }
  for (const platform::host::WindowsProgramInfo& program : platform::host::WebWindowsPrograms()) {
    names += program.name;
    names += '\n';
  }
  return names.c_str();
}

}  // extern "C"
