// Replays a fuzz target's seed corpus and its saved regressions (inputs that
// once broke it) as ordinary tests, so every build checks them, fuzzer or not.
// FUZZ_TARGET names the target, FUZZ_SUITE its tests; its inputs are
// fuzz/corpus/FUZZ_TARGET/ and fuzz/regressions/FUZZ_TARGET/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs() {
  std::vector<fs::path> inputs;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path folder = fs::path(PAGEDEMOS_SOURCE_DIR) / "fuzz" / kind / FUZZ_TARGET;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

class FUZZ_SUITE : public ::testing::TestWithParam<fs::path> {};

TEST_P(FUZZ_SUITE, InputIsHandledCleanly) {
  std::ifstream in(GetParam(), std::ios::binary);
  ASSERT_TRUE(in) << GetParam();
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The target stops the process on a broken property; a clean return is the pass.
  EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
}

std::string InputName(const ::testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.parent_path().parent_path().filename().string() + "_" +
                     info.param.filename().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, FUZZ_SUITE, ::testing::ValuesIn(Inputs()), InputName);

}  // namespace
