/*
 * Checks the choice of data folder against a temporary prefix on disk, and the executable's folder
 * against the running test binary.
 */
#include "platform/host/run/program_files.h"

#include <gtest/gtest.h>

#include "tests/support/test_folder.h"

namespace platform::host {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFiles, TheInstalledDataFolderComesFirstThenTheBuiltInOne) {
  TestFolder temp;
  const fs::path prefix = temp.path();
  fs::create_directories(prefix / "bin");
  // Only flipbook is installed here, so maze_window under the same prefix has to fall back to its
  // built-in path.
  fs::create_directories(prefix / "share" / "pagedemos" / "flipbook");
  struct Case {
    const char* name;
    const char* built_in;
    fs::path executable_folder;
    std::string want;
  };
  // The absolute rows depend on what exists under the prefix; the /opt/elsewhere row needs nothing
  // on disk, as a relative folder is joined without a check.
  const Case cases[] = {
      {"flipbook", "/src/pictures/flipbook_data", prefix / "bin", (prefix / "share/pagedemos/flipbook").string()},
      {"maze_window", "/src/maze/maze_window/data", prefix / "bin", "/src/maze/maze_window/data"},
      {"flipbook", "/src/pictures/flipbook_data", "/no/such/prefix/bin", "/src/pictures/flipbook_data"},
      {"flipbook", "/src/pictures/flipbook_data", "", "/src/pictures/flipbook_data"},
      {"blank", "", prefix / "bin", ""},
      // What the programs are built with: beside the executable, whatever the prefix.
      {"flipbook", "share/pagedemos/flipbook", prefix / "bin", (prefix / "share/pagedemos/flipbook").string()},
      {"flipbook", "share/pagedemos/flipbook", "/opt/elsewhere/bin", "/opt/elsewhere/share/pagedemos/flipbook"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataFolderOf(c.name, c.built_in, c.executable_folder), c.want) << c.name << " " << c.executable_folder;
  }
}

TEST(ProgramFiles, TheExecutableFolderHoldsTheTestItself) {
  const fs::path folder = ExecutableFolder();
  // Stops here on an empty folder, since the path below would then be relative and looked up in
  // the working directory.
  ASSERT_FALSE(folder.empty());
  // Ties the test to its binary's file name: renaming the target means changing this string.
  EXPECT_TRUE(fs::exists(folder / "program_files_test"));
}

}  // namespace
}  // namespace platform::host
