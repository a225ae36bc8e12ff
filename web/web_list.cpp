// The page's list of programs (web/page.js): those of the module in the
// gallery's order, each with the gallery's line of what it shows.
#include <emscripten/emscripten.h>

#include <string>
#include <string_view>

#include "gallery/catalogue.h"
#include "platform/host/options/options.h"
#include "platform/host/web/web_programs.h"

namespace {

bool InModule(std::string_view name) {
  for (const auto& program : platform::host::WebPrograms()) {
    if (name == program.name) return true;
  }
  for (const auto& program : platform::host::WebWindowsPrograms()) {
    if (name == program.name) return true;
  }
  return false;
}

}  // namespace

// A line a program: the name, a tab, the description.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pagedemos_programs() {
  static std::string lines;
  lines.clear();
  for (const gallery::ProgramEntry& entry : gallery::Programs()) {
    if (InModule(entry.name)) lines.append(entry.name).append("\t").append(entry.description).append("\n");
  }
  return lines.c_str();
}

// The texts of what the keys do, a line each, for the page's help: the
// program's (from its record; none for an unknown name) and the window's,
// the same texts as -h and the window's help show.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pagedemos_program_keys(const char* name) {
  static std::string lines;
  lines.clear();
  for (const gallery::ProgramEntry& entry : gallery::Programs()) {
    if (entry.name != name) continue;
    for (std::string_view key : entry.keys) lines.append(key).append("\n");
  }
  return lines.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* pagedemos_window_keys() {
  static std::string lines;
  lines.clear();
  for (std::string_view key : platform::host::WindowKeys()) lines.append(key).append("\n");
  return lines.c_str();
}
