// What the fuzz targets share: the input as a file in a scratch folder of the
// process (the readers under test open files by name), and a check that stops
// the process so the fuzzer keeps the input that broke a property.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzz {

// A folder of this process's own in the temporary directory, made on first
// use and removed when the process ends.
const std::filesystem::path& ScratchFolder();

// Writes the bytes to ScratchFolder() / name (replacing the file) and returns its path.
std::filesystem::path WriteScratchFile(const std::string& name, const uint8_t* data, std::size_t size);

// Stops the process with "fuzz check failed: what".
[[noreturn]] void Fail(const std::string& what);

// Fails with `what` unless the condition holds (cheap when it does).
inline void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

}  // namespace fuzz
