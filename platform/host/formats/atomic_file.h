// A file written whole or not at all: the bytes go to a temporary file beside
// it, which takes the file's name only when all of them were written. A write
// that fails midway leaves the file that was there as it was. A symbolic link
// is followed (the file it names is replaced); what is no plain file (a
// device such as /dev/null, a pipe) is written directly.
#pragma once

#include <filesystem>
#include <string>

namespace platform::host {

class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path path) : path_(std::move(path)) {}
  // Removes the temporary file unless it was committed.
  ~AtomicFile() { Discard(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Makes a new temporary file in the file's folder (with the permissions a
  // new file gets) and returns its descriptor, which the caller writes and
  // closes; -1 with errno set on failure.
  int Open();
  // Gives the temporary file the file's name, replacing the file there;
  // false with errno set on failure (the temporary file is removed).
  bool Commit();
  // The same, but never replaces a file: false with errno EEXIST if one is there.
  bool CommitIfNew();
  // Removes the temporary file, if there is one.
  void Discard();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path target_;  // path_, the link followed
  std::string temporary_;  // "" when there is none
  bool direct_ = false;    // written directly, not through a temporary file
};

}  // namespace platform::host
