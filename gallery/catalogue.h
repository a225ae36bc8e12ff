// The programs the gallery offers: their executables' names, one line of what
// each shows, how their recorded previews are played and what their keys do.
// The table is made by the build from the programs' records (gallery/CMakeLists.txt).
#pragma once

#include <span>
#include <string_view>

namespace gallery {

struct ProgramEntry {
  std::string_view name;         // the executable in the gallery's own folder
  std::string_view description;  // one line, in the system font's characters
  // What the program's keys do, a "key: what it does" line each, for help screens.
  std::span<const std::string_view> keys;
};

// The programs of the collection, in the gallery's order.
std::span<const ProgramEntry> Programs();

}  // namespace gallery
