#include "platform/machine/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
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

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) close(fd_);
}

BinaryFile::BinaryFile(std::vector<uint8_t> contents) : size_(contents.size()), block_(std::move(contents)) {}

BinaryFile BinaryFile::Open(const DosDrives& drives, std::string_view dos_path) {
  const std::string name(dos_path);
  auto path = drives.Find(dos_path);
  if (!path) throw RuntimeError("File not found", name);
  return OpenHost(*path, name, "Permission denied");
}

BinaryFile BinaryFile::OpenHost(const fs::path& file, const std::string& name, const char* unreadable_error) {
  auto refused = [&] {
    return RuntimeError(errno == EACCES || errno == EPERM ? unreadable_error : "File not found", name);
  };
  // What the name stands for is looked at before it is opened: opening a FIFO
  // or a device could wait for a writer or a device without end.
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) throw refused();
  if (!S_ISREG(info.st_mode)) throw RuntimeError("File not found", name);
  // Without waiting all the same, in case the name was given to a FIFO since.
  BinaryFile opened;
  opened.file_ = FileDescriptor(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (opened.file_.get() < 0) throw refused();
  if (fstat(opened.file_.get(), &info) != 0 || !S_ISREG(info.st_mode)) throw RuntimeError("File not found", name);
  opened.size_ = static_cast<uint64_t>(info.st_size);
  return opened;
}

bool BinaryFile::Fill() {
  if (file_.get() < 0) return false;  // the given bytes are all there is
  block_start_ = position_ / kBlockBytes * kBlockBytes;
  block_.resize(kBlockBytes);
  ssize_t got;
  do {
    got = pread(file_.get(), block_.data(), block_.size(), static_cast<off_t>(block_start_));
  } while (got < 0 && errno == EINTR);
  block_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return position_ - block_start_ < block_.size();
}

uint8_t BinaryFile::ReadByte() {
  const bool in_block = position_ >= block_start_ && position_ - block_start_ < block_.size();
  if (!in_block && (eof() || !Fill())) {
    ++position_;
    return 0;
  }
  return block_[position_++ - block_start_];
}

namespace {

bool IsSeparator(int c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The digits of a number as they are read, kept in a bounded form: without
// the leading zeros, the first kKeptDigits significant digits, whether any
// later one is not zero, and where the point stands. That converts exactly as
// the whole text would, however many digits there are.
class DecimalDigits {
 public:
  void Add(int digit, bool before_point) {
    any_ = true;
    if (kept_.empty() && digit == '0') {
      if (!before_point) --exponent_;  // 0.00ddd: the first digit lies further right
      return;
    }
    if (kept_.size() < kKeptDigits) {
      kept_ += static_cast<char>(digit);
    } else if (digit != '0') {
      more_ = true;
    }
    if (before_point) ++exponent_;
  }
  // Whether the mantissa had any digit, a leading zero included.
  bool any() const { return any_; }

  // The value times 10^power: strtod of "0.ddd...e(exponent + power)".
  double Value(bool negative, int64_t power) const {
    if (kept_.empty()) return negative ? -0.0 : 0.0;
    const int64_t exponent = std::clamp<int64_t>(exponent_ + power, -100000, 100000);
    const std::string text = std::string(negative ? "-0." : "0.") + kept_ + (more_ ? "1" : "") + "e" +
                             std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
  }

 private:
  // More than the digits that can decide the nearest double (767 at most).
  static constexpr std::size_t kKeptDigits = 800;
  std::string kept_;
  bool more_ = false;
  bool any_ = false;
  int64_t exponent_ = 0;  // the value is 0.kept_ times 10^exponent_
};

}  // namespace

NumberReader::NumberReader(std::string text, std::string file_name)
    : file_(std::vector<uint8_t>(text.begin(), text.end())), file_name_(std::move(file_name)) {}

NumberReader::NumberReader(BinaryFile file, std::string file_name)
    : file_(std::move(file)), file_name_(std::move(file_name)) {}

int NumberReader::NextChar() { return file_.eof() ? -1 : file_.ReadByte(); }

double NumberReader::NextReal() {
  int c = NextChar();
  while (IsSeparator(c)) c = NextChar();
  if (c < 0) throw RuntimeError("Input past end of file", file_name_);

  // A number: optional sign, digits with an optional fraction, optional
  // exponent, up to the next separator or the end of the file.
  auto bad = [&] { return RuntimeError("Bad number", file_name_); };
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = NextChar();
  }
  DecimalDigits mantissa;
  for (; IsDigit(c); c = NextChar()) mantissa.Add(c, true);
  if (c == '.') {
    for (c = NextChar(); IsDigit(c); c = NextChar()) mantissa.Add(c, false);
  }
  if (!mantissa.any()) throw bad();
  int64_t power = 0;
  if (c == 'e' || c == 'E') {
    c = NextChar();
    bool negative_power = false;
    if (c == '+' || c == '-') {
      negative_power = c == '-';
      c = NextChar();
    }
    bool any = false;
    for (; IsDigit(c); c = NextChar()) {
      any = true;
      // Far beyond any power a double reaches, held there.
      if (power < 1000000000) power = power * 10 + (c - '0');
    }
    if (!any) throw bad();
    if (negative_power) power = -power;
  }
  if (c >= 0 && !IsSeparator(c)) throw bad();
  const double value = mantissa.Value(negative, power);
  if (!std::isfinite(value)) throw RuntimeError("Overflow", file_name_);
  return value;
}

int16_t NumberReader::NextInt16() {
  double rounded = std::nearbyint(NextReal());
  if (rounded < -32768.0 || rounded > 32767.0) throw RuntimeError("Overflow", file_name_);
  return static_cast<int16_t>(rounded);
}

}  // namespace platform
