// Bad input files for the programs that read files, run as a user runs them:
// flipbook's D:\Test.bmp (through --drive D=DIR) and maze_window's map and
// picture files (through --data DIR), each missing, empty, cut short, of
// garbage, a folder, a FIFO, a device, a link to nothing, or not readable. A
// file the program cannot use ends it with one line on standard error naming
// the program, the error and the file, and exit status 1; never a crash, a
// hang or silence. Then what is no fault: a map followed by a gigabyte that
// is never read, and data folders with a backslash in their names.
//
// Every run uses a copy of the program and its files in a temporary folder
// that everyone can read. Unreadable files only stop a user who is not root:
// when the tests run as root (as in CI), the program runs as "nobody" through
// setpriv, so those cases test what a user would see.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/program_run.h"
#include "tests/support/sanitizers.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCpuSeconds = 120;
// A run that could wait without using the processor (opening a FIFO would)
// must end by itself well within this.
constexpr int kWallSecondsForAFifo = 2;


const fs::path kMazeData = fs::path(PAGEDEMOS_SOURCE_DIR) / "maze/maze_window/data";
const fs::path kFlipbookData = fs::path(PAGEDEMOS_SOURCE_DIR) / "pictures/flipbook_data";

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// What becomes of the file under test.
enum class Change {
  kMissing,     // removed
  kEmpty,       // no bytes
  kTruncated,   // its first part only
  kGarbage,     // text that is no number and no bitmap
  kOtherFile,   // the bytes of another kind of file (a bitmap as a map, a map as a bitmap)
  kHuge,        // a bitmap header declaring 30000 x 30000 pixels, and little else
  kFolder,      // a folder of that name
  kFifo,        // a FIFO of that name, which no one ever writes
  kDevice,      // a link to /dev/zero
  kDanglingLink,  // a link to a file that is not there
  kLinkLoop,    // a link to itself
  kUnreadable,  // mode 000
  kFolderUnreadable,  // the whole data folder mode 000
  kNone,        // as shipped: the run works, which shows the setting up is sound
};

struct BadInput {
  std::string name;
  std::string program;     // flipbook or maze_window
  std::string file;        // in the data folder
  Change change;
  std::string keys;        // maze_window: the menu keys that make it read the file
  int status;              // the exit status
  std::string error;       // the error of the line, "" for none
};

void PrintTo(const BadInput& b, std::ostream* out) { *out << b.name; }

