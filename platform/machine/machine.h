// The PC the DOS programs run on: video memory and segments, the DAC and its
// ports, the keyboard buffer, the seconds timer, the random generator and DOS
// files. Plain C++; whatever shows the picture and brings the keys is a Host.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "common/program_steps.h"
#include "common/short_names.h"
#include "platform/machine/beam.h"
#include "platform/machine/dac.h"
#include "platform/machine/dos_files.h"
#include "platform/machine/frame.h"
#include "platform/machine/host.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/made_segments.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/random.h"

namespace platform {

inline constexpr uint16_t kVideoSegment = 0xA000;

class Machine : private MemoryMeter, private StepMeter {
 public:
  // `speed`: how many times as fast as the period PC the machine works
  // (MachineClock::kUnpaced: its work takes no time); `period` the PC whose
  // cost table it keeps.
  explicit Machine(Host& host, double speed = 1, const PeriodMachine& period = kDefaultMachine);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // --- Memory ---------------------------------------------------------------
  // Video memory, the page at segment A000h, on the video bus: the page
  // routines report what they move into or out of it before they write it
  // (and their work in ordinary pages), and the machine charges it. The
  // display's beam reads it row by row as it goes.
  Page& video() { return *video_; }
  const Page& video() const { return *video_; }
  // The pages and block buffers the program has made and not let go, in the
  // order made (video memory is not among them).
  const std::vector<MadeSegment>& made_segments() const { return made_.live(); }
  MadeSegments& made() { return made_; }

  // Single-byte access through a selected segment, as DEF SEG, PEEK and POKE.
  // At start the program's own data segment is selected.
  void SelectSegment(Segment& segment) { selected_ = &segment; }
  void SelectVideoSegment() { selected_ = video_.get(); }
  void SelectDataSegment() { selected_ = data_segment_.get(); }
  uint8_t ReadByte(uint16_t offset) {
    ChargeSegmentByte();
    return (*selected_)[offset];
  }
  void WriteByte(uint16_t offset, uint8_t value) {
    ChargeSegmentByte();
    (*selected_)[offset] = value;
  }

  // --- Time -----------------------------------------------------------------
  // Charges the time of `count` pieces of work (the one table in
  // machine_clock.h) and lets the host keep pace about once a millisecond of
  // machine time, before the work (so what the work before it wrote is in
  // memory). Every way the hardware is reached comes through here. The page
  // routines' work on ordinary pages since the last charge comes first, so
  // the clock stands where this work begins. Work that changes the picture is
  // charged before it is done: the beam first reads the rows it reaches until
  // the work begins.
  void Charge(Work work, uint64_t count = 1) {
    if (on_bus_.HasPageWork()) ChargePageWork();
    if (clock_.now() >= next_sync_) Sync();
    if (ChangesPicture(work)) {
      ++version_;
      if (beam_ && frame_kind_ == FrameKind::kIndexed) beam_->CatchUp(clock_.now());
    }
    clock_.Charge(work, count);
  }
  // One step of a program's own loop that only passes time.
  void EmptyLoopStep() { Charge(Work::kEmptyLoopStep); }
  // A call into the run time that draws `pixels` on the screen (charged
  // before they are written).
  void RuntimeCall(uint64_t pixels = 0) {
    Charge(Work::kRuntimeCall);
    if (pixels > 0) Charge(Work::kPixel, pixels);
  }
  const MachineClock& clock() {
    ChargePageWork();
    return clock_;
  }
  // The number of the program's frame now, from 1: a frame ends when the
  // program looks at the keyboard or its events after the picture may have
  // changed. The beam's pictures say which frame each row came from.
  uint64_t frame() const { return frame_; }
  // Nothing to do until something outside the machine happens (a program
  // waiting on another process): sleeps until an event or the next scan-out.
  void Idle();

  // --- Ports ----------------------------------------------------------------
  // 3C7h, 3C8h and 3C9h reach the DAC; other ports read 0xFF and ignore writes.
  void OutPort(uint16_t port, uint8_t value);
  uint8_t InPort(uint16_t port);
  Dac& dac() { return dac_; }
  const Dac& dac() const { return dac_; }

  // --- Display mode ---------------------------------------------------------
  // The 320 x 200 x 256 mode: default palette, video memory cleared to 0.
  void SetGraphicsMode();
  // Text mode: the host shows a black screen; video memory is kept.
  void SetTextMode();
  bool InGraphicsMode() const { return frame_kind_ == FrameKind::kIndexed; }
  // A 16-bit surface becomes what the display shows (maze_window's flip, or a
  // form). `exclusive` marks a full-screen display mode, which a window host
  // shows on the desktop's full screen unless told to keep a window; there the
  // flip completes at the display's next refresh, 60 a second, and a form is
  // shown at once; `title` is a form's caption. The pixels must stay valid
  // until the next call or ShowNothing().
  void ShowSurface(const uint16_t* rgb565, int width, int height, bool exclusive, std::string_view title = {});
  // Back to showing nothing (black), as when a display mode is restored.
  // Never throws, so it may be called while a program is taken down.
  void ShowNothing();

