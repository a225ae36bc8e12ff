#include "platform/host/web/web_host.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/host/formats/picture_files.h"
#include "platform/host/options/options.h"
#include "platform/machine/beam.h"
#include "platform/machine/errors.h"
#include "platform/machine/machine.h"

namespace platform::host {

namespace {

// The page's side (web/page.js gives the module these functions).
// `form`: a form of the windowed system, shown at its own size, not a display mode.
EM_JS(void, PageDraw, (const uint8_t* rgba, int width, int height, int form), {
  Module.drawPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, form !== 0);
});

// The run's state changed from inside it (a pause held or let go, a step's
// end, a replay's end): the page shows it anew.
EM_JS(void, PageRunStateChanged, (), {
  if (Module.runStateChanged) Module.runStateChanged();
});

EM_JS(double, PageSecondsSinceMidnight, (), {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
});

// Compares eight bytes at a time: the C library's comparison here goes byte by byte.
bool SameBytes(const uint8_t* a, const uint8_t* b, std::size_t size) {
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The page's clock in nanoseconds.
int64_t PageNow() { return static_cast<int64_t>(emscripten_get_now() * 1e6); }

}  // namespace

WebHost::WebHost(PictureOutputs& outputs, std::string program_name, std::optional<SavedRun> replay)
    : outputs_(outputs), program_name_(std::move(program_name)) {
  start_seconds_ = replay ? replay->start : PageSecondsSinceMidnight();
  if (replay) replay_ = std::make_unique<ReplayHost>(std::move(*replay), outputs_);
}

void WebHost::Attach(Machine& machine) {
  machine_ = &machine;
  keyboard_ = &machine.keyboard();
  machine_clock_ = &machine.clock();
  if (replay_)
    replay_->Attach(machine);
  else
    keeper_.emplace(RunHeader(program_name_, machine.clock(), start_seconds_));
  replay_origin_ = PageNow() - machine.clock().now();
  pacer_.Start(machine.clock());
}

void WebHost::Draw(const Frame& frame) {
  outputs_.Presented(frame);
  // The beam's picture is what it has read by the machine's time.
  uint64_t scanned = 0;
  if (frame.beam && machine_clock_) {
    frame.beam->CatchUp(machine_clock_->now());
    scanned = frame.beam->picture().number;
  }
  if ((frame.version == drawn_version_ && scanned == drawn_scanned_) || !HasPicture(frame)) return;
  drawn_version_ = frame.version;
  drawn_scanned_ = scanned;
  std::vector<uint8_t> rgba = NativeRgba(frame);
  // A flip of the same picture (a view standing still) leaves the canvas as it is.
  if (ShowsAlready(rgba, frame.width)) return;
  PageDraw(drawn_rgba_.data(), frame.width, frame.height, frame.kind == FrameKind::kRgb565 && !frame.exclusive);
}

bool WebHost::ShowsAlready(std::vector<uint8_t>& rgba, int width) {
  if (width == drawn_width_ && rgba.size() == drawn_rgba_.size() &&
      SameBytes(rgba.data(), drawn_rgba_.data(), rgba.size())) {
    return true;
  }
  drawn_rgba_.swap(rgba);
  drawn_width_ = width;
  return false;
}

int64_t WebHost::Now(const MachineClock& clock) {
  // A replay's schedule is the machine's clock: every scan-out it passes is shown, at its time.
  return replay_ ? clock.now() : PageNow();
}

void WebHost::SleepUntil(int64_t deadline, const Frame&, MachineClock&) {
  if (replay_) return;  // the clock moves only as the run says
  do {
    emscripten_sleep(static_cast<unsigned>(std::max<int64_t>(0, deadline - PageNow()) / 1'000'000));
    ThrowIfClosed();
  } while (PageNow() < deadline && (keyboard_ == nullptr || keyboard_->Empty()) && events_.empty());
}

void WebHost::ScanOut(const Frame& shown, int64_t time) {
  if (replay_) SleepUntilDue(time);
  Draw(shown);
}

void WebHost::SleepUntilDue(int64_t time) {
  for (int64_t left; (left = replay_origin_ + time - PageNow()) > 0 && !controls_.paused() && !hidden_;) {
    emscripten_sleep(static_cast<unsigned>(std::max<int64_t>(left / 1'000'000, 1)));
    ThrowIfClosed();
  }
}

void WebHost::Look(const Frame& shown, MachineClock& clock) {
  HoldWhilePaused(shown);
  controls_.ApplySpeed(clock, keeper());
  ThrowIfClosed();
  if (pacer_.ScanOutIfDue(shown, clock)) emscripten_sleep(0);  // the browser shows the canvas and hands in its events
}

void WebHost::ThrowIfClosed() const {
  if (closed_) throw ProgramClosed{};
}

void WebHost::HoldWhilePaused(const Frame& shown) {
  bool step_ended = false;
  if (controls_.StepGoesOn(machine_clock_->now(), keeper(), &step_ended)) return;
  if (step_ended) Draw(shown);  // the scan-out the step ran to
  if (!hidden_ && !controls_.paused()) return;
  holding_ = true;
  PageRunStateChanged();
  while ((hidden_ || controls_.paused()) && !controls_.stepping() && !closed_)
    emscripten_sleep(hidden_ ? kHiddenSleepMilliseconds : kKeyWaitSleepMilliseconds);
  holding_ = false;
  PageRunStateChanged();
  // The time held is none of the machine's: its schedule starts again from now.
  pacer_.Start(*machine_clock_);
  replay_origin_ = PageNow() - machine_clock_->now();
}

void WebHost::ChangeSpeed(int steps) {
  if (!replay_) controls_.ChangeSpeed(machine_clock_ ? machine_clock_->speed() : 1, steps);  // a replay's speed is the run's
}

double WebHost::speed() const { return controls_.speed(machine_clock_ ? machine_clock_->speed() : 1); }

template <typename Call>
bool WebHost::Replayed(Call call) {
  if (!replay_) return false;
  try {
    call();
    return true;
  } catch (const ProgramClosed&) {
    if (closed_) throw;  // the page ended the run
  }
  EndReplay();
  return false;
}

void WebHost::EndReplay() {
  // The run replayed is kept on from its end, the call now.
  keeper_.emplace(RunKeeper::KeepOnFrom(replay_->RunSoFar()));
  replay_.reset();
  replay_ended_ = true;
  controls_.Pause();
  pacer_.Start(*machine_clock_);  // the page's time from here on
  PageRunStateChanged();
}

void WebHost::CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) {
  keyboard_ = &buffer;
  if (Replayed([&] {
        Look(shown, clock);
        if (read == KeyRead::kWait) Draw(AsInVideoMemory(shown));
        replay_->CollectKeys(buffer, read, shown, clock);
        Look(shown, clock);
      })) {
    return;
  }
  KeptCall call(keeper(), clock, read == KeyRead::kWait ? RunEvent::Kind::kWait : RunEvent::Kind::kIdle);
  if (read == KeyRead::kPoll) {
    Look(shown, clock);
    pacer_.IdleIfNothingChanged(shown, clock, buffer.Empty());
    HoldWhilePaused(shown);  // a step that an idle ran to its end holds there
    return;
  }
  HoldWhilePaused(shown);
  ThrowIfClosed();
  outputs_.AtWait(shown);
  const Frame waited = AsInVideoMemory(shown);
  Draw(waited);
  // The picture does not change while the program waits: the canvas keeps it,
  // and the page looks for the key in longer sleeps. A key typed while paused
  // waits for the machine to go on.
  while (buffer.Empty()) {
    emscripten_sleep(hidden_ ? kHiddenSleepMilliseconds : kKeyWaitSleepMilliseconds);
    ThrowIfClosed();
    HoldWhilePaused(waited);
  }
  HoldWhilePaused(waited);
  controls_.ApplySpeed(clock, keeper());
  pacer_.CatchUp(clock);
}

