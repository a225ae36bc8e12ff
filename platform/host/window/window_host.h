// The host with a window (SDL2): the picture at 4:3 with sharp pixels, keys
// from the PC keyboard (after those of --keys), the timer read from the
// machine's clock. It keeps the machine at the pace of its clock (times
// --speed): whenever the clock is ahead of real time it sleeps, and it shows the
// 256-colour picture 70 times a second as the display's beam last scanned it
// out. The window's own keys (window_keys.h) act on the window and the run and
// never reach the program; F1 shows the help over the picture, and the title
// says when the program waits for a key. It keeps its run from the start
// (run_log.h), for --save-run and Ctrl+F6. With a saved run to replay, every key
// and every time comes from the run: the pictures are shown at their machine
// times, late when the host falls behind, none skipped, and the real keyboard
// reaches no program.
#pragma once

#include <SDL2/SDL.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/window/frame_texture.h"
#include "platform/host/window/help_overlay.h"
#include "platform/host/window/window_keys.h"
#include "platform/host/options/key_script.h"
#include "platform/host/options/options.h"
#include "platform/host/run/pacer.h"
#include "platform/host/formats/picture_outputs.h"
#include "platform/host/headless/replay_host.h"
#include "platform/host/run/run_log.h"
#include "platform/host/run/session_host.h"
#include "platform/host/run/time_controls.h"

namespace platform::host {

class WindowHost : public SessionHost, private PacedHost {
 public:
  // Starts SDL's video; throws std::runtime_error when there is no display.
  // The window opens at the first picture. `program_keys` are what the
  // program's keys do, for the help; `replay`, a saved run to play back.
  WindowHost(const Options& options, std::string program_name, PictureOutputs& outputs,
             ProgramKeys program_keys = {}, std::optional<SavedRun> replay = std::nullopt);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void Attach(Machine& machine) override;
  void ShowError(Machine& machine, const std::string& line) override;

