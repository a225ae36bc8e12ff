// A file written whole or not at all: the bytes go to a temporary file beside
// it, which takes the file's name only when all of them were written. A write
// that fails midway leaves the file that was there as it was. A symbolic link
// is followed (the file it names is replaced). A character device (/dev/null)
// is written directly, opened without blocking, so that a write it cannot take
// at once fails; anything else that is no plain file (a FIFO, a socket, a
// block device, a folder) is refused, so that no output can hold a run up.
#pragma once

#include <filesystem>
#include <string>

namespace platform::host {

// What stands where an output file would be written, when it is something an
// output is never written into: "a FIFO", "a socket", "a block device", "a
// folder"; nullptr for a plain file, a character device or nothing there.
const char* NotWrittenInto(std::filesystem::file_type type);

class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path path) : path_(std::move(path)) {}
  // Removes the temporary file unless it was committed.
  ~AtomicFile() { Discard(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Makes a new temporary file in the file's folder (with the permissions a
  // new file gets) and returns its descriptor, which the caller writes and
  // closes; -1 on failure, OpenError() saying why.
  int Open();
  // Why Open failed: what is there instead of a file ("it is a FIFO, not a
  // file") or the system's reason.
  std::string OpenError() const;
  // Gives the temporary file the file's name, replacing the file there;
  // false with errno set on failure (the temporary file is removed).
  bool Commit();
  // The same, but never replaces a file: false with errno EEXIST if one is there.
  bool CommitIfNew();
  // Removes the temporary file, if there is one.
  void Discard();

  const std::filesystem::path& path() const { return path_; }

 private:
  int OpenTarget();

  std::filesystem::path path_;
  std::filesystem::path target_;  // path_, the link followed
  std::string temporary_;  // "" when there is none
  bool direct_ = false;    // written directly, not through a temporary file
  std::string refused_;  // why Open refused what it found there, "" when it did not
  int open_errno_ = 0;   // the system's reason Open failed
};

}  // namespace platform::host
