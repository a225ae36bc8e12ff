/*
 * Forks a child to run a command, waits for it to end, and reports how it ended along with what it
 * wrote to standard error. The runners that take a program name build a command line from it, and
 * they all end in the RunCommand that takes RunLimits. Processor and memory limits are set in the
 * child between fork and exec, so they bind the new program and not the caller. The wall-clock
 * bound is kept by the parent, which polls and kills.
 */
#include "fuzz/program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace fuzz {

std::string ProgramResult::Describe() const {
  // Tested first because a child killed at the bound also has its signal recorded.
  if (timed_out) return "still running after the time allowed, killed";
  if (exited) return "exit status " + std::to_string(status);
  return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

std::string ProgramPath(const std::string& name) { return std::string(PAGEDEMOS_BINARY_DIR "/bin/") + name; }

ProgramResult RunProgram(const std::string& name, const std::vector<std::string>& args, int cpu_seconds) {
  std::vector<std::string> command{ProgramPath(name)};
  command.insert(command.end(), args.begin(), args.end());
  return RunCommand(command, cpu_seconds);
}

ProgramResult RunProgramMeasuringPeak(const std::string& name, const std::vector<std::string>& args,
                                      int cpu_seconds) {
  // A writable array, since mkstemp puts the real name over the X's; only the name is needed
  // afterwards, for time's -o.
  char peak_path[] = "/tmp/pagedemos_peak_XXXXXX";
  const int peak_file = mkstemp(peak_path);
  if (peak_file < 0) {
    ProgramResult result;
    result.error_output = "cannot make a temporary file";
    return result;
  }
  close(peak_file);
  std::vector<std::string> command{"/usr/bin/time", "-f", "%M", "-o", peak_path, ProgramPath(name)};
  command.insert(command.end(), args.begin(), args.end());
  ProgramResult result = RunCommand(command, cpu_seconds);
  std::ifstream peak(peak_path);
  if (!(peak >> result.peak_kilobytes)) result.error_output += "no peak memory from /usr/bin/time\n";
  std::filesystem::remove(peak_path);
  return result;
}

ProgramResult RunCommand(const std::vector<std::string>& command, int cpu_seconds) {
  return RunCommand(command, RunLimits{.cpu_seconds = cpu_seconds});
}

ProgramResult RunCommand(const std::vector<std::string>& command, const RunLimits& limits) {
  std::vector<std::string> all = command;
  // at() throws std::out_of_range on an empty command, before anything is forked.
  const std::string path = all.at(0);
  std::vector<char*> argv;
  // The pointers lead into the strings of `all`, which must stay unchanged until the exec.
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // Standard error goes to an unnamed temporary file, read back at the end.
  FILE* error_file = std::tmpfile();
  ProgramResult result;
  if (error_file == nullptr) {
    result.error_output = "cannot make a temporary file";
    return result;
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(fileno(error_file), STDERR_FILENO);
    // With 120 seconds the soft limit sends SIGXCPU at 120 and the hard limit kills at 121, should
    // the program survive the first.
    const rlimit cpu{static_cast<rlim_t>(limits.cpu_seconds), static_cast<rlim_t>(limits.cpu_seconds) + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    if (limits.address_space_bytes != 0) {
      const rlimit memory{static_cast<rlim_t>(limits.address_space_bytes),
                          static_cast<rlim_t>(limits.address_space_bytes)};
      setrlimit(RLIMIT_AS, &memory);
    }
    execvp(path.c_str(), argv.data());
    // Reached only when the exec failed; standard error is already the temporary file, so the
    // message ends up in error_output.
    std::fprintf(stderr, "cannot run %s: %s\n", path.c_str(), std::strerror(errno));
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  int status = 0;
  if (child > 0 && limits.wall_seconds > 0) {
    // A child that waits (for a FIFO's writer, say) uses no processor time:
    // it is looked at every 10 ms until the bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wall_seconds);
    pid_t ended;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 || (ended < 0 && errno == EINTR)) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(child, SIGKILL);
        result.timed_out = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (result.timed_out) {
      // The killed child must still be reaped, or it would stay a zombie.
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
  } else {
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // Must come before the status tests: after a failed fork status is still 0, which WIFEXITED
  // would take for a clean exit.
  if (child < 0) {
    result.error_output = "fork failed";
  } else if (WIFEXITED(status)) {
    result.exited = true;
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  // The child shared this file's offset, so its writes left the position at the end.
  std::rewind(error_file);
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, error_file)) > 0) result.error_output.append(buffer, got);
  std::fclose(error_file);
  return result;
}

}  // namespace fuzz
