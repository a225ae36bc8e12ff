// The machine's clock: the time its work would have taken on a PC of the
// period, a 486 at 66 MHz with an ISA VGA card running code of the programs'
// compiler, on a machine `speed` times as fast. Every operation that reaches
// the hardware is charged from the one table below; a window host sleeps
// whenever this clock is ahead of real time, and a recording places its
// scan-outs by it. The display keeps its own pace whatever the speed: 70
// scan-outs a second, and a 16-bit display's refresh 60 times a second.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

// What the machine charges time for.
enum class Work : std::size_t {
  kSegmentByte,    // a byte read or written through the selected segment (PEEK, POKE)
  kVideoBusByte,   // a byte moved into or out of video memory over the ISA bus
  kPixel,          // a pixel drawn by the run time (pixel, line, box, circle, fill, text)
  kPortAccess,     // an IN or OUT on an I/O port
  kKeyboardRead,   // a look at the keyboard, waiting or not, or an event hand-through
  kTimerRead,      // a read of the seconds timer
  kModeSwitch,     // a switch of the display mode
  kEmptyLoopStep,  // a step of a program's own loop that exists only to pass time
  kCount,
};

// Nanoseconds of each kind of work. A POKE through the video segment pays
// both kSegmentByte and kVideoBusByte; a page routine's copy to the screen
// pays kVideoBusByte alone (64000 bytes: 16 ms, just over a scan-out).
inline constexpr std::array<int64_t, static_cast<std::size_t>(Work::kCount)> kWorkNanoseconds = {
    2'000,       // kSegmentByte: the compiled PEEK or POKE with its address arithmetic
    250,         // kVideoBusByte: about 4 MB/s, a good ISA card of the day
    500,         // kPixel: the run time's plotting, its bus write included
    1'000,       // kPortAccess: an ISA I/O cycle and the run time's call
    10'000,      // kKeyboardRead: the BIOS keyboard service
    10'000,      // kTimerRead: the BIOS tick count turned into seconds
    20'000'000,  // kModeSwitch: the BIOS mode set, the DAC loaded, video memory cleared
    1'500,       // kEmptyLoopStep: a single-precision FOR step on the 486's FPU
};

inline constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
// The 256-colour mode scans out 70 pictures a second; the 16-bit display modes refresh 60 times.
inline constexpr int64_t kScanOutNanoseconds = kNanosecondsPerSecond / 70;
inline constexpr int64_t kFlipNanoseconds = kNanosecondsPerSecond / 60;

class MachineClock {
 public:
  // The speed with which the machine's work costs no time at all.
  static constexpr double kUnpaced = std::numeric_limits<double>::infinity();
  // The paced speeds: from a thousandth of the period PC to a thousand times it.
  static constexpr double kSlowest = 0.001;
  static constexpr double kFastest = 1000;
  // The clock stops here, about 146 years of machine time: far beyond any
  // run, and far enough below the end of int64_t that a host adding a wait or
  // a refresh period to the time cannot overflow either.
  static constexpr int64_t kEnd = int64_t{1} << 62;

  // 2 makes every piece of work take half the time of the table; a speed
  // outside kSlowest to kFastest is taken as the nearer of them (kUnpaced aside).
  explicit MachineClock(double speed = 1) : paced_(speed != kUnpaced) {
    const double paced_speed = !(speed >= kSlowest) ? kSlowest : std::min(speed, kFastest);
    for (std::size_t i = 0; i < costs_.size(); ++i)
      costs_[i] = paced_ ? std::llround(static_cast<double>(kWorkNanoseconds[i]) / paced_speed) : 0;
  }

  // Nanoseconds since the machine was made.
  int64_t now() const { return now_; }
  double seconds() const { return static_cast<double>(now_) / kNanosecondsPerSecond; }
  // False for an unpaced machine: its work takes no time and its flips do not wait.
  bool paced() const { return paced_; }

  // `count` pieces of work; the clock goes no further than kEnd. A cost is at
  // most kModeSwitch's at kSlowest (2e10 < 2^35 ns), so below 2^27 pieces the
  // product stays under 2^62 and the sum under 2^63: one comparison on the
  // common path, a division only for a huge count.
  void Charge(Work work, uint64_t count) {
    const int64_t cost = costs_[static_cast<std::size_t>(work)];
    if (count < (uint64_t{1} << 27)) {
      now_ = std::min(now_ + cost * static_cast<int64_t>(count), kEnd);
    } else if (cost != 0) {
      now_ = count > static_cast<uint64_t>((kEnd - now_) / cost) ? kEnd : now_ + cost * static_cast<int64_t>(count);
    }
  }
  // Time that passed outside the machine's own work (a wait for a key in a
  // window): the clock moves on to `time`, never back, and no further than kEnd.
  void AdvanceTo(int64_t time) {
    if (time > now_) now_ = std::min(time, kEnd);
  }
  // The first moment after now that is a whole multiple of `period`.
  int64_t NextMultipleOf(int64_t period) const { return (now_ / period + 1) * period; }

 private:
  // Charge relies on every cost staying below 2^35 ns.
  static_assert(static_cast<double>(*std::max_element(kWorkNanoseconds.begin(), kWorkNanoseconds.end())) / kSlowest <
                static_cast<double>(int64_t{1} << 35));

  int64_t now_ = 0;
  bool paced_;
  std::array<int64_t, static_cast<std::size_t>(Work::kCount)> costs_{};
};

}  // namespace platform
