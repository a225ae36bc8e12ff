/*
 * Keeps the input in a folder named after the process id, so fuzzers running side by side don't
 * overwrite each other's files.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fuzz {

namespace {

struct Scratch {
  Scratch() {
    path = std::filesystem::temp_directory_path() /
           ("pagedemos_fuzz_" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(path);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& ScratchFolder() {
  static const Scratch scratch;
  return scratch.path;
}

std::filesystem::path WriteScratchFile(const std::string& name, const uint8_t* data, std::size_t size) {
  std::filesystem::path file = ScratchFolder() / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  // Closing first flushes the buffer, so this one test catches a failed open, write or flush.
  if (!out) Fail("cannot write the scratch file " + file.string());
  return file;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  // abort runs no static destructors, so the scratch folder and the input in it stay on disk.
  std::abort();
}

}  // namespace fuzz
