#include "platform/host/window/window_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "platform/host/run/error_screen.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/formats/picture_files.h"
#include "platform/host/run/stop_signals.h"
#include "platform/machine/beam.h"
#include "platform/machine/errors.h"
#include "platform/runtime/runtime.h"

namespace platform::host {

namespace {

// Seconds since local midnight now, from the system clock.
double LocalSecondsSinceMidnight() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  double fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

// The keys the BIOS gives as more than a character (and the editing keys),
// by SDL's key code.
std::optional<Key> SpecialKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE: return keys::kEscape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return keys::kEnter;
    case SDLK_TAB: return keys::kTab;
    case SDLK_BACKSPACE: return keys::kBackspace;
    case SDLK_UP: return keys::kUp;
    case SDLK_DOWN: return keys::kDown;
    case SDLK_LEFT: return keys::kLeft;
    case SDLK_RIGHT: return keys::kRight;
    case SDLK_HOME: return keys::kHome;
    case SDLK_END: return keys::kEnd;
    case SDLK_PAGEUP: return keys::kPageUp;
    case SDLK_PAGEDOWN: return keys::kPageDown;
    default: break;
  }
  if (code >= SDLK_F1 && code <= SDLK_F12) return keys::Function(static_cast<int>(code - SDLK_F1) + 1);
  return std::nullopt;
}

// A key as the windowed system's key events name it: the special keys, the
// blank, letters and digits.
std::optional<Key> EventKey(SDL_Keycode code) {
  if (auto key = SpecialKey(code)) return key;
  if (code == SDLK_SPACE) return keys::kSpace;
  if ((code >= SDLK_a && code <= SDLK_z) || (code >= SDLK_0 && code <= SDLK_9))
    return KeyForCharacter(static_cast<char>(code));
  return std::nullopt;
}

// The largest rectangle of the given shape inside the output, centred. With
// `whole`, a whole multiple of the shape where one fits.
SDL_Rect Fit(int output_width, int output_height, int width, int height, bool whole) {
  SDL_Rect rect{0, 0, output_width, output_height};
  if (width <= 0 || height <= 0 || output_width <= 0 || output_height <= 0) return rect;
  int times = std::min(output_width / width, output_height / height);
  if (whole && times >= 1) {
    rect.w = width * times;
    rect.h = height * times;
  } else if (int64_t{output_width} * height > int64_t{output_height} * width) {
    rect.h = output_height;
    rect.w = static_cast<int>(int64_t{output_height} * width / height);
  } else {
    rect.w = output_width;
    rect.h = static_cast<int>(int64_t{output_width} * height / width);
  }
  rect.x = (output_width - rect.w) / 2;
  rect.y = (output_height - rect.h) / 2;
  return rect;
}

// Whether SDL came up drawing nowhere, which it does without a display; only
// when asked for (SDL_VIDEODRIVER) is that wanted, as in tests.
bool DrawsNowhere() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return driver && !(asked && *asked) && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// An X display that is named but refuses the connection for a moment (a
// desktop still starting, or one busy with other programs) is tried again,
// alone, for up to a second before the run gives up.
constexpr int kDisplayTries = 10;
constexpr std::chrono::milliseconds kDisplayRetry{100};

}  // namespace

void WindowHost::OpenDisplay() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("cannot open a window (") + SDL_GetError() + "); try --headless");
  if (!DrawsNowhere()) return;
  SDL_Quit();
  if (SDL_getenv("DISPLAY")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    for (int tries = 0; tries < kDisplayTries; ++tries) {
      std::this_thread::sleep_for(kDisplayRetry);
      if (SDL_Init(SDL_INIT_VIDEO) == 0) return;
    }
  }
  throw std::runtime_error("cannot open a window: no display; try --headless");
}

