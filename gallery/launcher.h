// Starting a program of the gallery and waiting for it to end.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gallery {

struct LaunchResult {
  bool started = false;  // false: `error` says why
  int exit_status = 0;   // when it ended by itself
  int signal = 0;        // when a signal ended it (then exit_status is meaningless)
  std::string error;
  std::string reason;    // the last line it wrote to standard error, if any: why it failed
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Runs the program with the arguments (argv[1..]) and waits for it to end.
  virtual LaunchResult Run(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// Starts the executables of a folder as child processes (posix_spawn, no
// shell) and waits for them. The child's standard error comes through a pipe:
// it is passed on to the gallery's own as it comes, and its last line is the
// result's reason. While it waits, `idle` is called again and again
// (it sleeps a little itself, and keeps the caller's window drawn); when
// `idle` throws, the child is ended (SIGTERM) and waited for, and then the
// exception is passed on, never leaving a child running or unwaited.
class SpawnLauncher : public Launcher {
 public:
  SpawnLauncher(std::filesystem::path folder, std::function<void()> idle);
  LaunchResult Run(const std::string& program, const std::vector<std::string>& arguments) override;

 private:
  std::filesystem::path folder_;
  std::function<void()> idle_;
};

}  // namespace gallery
