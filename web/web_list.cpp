// The page's list of programs (web/page.js): those of the module in the
// gallery's order, each with the gallery's line of what it shows.
#include <emscripten/emscripten.h>

#include <string>
#include <string_view>

#include "gallery/catalogue.h"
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