WindowHost::WindowHost(const Options& options, std::string program_name, PictureOutputs& outputs,
                       ProgramKeys program_keys, std::optional<SavedRun> replay)
    : options_(options), program_name_(std::move(program_name)), outputs_(outputs), program_keys_(program_keys) {
  std::string error;
  if (auto tokens = ParseKeyScript(options.keys, error)) script_ = KeyScript(std::move(*tokens));
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A click that brings the window the focus also acts, as on the windowed
  // system; otherwise SDL drops a press that arrives with the focus.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  OpenDisplay();
  start_seconds_ = options.time ? *options.time : LocalSecondsSinceMidnight();
  if (replay) replay_ = std::make_unique<ReplayHost>(std::move(*replay), outputs_);
  wanted_fullscreen_ = options.fullscreen;
}

WindowHost::~WindowHost() {
  texture_.reset();
  help_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

double WindowHost::SecondsSinceMidnight() {
  if (replay_) return replay_->SecondsSinceMidnight();
  return machine_clock_ ? TimerFromClock(start_seconds_, *machine_clock_) : start_seconds_;
}

std::optional<SavedRun> WindowHost::KeptRun() const {
  if (!keeper_) return std::nullopt;
  return keeper_->RunSoFar();
}

WindowHost::Layout WindowHost::LayoutOf(const Frame& frame) {
  if (frame.kind != FrameKind::kRgb565 || frame.width <= 0 || frame.height <= 0) return Layout{};
  return Layout{frame.exclusive ? Layout::Kind::kExclusive : Layout::Kind::kForm, frame.width, frame.height};
}

void WindowHost::WindowSizeFor(const Layout& layout, int& width, int& height) const {
  // A display mode fills a 4:3 monitor, as the PC's 320 x 200 does (320 x 240
  // a scale step); a form is shown at its own size.
  int base_width = layout.kind == Layout::Kind::kPc ? 320 : layout.width;
  int base_height = layout.kind == Layout::Kind::kForm ? layout.height : base_width * 3 / 4;
  // Never larger than the usable part of the screen; the host's own choice,
  // three times the picture, leaves a margin round it.
  SDL_Rect usable{0, 0, 0, 0};
  const int display = window_ ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0;
  const bool known = SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0;
  int scale = options_.scale != 0 ? options_.scale : 3;
  const int room_width = options_.scale != 0 ? usable.w : usable.w * 9 / 10;
  const int room_height = options_.scale != 0 ? usable.h : usable.h * 9 / 10;
  while (known && scale > 1 && (base_width * scale > room_width || base_height * scale > room_height)) --scale;
  width = base_width * scale;
  height = base_height * scale;
  if (known) {
    // Even at 1 x a picture may be larger than a small screen: then it is scaled down to fit, at its shape.
    const SDL_Rect fit = Fit(usable.w, usable.h, width, height, false);
    width = std::min(width, fit.w);
    height = std::min(height, fit.h);
  }
}

void WindowHost::PlaceWindow(const Layout& layout) {
  int width = 0;
  int height = 0;
  WindowSizeFor(layout, width, height);
  SDL_SetWindowSize(window_, width, height);
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void WindowHost::OpenWindow(const Frame& frame) {
  layout_ = LayoutOf(frame);
  int width = 0;
  int height = 0;
  WindowSizeFor(layout_, width, height);
  fullscreen_ = wanted_fullscreen_ || (layout_.kind == Layout::Kind::kExclusive && !options_.window);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(program_name_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, flags);
  if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  texture_ = std::make_unique<FrameTexture>(renderer_);
  help_ = std::make_unique<HelpOverlay>(renderer_);
  SDL_StartTextInput();
}

void WindowHost::SetFullscreen(bool on) {
  if (on == fullscreen_) return;
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  fullscreen_ = on;
  // Back in a window: the size of what is shown now, not of what was shown
  // before the full screen, inside the screen.
  if (!on) PlaceWindow(layout_);
  needs_redraw_ = true;
}

void WindowHost::UseLayout(const Layout& layout) {
  if (layout == layout_) return;
  bool was_exclusive = layout_.kind == Layout::Kind::kExclusive;
  layout_ = layout;
  if (layout.kind == Layout::Kind::kExclusive && !options_.window) {
    SetFullscreen(true);
  } else {
    if (was_exclusive) SetFullscreen(wanted_fullscreen_);
    if (!fullscreen_) PlaceWindow(layout);
  }
  needs_redraw_ = true;
}

void WindowHost::Show(const Frame& frame) {
  if (!window_) OpenWindow(frame);
  UseLayout(LayoutOf(frame));
  // A form's caption is the window's title, as the system's frame shows it; otherwise the program's name.
  base_title_ = frame.kind == FrameKind::kRgb565 && !frame.exclusive && !frame.title.empty()
                    ? std::string(frame.title)
                    : program_name_;
  UpdateTitle();
  SDL_Texture* texture = texture_->Update(frame);
  if (texture_->Unchanged() && !needs_redraw_) return;  // the window shows this picture already
  int output_width = 0;
  int output_height = 0;
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
  // The PC's picture and a display mode of another shape fill a 4:3 monitor;
  // a 4:3 mode and a form are scaled by whole multiples where they fit.
  const bool four_by_three = layout_.width * 3 == layout_.height * 4;
  if (layout_.kind == Layout::Kind::kPc || (layout_.kind == Layout::Kind::kExclusive && !four_by_three))
    target_ = Fit(output_width, output_height, 4, 3, false);
  else
    target_ = Fit(output_width, output_height, layout_.width, layout_.height, true);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture) SDL_RenderCopy(renderer_, texture, nullptr, &target_);
  // The help lies over the picture in the window alone: video memory and the outputs never see it.
  if (help_shown_) help_->Draw(Help(), SDL_Rect{0, 0, output_width, output_height});
  SDL_RenderPresent(renderer_);
  needs_redraw_ = false;
}

void WindowHost::RedrawIfNeeded(const Frame& frame) {
  if (needs_redraw_ || !window_) Show(frame);
}

int64_t WindowHost::Now(const MachineClock& clock) {
  // A replay's schedule is the machine's clock: every scan-out it passes is shown, at its time.
  if (replay_) return clock.now();
  return Clock::now().time_since_epoch() / std::chrono::nanoseconds(1);
}

std::chrono::nanoseconds WindowHost::ReplayDuration(int64_t time) const {
  // --speed with --replay: the kept run's times shown that many times as fast (max: none waited for).
  const double pace = options_.replay_pace;
  if (pace == kMaxSpeed) return std::chrono::nanoseconds(0);
  return std::chrono::nanoseconds(std::llround(static_cast<double>(time) / pace));
}

void WindowHost::SleepUntilDue(int64_t time, const Frame& frame) {
  const Clock::time_point due = replay_origin_ + ReplayDuration(time);
  while (Clock::now() < due) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<int64_t>(wait, 1))) == 1) Handle(event, frame);
    Pump(frame);
    RedrawIfNeeded(frame);
  }
}

