// Files of the windowed system: Windows-style paths on host folders, sequential
// number input and bitmap pictures.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/surface.h"
#include "platform/machine/dos_files.h"

namespace platform::forms {

// The program's folder (App.Path) while this object lives: a path that starts
// with it and a separator names a file in that host folder, whose name is
// taken as it stands whatever characters it holds (a backslash too); only
// what follows it is a Windows-style path. The Application holds one.
class ProgramFolder {
 public:
  explicit ProgramFolder(std::string folder);
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  const ProgramFolder* outer_;  // the one it stands in for while it lives
};

// The host file or folder a Windows-style path names: both '\' and '/'
// separate names, and each name is matched without regard to case (an exact
// match first); a path in the program's folder starts with that folder as it
// stands. Nothing when a name is not found.
std::optional<std::filesystem::path> FindWindowsPath(std::string_view path);

// Opens a text file for sequential number input, which reads the numbers
// from the file as they are asked for. RuntimeError "File not found" naming
// the path when it is no regular file or cannot be read; the reader's errors
// name it too.
NumberReader OpenNumberInput(std::string_view path);

// Loads the bitmap file (ReadBitmapFile, bitmap_file.h) and fits it to width x height by
// nearest-neighbour sampling (a width or height of 0 keeps the file's own).
// RuntimeError "File not found" (also when it is no regular file or cannot
// be opened) or "Bad file format" naming the path.
Surface LoadPicture(std::string_view path, int width, int height);

}  // namespace platform::forms
