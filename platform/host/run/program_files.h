// Where a program's files are: its executable's folder and its data folder,
// in the build tree or installed under a prefix.
#pragma once

#include <filesystem>
#include <string>

namespace platform::host {

// The folder of the running executable; empty when it cannot be told.
std::filesystem::path ExecutableFolder();

// The data folder of the program `name` whose executable is in
// `executable_folder`. `data_folder` is "" for a program without one; a
// relative one (what the programs are built with) lies under the folder above
// the executable's, <executable_folder>/../<data_folder>; an absolute one (a
// test's, in the source tree) is used as it is, unless an installed folder
// <executable_folder>/../share/pagedemos/<name> exists. (share/pagedemos is
// the build's PAGEDEMOS_INSTALL_DATADIR, cmake/Programs.cmake.)
std::string DataFolderOf(const std::string& name, const std::string& data_folder,
                         const std::filesystem::path& executable_folder);

}  // namespace platform::host