void WindowHost::SleepUntil(int64_t deadline, const Frame& shown, MachineClock&) {
  if (replay_) {  // the clock moves only as the run says
    Pump(shown);
    return;
  }
  // SDL waits for an event in whole milliseconds; the rest of the last one is slept plainly.
  const Clock::time_point until{std::chrono::nanoseconds(deadline)};
  const auto wait = std::chrono::floor<std::chrono::milliseconds>(until - Clock::now()).count();
  SDL_Event event;
  if (wait > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(wait)) == 1)
    Handle(event, shown);
  else
    std::this_thread::sleep_until(until);
  Pump(shown);
  RedrawIfNeeded(shown);
}

void WindowHost::ScanOut(const Frame& shown, int64_t time) {
  if (shown.kind == FrameKind::kRgb565) return;
  if (replay_) SleepUntilDue(time, shown);
  // The beam's picture is what it has read by the machine's time.
  if (shown.beam && machine_clock_) shown.beam->CatchUp(machine_clock_->now());
  Show(shown);
}

void WindowHost::Look(const Frame& frame, MachineClock& clock) {
  PumpIfDue(frame);
  pacer_.ScanOutIfDue(frame, clock);
  RedrawIfNeeded(frame);
}

void WindowHost::PumpIfDue(const Frame& frame) {
  // Paused, every look may be where a step ends.
  if (controls_.paused() || Clock::now() - last_pump_ >= kPumpInterval) Pump(frame);
}

