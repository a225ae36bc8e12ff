#include "platform/host/formats/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::host {

const char* NotWrittenInto(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::fifo: return "a FIFO";
    case std::filesystem::file_type::socket: return "a socket";
    case std::filesystem::file_type::block: return "a block device";
    case std::filesystem::file_type::directory: return "a folder";
    default: return nullptr;
  }
}

int AtomicFile::Open() {
  const int fd = OpenTarget();
  open_errno_ = fd < 0 ? errno : 0;
  return fd;
}

std::string AtomicFile::OpenError() const {
  if (!refused_.empty()) return refused_;
  return std::strerror(open_errno_);
}

int AtomicFile::OpenTarget() {
  Discard();
  refused_.clear();
  direct_ = false;
  std::error_code ec;
  target_ = path_;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path_, ec))) {
    std::filesystem::path linked = std::filesystem::canonical(path_, ec);
    if (!ec) target_ = linked;
  }
  // Looked at before anything is opened: a FIFO would hold the open up until
  // a reader came, a write into it until the reader took the bytes.
  const std::filesystem::file_status status = std::filesystem::status(target_, ec);
  if (const char* kind = NotWrittenInto(status.type())) {
    refused_ = std::string("it is ") + kind + ", not a file";
    errno = EINVAL;
    return -1;
  }
  direct_ = status.type() == std::filesystem::file_type::character;
  if (direct_) {
    // Without blocking, so that a device that cannot take the bytes at once
    // (a terminal held by Ctrl+S) fails the write; and it must still be a
    // device once open, not a FIFO put in its place.
    const int fd = open(target_.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode)) {
      close(fd);
      refused_ = "it is no longer a device once opened";
      errno = EINVAL;
      return -1;
    }
    return fd;
  }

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