  void CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) override;
  void CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) override;
  void Sync(const Frame& shown, MachineClock& clock) override;
  void Idle(const Frame& shown, MachineClock& clock) override;
  void Present(const Frame& shown, const MachineClock& clock) override;
  void CollectMouse(std::deque<InputEvent>& events) override;
  void TakeFocus() override;
  bool FullScreen() const override { return wanted_fullscreen_; }
  double SecondsSinceMidnight() override;
  std::optional<SavedRun> KeptRun() const override;
  void EndedByItself(const MachineClock& clock) override {
    if (keeper_) keeper_->Exited(clock.now());
  }

  // The run's controls, for the window's own keys.
  // Pauses the machine (its clock stands; nothing spins) or lets it go on.
  void TogglePause() { controls_.TogglePause(keeper()); }
  // While paused: lets the machine run to the next scan-out of its clock (a
  // recording gets one picture more), then pauses it again.
  void StepOneScanOut() { controls_.StepOneScanOut(machine_clock_, keeper()); }
  // The speed a step up or down the ladder (a quarter, a half, 1, 2, 4, max), from the next call on.
  void ChangeSpeed(int steps);
  // Writes the run so far into a new file NAME-0000.run, ... in the current
  // folder; its name, or "" when none was written (the reason on standard error).
  std::string SaveRunSoFar();
  struct RunState {
    bool paused = false;
    double speed = 1;  // MachineClock::kUnpaced for max
  };
  RunState run_state() const;

  // How often at most the window's events are fetched.
  static constexpr std::chrono::nanoseconds kPumpInterval = std::chrono::milliseconds(1);
  // How long the title tells a file saved by Ctrl+F5 or Ctrl+F6.
  static constexpr std::chrono::seconds kNoticeTime{2};

  // The window's title now: the program's name (or its form's caption), then
  // what the window is in: a file just saved, paused, the speed, waiting for a key.
  const std::string& title() const { return title_; }
  bool help_shown() const { return help_shown_; }

 private:
  using Clock = std::chrono::steady_clock;
  // SDL with a real display; std::runtime_error when there is none.
  static void OpenDisplay();
  // How the window shows the frames of a kind: the 4:3 picture of the PC, a
  // form in a window of its size, an exclusive display on the full screen.
  struct Layout {
    enum class Kind { kPc, kForm, kExclusive } kind = Kind::kPc;
    int width = kScreenWidth;
    int height = kScreenHeight;
    friend bool operator==(const Layout&, const Layout&) = default;
  };
  static Layout LayoutOf(const Frame& frame);

  void OpenWindow(const Frame& frame);
  void UseLayout(const Layout& layout);
  void WindowSizeFor(const Layout& layout, int& width, int& height) const;
  // Gives the window the size of the layout and centres it on its screen.
  void PlaceWindow(const Layout& layout);
  void SetFullscreen(bool on);
  void Show(const Frame& frame);
  // Shows the picture when the window needs it drawn (opened, exposed, resized).
  void RedrawIfNeeded(const Frame& frame);
  // The pacer's side: real time, a sleep that the window's events end, a
  // scan-out of the 256-colour picture (a 16-bit surface changes only when presented).
  int64_t Now(const MachineClock& clock) override;
  void SleepUntil(int64_t deadline, const Frame& shown, MachineClock& clock) override;
  void ScanOut(const Frame& shown, int64_t time) override;
  // At every look at the keys and every sync: the events and the scan-out when due.
  void Look(const Frame& frame, MachineClock& clock);
  void PumpIfDue(const Frame& frame);
  void Pump(const Frame& frame);
  void Handle(const SDL_Event& event, const Frame& frame);
  // The window closed, uncovered or resized; the renderer's textures lost.
  void HandleDisplayEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& event, const Frame& frame);
  void HandleKeyUp(const SDL_KeyboardEvent& event);
  // What a window's key does.
  void Act(WindowKey key, const Frame& frame);
  void ToggleHelp();
  // The help's lines as they stand (the speed may change while it is shown).
  std::vector<HelpLine> Help() const;
  // The title with a file saved (for two seconds), else the window's state.
  void Notify(const std::string& text);
  void UpdateTitle();
  void HandleMouseButton(const SDL_MouseButtonEvent& event);
  // Sleeps until a real key arrives in the buffer, redrawing when the window needs it.
  void SleepForKey(KeyboardBuffer& buffer, const Frame& frame);
  void PushKey(const Key& key);
  void PushEvent(const InputEvent& event);
  // A mouse event: to the events of a program that hands them through, else to the mouse driver's queue.
  void PushMouse(const InputEvent& event);
  // The pixel of the frame under a point of the window (held to the picture's
  // edge); false when the point lies outside the picture.
  bool FramePixel(int window_x, int window_y, int& x, int& y) const;
  // Writes the picture to the next free NAME-NNNN.png here; returns its name, "" when none was written.
  std::string SaveScreenshot(const Frame& frame);
  // While paused (and not stepping): sleeps on the window's events until resumed or closed.
  void HoldWhilePaused(const Frame& frame);
  RunKeeper* keeper() { return keeper_ ? &*keeper_ : nullptr; }
  // Replaying: real time until the machine clock's `time` is due.
  void SleepUntilDue(int64_t time, const Frame& frame);
  // Replaying: the real time from the clock's 0 to its `time`, at the replay's pace.
  std::chrono::nanoseconds ReplayDuration(int64_t time) const;

  bool ScriptActive() const { return !script_.Done(); }

  const Options& options_;
  std::string program_name_;
  PictureOutputs& outputs_;
  ProgramKeys program_keys_;
  KeyScript script_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<FrameTexture> texture_;
  Layout layout_;
  bool fullscreen_ = false;
  bool wanted_fullscreen_ = false;  // the user's choice, outside exclusive displays
  SDL_Rect target_{0, 0, 0, 0};     // where the picture lies in the window's pixels
  bool needs_redraw_ = false;
  bool closed_ = false;

  KeyboardBuffer* keyboard_ = nullptr;
  const MachineClock* machine_clock_ = nullptr;
  bool events_wanted_ = false;       // the program hands events through
  std::deque<InputEvent> events_;
  std::deque<InputEvent> mouse_;     // the mouse driver's, for programs that read the keyboard
  std::string title_;                // the window's title now
  std::string base_title_;           // the program's name, or its form's caption
  std::string notice_;               // a file just saved, shown in the title until notice_until_
  Clock::time_point notice_until_{};
  bool waiting_for_key_ = false;     // the program waits for a key (from the real keyboard)
  std::unique_ptr<HelpOverlay> help_;
  bool help_shown_ = false;
  std::vector<SDL_Keycode> held_;       // keys pressed that reached the program, until released
  std::vector<SDL_Keycode> swallowed_;  // keys pressed that the window took, until released
  bool mouse_held_ = false;          // the left button went down on the picture
  int next_screenshot_ = 0;

  Clock::time_point last_pump_{};
  Pacer pacer_{*this};
  double start_seconds_ = 0;  // the timer at the clock's 0

  std::optional<RunKeeper> keeper_;       // the run kept, unless replaying
  std::unique_ptr<ReplayHost> replay_;    // the run replayed
  Clock::time_point replay_origin_{};     // replaying: the real time of the clock's 0
  TimeControls controls_{pacer_};         // pause, step and speed (a speed asked for takes effect at the next call)
  bool holding_ = false;                  // the machine is held in HoldWhilePaused
  int next_saved_run_ = 0;
};

}  // namespace platform::host
