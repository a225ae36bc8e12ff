/*
 * Turns program actions on the simulated PC into changes of its state, time on its clock and calls
 * to the host. The palette, video memory or surface is changed first, then version_ goes up and a
 * Frame built from that state is presented. Page routine work gathers uncharged, so methods settle
 * it before they hand the clock to the host. Looks at the keyboard or events also end the
 * program's frame if the picture may have changed.
 */
#include "platform/machine/machine.h"

#include <algorithm>
#include <cstring>

namespace platform {

Machine::Machine(Host& host, double speed, const PeriodMachine& period) : host_(host), clock_(speed, period) {
  selected_ = data_segment_.get();
  // Where the host shows the display's pictures, its beam runs, and writers of
  // the screen report each row before they write it, so the beam reads the
  // rows written so far; elsewhere neither: a report a call, no beam.
  if (host_.ShowsPictures()) beam_ = std::make_unique<Beam>(*video_, dac_, &frame_);
  on_bus_.ReportRowByRow(beam_ != nullptr);
}

// The charge comes before the write so that the beam reads the rows it has already passed with the
// old palette.
void Machine::OutPort(uint16_t port, uint8_t value) {
  Charge(Work::kPortAccess);
  switch (port) {
    case kDacReadIndexPort: dac_.SetReadIndex(value); break;
    case kDacWriteIndexPort: dac_.SetWriteIndex(value); break;
    case kDacDataPort: dac_.WriteData(value); break;
    default: break;
  }
}

uint8_t Machine::InPort(uint16_t port) {
  uint8_t value = port == kDacDataPort ? dac_.ReadData() : 0xFF;
  Charge(Work::kPortAccess);
  return value;
}

void Machine::SetGraphicsMode() {
  ChargePageWork();
  dac_.LoadDefault();
  std::memset(video_->bytes, 0, sizeof video_->bytes);
  frame_kind_ = FrameKind::kIndexed;
  ++version_;
  if (beam_) beam_->Restart(clock_.now());
  host_.Present(CurrentFrame(), clock_);
  Charge(Work::kModeSwitch);
}

void Machine::SetTextMode() {
  ShowNothing();
  Charge(Work::kModeSwitch);
}

void Machine::ShowSurface(const uint16_t* rgb565, int width, int height, bool exclusive, std::string_view title) {
  ChargePageWork();
  frame_kind_ = FrameKind::kRgb565;
  surface_ = rgb565;
  surface_width_ = width;
  surface_height_ = height;
  surface_exclusive_ = exclusive;
  surface_title_ = title;
  ++version_;
  if (exclusive) WaitForRefresh();
  host_.Present(CurrentFrame(), clock_);
}

void Machine::WaitForRefresh() {
  // The next multiple is strictly later: from 1,500 ns the clock goes to 16,666,666, and from
  // exactly there to 33,333,332. An unpaced machine skips the wait but still syncs.
  if (clock_.paced()) clock_.AdvanceTo(clock_.NextMultipleOf(kFlipNanoseconds));
  Sync();
}

void Machine::ShowNothing() {
  ChargePageWork();
  // A repeated call presents nothing and leaves version_ alone.
  if (frame_kind_ != FrameKind::kText) {
    frame_kind_ = FrameKind::kText;
    ++version_;
    host_.Present(CurrentFrame(), clock_);
  }
}

Frame Machine::CurrentFrame() const {
  Frame frame;
  frame.kind = frame_kind_;
  frame.version = version_;
  if (frame_kind_ == FrameKind::kIndexed) {
    frame.video = video_.get();
    frame.palette = &dac_.palette();
    frame.beam = beam_.get();
    frame.width = kScreenWidth;
    frame.height = kScreenHeight;
  } else if (frame_kind_ == FrameKind::kRgb565) {
    frame.rgb565 = surface_;
    frame.width = surface_width_;
    frame.height = surface_height_;
    frame.exclusive = surface_exclusive_;
    frame.title = surface_title_;
  }
  return frame;
}

void Machine::Sync() {
  ChargePageWork();
  next_sync_ = clock_.now() + kSyncNanoseconds;
  host_.Sync(CurrentFrame(), clock_);
}

void Machine::Idle() {
  ChargePageWork();
  host_.Idle(CurrentFrame(), clock_);
  // Set after the host returns, since idling can move the clock on; the next look is then a full
  // millisecond after waking.
  next_sync_ = clock_.now() + kSyncNanoseconds;
}

std::string Machine::ReadKey() {
  Charge(Work::kKeyboardRead);
  EndFrameIfChanged();
  host_.CollectKeys(keyboard_, KeyRead::kPoll, CurrentFrame(), clock_);
  auto key = keyboard_.Pop();
  return key ? key->Characters() : std::string();
}

std::string Machine::WaitForKey() {
  Charge(Work::kKeyboardRead);
  EndFrameIfChanged();
  // The host is asked at least once even if a key is already buffered, so with x and y waiting and
  // z typed, this returns x and leaves two.
  do {
    host_.CollectKeys(keyboard_, KeyRead::kWait, CurrentFrame(), clock_);
  } while (keyboard_.Empty());
  next_sync_ = clock_.now() + kSyncNanoseconds;
  return keyboard_.Pop()->Characters();
}

std::deque<InputEvent> Machine::HandThroughEvents() {
  Charge(Work::kKeyboardRead);
  EndFrameIfChanged();
  std::deque<InputEvent> events;
  host_.CollectEvents(events, CurrentFrame(), clock_);
  return events;
}

// Unlike the keyboard reads, this charges no time and ends no frame.
std::deque<InputEvent> Machine::ReadMouse() {
  std::deque<InputEvent> events;
  host_.CollectMouse(events);
  return events;
}

float Machine::Rnd() {
  Charge(Work::kRuntimeCall);
  return random_.Next();
}

float Machine::Timer() {
  Charge(Work::kTimerRead);
  // Near midnight a float steps by 1/128 second, so close readings can come out equal.
  return static_cast<float>(host_.SecondsSinceMidnight());
}

BinaryFile Machine::OpenBinary(std::string_view dos_path) const {
  return BinaryFile::Open(drives_, dos_path);
}

}  // namespace platform