void WindowHost::Pump(const Frame& frame) {
  last_pump_ = Clock::now();
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(event, frame);
  if (!notice_.empty() && last_pump_ >= notice_until_) UpdateTitle();  // the notice's time is over
  if (controls_.paused() && !holding_) HoldWhilePaused(frame);
  if (closed_) throw ProgramClosed{};
  EndRunIfStopSignal();
}

void WindowHost::PushKey(const Key& key) {
  // While the key script lasts, its keys alone are typed; a replay's come from its run.
  if (!keyboard_ || ScriptActive() || replay_) return;
  keyboard_->Push(key);  // a full buffer drops the key
  if (keeper_) keeper_->Key(key);
}

void WindowHost::PushEvent(const InputEvent& event) {
  // Queued even before the program first asks for events: a key typed as soon
  // as its window shows reaches it, as on a desktop. Programs that read the
  // keyboard never ask, and the queue stays at its bound.
  if (!ScriptActive() && !replay_ && events_.size() < kMaxQueuedEvents) events_.push_back(event);
}

void WindowHost::PushMouse(const InputEvent& event) {
  PushEvent(event);
  if (!events_wanted_ && !ScriptActive() && !replay_ && mouse_.size() < kMaxQueuedEvents) mouse_.push_back(event);
}

bool WindowHost::FramePixel(int window_x, int window_y, int& x, int& y) const {
  if (target_.w <= 0 || target_.h <= 0) return false;
  // Window points to the renderer's pixels, then through the scaling to the frame's pixels.
  int window_width = 1;
  int window_height = 1;
  int output_width = 1;
  int output_height = 1;
  SDL_GetWindowSize(window_, &window_width, &window_height);
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
  const int64_t px = int64_t{window_x} * output_width / std::max(window_width, 1) - target_.x;
  const int64_t py = int64_t{window_y} * output_height / std::max(window_height, 1) - target_.y;
  const int frame_width = layout_.kind == Layout::Kind::kPc ? kScreenWidth : layout_.width;
  const int frame_height = layout_.kind == Layout::Kind::kPc ? kScreenHeight : layout_.height;
  x = static_cast<int>(std::clamp<int64_t>(px, 0, target_.w - 1) * frame_width / target_.w);
  y = static_cast<int>(std::clamp<int64_t>(py, 0, target_.h - 1) * frame_height / target_.h);
  return px >= 0 && py >= 0 && px < target_.w && py < target_.h;
}

void WindowHost::CollectMouse(std::deque<InputEvent>& events) {
  if (replay_) {
    replay_->CollectMouse(events);
    return;
  }
  if (keeper_) keeper_->Enter(machine_clock_->now());
  while (!mouse_.empty()) {
    events.push_back(mouse_.front());
    if (keeper_) keeper_->Mouse(mouse_.front());
    mouse_.pop_front();
  }
}

void WindowHost::TakeFocus() {
  if (!window_) return;
  SDL_RaiseWindow(window_);
  SDL_SetWindowInputFocus(window_);
}

void WindowHost::Handle(const SDL_Event& event, const Frame& frame) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      HandleDisplayEvent(event);
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key, frame);
      break;
    case SDL_KEYUP:
      HandleKeyUp(event.key);
      break;
    case SDL_TEXTINPUT:
      if (help_shown_) break;  // the help is in front of the program
      for (const char* c = event.text.text; *c; ++c) {
        if (*c >= ' ' && *c < 127) PushKey(KeyForCharacter(*c));
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      HandleMouseButton(event.button);
      break;
    case SDL_MOUSEWHEEL: {
      const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? event.wheel.y : -event.wheel.y;
      if (notches != 0) PushMouse(InputEvent::Wheel(notches));
      break;
    }
    default:
      break;
  }
}

void WindowHost::HandleDisplayEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        needs_redraw_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      needs_redraw_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The textures are lost with their pixels; the next picture makes them afresh, whole.
      if (renderer_) {
        texture_ = std::make_unique<FrameTexture>(renderer_);
        help_ = std::make_unique<HelpOverlay>(renderer_);
      }
      needs_redraw_ = true;
      break;
    default:
      break;
  }
}

