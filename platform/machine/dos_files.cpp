#include "platform/machine/dos_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/machine/errors.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The entry of `folder` called `name`, matched exactly first, then without regard to case.
std::optional<fs::path> FindEntry(const fs::path& folder, std::string_view name) {
  std::error_code error;
  fs::path exact = folder / std::string(name);
  if (fs::exists(exact, error)) return exact;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (SameNameIgnoringCase(it->path().filename().string(), name)) return it->path();
  }
  return std::nullopt;
}

}  // namespace

DosDrives::DosDrives() { folders_['C'] = "."; }

void DosDrives::Map(char letter, fs::path folder) {
  folders_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = std::move(folder);
}

std::optional<fs::path> DosDrives::Find(std::string_view dos_path) const {
  char drive = 'C';
  if (dos_path.size() >= 2 && dos_path[1] == ':' && std::isalpha(static_cast<unsigned char>(dos_path[0]))) {
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(dos_path[0])));
    dos_path.remove_prefix(2);
  }
  auto folder = folders_.find(drive);
  if (folder == folders_.end()) return std::nullopt;
  fs::path path = folder->second;
  // Names are separated by backslashes (DOS also takes slashes). A path never
  // leaves its drive's folder: ".." is refused.
  while (!dos_path.empty()) {
    std::size_t end = dos_path.find_first_of("\\/");
    std::string_view name = dos_path.substr(0, end);
    dos_path.remove_prefix(end == std::string_view::npos ? dos_path.size() : end + 1);
    if (name.empty() || name == ".") continue;
    if (name == "..") return std::nullopt;
    auto entry = FindEntry(path, name);
    if (!entry) return std::nullopt;
    path = *entry;
  }
  return path;
}

namespace {

constexpr std::size_t kBlockBytes = 4096;

}  // namespace

BinaryFile::BinaryFile(std::vector<uint8_t> contents)
    : size_(contents.size()), block_(std::move(contents)) {}

BinaryFile BinaryFile::Open(const DosDrives& drives, std::string_view dos_path) {
  std::string name(dos_path);
  auto path = drives.Find(dos_path);
  std::error_code error;
  if (!path || fs::is_directory(*path, error)) throw RuntimeError("File not found", name);
  BinaryFile file;
  file.in_ = std::make_unique<std::ifstream>(*path, std::ios::binary);
  if (!*file.in_) throw RuntimeError("Permission denied", name);
  if (fs::is_regular_file(*path, error)) {
    const auto size = fs::file_size(*path, error);
    if (!error) file.size_ = size;
  }
  return file;
}

bool BinaryFile::Fill() {
  if (!in_) return false;  // the given bytes are all there is
  block_start_ = position_ / kBlockBytes * kBlockBytes;
  block_.resize(kBlockBytes);
  in_->clear();
  in_->seekg(static_cast<std::streamoff>(block_start_));
  in_->read(reinterpret_cast<char*>(block_.data()), static_cast<std::streamsize>(block_.size()));
  block_.resize(static_cast<std::size_t>(std::max<std::streamsize>(in_->gcount(), 0)));
  return position_ - block_start_ < block_.size();
}

uint8_t BinaryFile::ReadByte() {
  const bool in_block = position_ >= block_start_ && position_ - block_start_ < block_.size();
  if (!in_block && (eof() || !Fill())) {
    found_end_ = true;
    if (position_ < UINT32_MAX) ++position_;
    return 0;
  }
  return block_[position_++ - block_start_];
}

bool BinaryFile::eof() const {
  if (size_) return position_ >= *size_;
  return found_end_;
}

NumberReader::NumberReader(std::string text, std::string file_name)
    : text_(std::move(text)), file_name_(std::move(file_name)) {}

double NumberReader::NextReal() {
  auto separator = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (position_ < text_.size() && separator(text_[position_])) ++position_;
  if (position_ >= text_.size()) throw RuntimeError("Input past end of file", file_name_);
  std::size_t start = position_;
  while (position_ < text_.size() && !separator(text_[position_])) ++position_;
  std::string field = text_.substr(start, position_ - start);

  // A number: optional sign, digits with an optional fraction, optional exponent.
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t from = i;
    while (i < field.size() && std::isdigit(static_cast<unsigned char>(field[i]))) ++i;
    return i - from;
  };
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < field.size() && field[i] == '.') {
    ++i;
    mantissa += digits();
  }
  bool valid = mantissa > 0;
  if (valid && i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
    ++i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    valid = digits() > 0;
  }
  if (!valid || i != field.size()) throw RuntimeError("Bad number", file_name_);
  double value = std::strtod(field.c_str(), nullptr);
  if (!std::isfinite(value)) throw RuntimeError("Overflow", file_name_);
  return value;
}

int16_t NumberReader::NextInt16() {
  double rounded = std::nearbyint(NextReal());
  if (rounded < -32768.0 || rounded > 32767.0) throw RuntimeError("Overflow", file_name_);
  return static_cast<int16_t>(rounded);
}

}  // namespace platform
