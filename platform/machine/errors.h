// How a program's run ends other than by returning.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A run-time error of the compiler's run time: the host restores the display,
// reports "program: what: file" and ends with exit status 1.
class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(std::string what, std::string file)
      : std::runtime_error(what + (file.empty() ? "" : ": " + file)), file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// The window was closed, a stop signal came (SIGINT, SIGTERM, SIGHUP) or,
// headless, the key script is used up: the host ends the run as a normal end
// (shots are written, exit status 0; 128 + N after signal N).
struct ProgramClosed {};

// The program asked to end at once (END).
struct ProgramEnded {};

}  // namespace platform
