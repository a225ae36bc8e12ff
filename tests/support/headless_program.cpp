/*
 * Hands the tests' program descriptions to the host's headless runner and turns its result into
 * the tests' own HeadlessRun.
 */
#include "tests/support/headless_program.h"

#include <utility>

#include "platform/host/headless/headless_run.h"
#include "platform/host/options/options.h"
#include "platform/host/run/programs.h"

namespace {

HeadlessRun FromHost(platform::host::HeadlessRun run) {
  // Filled by position: the order must match the fields of the tests' HeadlessRun.
  return {run.exit_status, std::move(run.error_output), std::move(run.dump), std::move(run.shots)};
}

}  // namespace

HeadlessRun RunHeadless(const DosProgramToRun& program, const std::vector<std::string>& args) {
  return FromHost(platform::host::RunHeadless({program.name, program.data_folder, program.entry}, args));
}

HeadlessRun RunHeadless(const WindowedProgramToRun& program, const std::vector<std::string>& args) {
  // Bridges two signatures: of the host's options, the entry gets just the data folder.
  const auto run = [entry = program.entry](platform::Machine& machine, const platform::host::Options& options) {
    entry(machine, options.data);
  };
  return FromHost(platform::host::RunHeadless(program.name, program.data_folder, run, args));
}