  // What the display shows now.
  Frame CurrentFrame() const;

  // --- Keyboard -------------------------------------------------------------
  // A read without waiting: "" when no key waits, else one character, or two
  // (0 and the scan code) for extended keys. Takes the key from the buffer.
  std::string ReadKey();
  // Waits for a key press and takes it from the buffer.
  std::string WaitForKey();
  // An event hand-through of the windowed system: the events since the last one.
  std::deque<InputEvent> HandThroughEvents();
  // The mouse driver of a program that reads the keyboard: the presses,
  // releases and wheel turns since the last call (none headless).
  std::deque<InputEvent> ReadMouse();
  KeyboardBuffer& keyboard() { return keyboard_; }
  // The program's window takes the keyboard focus back.
  void TakeFocus() { host_.TakeFocus(); }
  // Whether the user has the window on the full screen now.
  bool FullScreen() const { return host_.FullScreen(); }

  // --- Timer and random numbers ---------------------------------------------
  // Seconds since local midnight, single precision.
  float Timer();
  // RND, a call into the run time.
  float Rnd();
  void Randomize(double seed) { random_.Seed(seed); }

  // --- Files ----------------------------------------------------------------
  DosDrives& drives() { return drives_; }
  const DosDrives& drives() const { return drives_; }
  // Opens a DOS path for binary reading; RuntimeError when it cannot be read.
  BinaryFile OpenBinary(std::string_view dos_path) const;
  // Reads the next byte of a file opened here (0 past its end), charging the read.
  uint8_t ReadFileByte(BinaryFile& file) {
    Charge(Work::kFileByte);
    return file.ReadByte();
  }

 private:
  // How much machine time passes between two looks of the host.
  static constexpr int64_t kSyncNanoseconds = 1'000'000;

  static constexpr bool ChangesPicture(Work work) {
    return work == Work::kVideoBusByte || work == Work::kPixel || work == Work::kPortAccess ||
           work == Work::kModeSwitch;
  }
  // The page routines' calls on ordinary pages since the last charge: charged
  // straight to the clock, they change no picture and the beam does not move.
  void ChargePageWork() {
    std::size_t calls = 0, bytes = 0;
    if (!on_bus_.TakePageWork(calls, bytes)) return;
    clock_.Charge(Work::kPageCall, calls);
    clock_.Charge(Work::kMemoryByte, bytes);
  }
  void MovedOverBus(std::size_t calls, std::size_t bytes) override {
    if (calls > 0) Charge(Work::kPageCall, calls);
    Charge(Work::kVideoBusByte, bytes);
  }
  void Stepped(ProgramStep step, std::size_t count) override {
    Charge(static_cast<Work>(static_cast<std::size_t>(Work::kStatement) + static_cast<std::size_t>(step)), count);
  }
  void ChargeSegmentByte() {
    Charge(Work::kSegmentByte);
    if (selected_ == video_.get()) Charge(Work::kVideoBusByte);
  }
  void Sync();
  // A look at the keyboard or the events: the frame ends if the picture may
  // have changed since it began. The beam reads up to now first, so that the
  // rows it passed during the frame count as the frame's.
  void EndFrameIfChanged() {
    if (version_ == frame_version_) return;
    if (beam_ && frame_kind_ == FrameKind::kIndexed) beam_->CatchUp(clock_.now());
    ++frame_;
    frame_version_ = version_;
  }
  // A 16-bit display's flip completes at its next refresh.
  void WaitForRefresh();

  Host& host_;
  // Attached for the machine's whole life: the program's pages as it makes them.
  MadeSegments made_;
  std::unique_ptr<Page> video_ = std::make_unique<Page>();  // the machine's own: not the program's
  VideoBusAttachment on_bus_{*video_, *this};
  StepMeterAttachment counting_steps_{*this};
  std::unique_ptr<Segment> data_segment_ = std::make_unique<Segment>();
  Segment* selected_ = nullptr;

  MachineClock clock_;
  int64_t next_sync_ = 0;
  uint64_t version_ = 1;
  uint64_t frame_ = 1;
  uint64_t frame_version_ = 1;  // version_ when the frame began

  Dac dac_;
  // The display's beam, when the host shows pictures.
  std::unique_ptr<Beam> beam_;
  FrameKind frame_kind_ = FrameKind::kText;
  const uint16_t* surface_ = nullptr;
  int surface_width_ = 0;
  int surface_height_ = 0;
  bool surface_exclusive_ = false;
  std::string surface_title_;

  KeyboardBuffer keyboard_;
  
  RandomGenerator random_;
  DosDrives drives_;
};

}  // namespace platform
