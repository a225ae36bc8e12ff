// The browser build's entry points, called by the page (web/page.js): a run
// of a program in the canvas, the keys the page hands in while it runs, a run
// by the headless rules (virtual timer, the key script, the end of the script
// ends the run), and the raw picture and the error output of the last run for
// the page to read out of the module's memory.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/formats/picture_files.h"
#include "platform/host/headless/headless_run.h"
#include "platform/host/options/options.h"
#include "platform/host/options/outside_text.h"
#include "platform/host/run/saved_run.h"
#include "platform/host/run/session.h"
#include "platform/host/web/web_host.h"
#include "platform/host/web/web_programs.h"

namespace {

using namespace platform::host;

HeadlessRun last_run;
WebHost* running = nullptr;  // the host of the program running in the canvas
bool page_hidden = false;    // the page is in the background

// A program of the module by name: its data folder and its run.
struct WebProgram {
  const char* name;
  const char* data_folder;
  ProgramRun run;
};

std::optional<WebProgram> FindProgram(std::string_view name) {
  for (const DosProgramInfo& program : WebPrograms()) {
    if (name == program.name) return WebProgram{program.name, program.data_folder, DosRun(program.entry)};
  }
  for (const WindowsProgramInfo& program : WebWindowsPrograms()) {
    if (name == program.name) {
      return WebProgram{program.name, program.data_folder, WindowsRun(program.entry)};
    }
  }
  return std::nullopt;
}

// The page learns that the run in the canvas has ended (the promise of an
// asynchronous call does not always settle in this emscripten).
EM_JS(void, PageRunEnded, (int status, const char* error), {
  Module.runEnded(status, UTF8ToString(error));
});
// The same for a run by the headless rules.
EM_JS(void, PageHeadlessRunEnded, (int status), {
  Module.headlessRunEnded(status);
});

// A run by the headless rules computes as fast as it can, for as long as its
// script lasts (hours, for a long one): called between its steps, this lets
// the browser run after every kWorkMilliseconds of real time, so that the page
// keeps answering.
constexpr double kWorkMilliseconds = 30;

class GiveBrowserItsTurn {
 public:
  GiveBrowserItsTurn() : last_(emscripten_get_now()) {}
  void operator()() {
    if (emscripten_get_now() - last_ < kWorkMilliseconds) return;
    emscripten_sleep(0);
    last_ = emscripten_get_now();
  }

 private:
  double last_;
};

// The most bytes of text the page hands in at once: the saved-run reader's
// bound on a run's text, the longest text the page has.
constexpr std::size_t kMaxPageTextBytes = kMaxSavedRunBytes;

// A text the page hands in through the module's heap, not its stack (where a
// long one would overrun the stack): `bytes` bytes at `at`, allocated by the
// page with the module's malloc and freed here, NULs and all. The page copies
// none of more than kMaxPageTextBytes (`at` null), nor one the heap has no room for.
class PageText {
 public:
  PageText(char* at, double bytes) : at_(at), bytes_(bytes) {}
  PageText(const PageText&) = delete;
  PageText& operator=(const PageText&) = delete;
  ~PageText() { Free(); }

  bool empty() const { return bytes_ <= 0; }
  std::string_view view() const {
    return at_ == nullptr ? std::string_view{} : std::string_view(at_, static_cast<std::size_t>(bytes_));
  }
  // Why the text cannot be taken ("" when it can), WHAT naming it.
  std::string Refusal(const std::string& what) const {
    if (bytes_ > static_cast<double>(kMaxPageTextBytes)) {
      return what + ": " + std::to_string(static_cast<uint64_t>(bytes_)) + " bytes of text, more than the " +
             std::to_string(kMaxPageTextBytes >> 20) + " MiB the page takes";
    }
    if (!empty() && at_ == nullptr) return what + ": no room for its text in the page's memory";
    return "";
  }
  void Free() {
    std::free(at_);
    at_ = nullptr;
  }

 private:
  char* at_;
  double bytes_;
};

// Takes an option's value from the page into `options` as the native option
// NAME ("--machine") would; false, with `error` "WHAT: reason", for a bad one.
bool TakeOption(std::string_view name, const std::string& what, std::string_view value, Options& options,
                std::string& error) {
  for (const OptionSpec& option : OptionTable()) {
    if (option.name != name) continue;
    std::string reason;
    if (option.take(std::string(value), options, reason)) return true;
    error = what + ": " + reason;
    return false;
  }
  error = what + ": not an option here";
  return false;
}

// A key by its name in a key script ("esc", "up", "f1") or as the character it types.
std::optional<platform::Key> KeyNamed(std::string_view name) {
  if (name.size() == 1) return platform::KeyForCharacter(name[0]);
  return platform::KeyForName(name);
}

}  // namespace

namespace platform::host {
WebHost* RunningWebHost() { return running; }
}  // namespace platform::host