void WindowHost::HandleKeyDown(const SDL_KeyboardEvent& event, const Frame& frame) {
  const SDL_Keysym& keysym = event.keysym;
  const bool held_by_window = std::find(swallowed_.begin(), swallowed_.end(), keysym.sym) != swallowed_.end();
  // The window's own keys, which the program never sees; held, only the step repeats.
  if (const auto key = WindowKeyOf(keysym.sym, keysym.mod)) {
    if (!event.repeat || *key == WindowKey::kStep) Act(*key, frame);
    if (!held_by_window) swallowed_.push_back(keysym.sym);
    return;
  }
  // A key whose press the window took is the window's until it is released.
  if (event.repeat && held_by_window) return;
  // The help is in front of the program: Esc closes it, other keys do nothing.
  if (help_shown_) {
    if (keysym.sym == SDLK_ESCAPE && !event.repeat) ToggleHelp();
    if (!held_by_window) swallowed_.push_back(keysym.sym);
    return;
  }
  if (auto key = SpecialKey(keysym.sym)) PushKey(*key);
  if (!event.repeat) {
    if (auto key = EventKey(keysym.sym)) {
      PushEvent({InputEvent::Kind::kKeyDown, *key});
      if (std::find(held_.begin(), held_.end(), keysym.sym) == held_.end()) held_.push_back(keysym.sym);
    }
  }
}

void WindowHost::HandleKeyUp(const SDL_KeyboardEvent& event) {
  // Only the release of a key whose press reached the program: not that of
  // a window's key, nor of one pressed while the help was in front.
  std::erase(swallowed_, event.keysym.sym);
  const auto held = std::find(held_.begin(), held_.end(), event.keysym.sym);
  if (held == held_.end()) return;
  held_.erase(held);
  if (auto key = EventKey(event.keysym.sym)) PushEvent({InputEvent::Kind::kKeyUp, *key});
}

void WindowHost::Act(WindowKey key, const Frame& frame) {
  switch (key) {
    case WindowKey::kHelp: ToggleHelp(); break;
    case WindowKey::kPause: TogglePause(); break;
    case WindowKey::kStep: StepOneScanOut(); break;
    case WindowKey::kFaster: ChangeSpeed(+1); break;
    case WindowKey::kSlower: ChangeSpeed(-1); break;
    case WindowKey::kShot:
      if (const std::string file = SaveScreenshot(frame); !file.empty()) Notify("saved " + file);
      break;
    case WindowKey::kSaveRun:
      if (const std::string file = SaveRunSoFar(); !file.empty()) Notify("saved " + file);
      break;
    case WindowKey::kFullScreen:
      wanted_fullscreen_ = !fullscreen_;
      SetFullscreen(wanted_fullscreen_);
      break;
  }
  // The pause and the speed show in the title and the help.
  UpdateTitle();
  if (help_shown_) needs_redraw_ = true;
}

void WindowHost::ToggleHelp() {
  help_shown_ = !help_shown_;
  needs_redraw_ = true;
}

std::vector<HelpLine> WindowHost::Help() const {
  return HelpLines(program_name_, program_keys_, std::string(options_.machine->name), SpeedText(run_state().speed));
}

void WindowHost::Notify(const std::string& text) {
  notice_ = text;
  notice_until_ = Clock::now() + kNoticeTime;
  UpdateTitle();
}

void WindowHost::UpdateTitle() {
  if (!notice_.empty() && Clock::now() >= notice_until_) notice_.clear();
  std::vector<std::string> states;
  if (!notice_.empty()) {
    states.push_back(notice_);
  } else {
    const RunState state = run_state();
    if (state.paused) states.push_back("paused");
    if (state.speed != 1) states.push_back("speed " + SpeedText(state.speed));
    if (waiting_for_key_) states.push_back("waiting for a key, F1 for help");
  }
  std::string title = base_title_.empty() ? program_name_ : base_title_;
  for (std::size_t i = 0; i < states.size(); ++i) title += (i == 0 ? ": " : ", ") + states[i];
  if (title == title_ || !window_) return;
  SDL_SetWindowTitle(window_, title.c_str());
  title_ = title;
}

