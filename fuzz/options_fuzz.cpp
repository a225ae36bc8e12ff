// Command lines from arbitrary bytes (arguments separated by NUL bytes): the
// option parser either refuses with an error text or gives options within
// their ranges, and the same command line always gives the same answer.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/host/options/options.h"

namespace {

// Splits at each NUL and keeps empty arguments: the bytes a, NUL, NUL, b give "program", "a", ""
// and "b".
std::vector<std::string> Arguments(const uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"program"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  // The last argument has no NUL to end it. Input ending in NUL thus adds an empty argument, while
  // empty input leaves the program name alone.
  if (size > 0) args.push_back(current);
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<std::string> args = Arguments(data, size);
  std::vector<const char*> argv;
  // These pointers reach into the strings of args, which must outlive argv and stay unchanged.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  // As in main, argv[argc] is null; argc is taken from args and so leaves it out.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(args.size());

  std::string error;
  auto options = platform::host::ParseOptions(argc, argv.data(), error);
  std::string error_again;
  // Parsing again in the same process shows up any state the first call left behind.
  auto again = platform::host::ParseOptions(argc, argv.data(), error_again);
  fuzz::Check(options.has_value() == again.has_value() && error == error_again, "two parses differ");
  if (!options) {
    fuzz::Check(!error.empty(), "a refused command line has no error text");
    return 0;
  }

  // 0 is accepted besides the range 1 to 16.
  fuzz::Check(options->scale == 0 || (options->scale >= 1 && options->scale <= 16), "scale out of range");
  if (options->time) {
    // The upper bound is exclusive: 86399.5 passes, 86400 fails.
    fuzz::Check(std::isfinite(*options->time) && *options->time >= 0 && *options->time < 86400,
                "time out of range");
  }
  fuzz::Check(!(options->window && options->fullscreen), "--window together with --fullscreen");
  fuzz::Check(!(options->headless && (options->window || options->fullscreen)), "--headless with a window");
  for (const auto& [letter, folder] : options->drives) {
    fuzz::Check(letter >= 'A' && letter <= 'Z' && !folder.empty(), "a drive that is not L=DIR");
  }
  fuzz::Check(!platform::host::UsageText(args[0]).empty(), "no usage text");
  return 0;
}
