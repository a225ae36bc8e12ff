#include "platform/host/formats/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform::host {

int AtomicFile::Open() {
  Discard();
  std::error_code ec;
  target_ = path_;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path_, ec))) {
    std::filesystem::path linked = std::filesystem::canonical(path_, ec);
    if (!ec) target_ = linked;
  }
  const std::filesystem::file_status status = std::filesystem::status(target_, ec);
  direct_ = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
  if (direct_) return open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);

  static unsigned counter = 0;
  const std::filesystem::path folder = target_.parent_path();
  // O_EXCL with a name of this process's own: a file of that name is never
  // written into, and the mode 0666 less the umask is that of a new file.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = target_.filename().string() + "." + std::to_string(getpid()) + "-" +
                             std::to_string(counter++) + ".tmp";
    const std::string temporary = (folder / name).string();
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temporary_ = temporary;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool AtomicFile::Commit() {
  if (direct_) return true;
  if (temporary_.empty()) {
    errno = ENOENT;
    return false;
  }
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    Discard();
    errno = error;
    return false;
  }
  temporary_.clear();
  return true;
}

bool AtomicFile::CommitIfNew() {
  if (direct_) {
    errno = EEXIST;
    return false;
  }
  if (temporary_.empty()) {
    errno = ENOENT;
    return false;
  }
  // A second name for the written file, made only if the name is free; then
  // the temporary name goes.
  const bool linked = link(temporary_.c_str(), target_.c_str()) == 0;
  const int error = errno;
  Discard();
  errno = error;
  return linked;
}

void AtomicFile::Discard() {
  if (temporary_.empty()) return;
  const int error = errno;
  unlink(temporary_.c_str());
  errno = error;
  temporary_.clear();
}

}  // namespace platform::host
