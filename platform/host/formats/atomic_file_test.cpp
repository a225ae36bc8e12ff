#include "platform/host/formats/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/test_folder.h"

namespace platform::host {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Opens the file's temporary file and writes the bytes into it.
bool Write(AtomicFile& file, const std::string& bytes) {
  const int fd = file.Open();
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && written;
}

std::size_t Entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFileTest, TheFileIsReplacedOnlyAtCommit) {
  TestFolder temp;
  const fs::path path = temp.path() / "out.png";
  WriteAll(path, "old");
  {
    AtomicFile file(path);
    ASSERT_TRUE(Write(file, "new bytes"));
    EXPECT_EQ(ReadAll(path), "old") << "written, not committed";
    EXPECT_EQ(Entries(temp.path()), 2u) << "the temporary file lies beside it";
  }
  EXPECT_EQ(ReadAll(path), "old") << "dropped without a commit";
  EXPECT_EQ(Entries(temp.path()), 1u) << "the temporary file is removed";

  AtomicFile file(path);
  ASSERT_TRUE(Write(file, "new bytes"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadAll(path), "new bytes");
  EXPECT_EQ(Entries(temp.path()), 1u);
  // The mode of a new file: 0666 less the umask (not mkstemp's 0600).
  const mode_t mask = umask(0);
  umask(mask);
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST(AtomicFileTest, CommitIfNewNeverReplacesAFile) {
  TestFolder temp;
  const fs::path path = temp.path() / "prog-0000.png";
  AtomicFile first(path);
  ASSERT_TRUE(Write(first, "first"));
  ASSERT_TRUE(first.CommitIfNew());
  AtomicFile second(path);
  ASSERT_TRUE(Write(second, "second"));
  EXPECT_FALSE(second.CommitIfNew());
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadAll(path), "first");
  EXPECT_EQ(Entries(temp.path()), 1u);
}

// A link keeps being the link; the file it names gets the bytes, in its own folder.
TEST(AtomicFileTest, ALinkIsFollowed) {
  TestFolder temp;
  fs::create_directories(temp.path() / "real");
  const fs::path real = temp.path() / "real" / "picture.raw";
  const fs::path link = temp.path() / "picture.raw";
  WriteAll(real, "old");
  fs::create_symlink(real, link);
  AtomicFile file(link);
  ASSERT_TRUE(Write(file, "new"));
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadAll(real), "new");
  EXPECT_EQ(Entries(temp.path() / "real"), 1u);
}

// A FIFO is refused at once, with a reader or without one (a blocking open
// would wait for one, a write for the reader to take the bytes), and so is a
// link to one; it stays as it was. (With a reader first: an open that
// blocks fails there instead of waiting without one.)
TEST(AtomicFileTest, AFifoIsRefusedAtOnce) {
  TestFolder temp;
  const fs::path pipe = temp.path() / "pipe";
  const fs::path link = temp.path() / "link";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink(pipe, link);
  for (bool with_reader : {true, false}) {
    const int reader = with_reader ? open(pipe.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    for (const fs::path& path : {pipe, link}) {
      AtomicFile file(path);
      ASSERT_LT(file.Open(), 0) << path;
      EXPECT_EQ(file.OpenError(), "it is a FIFO, not a file") << path;
      EXPECT_FALSE(file.Commit());
    }
    if (reader >= 0) {
      char got[1];
      EXPECT_EQ(read(reader, got, sizeof got), 0) << "nothing was written into it";
      close(reader);
    }
  }
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Entries(temp.path()), 2u);
}

// A character device (/dev/null) is written into, never replaced; a folder is refused.
TEST(AtomicFileTest, ADeviceIsWrittenDirectly) {
  AtomicFile device("/dev/null");
  ASSERT_TRUE(Write(device, "through"));
  EXPECT_TRUE(device.Commit());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  TestFolder temp;
  AtomicFile folder(temp.path());
  EXPECT_LT(folder.Open(), 0);
  EXPECT_EQ(folder.OpenError(), "it is a folder, not a file");
}

}  // namespace
}  // namespace platform::host
