#include <fcntl.h>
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

// The reading end of the pipe the child writes its standard error into.
// What comes is passed on to the gallery's standard error, and the last line
// that is not empty is kept (at most kMaxLine bytes of it).
class ErrorOutput {
 public:
  static constexpr std::size_t kMaxLine = 1024;

  explicit ErrorOutput(int fd) : fd_(fd) {}
  ~ErrorOutput() { close(fd_); }
  ErrorOutput(const ErrorOutput&) = delete;
  ErrorOutput& operator=(const ErrorOutput&) = delete;

  // Takes what the pipe holds now, without waiting.
  void Drain() {
    char buffer[4096];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;  // nothing more now, or the child's end is closed
      PassOn(buffer, static_cast<std::size_t>(got));
      for (ssize_t i = 0; i < got; ++i) Take(buffer[i]);
    }
  }

  std::string LastLine() const { return line_.empty() ? last_ : line_; }

 private:
  static void PassOn(const char* bytes, std::size_t count) {
    while (count > 0) {
      const ssize_t put = write(STDERR_FILENO, bytes, count);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return;  // the gallery's own standard error is gone: the line is still kept
      bytes += put;
      count -= static_cast<std::size_t>(put);
    }
  }
  void Take(char c) {
    if (c == '\n') {
      if (!line_.empty()) last_ = std::move(line_);
      line_.clear();
    } else if (c != '\r' && line_.size() < kMaxLine) {
      line_ += c;
    }
  }

  int fd_;
  std::string line_;  // the line being written
  std::string last_;  // the last whole line that was not empty
};

// Starts the program at `path` with its name and arguments, its standard
// error on `error_fd`; 0, or the error number when it could not be started.
int Spawn(const std::string& path, const std::string& program, const std::vector<std::string>& arguments,
          int error_fd, pid_t& pid) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, error_fd, STDERR_FILENO);
  const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed;
}

// Waits for the child to end, passing on what it writes, with `idle` called
// between looks (or a sleep without one); gives its wait status.
int WaitForChild(pid_t pid, ErrorOutput& errors, const std::function<void()>& idle) {
  int status = 0;
  try {
    while (!Reap(pid, false, status)) {
      errors.Drain();
      if (idle)
        idle();
      else
        std::this_thread::sleep_for(kPollInterval);
    }
  } catch (...) {
    // The caller is going away (its window was closed): the child goes first.
    std::exception_ptr pending = std::current_exception();
    kill(pid, SIGTERM);
    Reap(pid, true, status);
    errors.Drain();
    std::rethrow_exception(pending);
  }
  errors.Drain();
  return status;
}

// How the child of the program at `path` ended, by its wait status.
void TakeEnd(int status, const std::string& path, LaunchResult& result) {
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
}

}  // namespace

SpawnLauncher::SpawnLauncher(std::filesystem::path folder, std::function<void()> idle)
    : folder_(std::move(folder)), idle_(std::move(idle)) {}

LaunchResult SpawnLauncher::Run(const std::string& program, const std::vector<std::string>& arguments) {
  LaunchResult result;
  const std::string path = (folder_ / program).string();
  // The child's standard error is the pipe's writing end; the gallery reads
  // the other without waiting, so a child that writes much is never held up.
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    result.error = std::strerror(errno);
    return result;
  }
  ErrorOutput errors(pipe_ends[0]);
  // The child's end blocks as a terminal would; only the gallery's end does not.
  fcntl(pipe_ends[1], F_SETFL, 0);
  pid_t pid = 0;
  const int failed = Spawn(path, program, arguments, pipe_ends[1], pid);
  close(pipe_ends[1]);
  if (failed != 0) {
    result.error = std::strerror(failed);
    return result;
  }
  result.started = true;
  const int status = WaitForChild(pid, errors, idle_);
  result.reason = errors.LastLine();
  TakeEnd(status, path, result);
  return result;
}

}  // namespace gallery