void WebHost::CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) {
  if (Replayed([&] {
        Look(shown, clock);
        replay_->CollectEvents(events, shown, clock);
        Look(shown, clock);
      })) {
    return;
  }
  KeptCall call(keeper(), clock, RunEvent::Kind::kIdle);
  Look(shown, clock);
  const bool found_nothing = events_.empty();
  while (!events_.empty()) {
    events.push_back(events_.front());
    if (keeper_) keeper_->Event(events_.front());
    events_.pop_front();
  }
  pacer_.IdleIfNothingChanged(shown, clock, found_nothing);
  HoldWhilePaused(shown);
}

void WebHost::Sync(const Frame& shown, MachineClock& clock) {
  if (Replayed([&] {
        Look(shown, clock);
        replay_->Sync(shown, clock);
      })) {
    return;
  }
  KeptCall call(keeper(), clock, RunEvent::Kind::kCatchUp);
  Look(shown, clock);
  pacer_.KeepPace(shown, clock);
}

void WebHost::Idle(const Frame& shown, MachineClock& clock) {
  if (Replayed([&] {
        replay_->Idle(shown, clock);
        Look(shown, clock);
      })) {
    return;
  }
  KeptCall call(keeper(), clock, RunEvent::Kind::kIdle);
  HoldWhilePaused(shown);
  controls_.ApplySpeed(clock, keeper());
  ThrowIfClosed();
  pacer_.Idle(shown, clock);
  HoldWhilePaused(shown);
}

void WebHost::CollectMouse(std::deque<InputEvent>& events) {
  // The page hands no mouse to a program that reads the keyboard; the look is
  // counted all the same, as a replay counts it.
  if (Replayed([&] { replay_->CollectMouse(events); })) return;
  if (keeper_) keeper_->Enter(machine_clock_->now());
}

void WebHost::Present(const Frame& shown, const MachineClock&) { Draw(shown); }

double WebHost::SecondsSinceMidnight() {
  return machine_clock_ ? TimerFromClock(start_seconds_, *machine_clock_) : start_seconds_;
}

std::optional<SavedRun> WebHost::KeptRun() const {
  if (!keeper_) return std::nullopt;
  return keeper_->RunSoFar();
}

std::optional<SavedRun> WebHost::RunSoFar() const {
  if (keeper_) return keeper_->RunSoFar(/*end_here=*/true);
  if (replay_) return replay_->RunSoFar();
  return std::nullopt;
}

void WebHost::TypeKey(const Key& key) {
  if (keyboard_ == nullptr || replay_) return;
  keyboard_->Push(key);  // a full buffer drops the key
  if (keeper_) keeper_->Key(key);
}

void WebHost::PushEvent(const InputEvent& event) {
  if (!replay_ && events_.size() < kMaxQueuedEvents) events_.push_back(event);
}

}  // namespace platform::host
