/*
 * Checks path lookup, number input and picture loading against real files written into a test
 * folder. FilesTest supplies the folder and the helpers: Write creates a file under its host name,
 * Path spells it as the program would, and ReadInts and ErrorOf run the reader and hand back
 * values or the error text. NumberErrorTest reuses them for a table of bad inputs, and
 * NumberedBitmap builds pictures whose pixels tell where they came from.
 */
#include "platform/forms/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/test_folder.h"

#include <algorithm>
#include <cstdint>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine/errors.h"

namespace platform::forms {
namespace {

namespace fs = std::filesystem;


class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_ / "Sub");
  }
  // Binary mode keeps line ends such as CR LF exactly as given. The temporary stream closes at the
  // end of the statement, so the file is complete before it is read.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  // The folder as the program sees it, joined with a Windows-style name.
  std::string Path(const std::string& windows_name) const { return folder_.string() + windows_name; }
  std::vector<int> ReadInts(const std::string& windows_name, int count) {
    NumberReader reader = OpenNumberInput(Path(windows_name));
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(reader.NextInt16());
    return values;
  }
  // A read that wrongly succeeds comes back as "no error" and fails the caller's comparison.
  std::string ErrorOf(const std::string& windows_name, int count) {
    try {
      ReadInts(windows_name, count);
    } catch (const RuntimeError& error) {
      return error.what();
    }
    return "no error";
  }

  // Must stay declared before folder_, whose initialiser calls path() on it; members are
  // initialised in declaration order.
  TestFolder temp_{"forms_files_"};
  const fs::path& folder_ = temp_.path();
};

TEST_F(FilesTest, NumbersReadTheSameWhateverTheirLayout) {
  Write("one.dat", "1\n0\n1\n0\n0\n1\n1\n1\n2\n");
  Write("rows.dat", "1,0,1\r\n0,0,1\r\n1,1,2\r\n");
  Write("mixed.dat", "  1 , 0,1\t0\n\n 0 1 1,1  2");
  const std::vector<int> want{1, 0, 1, 0, 0, 1, 1, 1, 2};
  EXPECT_EQ(ReadInts("\\one.dat", 9), want);
  EXPECT_EQ(ReadInts("\\rows.dat", 9), want);
  EXPECT_EQ(ReadInts("\\mixed.dat", 9), want);
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Only seven numbers are asked for, so
// the eighth item and the word after it must cause no error.
TEST_F(FilesTest, NumbersRoundHalfToEvenAndExtraNumbersAreNotRead) {
  Write("halves.dat", "2.5, 3.5, -2.5, 0.5, 1.5, 32767, -32768, 7.49 garbage");
  EXPECT_EQ(ReadInts("\\halves.dat", 7), (std::vector<int>{2, 4, -2, 0, 2, 32767, -32768}));
}

// One row of the error table. The count must be large enough to reach the failure: with the text
// 1,2,3 it is the fourth read that fails.
struct BadInput {
  const char* name;
  const char* text;
  int count;
  const char* error;
};

class NumberErrorTest : public FilesTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(NumberErrorTest, IsARunTimeErrorNamingTheFile) {
  const BadInput bad = GetParam();
  Write("Map.dat", bad.text);
  EXPECT_EQ(ErrorOf("\\Map.dat", bad.count), std::string(bad.error) + ": " + Path("\\Map.dat"));
}

// Overflow is probed one step outside the 16-bit range, at 32768 and -32769. The row names become
// part of the test names, so they hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Errors, NumberErrorTest,
                         ::testing::Values(BadInput{"not_a_number", "1,2,x,4", 4, "Bad number"},
                                           BadInput{"too_big", "1,32768", 2, "Overflow"},
                                           BadInput{"too_small", "-32769", 1, "Overflow"},
                                           BadInput{"short_file", "1,2,3", 4, "Input past end of file"},
                                           BadInput{"empty_file", "", 1, "Input past end of file"}),
                         [](const auto& info) { return info.param.name; });

// No request spells the names as they are on disk, so on a host that tells case apart the lookup
// has to fall back on listing the folders.
TEST_F(FilesTest, NamesMatchWithoutRegardToCaseAndEitherSeparator) {
  Write("Sub/Map2.dat", "5 6");
  EXPECT_EQ(ReadInts("\\SUB\\map2.DAT", 2), (std::vector<int>{5, 6}));
  EXPECT_EQ(ReadInts("/sub/MAP2.dat", 2), (std::vector<int>{5, 6}));
  ASSERT_TRUE(FindWindowsPath(Path("\\sub\\map2.dat")));
  EXPECT_EQ(*FindWindowsPath(Path("\\sub\\map2.dat")), folder_ / "Sub" / "Map2.dat");
  EXPECT_FALSE(FindWindowsPath(Path("\\sub\\map3.dat")));
}

TEST_F(FilesTest, AMissingFileIsFileNotFound) {
  EXPECT_EQ(ErrorOf("\\Map.dat", 1), "File not found: " + Path("\\Map.dat"));
  EXPECT_EQ(ErrorOf("\\Sub", 1), "File not found: " + Path("\\Sub"));  // a folder is no file
}