extern "C" {

// Runs the program NAME with the key script and, unless they are empty, the
// timer starting at `time` seconds, a DOS drive as --drive L=DIR gives it and
// the program's folder as --data gives it (folders of the page's file
// system), giving the browser its turn now and then. Each text comes as its
// address and byte count in the module's heap (PageText), freed here. Then
// calls the page's headlessRunEnded with the exit status: 0, 1 after a
// run-time error, 2 for a bad option or an unknown program.
EMSCRIPTEN_KEEPALIVE void pagedemos_run_headless(char* name_at, double name_bytes, char* keys_at, double keys_bytes,
                                                  char* time_at, double time_bytes, char* drive_at,
                                                  double drive_bytes, char* data_at, double data_bytes) {
  last_run = {};
  const PageText name(name_at, name_bytes), keys(keys_at, keys_bytes), time(time_at, time_bytes),
      drive(drive_at, drive_bytes), data(data_at, data_bytes);
  const std::optional<WebProgram> program = FindProgram(name.view());
  std::string refusal;
  const std::pair<const PageText*, const char*> texts[] = {
      {&keys, "keys="}, {&time, "time="}, {&drive, "drive="}, {&data, "data="}};
  for (const auto& [text, what] : texts) {
    if (refusal.empty()) refusal = text->Refusal(what);
  }
  if (!program) {
    last_run.exit_status = 2;
    last_run.error_output = "no program named " + Quoted(name.view()) + "\n";
  } else if (!refusal.empty()) {
    last_run.exit_status = 2;
    last_run.error_output = std::string(program->name) + ": " + refusal + "\n";
  } else {
    std::vector<std::string> args{"--keys", std::string(keys.view())};
    if (!time.empty()) args.insert(args.end(), {"--time", std::string(time.view())});
    if (!drive.empty()) args.insert(args.end(), {"--drive", std::string(drive.view())});
    if (!data.empty()) args.insert(args.end(), {"--data", std::string(data.view())});
    last_run = RunHeadless(program->name, program->data_folder, program->run, args, GiveBrowserItsTurn());
  }
  PageHeadlessRunEnded(last_run.exit_status);
}

// Runs the program NAME in the page's canvas until it ends, or the page ends
// it (pagedemos_close); then calls the page's runEnded with the exit status
// and the error output. The run gives the browser its turn while it waits.
// Unless they are empty: MACHINE names the period machine it runs on (as
// --machine), TIME the timer's start (as --time), and REPLAY is a saved run's
// text to play back (its speed and start are the run's; its machine too
// unless MACHINE names another). Each text comes as its address and byte
// count in the module's heap (PageText), freed here. A bad one, a replay with
// a TIME, or a replay's text over the bound or holding a NUL ends the run
// before it starts, with status 2 and the reason.
EMSCRIPTEN_KEEPALIVE int pagedemos_run(char* name_at, double name_bytes, char* machine_at, double machine_bytes,
                                       char* time_at, double time_bytes, char* replay_at, double replay_bytes) {
  last_run = {};
  const PageText name(name_at, name_bytes), machine(machine_at, machine_bytes), time(time_at, time_bytes);
  PageText replay(replay_at, replay_bytes);
  const std::optional<WebProgram> program = FindProgram(name.view());
  Options options;
  std::optional<SavedRun> run;
  std::string error;
  if (!program) {
    error = "no program named " + Quoted(name.view());
  } else if (running != nullptr) {
    error = "a program is running already";
  } else {
    error = machine.Refusal("machine=");
    if (error.empty()) error = time.Refusal("time=");
    if (error.empty()) error = replay.Refusal("the run to replay");
    if (error.empty() && !machine.empty()) TakeOption("--machine", "machine=", machine.view(), options, error);
    if (error.empty() && !time.empty()) TakeOption("--time", "time=", time.view(), options, error);
    // A replay starts at its run's time, as --replay does: a start given besides is refused.
    if (error.empty() && !replay.empty() && !time.empty()) error = "replay= and time= exclude each other";
    if (error.empty() && !replay.empty()) {
      // The reader refuses a NUL as a file's: the text's length came with it, so it is not cut there.
      run = ParseSavedRun(replay.view(), error);
      replay.Free();  // the run's events are kept; its text, up to 16 MiB, is not
      if (run) error = TakeReplay(options, program->name, *run);
      if (!error.empty()) error = "the run to replay: " + error;
    }
    if (!error.empty()) error = std::string(program->name) + ": " + error;
  }
  if (!error.empty()) {
    last_run.exit_status = 2;
    last_run.error_output = error + "\n";
    PageRunEnded(last_run.exit_status, last_run.error_output.c_str());
    return last_run.exit_status;
  }
  const std::string data = DataFolderOfRun(program->name, program->data_folder);
  PictureOutputs outputs(options, /*keep=*/false);
  WebHost host(outputs, program->name, std::move(run));
  host.SetHidden(page_hidden);
  running = &host;
  std::ostringstream err;
  last_run.exit_status = RunSession(host, outputs, options, program->name, data, program->run, err);
  running = nullptr;
  last_run.error_output = err.str();
  PageRunEnded(last_run.exit_status, last_run.error_output.c_str());
  return last_run.exit_status;
}

// From the page while a program runs: a key typed (by name or character), a
// key pressed or released and the mouse's left button on a pixel of the
// picture (for the windowed system), the run ended, the page hidden or shown.
EMSCRIPTEN_KEEPALIVE void pagedemos_type(const char* name) {
  if (running == nullptr) return;
  if (const auto key = KeyNamed(name)) running->TypeKey(*key);
}
EMSCRIPTEN_KEEPALIVE void pagedemos_key_event(int down, const char* name) {
  if (running == nullptr) return;
  if (const auto key = KeyNamed(name)) {
    running->PushEvent({down ? platform::InputEvent::Kind::kKeyDown : platform::InputEvent::Kind::kKeyUp, *key});
  }
}
EMSCRIPTEN_KEEPALIVE void pagedemos_mouse(int down, int x, int y, int clicks) {
  if (running == nullptr) return;
  using Kind = platform::InputEvent::Kind;
  running->PushEvent({down ? Kind::kMouseDown : Kind::kMouseUp, platform::Key{}, x, y, down ? clicks : 0});
}
EMSCRIPTEN_KEEPALIVE void pagedemos_close() {
  if (running != nullptr) running->Close();
}
EMSCRIPTEN_KEEPALIVE void pagedemos_set_hidden(int hidden) {
  page_hidden = hidden != 0;
  if (running != nullptr) running->SetHidden(page_hidden);
}

// The run's controls while a program runs: Pause, one scan-out while paused
// (Ctrl+Right), Ctrl+Up (steps 1) or Ctrl+Down (steps -1).
EMSCRIPTEN_KEEPALIVE void pagedemos_toggle_pause() {
  if (running != nullptr) running->TogglePause();
}
EMSCRIPTEN_KEEPALIVE void pagedemos_step() {
  if (running != nullptr) running->StepOneScanOut();
}
EMSCRIPTEN_KEEPALIVE void pagedemos_change_speed(int steps) {
  if (running != nullptr) running->ChangeSpeed(steps);
}

// The run's state, for the page's status line, controls and help, a tab
// between each: "paused" (once the machine is held still) or "running"; the
// speed; the machine; "replaying", "replay ended" or "" for a live run.
EMSCRIPTEN_KEEPALIVE const char* pagedemos_run_state() {
  static std::string state;
  const WebHost* host = running;
  const bool has_machine = host != nullptr && host->clock() != nullptr;
  state = std::string(host != nullptr && host->held() ? "paused" : "running") + "\t";
  state += SpeedText(host ? host->speed() : 1) + "\t";
  state.append(has_machine ? host->clock()->machine().name : platform::kDefaultMachine.name);
  state += "\t";
  if (host != nullptr && host->replay() == WebHost::Replay::kPlaying) state += "replaying";
  if (host != nullptr && host->replay() == WebHost::Replay::kEnded) state += "replay ended";
  return state.c_str();
}

// The machine clock's seconds of the run in the canvas (-1 when none runs).
EMSCRIPTEN_KEEPALIVE double pagedemos_machine_seconds() {
  if (running == nullptr || running->clock() == nullptr) return -1;
  return running->clock()->seconds();
}

// The run in the canvas from its start up to now, as a saved run's text
// ended here ("" when none runs).
EMSCRIPTEN_KEEPALIVE const char* pagedemos_run_so_far() {
  static std::string text;
  text.clear();
  if (running != nullptr) {
    if (const auto run = running->RunSoFar()) text = FormatSavedRun(*run);
  }
  return text.c_str();
}

// The period machines, a name a line, the default first.
EMSCRIPTEN_KEEPALIVE const char* pagedemos_machines() {
  static std::string names;
  names = std::string(platform::kDefaultMachine.name) + "\n";
  for (const platform::PeriodMachine* machine : platform::kPeriodMachines) {
    if (machine != &platform::kDefaultMachine) names.append(machine->name).append("\n");
  }
  return names.c_str();
}

// While a program runs in the canvas: the raw picture as --dump would write it
// now, read by pagedemos_dump (nothing when none runs or it shows no picture).
EMSCRIPTEN_KEEPALIVE void pagedemos_dump_now() {
  last_run.dump.clear();
  if (running == nullptr || running->machine() == nullptr) return;
  const platform::Frame frame = running->machine()->CurrentFrame();
  if (HasPicture(frame)) last_run.dump = RawPicture(frame);
}

// The raw picture the last run ended on (as --dump writes it), and its size.
EMSCRIPTEN_KEEPALIVE const uint8_t* pagedemos_dump() { return last_run.dump.data(); }
EMSCRIPTEN_KEEPALIVE int pagedemos_dump_size() { return static_cast<int>(last_run.dump.size()); }

// The most bytes of text the page hands in at once (PageText): the page
// copies none longer into the module, which refuses it.
EMSCRIPTEN_KEEPALIVE double pagedemos_max_text_bytes() { return static_cast<double>(kMaxPageTextBytes); }

// What the last run wrote to standard error.
EMSCRIPTEN_KEEPALIVE const char* pagedemos_error_output() { return last_run.error_output.c_str(); }

}  // extern "C"
