// Where a program's files are: its executable's folder and its data folder,
// in the build tree or installed under a prefix.
#pragma once

#include <filesystem>
#include <string>

namespace platform::host {

// The folder of the running executable; empty when it cannot be told.
std::filesystem::path ExecutableFolder();

// The data folder of the program `name` whose executable is in `executable_folder`:
// installed, <executable_folder>/../share/pagedemos/<name> when that folder
// exists, else `built_in` (the folder in the source tree). A program without
// a data folder (`built_in` empty) gets "".
std::string DataFolderOf(const std::string& name, const std::string& built_in,
                         const std::filesystem::path& executable_folder);

}  // namespace platform::host
