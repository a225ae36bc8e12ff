// Runs one of the built programs (build/bin/NAME) as a child process, as a
// user would, and collects its exit status and standard error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct ProgramResult {
  bool exited = false;   // ended by exit, not by a signal
  int status = -1;       // the exit status, when exited
  int signal = 0;        // the signal that ended it, when not
  bool timed_out = false;  // still running at the wall-clock bound, so killed
  std::string error_output;
  long peak_kilobytes = 0;  // the program's peak resident memory, from RunProgramMeasuringPeak

  // "exit status 1", "killed by signal 6 (Aborted)" or "still running after
  // the time allowed, killed", for messages.
  std::string Describe() const;
};

// The path of a program of the build.
std::string ProgramPath(const std::string& name);

// Runs the program with the arguments (standard output is dropped). The child
// gets at most `cpu_seconds` of processor time, so a hang ends as SIGXCPU.
ProgramResult RunProgram(const std::string& name, const std::vector<std::string>& args, int cpu_seconds);

// The same, run by GNU time from a process of its own, which gives the
// program's peak memory. (A child forked from the test counts the pages it
// shares with its parent at the fork in its own peak: a sanitizer build's
// test process is hundreds of megabytes.)
ProgramResult RunProgramMeasuringPeak(const std::string& name, const std::vector<std::string>& args,
                                      int cpu_seconds);

// How far a child may go.
struct RunLimits {
  int cpu_seconds = 120;  // processor time: a busy hang ends as SIGXCPU
  int wall_seconds = 0;   // when not 0, a child still running after this long is killed (SIGKILL)
  uint64_t address_space_bytes = 0;  // when not 0, the child's RLIMIT_AS
};

// The same for any command: command[0] is the file to run (searched for on
// PATH when it has no slash), the rest its arguments.
ProgramResult RunCommand(const std::vector<std::string>& command, int cpu_seconds);
ProgramResult RunCommand(const std::vector<std::string>& command, const RunLimits& limits);

}  // namespace fuzz
