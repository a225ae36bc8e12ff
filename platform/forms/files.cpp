/*
 * Turns Windows-style paths into host paths one name at a time, and opens number files and bitmaps
 * through the result. FindWindowsPath walks the path, asking FindName for each name in the folder
 * reached so far, unless the path begins with the current program folder, which is taken whole.
 * That folder is shared through one file-level pointer, set by the ProgramFolder constructor and
 * put back by its destructor. Both loaders report errors under the caller's spelling, not the host
 * path.
 */
#include "platform/forms/files.h"

#include <string>
#include <system_error>

#include "platform/forms/bitmap_file.h"
#include "platform/machine/errors.h"

namespace platform::forms {

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// An exact match wins over names that differ only in case. A link whose target is missing fails
// the exists test but still turns up in the listing, so a returned path may not be one that opens.
std::optional<std::filesystem::path> FindName(const std::filesystem::path& folder, std::string_view name) {
  std::error_code error;
  std::filesystem::path exact = folder / std::string(name);
  if (std::filesystem::exists(exact, error)) return exact;
  // An empty folder means a relative path has just begun, so the current directory is listed.
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string found = entry.path().filename().string();
    if (SameNameIgnoringCase(found, name)) return folder / found;
  }
  return std::nullopt;
}

const ProgramFolder* program_folder = nullptr;

}  // namespace

ProgramFolder::ProgramFolder(std::string folder) : folder_(std::move(folder)), outer_(program_folder) {
  program_folder = this;
}

ProgramFolder::~ProgramFolder() {
  if (program_folder == this) program_folder = outer_;
}

std::optional<std::filesystem::path> FindWindowsPath(std::string_view path) {
  std::filesystem::path found;
  std::size_t start = 0;
  bool any = false;
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  // A path in the program's folder: the folder as it stands, then names.
  const std::string_view folder = program_folder != nullptr ? program_folder->folder() : std::string_view();
  // The folder must be followed by a separator or the end: with folder /a/b, the path /a/bc is not
  // inside it.
  const bool in_program_folder = !folder.empty() && path.starts_with(folder) &&
                                 (path.size() == folder.size() || separator(path[folder.size()]));
  if (in_program_folder) {
    std::error_code error;
    found = std::string(folder);
    if (!std::filesystem::exists(found, error)) return std::nullopt;
    // Skips the separator too; for the folder alone, start lies past the end and the loop below
    // never runs.
    start = folder.size() + 1;
    any = true;
  } else if (!path.empty() && separator(path[0])) {
    found = "/";
    start = 1;
  }
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    start = end + 1;
    // Doubled or trailing separators give empty names, which are passed over.
    if (name.empty()) continue;
    any = true;
    if (name == "." || name == "..") {
      found /= std::string(name);
      continue;
    }
    std::optional<std::filesystem::path> next = FindName(found, name);
    if (!next) return std::nullopt;
    found = *next;
  }
  // Only an empty path ends here.
  if (!any && found.empty()) return std::nullopt;
  return found;
}

NumberReader OpenNumberInput(std::string_view path) {
  const std::string name(path);
  std::optional<std::filesystem::path> file = FindWindowsPath(path);
  if (!file) throw RuntimeError("File not found", name);
  return NumberReader(BinaryFile::OpenHost(*file, name, "File not found"), name);
}

Surface LoadPicture(std::string_view path, int width, int height) {
  const std::string name(path);
  std::optional<std::filesystem::path> file = FindWindowsPath(path);
  if (!file) throw RuntimeError("File not found", name);
  // Only a regular file that can be opened reaches the reader; as for number
  // input, one that cannot be opened (no permission) is not found.
  BinaryFile::OpenHost(*file, name, "File not found");
  std::optional<Surface> picture = ReadBitmapFile(*file);
  if (!picture || picture->width() == 0 || picture->height() == 0) throw RuntimeError("Bad file format", name);
  if (width <= 0) width = picture->width();
  if (height <= 0) height = picture->height();
  if (width == picture->width() && height == picture->height()) return std::move(*picture);
  return ScaledNearest(*picture, width, height);
}

}  // namespace platform::forms