// A 24-bit bitmap whose pixel (x, y) reads as the 5-6-5 value 100 * y + x.
std::string NumberedBitmap(int w, int h) {
  // Rows are padded to a multiple of 4 bytes: 2 pixels take 6 bytes, and (6 + 3) / 4 * 4 gives 8.
  const int stride = (w * 3 + 3) / 4 * 4;
  std::string b(54 + static_cast<std::size_t>(stride * h), '\0');
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  put32(26, 1 | 24 << 16);  // one plane, 24 bits a pixel
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int v = 100 * y + x;
      // Rows lie bottom first in the file: with h = 2, row 0 lands in the second stored row.
      char* p = &b[54 + static_cast<std::size_t>((h - 1 - y) * stride + x * 3)];
      // Blue, green and red, each shifted to the top of its byte so that cutting back to 5, 6 and
      // 5 bits loses nothing. For 101 the bytes are 40, 12 and 0, which read back as 3 * 32 + 5.
      p[0] = static_cast<char>((v & 0x1F) << 3);
      p[1] = static_cast<char>(((v >> 5) & 0x3F) << 2);
      p[2] = static_cast<char>((v >> 11) << 3);
    }
  }
  return b;
}

TEST_F(FilesTest, PicturesAreFittedToTheRequestedSize) {
  Write("Wall.BMP", NumberedBitmap(2, 2));
  const Surface same = LoadPicture(Path("\\wall.bmp"), 2, 2);
  EXPECT_EQ(same.width(), 2);
  EXPECT_EQ(same.Pixel(1, 1), 101);
  const Surface fitted = LoadPicture(Path("\\wall.bmp"), 64, 64);
  ASSERT_EQ(fitted.width(), 64);
  ASSERT_EQ(fitted.height(), 64);
  // Two source pixels spread over 64 give 32 columns each, so column 31 is the last from source
  // column 0 and column 32 the first from source column 1.
  EXPECT_EQ(fitted.Pixel(31, 31), 0);
  EXPECT_EQ(fitted.Pixel(32, 0), 1);
  EXPECT_EQ(fitted.Pixel(63, 63), 101);
  const Surface own = LoadPicture(Path("\\wall.bmp"), 0, 0);
  EXPECT_EQ(own.width(), 2);
}

TEST_F(FilesTest, UnreadablePicturesAreRunTimeErrors) {
  Write("cloud2.bmp", "not a picture");
  auto error_of = [&](const std::string& name) -> std::string {
    try {
      LoadPicture(Path(name), 320, 200);
    } catch (const RuntimeError& error) {
      return error.what();
    }
    return "no error";
  };
  EXPECT_EQ(error_of("\\cloud2.bmp"), "Bad file format: " + Path("\\cloud2.bmp"));
  EXPECT_EQ(error_of("\\missing.bmp"), "File not found: " + Path("\\missing.bmp"));
}

// What is no regular file, or names nothing, is not found, for numbers and
// pictures alike; a FIFO or a device is never opened (it could wait without end).
TEST_F(FilesTest, WhatIsNoRegularFileIsNotFound) {
  ASSERT_EQ(mkfifo((folder_ / "fifo.dat").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder_ / "zero.dat");
  fs::create_symlink("nowhere.dat", folder_ / "dangling.dat");
  fs::create_symlink("loop.dat", folder_ / "loop.dat");
  // Each name does exist as a folder entry, so FindWindowsPath can return a path and the refusal
  // has to come from opening it.
  for (const char* name : {"\\fifo.dat", "\\zero.dat", "\\dangling.dat", "\\loop.dat"}) {
    EXPECT_EQ(ErrorOf(name, 1), "File not found: " + Path(name));
    try {
      LoadPicture(Path(name), 0, 0);
      ADD_FAILURE() << name << " read as a picture";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.what(), "File not found: " + Path(name));
    }
  }
}

// The program's folder is a host folder whose name is taken as it stands,
// a backslash in it too; what follows it is a Windows-style path.
TEST_F(FilesTest, TheProgramFolderIsTakenAsItStands) {
  const fs::path program = folder_ / "back\\slash";
  fs::create_directories(program / "Sub");
  std::ofstream(program / "Sub" / "Map.dat") << "3 4";
  std::ofstream(program / "wall.bmp", std::ios::binary) << NumberedBitmap(2, 1);
  const std::string map = program.string() + "\\sub\\MAP.DAT";
  // Split at the backslash, the path asks for a folder called "back", which does not exist.
  EXPECT_FALSE(FindWindowsPath(map)) << "without a program folder, the backslash separates names";
  {
    ProgramFolder in_it(program.string());
    ASSERT_TRUE(FindWindowsPath(map));
    EXPECT_EQ(*FindWindowsPath(map), program / "Sub" / "Map.dat");
    // The folder alone, with no name after it, resolves to itself.
    EXPECT_EQ(*FindWindowsPath(program.string()), program);
    NumberReader numbers = OpenNumberInput(map);
    EXPECT_EQ(numbers.NextInt16(), 3);
    EXPECT_EQ(LoadPicture(program.string() + "\\Wall.bmp", 0, 0).width(), 2);
    // Messages name the folder as it was given.
    EXPECT_EQ(ErrorOf("\\back\\slash\\missing.dat", 1), "File not found: " + Path("\\back\\slash\\missing.dat"));
    // A folder that only starts with the program folder's name is another one.
    fs::create_directories(folder_ / "back\\slashes");
    // With this file in place, the failed lookup below cannot be put down to a missing file.
    std::ofstream(folder_ / "back\\slashes" / "Map.dat") << "5";
    // The character after the program folder's name is an e, not a separator, so the whole path is
    // split at backslashes again.
    EXPECT_FALSE(FindWindowsPath(program.string() + "es\\Map.dat"));
  }
  EXPECT_FALSE(FindWindowsPath(map)) << "the program folder ends with its object";
}

}  // namespace
}  // namespace platform::forms