void WindowHost::HandleMouseButton(const SDL_MouseButtonEvent& event) {
  if (event.button != SDL_BUTTON_LEFT) return;
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  int x = 0;
  int y = 0;
  // A press counts only on the picture; the release of a press that
  // counted anywhere, so that the press always ends.
  const bool on_picture = FramePixel(event.x, event.y, x, y);
  if (down ? !on_picture : !mouse_held_) return;
  mouse_held_ = down;
  InputEvent mouse{down ? InputEvent::Kind::kMouseDown : InputEvent::Kind::kMouseUp, Key{}, x, y};
  if (down) mouse.clicks = event.clicks >= 2 ? 2 : 1;
  PushMouse(mouse);
}

std::string WindowHost::SaveScreenshot(const Frame& frame) {
  if (!HasPicture(frame)) return "";
  for (; next_screenshot_ <= 9999; ++next_screenshot_) {
    char name[32];
    std::snprintf(name, sizeof name, "-%04d.png", next_screenshot_);
    std::string file = program_name_ + name;
    try {
      if (WritePngIfNew(file, frame)) {
        std::cout << program_name_ << ": saved " << file << std::endl;
        ++next_screenshot_;
        return file;
      }
    } catch (const std::exception& error) {
      std::cerr << program_name_ << ": " << error.what() << std::endl;
      return "";
    }
  }
  return "";
}

void WindowHost::HoldWhilePaused(const Frame& frame) {
  if (machine_clock_ && controls_.StepGoesOn(machine_clock_->now(), keeper())) return;
  holding_ = true;
  while (controls_.paused() && !controls_.stepping() && !closed_ && !StopSignal()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 250) == 1) Handle(event, frame);
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(event, frame);
    if (!notice_.empty() && Clock::now() >= notice_until_) UpdateTitle();  // the notice's time is over
    RedrawIfNeeded(frame);
  }
  // The time held (and a step's) is no time of the machine's: its schedule starts again from now.
  if (machine_clock_) {
    pacer_.Start(*machine_clock_);
    replay_origin_ = Clock::now() - ReplayDuration(machine_clock_->now());
  }
  holding_ = false;
}

void WindowHost::ChangeSpeed(int steps) {
  if (!replay_ && machine_clock_) controls_.ChangeSpeed(machine_clock_->speed(), steps);  // a replay's speed is the run's
}

WindowHost::RunState WindowHost::run_state() const {
  RunState state;
  state.paused = controls_.paused();
  state.speed = controls_.speed(machine_clock_ ? machine_clock_->speed() : options_.speed);
  return state;
}

std::string WindowHost::SaveRunSoFar() {
  if (!keeper_ && !replay_) return "";
  const SavedRun run = keeper_ ? keeper_->RunSoFar(/*end_here=*/true) : replay_->RunSoFar();
  for (; next_saved_run_ <= 9999; ++next_saved_run_) {
    char name[32];
    std::snprintf(name, sizeof name, "-%04d.run", next_saved_run_);
    const std::string file = program_name_ + name;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) continue;
    try {
      WriteSavedRun(file, run);
    } catch (const std::exception& error) {
      std::cerr << program_name_ << ": " << error.what() << std::endl;
      return "";
    }
    std::cout << program_name_ << ": saved " << file << std::endl;
    ++next_saved_run_;
    return file;
  }
  return "";
}

void WindowHost::SleepForKey(KeyboardBuffer& buffer, const Frame& frame) {
  waiting_for_key_ = true;
  UpdateTitle();
  while (buffer.Empty()) {
    SDL_Event event;
    // Sleeps until an event arrives, or a notice in the title ends; the timeout only bounds the sleep.
    int timeout = 500;
    if (!notice_.empty()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(notice_until_ - Clock::now()).count();
      timeout = static_cast<int>(std::clamp<int64_t>(left, 1, timeout));
    }
    if (SDL_WaitEventTimeout(&event, timeout) == 1) Handle(event, frame);
    Pump(frame);  // the rest of what has arrived; throws when the window was closed
    if (needs_redraw_) Show(frame);
  }
  waiting_for_key_ = false;
  UpdateTitle();
}

