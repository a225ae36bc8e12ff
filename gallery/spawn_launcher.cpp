#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>

#include "gallery/launcher.h"

extern char** environ;

namespace gallery {

namespace {

// How long the wait sleeps between looks at the child.
constexpr std::chrono::milliseconds kPollInterval{10};

// Looks whether the child has ended (with `block`, waits for it). A child
// that cannot be waited for any more counts as ended, with status 0.
bool Reap(pid_t pid, bool block, int& status) {
  pid_t got;
  do {
    status = 0;
    got = waitpid(pid, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  return got != 0;
}

}  // namespace

SpawnLauncher::SpawnLauncher(std::filesystem::path folder, std::function<void()> idle)
    : folder_(std::move(folder)), idle_(std::move(idle)) {}

LaunchResult SpawnLauncher::Run(const std::string& program, const std::vector<std::string>& arguments) {
  LaunchResult result;
  const std::string path = (folder_ / program).string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int failed = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  if (failed != 0) {
    result.error = std::strerror(failed);
    return result;
  }
  result.started = true;

  int status = 0;
  try {
    while (!Reap(pid, false, status)) {
      if (idle_)
        idle_();
      else
        std::this_thread::sleep_for(kPollInterval);
    }
  } catch (...) {
    // The caller is going away (its window was closed): the child goes first.
    std::exception_ptr pending = std::current_exception();
    kill(pid, SIGTERM);
    Reap(pid, true, status);
    std::rethrow_exception(pending);
  }
  if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
    // posix_spawn may report a program that cannot be run only from the child.
    if (result.exit_status == 127) {
      if (access(path.c_str(), X_OK) != 0) {
        result.started = false;
        result.error = std::strerror(errno);
      }
    }
  }
  return result;
}

}  // namespace gallery