// A temporary folder everyone can read and search, removed with its contents.
class OpenFolder {
 public:
  OpenFolder() {
    std::string pattern = (fs::temp_directory_path() / "pagedemos_bad_input_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
  ~OpenFolder() {
    std::error_code ignored;
    fs::permissions(path_ / "data", fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The bytes that stand for the changed file.
std::string ChangedBytes(const BadInput& b, const fs::path& original) {
  const std::string bytes = ReadAll(original);
  const bool bitmap = b.file.ends_with(".bmp");
  switch (b.change) {
    case Change::kEmpty: return "";
    case Change::kTruncated: return bytes.substr(0, bytes.size() / 2);
    case Change::kGarbage: return "Mauer,Mauer\r\nkein Bild\r\n";
    case Change::kOtherFile: return bitmap ? ReadAll(kMazeData / "Map.dat") : ReadAll(kMazeData / "wall.bmp");
    case Change::kHuge: {
      std::string header = bytes.substr(0, 54);
      for (int at : {18, 22}) {  // width and height: 30000
        header[at] = 0x30;
        header[at + 1] = 0x75;
        header[at + 2] = header[at + 3] = 0;
      }
      return header + std::string(16, '\0');
    }
    default: return bytes;
  }
}

// Whether setpriv (util-linux) runs a command as the user and group nobody.
bool CanRunAsNobody() {
  static const bool can = std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null") == 0;
  return can;
}

const fs::path& ShippedData(const std::string& program) {
  return program == "flipbook" ? kFlipbookData : kMazeData;
}

// Copies the built program to `program` and its shipped data files into the
// folder `data`, which is made.
void CopyProgram(const std::string& name, const fs::path& program, const fs::path& data) {
  fs::create_directories(program.parent_path());
  fs::copy_file(fuzz::ProgramPath(name), program);
  fs::create_directories(data);
  for (const auto& entry : fs::directory_iterator(ShippedData(name))) {
    fs::copy_file(entry.path(), data / entry.path().filename());
  }
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, EndsWithItsOneLineError) {
  const BadInput& b = GetParam();
  const bool unreadable = b.change == Change::kUnreadable || b.change == Change::kFolderUnreadable;
  if (geteuid() == 0 && unreadable && !CanRunAsNobody()) {
    GTEST_SKIP() << "root reads every file, and setpriv cannot run the program as nobody";
  }
  const bool drop = geteuid() == 0 && CanRunAsNobody();

  OpenFolder temp;
  const fs::path program = temp.path() / b.program;
  const fs::path data = temp.path() / "data";
  CopyProgram(b.program, program, data);
  const fs::path file = data / b.file;
  switch (b.change) {
    case Change::kMissing: fs::remove(file); break;
    case Change::kFolder: fs::remove(file); fs::create_directory(file); break;
    case Change::kFifo: fs::remove(file); ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); break;
    case Change::kDevice: fs::remove(file); fs::create_symlink("/dev/zero", file); break;
    case Change::kDanglingLink: fs::remove(file); fs::create_symlink("nowhere", file); break;
    case Change::kLinkLoop: fs::remove(file); fs::create_symlink(b.file, file); break;
    case Change::kUnreadable: fs::permissions(file, fs::perms::none); break;
    case Change::kFolderUnreadable: fs::permissions(data, fs::perms::none); break;
    case Change::kNone: break;
    default: WriteAll(file, ChangedBytes(b, ShippedData(b.program) / b.file)); break;
  }

  std::vector<std::string> command;
  if (drop) command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  command.push_back(program.string());
  std::string dos_name;
  if (b.program == "flipbook") {
    command.insert(command.end(), {"--headless", "--drive", "D=" + data.string(), "--keys", "a"});
    dos_name = "D:\\" + b.file;
  } else {
    command.insert(command.end(), {"--headless", "--data", data.string(), "--keys", b.keys + " esc"});
    dos_name = data.string() + "\\" + b.file;
  }

  fuzz::RunLimits limits{.cpu_seconds = kCpuSeconds};
  if (b.change == Change::kFifo) limits.wall_seconds = kWallSecondsForAFifo;
  const fuzz::ProgramResult result = fuzz::RunCommand(command, limits);
  const std::string expected = b.error.empty() ? "" : b.program + ": " + b.error + ": " + dos_name + "\n";
  EXPECT_TRUE(result.exited && result.status == b.status) << result.Describe() << "\n" << result.error_output;
  EXPECT_EQ(result.error_output, expected);
}

std::vector<BadInput> Cases() {
  using C = Change;
  const std::string not_found = "File not found";
  std::vector<BadInput> cases{
      {"flipbook_as_shipped", "flipbook", "Test.bmp", C::kNone, "", 0, ""},
      {"flipbook_missing", "flipbook", "Test.bmp", C::kMissing, "", 1, not_found},
      {"flipbook_folder", "flipbook", "Test.bmp", C::kFolder, "", 1, not_found},
      {"flipbook_unreadable", "flipbook", "Test.bmp", C::kUnreadable, "", 1, "Permission denied"},
      {"flipbook_folder_unreadable", "flipbook", "Test.bmp", C::kFolderUnreadable, "", 1, not_found},
      {"flipbook_fifo", "flipbook", "Test.bmp", C::kFifo, "", 1, not_found},
      {"flipbook_device", "flipbook", "Test.bmp", C::kDevice, "", 1, not_found},
      {"flipbook_dangling_link", "flipbook", "Test.bmp", C::kDanglingLink, "", 1, not_found},
      {"flipbook_link_loop", "flipbook", "Test.bmp", C::kLinkLoop, "", 1, not_found},
      // flipbook's loader checks nothing: a file of any length and layout is
      // read as the screen bitmap it expects, past its end as zero bytes.
      {"flipbook_empty", "flipbook", "Test.bmp", C::kEmpty, "", 0, ""},
      {"flipbook_truncated", "flipbook", "Test.bmp", C::kTruncated, "", 0, ""},
      {"flipbook_garbage", "flipbook", "Test.bmp", C::kGarbage, "", 0, ""},
  };
  // The 320 x 200 view (Enter on the first button) reads Map.dat, the 640 x 480
  // view (Tab, Enter) Map2.dat; both read the two pictures.
  struct MazeFile {
    const char* file;
    const char* keys;
    const char* short_error;  // for empty and cut-short files
    const char* garbage_error;
  };
  const MazeFile files[] = {{"Map.dat", "enter", "Input past end of file", "Bad number"},
                            {"Map2.dat", "tab enter", "Input past end of file", "Bad number"},
                            {"wall.bmp", "enter", "Bad file format", "Bad file format"},
                            {"cloud2.bmp", "tab enter", "Bad file format", "Bad file format"}};
  cases.push_back({"maze_window_as_shipped", "maze_window", "Map.dat", C::kNone, "enter", 0, ""});
  for (const MazeFile& f : files) {
    std::string stem = std::string("maze_window_") + f.file;
    stem.replace(stem.find('.'), 1, "_");
    const bool bitmap = std::string(f.file).ends_with(".bmp");
    cases.push_back({stem + "_missing", "maze_window", f.file, C::kMissing, f.keys, 1, not_found});
    cases.push_back({stem + "_empty", "maze_window", f.file, C::kEmpty, f.keys, 1, f.short_error});
    cases.push_back({stem + "_truncated", "maze_window", f.file, C::kTruncated, f.keys, 1, f.short_error});
    cases.push_back({stem + "_garbage", "maze_window", f.file, C::kGarbage, f.keys, 1, f.garbage_error});
    cases.push_back({stem + "_other_file", "maze_window", f.file, C::kOtherFile, f.keys, 1, f.garbage_error});
    if (bitmap) cases.push_back({stem + "_huge", "maze_window", f.file, C::kHuge, f.keys, 1, "Bad file format"});
    cases.push_back({stem + "_folder", "maze_window", f.file, C::kFolder, f.keys, 1, not_found});
    cases.push_back({stem + "_fifo", "maze_window", f.file, C::kFifo, f.keys, 1, not_found});
    cases.push_back({stem + "_device", "maze_window", f.file, C::kDevice, f.keys, 1, not_found});
    cases.push_back({stem + "_dangling_link", "maze_window", f.file, C::kDanglingLink, f.keys, 1, not_found});
    cases.push_back({stem + "_link_loop", "maze_window", f.file, C::kLinkLoop, f.keys, 1, not_found});
    cases.push_back({stem + "_unreadable", "maze_window", f.file, C::kUnreadable, f.keys, 1, not_found});
  }
  cases.push_back({"maze_window_folder_unreadable", "maze_window", "Map.dat", C::kFolderUnreadable, "enter", 1,
                   not_found});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// The raw picture a run left, or "" when it left none.
std::string DumpOf(const fs::path& dump) { return fs::exists(dump) ? ReadAll(dump) : ""; }

// Nothing after the 100th number of the 640 x 480 view's map is read: a map
// followed by 1 GiB (sparse, not written) runs as the map alone, in an
// address space of 64 MiB, far less than the file.
TEST(GoodInput, AMapIsReadNoFurtherThanItsLastNumber) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer cannot run in an address space of 64 MiB";
  OpenFolder temp;
  const fs::path program = temp.path() / "maze_window";
  const fs::path data = temp.path() / "data";
  CopyProgram("maze_window", program, data);
  const fuzz::RunLimits limits{.cpu_seconds = kCpuSeconds, .address_space_bytes = uint64_t{64} << 20};
  auto run = [&](const fs::path& dump) {
    return fuzz::RunCommand({program.string(), "--headless", "--data", data.string(), "--keys", "tab enter esc",
                             "--dump", dump.string()},
                            limits);
  };
  const fuzz::ProgramResult plain = run(temp.path() / "plain.raw");
  ASSERT_TRUE(plain.exited && plain.status == 0) << plain.Describe() << "\n" << plain.error_output;

  fs::resize_file(data / "Map2.dat", uint64_t{1} << 30);
  const fuzz::ProgramResult tail = run(temp.path() / "tail.raw");
  EXPECT_TRUE(tail.exited && tail.status == 0) << tail.Describe() << "\n" << tail.error_output;
  EXPECT_EQ(tail.error_output, "");
  const std::string shown = DumpOf(temp.path() / "tail.raw");
  EXPECT_EQ(shown.size(), 614400u);
  EXPECT_TRUE(shown == DumpOf(temp.path() / "plain.raw")) << "another picture than with the map alone";
}

// A data folder is a host folder, its name taken as it stands: with a
// backslash in it, a program runs as from a folder of a plain name.
struct FolderName {
  std::string name;
  std::string program;
  // The program and its data folder under a folder called `top`; the options
  // that name the data folder, if any.
  std::function<std::vector<std::string>(const fs::path& top)> place;
  std::string keys;
  std::size_t dump_size;
};

void PrintTo(const FolderName& f, std::ostream* out) { *out << f.name; }

class FolderNameTest : public ::testing::TestWithParam<FolderName> {};

TEST_P(FolderNameTest, ABackslashInItChangesNothing) {
  const FolderName& f = GetParam();
  OpenFolder temp;
  auto run = [&](const std::string& top_name) {
    const fs::path top = temp.path() / top_name;
    std::vector<std::string> command{(top / "bin" / f.program).string(), "--headless"};
    const std::vector<std::string> options = f.place(top);
    command.insert(command.end(), options.begin(), options.end());
    const fs::path dump = temp.path() / (top_name + ".raw");
    command.insert(command.end(), {"--keys", f.keys, "--dump", dump.string()});
    const fuzz::ProgramResult result = fuzz::RunCommand(command, kCpuSeconds);
    EXPECT_TRUE(result.exited && result.status == 0) << top_name << ": " << result.Describe();
    EXPECT_EQ(result.error_output, "") << top_name;
    return DumpOf(dump);
  };
  const std::string plain = run("plain");
  const std::string backslash = run("back\\slash");
  EXPECT_EQ(plain.size(), f.dump_size);
  EXPECT_TRUE(backslash == plain) << "another picture from the folder with a backslash";
}

std::vector<FolderName> FolderNames() {
  // The program in TOP/bin, its data in TOP/data, named by an option.
  auto with_option = [](const std::string& program, const std::string& option, const std::string& prefix) {
    return [=](const fs::path& top) {
      CopyProgram(program, top / "bin" / program, top / "data");
      return std::vector<std::string>{option, prefix + (top / "data").string()};
    };
  };
  // An installed maze_window under the prefix TOP, which finds its data folder itself.
  auto installed = [](const fs::path& top) {
    CopyProgram("maze_window", top / "bin" / "maze_window", top / "share" / "pagedemos" / "maze_window");
    return std::vector<std::string>{};
  };
  return {
      {"maze_window_data_option", "maze_window", with_option("maze_window", "--data", ""), "tab enter esc", 614400},
      {"maze_window_full_screen_data_option", "maze_window", with_option("maze_window", "--data", ""), "enter esc",
       128000},
      {"maze_window_installed", "maze_window", installed, "tab enter esc", 614400},
      {"flipbook_drive", "flipbook", with_option("flipbook", "--drive", "D="), "wait:3 x", 64768},
  };
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderNameTest, ::testing::ValuesIn(FolderNames()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
