#include "platform/forms/files.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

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

std::optional<std::filesystem::path> FindName(const std::filesystem::path& folder, std::string_view name) {
  std::error_code error;
  std::filesystem::path exact = folder / std::string(name);
  if (std::filesystem::exists(exact, error)) return exact;
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string found = entry.path().filename().string();
    if (SameNameIgnoringCase(found, name)) return folder / found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> FindWindowsPath(std::string_view path) {
  std::filesystem::path found;
  std::size_t start = 0;
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
    found = "/";
    start = 1;
  }
  bool any = false;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    start = end + 1;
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
  if (!any && found.empty()) return std::nullopt;
  return found;
}

NumberReader OpenNumberInput(std::string_view path) {
  const std::string name(path);
  std::optional<std::filesystem::path> file = FindWindowsPath(path);
  std::error_code error;
  if (!file || !std::filesystem::is_regular_file(*file, error)) throw RuntimeError("File not found", name);
  std::ifstream in(*file, std::ios::binary);
  if (!in) throw RuntimeError("File not found", name);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return NumberReader(std::move(text), name);
}

Surface LoadPicture(BitmapReader reader, std::string_view path, int width, int height) {
  const std::string name(path);
  std::optional<std::filesystem::path> file = FindWindowsPath(path);
  std::error_code error;
  if (!file || !std::filesystem::is_regular_file(*file, error)) throw RuntimeError("File not found", name);
  // As for number input, a file that cannot be opened (no permission) is not found.
  if (!std::ifstream(*file, std::ios::binary)) throw RuntimeError("File not found", name);
  std::optional<Surface> picture = reader(*file);
  if (!picture || picture->width() == 0 || picture->height() == 0) throw RuntimeError("Bad file format", name);
  if (width <= 0) width = picture->width();
  if (height <= 0) height = picture->height();
  if (width == picture->width() && height == picture->height()) return std::move(*picture);
  return ScaledNearest(*picture, width, height);
}

}  // namespace platform::forms
