#include "platform/host/web/web_host.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/host/formats/picture_files.h"
#include "platform/host/options/options.h"
#include "platform/machine/beam.h"
#include "platform/machine/errors.h"

namespace platform::host {

namespace {

// The page's side (web/page.js gives the module these functions).
// `form`: a form of the windowed system, shown at its own size, not a display mode.
EM_JS(void, PageDraw, (const uint8_t* rgba, int width, int height, int form), {
  Module.drawPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, form !== 0);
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

void WebHost::Attach(Machine& machine) {
  machine_ = &machine;
  keyboard_ = &machine.keyboard();
  machine_clock_ = &machine.clock();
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

int64_t WebHost::Now(const MachineClock&) { return PageNow(); }

void WebHost::SleepUntil(int64_t deadline, const Frame&, MachineClock&) {
  do {
    emscripten_sleep(static_cast<unsigned>(std::max<int64_t>(0, deadline - PageNow()) / 1'000'000));
    ThrowIfClosed();
  } while (PageNow() < deadline && (keyboard_ == nullptr || keyboard_->Empty()) && events_.empty());
}

void WebHost::Look(const Frame& shown, MachineClock& clock) {
  PauseWhileHidden();
  ApplySpeed(clock);
  ThrowIfClosed();
  if (pacer_.ScanOutIfDue(shown, clock)) emscripten_sleep(0);  // the browser shows the canvas and hands in its events
}

void WebHost::ThrowIfClosed() const {
  if (closed_) throw ProgramClosed{};
}

void WebHost::PauseWhileHidden() {
  if (!hidden_ && !paused_) return;
  const int64_t since = PageNow();
  while ((hidden_ || paused_) && !closed_) emscripten_sleep(hidden_ ? kHiddenSleepMilliseconds : kKeyWaitSleepMilliseconds);
  pacer_.Pause(PageNow() - since);
}

void WebHost::ChangeSpeed(int steps) { pending_speed_ = SteppedSpeed(speed(), steps); }

double WebHost::speed() const {
  return pending_speed_ ? *pending_speed_ : machine_clock_ ? machine_clock_->speed() : 1;
}

void WebHost::ApplySpeed(MachineClock& clock) {
  if (pending_speed_ && *pending_speed_ != clock.speed()) clock.SetSpeed(*pending_speed_);
  pending_speed_.reset();
}

void WebHost::CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) {
  keyboard_ = &buffer;
  if (read == KeyRead::kPoll) {
    Look(shown, clock);
    pacer_.AfterLook(shown, clock, buffer.Empty());
    return;
  }
  PauseWhileHidden();
  ThrowIfClosed();
  outputs_.AtWait(shown);
  Draw(Settled(shown));
  // The picture does not change while the program waits: the canvas keeps it,
  // and the page looks for the key in longer sleeps.
  while (buffer.Empty() || paused_) {
    emscripten_sleep(hidden_ ? kHiddenSleepMilliseconds : kKeyWaitSleepMilliseconds);
    ThrowIfClosed();
  }
  ApplySpeed(clock);
  pacer_.CatchUp(clock);
}

void WebHost::CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) {
  Look(shown, clock);
  pacer_.AfterLook(shown, clock, events_.empty());
  while (!events_.empty()) {
    events.push_back(events_.front());
    events_.pop_front();
  }
}

void WebHost::Sync(const Frame& shown, MachineClock& clock) {
  Look(shown, clock);
  pacer_.KeepPace(shown, clock);
}

void WebHost::Idle(const Frame& shown, MachineClock& clock) {
  PauseWhileHidden();
  ThrowIfClosed();
  pacer_.Idle(shown, clock);
}

void WebHost::Present(const Frame& shown, const MachineClock&) { Draw(shown); }

double WebHost::SecondsSinceMidnight() { return PageSecondsSinceMidnight(); }

void WebHost::TypeKey(const Key& key) {
  if (keyboard_ != nullptr) keyboard_->Push(key);  // a full buffer drops the key
}

void WebHost::PushEvent(const InputEvent& event) {
  if (events_.size() < kMaxQueuedEvents) events_.push_back(event);
}

}  // namespace platform::host
