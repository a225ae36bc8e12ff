/*
 * Picks one of two hosts for a run without a window and hands it to RunSession: a ReplayHost when
 * ReadReplay yields a saved run, otherwise a HeadlessHost fed by the parsed key script.
 */
#include "platform/host/headless/headless_session.h"

#include "platform/host/headless/headless_host.h"
#include "platform/host/headless/replay_host.h"
#include "platform/host/options/key_script.h"
#include "platform/host/run/session.h"

namespace platform::host {

int RunHeadlessSession(PictureOutputs& outputs, const Options& given, const std::string& program_name,
                       const std::string& data_folder, const ProgramRun& run, std::ostream& err,
                       const std::function<void()>& between_steps) {
  // A copy, because `given` is const; ReadReplay gets this copy first, and both hosts' sessions
  // run with what it then holds.
  Options options = given;
  std::optional<SavedRun> replay;
  if (auto status = ReadReplay(options, program_name, replay, err)) return *status;
  if (replay) {
    ReplayHost host(std::move(*replay), outputs);
    return RunSession(host, outputs, options, program_name, data_folder, run, err);
  }
  std::string error;
  auto tokens = ParseKeyScript(options.keys, error);
  if (!tokens) {  // ParseOptions has checked the script already
    err << program_name << ": --keys: " << error << '\n';
    return 2;
  }
  HeadlessHost host(KeyScript(std::move(*tokens)), options.time.value_or(0), outputs, between_steps);
  // Comes before RunSession, so the host is told to keep the run before the program starts.
  if (!options.save_run.empty()) host.KeepRun(program_name);
  return RunSession(host, outputs, options, program_name, data_folder, run, err);
}

}  // namespace platform::host