void WindowHost::Attach(Machine& machine) {
  keyboard_ = &machine.keyboard();
  machine_clock_ = &machine.clock();
  if (replay_)
    replay_->Attach(machine);
  else
    keeper_.emplace(RunHeader(program_name_, machine.clock(), start_seconds_));
  replay_origin_ = Clock::now() - ReplayDuration(machine.clock().now());
  pacer_.Start(machine.clock());
}

void WindowHost::CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) {
  keyboard_ = &buffer;
  if (replay_) {
    Look(shown, clock);
    if (read == KeyRead::kWait) Show(AsInVideoMemory(shown));
    replay_->CollectKeys(buffer, read, shown, clock);
    Look(shown, clock);
    return;
  }
  KeptCall call(keeper(), clock, read == KeyRead::kWait ? RunEvent::Kind::kWait : RunEvent::Kind::kIdle);
  controls_.ApplySpeed(clock, keeper());
  if (read == KeyRead::kPoll) {
    Look(shown, clock);
    if (ScriptActive()) {
      ScriptPoll(script_, buffer, keeper());
      return;
    }
    pacer_.IdleIfNothingChanged(shown, clock, buffer.Empty());
    return;
  }
  outputs_.AtWait(shown);
  Pump(shown);
  if (!buffer.Empty()) {
    Look(shown, clock);
    return;
  }
  // The picture the program waits on, as the beam shows it from the next scan-out on.
  const Frame waited = AsInVideoMemory(shown);
  Show(waited);
  if (ScriptActive() && ScriptWait(script_, buffer, keeper())) return;
  SleepForKey(buffer, waited);
  pacer_.CatchUp(clock);
}

void WindowHost::CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) {
  events_wanted_ = true;
  if (replay_) {
    Look(shown, clock);
    replay_->CollectEvents(events, shown, clock);
    Look(shown, clock);
    return;
  }
  KeptCall call(keeper(), clock, RunEvent::Kind::kIdle);
  controls_.ApplySpeed(clock, keeper());
  Look(shown, clock);
  if (ScriptActive()) {
    ScriptEvents(script_, events, keeper());
    return;
  }
  const bool found_nothing = events_.empty();
  while (!events_.empty()) {
    events.push_back(events_.front());
    if (keeper_) keeper_->Event(events_.front());
    events_.pop_front();
  }
  pacer_.IdleIfNothingChanged(shown, clock, found_nothing);
}

void WindowHost::Sync(const Frame& shown, MachineClock& clock) {
  if (replay_) {
    Look(shown, clock);
    replay_->Sync(shown, clock);
    return;
  }
  KeptCall call(keeper(), clock, RunEvent::Kind::kCatchUp);
  controls_.ApplySpeed(clock, keeper());
  Look(shown, clock);
  pacer_.KeepPace(shown, clock);
}

void WindowHost::Idle(const Frame& shown, MachineClock& clock) {
  if (replay_) {
    replay_->Idle(shown, clock);
    Look(shown, clock);
    return;
  }
  KeptCall call(keeper(), clock, RunEvent::Kind::kIdle);
  controls_.ApplySpeed(clock, keeper());
  pacer_.Idle(shown, clock);
}

void WindowHost::Present(const Frame& shown, const MachineClock&) {
  outputs_.Presented(shown);
  Show(shown);
}

void WindowHost::ShowError(Machine& machine, const std::string& line) {
  if (closed_) return;
  try {
    // The report in the built-in font on the 256-colour screen, until a key.
    script_ = KeyScript();
    Runtime runtime(machine);
    DrawErrorScreen(runtime, line);
    machine.keyboard().Clear();
    Frame frame = AsInVideoMemory(machine.CurrentFrame());
    Show(frame);
    SleepForKey(machine.keyboard(), frame);
  } catch (const ProgramClosed&) {
  } catch (const std::exception& error) {
    std::cerr << program_name_ << ": " << error.what() << std::endl;  // the report is on standard error already
  }
}

}  // namespace platform::host
