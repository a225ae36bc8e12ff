#include "platform/host/web_host.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/host/picture_files.h"
#include "platform/machine/beam.h"
#include "platform/machine/errors.h"

namespace platform::host {

namespace {

// The page's side (web/page.js gives the module these functions).
EM_JS(void, PageDraw, (const uint8_t* rgba, int width, int height), {
  Module.drawPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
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

// Below this a sleep is not worth the browser's turn: its timers are no finer.
constexpr double kShortestSleepMilliseconds = 4;

}  // namespace

void WebHost::Attach(Machine& machine) {
  keyboard_ = &machine.keyboard();
  machine_clock_ = &machine.clock();
  start_ = emscripten_get_now();
  next_scan_out_ = start_;
}

double WebHost::MachineMilliseconds(const MachineClock& clock) const { return start_ + clock.now() / 1e6; }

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
  PageDraw(drawn_rgba_.data(), frame.width, frame.height);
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

bool WebHost::ScanOutIfDue(const Frame& frame) {
  const double now = emscripten_get_now();
  if (now < next_scan_out_) return false;
  Draw(frame);
  next_scan_out_ = std::max(next_scan_out_ + kScanOutMilliseconds, now);
  return true;
}

void WebHost::ScanOutAndShow(const Frame& frame) {
  if (ScanOutIfDue(frame)) emscripten_sleep(0);  // the browser shows the canvas and hands in its events
}

void WebHost::Yield(const Frame& frame, double milliseconds) {
  const double until = emscripten_get_now() + milliseconds;
  do {
    const double now = emscripten_get_now();
    emscripten_sleep(static_cast<unsigned>(std::max(0.0, std::min(until, next_scan_out_) - now)));
    ScanOutIfDue(frame);
  } while (emscripten_get_now() < until && !closed_ && (keyboard_ == nullptr || keyboard_->Empty()) &&
           events_.empty());
}

void WebHost::CatchUp(MachineClock& clock) {
  clock.AdvanceTo(static_cast<int64_t>((emscripten_get_now() - start_) * 1e6));
}

void WebHost::ThrowIfClosed() const {
  if (closed_) throw ProgramClosed{};
}

void WebHost::PauseWhileHidden() {
  if (!hidden_) return;
  const double since = emscripten_get_now();
  while (hidden_ && !closed_) emscripten_sleep(kHiddenSleepMilliseconds);
  const double paused = emscripten_get_now() - since;
  start_ += paused;
  next_scan_out_ += paused;
}

void WebHost::CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) {
  keyboard_ = &buffer;
  PauseWhileHidden();
  ThrowIfClosed();
  if (read == KeyRead::kPoll) {
    ScanOutAndShow(shown);
    // Nothing typed and nothing new to show: wait for the next scan-out.
    if (buffer.Empty() && shown.version == drawn_version_) {
      Yield(shown, next_scan_out_ - emscripten_get_now());
      CatchUp(clock);
    }
    ThrowIfClosed();
    return;
  }
  outputs_.AtWait(shown);
  Draw(Settled(shown));
  // The picture does not change while the program waits: the canvas keeps it,
  // and the page looks for the key in longer sleeps.
  while (buffer.Empty()) {
    emscripten_sleep(hidden_ ? kHiddenSleepMilliseconds : kKeyWaitSleepMilliseconds);
    ThrowIfClosed();
  }
  CatchUp(clock);
}

void WebHost::CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) {
  PauseWhileHidden();
  ThrowIfClosed();
  ScanOutAndShow(shown);
  if (events_.empty() && shown.version == drawn_version_) {
    Yield(shown, next_scan_out_ - emscripten_get_now());
    CatchUp(clock);
  }
  ThrowIfClosed();
  while (!events_.empty()) {
    events.push_back(events_.front());
    events_.pop_front();
  }
}

void WebHost::Sync(const Frame& shown, MachineClock& clock) {
  PauseWhileHidden();
  ThrowIfClosed();
  ScanOutAndShow(shown);
  const double ahead = MachineMilliseconds(clock) - emscripten_get_now();
  // Unpaced, or a page slower than the machine: what is lost stays lost.
  if (!clock.paced() || ahead < -kMaxLagMilliseconds) {
    CatchUp(clock);
    return;
  }
  if (ahead >= kShortestSleepMilliseconds) Yield(shown, ahead);
  ThrowIfClosed();
}

void WebHost::Idle(const Frame& shown, MachineClock& clock) {
  PauseWhileHidden();
  ThrowIfClosed();
  Yield(shown, next_scan_out_ - emscripten_get_now());
  CatchUp(clock);
  ThrowIfClosed();
}

void WebHost::Present(const Frame& shown, const MachineClock&) { Draw(shown); }

double WebHost::SecondsSinceMidnight() { return PageSecondsSinceMidnight(); }

void WebHost::TypeKey(const Key& key) {
  if (keyboard_ != nullptr) keyboard_->Push(key);  // a full buffer drops the key
}

void WebHost::PushEvent(const InputEvent& event) {
  if (events_.size() < 64) events_.push_back(event);
}

}  // namespace platform::host
