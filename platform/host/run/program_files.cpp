/*
 * Locates the running executable through Linux's /proc and derives a program's data folder from
 * where that executable lies, so a relocated prefix still finds its files.
 */
#include "platform/host/run/program_files.h"

#include <system_error>

#ifndef PAGEDEMOS_INSTALL_DATADIR
#error "the build names the data folders' place under the prefix (cmake/Programs.cmake)"
#endif

namespace platform::host {

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

std::string DataFolderOf(const std::string& name, const std::string& data_folder,
                         const std::filesystem::path& executable_folder) {
  const std::string& built_in = data_folder;
  if (built_in.empty() || name.empty()) return built_in;
  // Returned without a look at the disk: /opt/x/bin with share/a gives /opt/x/share/a whether or
  // not it exists.
  if (std::filesystem::path(data_folder).is_relative())
    return (executable_folder.parent_path() / data_folder).string();
  if (!executable_folder.empty()) {
    std::filesystem::path installed = executable_folder.parent_path() / PAGEDEMOS_INSTALL_DATADIR / name;
    std::error_code ec;
    // With the error_code a failed lookup counts as no installed folder instead of throwing.
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
  }
  return built_in;
}

}  // namespace platform::host
