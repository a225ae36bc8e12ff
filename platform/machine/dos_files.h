// DOS files on host folders: drive letters, backslashes, case-insensitive names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Which host folder each drive letter stands for. A path without a drive
// letter is on drive C; drive C is the current folder unless set otherwise.
class DosDrives {
 public:
  DosDrives();
  void Map(char letter, std::filesystem::path folder);

  // The host path of an existing file or folder, each name matched without
  // regard to case; nothing when the drive is unknown or a name is not found.
  std::optional<std::filesystem::path> Find(std::string_view dos_path) const;

 private:
  std::map<char, std::filesystem::path> folders_;
};

// A host file descriptor, closed by its owner.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor();
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// A file opened for binary reading, read a block at a time as the program
// asks for its bytes, so that only what is used is read, whatever the file's
// size. A read past the end gives 0 and sets eof, as the run time's binary
// input does; nothing is an error once the file is open.
class BinaryFile {
 public:
  // Opens the file at the DOS path; RuntimeError "File not found" (or
  // "Permission denied") naming the path when it cannot be read.
  static BinaryFile Open(const DosDrives& drives, std::string_view dos_path);
  // Opens a host file: only a regular file (links followed), never opened in
  // a way that could wait, so a FIFO or a device never blocks the program.
  // RuntimeError naming `name`: "File not found" when there is no such file
  // (a link to nothing or a loop of links too) or it is a folder, FIFO or
  // device; `unreadable_error` when the system refuses to open it.
  static BinaryFile OpenHost(const std::filesystem::path& file, const std::string& name,
                             const char* unreadable_error);
  // A file holding these bytes.
  explicit BinaryFile(std::vector<uint8_t> contents);

  void Seek(uint32_t offset) { position_ = offset; }  // 0 is the first byte
  uint8_t ReadByte();
  // The position lies at or past the end.
  bool eof() const { return position_ >= size_; }
  uint64_t position() const { return position_; }

 private:
  BinaryFile() = default;
  // Reads the block that holds the position; false when it holds nothing.
  bool Fill();

  FileDescriptor file_;  // none for a file of given bytes
  uint64_t size_ = 0;
  std::vector<uint8_t> block_;
  uint64_t block_start_ = 0;
  uint64_t position_ = 0;
};

// Free-format sequential input of numbers: numbers separated by commas,
// blanks, tabs or line ends, read one character after another, so that
// nothing after the last number asked for is read and no run of characters,
// however long, is held in memory. Errors are run-time errors naming the file.
class NumberReader {
 public:
  NumberReader(std::string text, std::string file_name);
  NumberReader(BinaryFile file, std::string file_name);
  // The next number as a real. Throws RuntimeError "Input past end of file"
  // when none is left and "Bad number" for text that is not a number.
  double NextReal();
  // The next number rounded half to even to 16 bits; "Overflow" beyond
  // -32768..32767.
  int16_t NextInt16();

 private:
  // The next character, or -1 at the end of the file.
  int NextChar();

  BinaryFile file_;
  std::string file_name_;
};

}  // namespace platform
