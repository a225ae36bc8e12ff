// The machine's clock: the time its work would have taken on a PC of the
// period (by default a 486 at 66 MHz with an ISA VGA card) running code of the
// programs' compiler, on a machine `speed` times as fast. Every operation that
// reaches the hardware, every byte a page routine moves, every call into the
// page library or the run time and every counted step of a program's own
// computation is charged from the chosen machine's table below; a window host sleeps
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
#include <string_view>

namespace platform {

// What the machine charges time for.
enum class Work : std::size_t {
  kSegmentByte,    // a byte read or written through the selected segment (PEEK, POKE)
  kVideoBusByte,   // a byte moved into or out of video memory over the bus
  kPixel,          // a pixel drawn by the run time (pixel, line, box, circle, fill, text)
  kPortAccess,     // an IN or OUT on an I/O port
  kKeyboardRead,   // a look at the keyboard, waiting or not, or an event hand-through
  kTimerRead,      // a read of the seconds timer
  kModeSwitch,     // a switch of the display mode
  kEmptyLoopStep,  // a step of a program's own loop that exists only to pass time
  kMemoryByte,     // a byte moved or set in ordinary memory by a page routine
  kPageCall,       // a call of a page routine
  kRuntimeCall,    // a call into the run time (a drawing statement, RND)
  kFileByte,       // a byte read from a file
  // A program's own computation, in the order of ProgramStep (common/program_steps.h).
  kStatement,
  kRayStep,
  kRayColumn,
  kLineStep,
  kTriangleRow,
  kCount,
};

inline constexpr std::size_t kWorkKinds = static_cast<std::size_t>(Work::kCount);
using CostTable = std::array<int64_t, kWorkKinds>;

// A short text for each kind of work, as a display of where the time went says it.
constexpr std::string_view WorkName(Work work) {
  constexpr std::array<std::string_view, kWorkKinds> kNames = {
      "bytes through a segment",
      "bytes over the video bus",
      "pixels drawn",
      "port accesses",
      "keyboard looks",
      "timer reads",
      "mode switches",
      "empty loop steps",
      "bytes in memory",
      "page routine calls",
      "run-time calls",
      "file bytes",
      "statements",
      "ray steps",
      "ray columns",
      "line steps",
      "triangle rows",
  };
  const auto index = static_cast<std::size_t>(work);
  return index < kWorkKinds ? kNames[index] : std::string_view("other work");
}

// A PC of the period by name, and nanoseconds of each kind of work on it. A
// byte a page routine moves is charged once: kVideoBusByte when it crosses
// the bus (a copy to the screen: 64000 of them), kMemoryByte otherwise. A POKE
// through the video segment pays both kSegmentByte and kVideoBusByte.
struct PeriodMachine {
  std::string_view name;
  CostTable nanoseconds;
};

// A 16 MHz 386SX with an ISA VGA card, no FPU: the reals of the programs'
// loops are the run time's emulation, four to six times the 486's time.
inline constexpr PeriodMachine k386Sx16{"386sx-16", {
    8'000,       // kSegmentByte: the compiled PEEK or POKE on a 16-bit bus
    350,         // kVideoBusByte: about 2.9 MB/s, the card waited on by a slow processor
    2'000,       // kPixel: the run time's plotting, its bus write included
    2'500,       // kPortAccess: an I/O cycle and the run time's call
    40'000,      // kKeyboardRead: the BIOS keyboard service
    40'000,      // kTimerRead: the BIOS tick count turned into seconds, emulated reals
    25'000'000,  // kModeSwitch: the BIOS mode set, the DAC loaded, video memory cleared
    9'000,       // kEmptyLoopStep: a single-precision FOR step, emulated
    250,         // kMemoryByte: about 4 MB/s, REP MOVSW over a 16-bit memory bus
    60'000,      // kPageCall: the reals of the arguments made integers, the far call, the clipping
    40'000,      // kRuntimeCall: the arguments converted and checked, the run time's entry
    12'000,      // kFileByte: a GET of one byte from DOS's buffers
    18'000,      // kStatement: a single-precision statement with an array read or a product, emulated
    36'000,      // kRayStep: two additions, a rounding, a division by 64, a map read and the tests
    150'000,     // kRayColumn: tangent, divisions, direction tests, a square root, the slice height
    27'000,      // kLineStep: two additions and two roundings
    36'000,      // kTriangleRow: two edge steps, the row step and three roundings
}};

// The 486 at 66 MHz with an ISA VGA card: the default.
inline constexpr PeriodMachine k486Dx2_66{"486dx2-66", {
    2'000,       // kSegmentByte: the compiled PEEK or POKE with its address arithmetic
    250,         // kVideoBusByte: about 4 MB/s, a good ISA card of the day
    500,         // kPixel: the run time's plotting, its bus write included
    1'000,       // kPortAccess: an ISA I/O cycle and the run time's call
    10'000,      // kKeyboardRead: the BIOS keyboard service
    10'000,      // kTimerRead: the BIOS tick count turned into seconds
    20'000'000,  // kModeSwitch: the BIOS mode set, the DAC loaded, video memory cleared
    1'500,       // kEmptyLoopStep: a single-precision FOR step on the 486's FPU
    75,          // kMemoryByte: about 13 MB/s, string moves to main memory through the write buffer
    15'000,      // kPageCall: the reals of the arguments made integers, the far call, the clipping
    10'000,      // kRuntimeCall: the arguments converted and checked, the run time's entry
    4'000,       // kFileByte: a GET of one byte from DOS's buffers
    3'000,       // kStatement: a single-precision statement with an array read or a product
    6'000,       // kRayStep: two additions, a rounding, a division by 64, a map read and the tests
    25'000,      // kRayColumn: tangent, divisions, direction tests, a square root, the slice height
    4'500,       // kLineStep: two additions and two roundings
    6'000,       // kTriangleRow: two edge steps, the row step and three roundings
}};

// A 100 MHz Pentium with a PCI VGA card: a fast FPU, a pipelined integer
// unit, and a card that takes bytes at bus speed.
inline constexpr PeriodMachine kPentium100{"pentium-100", {
    700,         // kSegmentByte: the compiled PEEK or POKE
    60,          // kVideoBusByte: about 16 MB/s over PCI
    150,         // kPixel: the run time's plotting, its bus write included
    800,         // kPortAccess: an I/O cycle is slow on any bus
    4'000,       // kKeyboardRead: the BIOS keyboard service
    3'000,       // kTimerRead: the BIOS tick count turned into seconds
    15'000'000,  // kModeSwitch: the BIOS mode set, the DAC loaded, video memory cleared
    400,         // kEmptyLoopStep: a single-precision FOR step
    25,          // kMemoryByte: about 40 MB/s, string moves to main memory
    4'000,       // kPageCall: the reals of the arguments made integers, the far call, the clipping
    3'000,       // kRuntimeCall: the arguments converted and checked, the run time's entry
    1'200,       // kFileByte: a GET of one byte from DOS's buffers
    800,         // kStatement: a single-precision statement with an array read or a product
    1'500,       // kRayStep: two additions, a rounding, a division by 64, a map read and the tests
    6'000,       // kRayColumn: tangent, divisions, direction tests, a square root, the slice height
    1'200,       // kLineStep: two additions and two roundings
    1'600,       // kTriangleRow: two edge steps, the row step and three roundings
}};

inline constexpr std::array<const PeriodMachine*, 3> kPeriodMachines = {&k386Sx16, &k486Dx2_66, &kPentium100};
inline constexpr const PeriodMachine& kDefaultMachine = k486Dx2_66;

// The machine of that name; nullptr for none.
inline const PeriodMachine* FindPeriodMachine(std::string_view name) {
  for (const PeriodMachine* machine : kPeriodMachines)
    if (machine->name == name) return machine;
  return nullptr;
}

// The default machine's table.
inline constexpr const CostTable& kWorkNanoseconds = kDefaultMachine.nanoseconds;

inline constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
// The 256-colour mode scans out 70 pictures a second; the 16-bit display modes refresh 60 times.
inline constexpr int64_t kScanOutNanoseconds = kNanosecondsPerSecond / 70;
inline constexpr int64_t kFlipNanoseconds = kNanosecondsPerSecond / 60;

// MachineClock::Charge relies on every cost staying below 2^35 ns at the slowest speed, 0.001.
constexpr bool CostsFit(const PeriodMachine& machine) {
  return static_cast<double>(*std::max_element(machine.nanoseconds.begin(), machine.nanoseconds.end())) * 1000 <
         static_cast<double>(int64_t{1} << 35);
}
static_assert(CostsFit(k386Sx16) && CostsFit(k486Dx2_66) && CostsFit(kPentium100));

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
  explicit MachineClock(double speed = 1, const PeriodMachine& machine = kDefaultMachine) : machine_(&machine) {
    SetSpeed(speed);
  }

