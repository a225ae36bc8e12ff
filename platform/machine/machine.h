// The PC the DOS programs run on: video memory and segments, the DAC and its
// ports, the keyboard buffer, the seconds timer, the random generator and DOS
// files. Plain C++; whatever shows the picture and brings the keys is a Host.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "common/page.h"
#include "common/palette.h"
#include "platform/machine/dac.h"
#include "platform/machine/dos_files.h"
#include "platform/machine/frame.h"
#include "platform/machine/host.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/random.h"

namespace platform {

inline constexpr uint16_t kVideoSegment = 0xA000;

class Machine {
 public:
  explicit Machine(Host& host);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // --- Memory ---------------------------------------------------------------
  // Video memory, the page at segment A000h. Drawing into it directly (as the
  // page library does) is seen at the next scan-out.
  Page& video() { return *video_; }
  const Page& video() const { return *video_; }

  // Single-byte access through a selected segment, as DEF SEG, PEEK and POKE.
  // At start the program's own data segment is selected.
  void SelectSegment(Segment& segment) { selected_ = &segment; }
  void SelectVideoSegment() { selected_ = video_.get(); }
  void SelectDataSegment() { selected_ = data_segment_.get(); }
  uint8_t ReadByte(uint16_t offset) const { return (*selected_)[offset]; }
  void WriteByte(uint16_t offset, uint8_t value) {
    (*selected_)[offset] = value;
    if (selected_ == video_.get()) NoteVideoWrites(1);
  }

  // Whoever writes video memory by other means says how much, so the picture
  // is scanned out every few thousand writes while a program draws.
  void NoteVideoWrites(uint32_t count) {
    pending_writes_ += count;
    if (pending_writes_ >= kWritesPerRefresh) Refresh();
  }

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
  // A 16-bit surface becomes what the display shows and is presented now
  // (maze_window's flip, or a form). `exclusive` marks a full-screen display
  // mode, which a window host shows on the desktop's full screen unless told
  // to keep a window. The pixels must stay valid until the next call or ShowNothing().
  void ShowSurface(const uint16_t* rgb565, int width, int height, bool exclusive);
  // Back to showing nothing (black), as when a display mode is restored.
  void ShowNothing();

  // What the display shows now.
  Frame CurrentFrame() const;
  // The last picture shown in a graphics mode (the 256-colour mode or an
  // exclusive display mode, not a form): the current one, or the one shown
  // when the program left it; a text frame when there was none. What --dump
  // and --shot write.
  Frame LastGraphicsFrame() const;

  // Give the host a chance to scan out (cheap when nothing is due).
  void Refresh();

  // --- Keyboard -------------------------------------------------------------
  // A read without waiting: "" when no key waits, else one character, or two
  // (0 and the scan code) for extended keys. Takes the key from the buffer.
  std::string ReadKey();
  // Waits for a key press and takes it from the buffer.
  std::string WaitForKey();
  // An event hand-through of the windowed system: the events since the last one.
  std::deque<InputEvent> HandThroughEvents();
  KeyboardBuffer& keyboard() { return keyboard_; }

  // --- Timer and random numbers ---------------------------------------------
  // Seconds since local midnight, single precision.
  float Timer();
  float Rnd() { return random_.Next(); }
  void Randomize(double seed) { random_.Seed(seed); }

  // --- Files ----------------------------------------------------------------
  DosDrives& drives() { return drives_; }
  const DosDrives& drives() const { return drives_; }
  // Opens a DOS path for binary reading; RuntimeError when it cannot be read.
  BinaryFile OpenBinary(std::string_view dos_path) const;

  Host& host() { return host_; }

 private:
  static constexpr uint32_t kWritesPerRefresh = 4096;

  Host& host_;
  std::unique_ptr<Page> video_ = MakePage();
  std::unique_ptr<Segment> data_segment_ = std::make_unique<Segment>();
  Segment* selected_ = nullptr;
  uint32_t pending_writes_ = 0;

  Dac dac_;
  FrameKind frame_kind_ = FrameKind::kText;
  const uint16_t* surface_ = nullptr;
  int surface_width_ = 0;
  int surface_height_ = 0;
  bool surface_exclusive_ = false;
  // The picture shown when the program left the graphics mode.
  std::unique_ptr<Page> left_video_;
  Palette left_palette_;
  bool left_graphics_ = false;
  std::unique_ptr<uint16_t[]> left_surface_;
  int left_width_ = 0;
  int left_height_ = 0;

  KeyboardBuffer keyboard_;
  
  RandomGenerator random_;
  DosDrives drives_;
};

}  // namespace platform
