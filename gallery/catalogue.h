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
  // The first `still_frames` pictures of the preview are ones the program
  // waited on for a key; the preview holds each of them for a while, as a user
  // would look at it, instead of the instant the recording gave it.
  int still_frames = 0;
  // What the program's keys do, a "key: what it does" line each, for help screens.
  std::span<const std::string_view> keys;
};

// The programs of the collection, in the gallery's order.
std::span<const ProgramEntry> Programs();

}  // namespace gallery