  // The work from now on costs the table's time divided by `speed` (kUnpaced: none).
  void SetSpeed(double speed) {
    paced_ = speed != kUnpaced;
    const double paced_speed = !(speed >= kSlowest) ? kSlowest : std::min(speed, kFastest);
    speed_ = paced_ ? paced_speed : kUnpaced;
    for (std::size_t i = 0; i < costs_.size(); ++i)
      costs_[i] = paced_ ? std::llround(static_cast<double>(machine_->nanoseconds[i]) / paced_speed) : 0;
  }
  // The speed as SetSpeed took it: within kSlowest to kFastest, or kUnpaced.
  double speed() const { return speed_; }
  const PeriodMachine& machine() const { return *machine_; }

  // Nanoseconds since the machine was made.
  int64_t now() const { return now_; }
  double seconds() const { return static_cast<double>(now_) / kNanosecondsPerSecond; }
  // False for an unpaced machine: its work takes no time and its flips do not wait.
  bool paced() const { return paced_; }

  // `count` pieces of work; the clock goes no further than kEnd. A cost is at
  // most a kModeSwitch at kSlowest (2.5e10 < 2^35 ns), so below 2^27 pieces the
  // product stays under 2^62 and the sum under 2^63: one comparison on the
  // common path, a division only for a huge count.
  // The kind's own sum takes what the clock moved: one add more, no test.
  void Charge(Work work, uint64_t count) {
    const auto kind = static_cast<std::size_t>(work);
    const int64_t cost = costs_[kind];
    if (count < (uint64_t{1} << 27)) {
      const int64_t before = now_;
      now_ = std::min(now_ + cost * static_cast<int64_t>(count), kEnd);
      spent_[kind] += now_ - before;
    } else if (cost != 0) {
      const int64_t before = now_;
      now_ = count > static_cast<uint64_t>((kEnd - now_) / cost) ? kEnd : now_ + cost * static_cast<int64_t>(count);
      spent_[kind] += now_ - before;
    }
  }
  // Time that passed outside the machine's own work (a wait for a key in a
  // window): the clock moves on to `time`, never back, and no further than kEnd.
  void AdvanceTo(int64_t time) {
    if (time > now_) {
      const int64_t before = now_;
      now_ = std::min(time, kEnd);
      moved_on_ += now_ - before;
    }
  }
  // Nanoseconds charged to `work` since the machine was made, at the speeds
  // of the time of each charge (what the clock's end cut short not counted).
  int64_t spent(Work work) const { return spent_[static_cast<std::size_t>(work)]; }
  // Nanoseconds the clock moved on from outside the machine's work (waits
  // for a key or a refresh, idles, a host catching up with real time):
  // now() is exactly the sum of these and the kinds' sums.
  int64_t moved_on() const { return moved_on_; }
  // The first moment after now that is a whole multiple of `period`.
  int64_t NextMultipleOf(int64_t period) const { return (now_ / period + 1) * period; }

 private:

  const PeriodMachine* machine_;
  int64_t now_ = 0;
  bool paced_ = true;
  double speed_ = 1;
  CostTable costs_{};
  CostTable spent_{};
  int64_t moved_on_ = 0;
};

}  // namespace platform
