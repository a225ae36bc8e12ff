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

// A file opened for binary reading, read a block at a time as the program
// asks for its bytes, so that only what is used is read, whatever the file's
// size. A read past the end gives 0 and sets eof, as the run time's binary
// input does; nothing is an error once the file is open.
class BinaryFile {
 public:
  // Opens the file at the DOS path; RuntimeError "File not found" (or
  // "Permission denied") naming the path when it cannot be read.
  static BinaryFile Open(const DosDrives& drives, std::string_view dos_path);
  // A file holding these bytes.
  explicit BinaryFile(std::vector<uint8_t> contents);

  void Seek(uint32_t offset) { position_ = offset; }  // 0 is the first byte
  uint8_t ReadByte();
  // The position lies at or past the end (for a file whose size the system
  // does not tell, such as a device: once a read found nothing there).
  bool eof() const;
  uint32_t position() const { return position_; }

 private:
  BinaryFile() = default;
  // Reads the block that holds the position; false when it holds nothing.
  bool Fill();

  std::unique_ptr<std::ifstream> in_;  // none for a file of given bytes
  std::optional<uint64_t> size_;
  std::vector<uint8_t> block_;
  uint64_t block_start_ = 0;
  uint32_t position_ = 0;
  bool found_end_ = false;
};

// Free-format sequential input of numbers: numbers separated by commas,
// blanks, tabs or line ends. Errors are run-time errors naming the file.
class NumberReader {
 public:
  NumberReader(std::string text, std::string file_name);
  // The next number as a real. Throws RuntimeError "Input past end of file"
  // when none is left and "Bad number" for text that is not a number.
  double NextReal();
  // The next number rounded half to even to 16 bits; "Overflow" beyond
  // -32768..32767.
  int16_t NextInt16();

 private:
  std::string text_;
  std::string file_name_;
  std::size_t position_ = 0;
};


}  // namespace platform
