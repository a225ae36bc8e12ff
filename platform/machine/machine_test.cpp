#include "platform/machine/machine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pagelib/short_names.h"
#include "platform/machine/errors.h"
#include "platform/machine/test_host.h"
#include "tests/support/test_folder.h"

namespace platform {
namespace {

class MachineTest : public ::testing::Test {
 protected:
  TestHost host;
  Machine machine{host};
};

// --- DAC through the ports -----------------------------------------------------

TEST_F(MachineTest, EntryWrittenThroughPortsReadsBack) {
  machine.SetGraphicsMode();
  machine.OutPort(0x3C8, 7);
  machine.OutPort(0x3C9, 10);
  machine.OutPort(0x3C9, 20);
  machine.OutPort(0x3C9, 30);
  // The index advanced after the third component: these go to entry 8.
  machine.OutPort(0x3C9, 1);
  machine.OutPort(0x3C9, 2);
  machine.OutPort(0x3C9, 3);
  machine.OutPort(0x3C7, 7);
  EXPECT_EQ(machine.InPort(0x3C9), 10);
  EXPECT_EQ(machine.InPort(0x3C9), 20);
  EXPECT_EQ(machine.InPort(0x3C9), 30);
  EXPECT_EQ(machine.InPort(0x3C9), 1);  // read index advanced too
  EXPECT_EQ(machine.InPort(0x3C9), 2);
  EXPECT_EQ(machine.InPort(0x3C9), 3);
}

TEST_F(MachineTest, ComponentKeepsItsLowSixBitsAndIndexWraps) {
  machine.OutPort(0x3C8, 255);
  for (uint8_t v : {200, 64, 63, 5, 6, 7}) machine.OutPort(0x3C9, v);
  EXPECT_EQ(machine.dac().palette().entries[255], (Rgb6{200 & 63, 0, 63}));
  EXPECT_EQ(machine.dac().palette().entries[0], (Rgb6{5, 6, 7}));  // 255 wrapped to 0
}

TEST_F(MachineTest, SettingAnIndexStartsANewTriple) {
  machine.OutPort(0x3C8, 3);
  machine.OutPort(0x3C9, 11);
  machine.OutPort(0x3C8, 3);  // start again at red
  machine.OutPort(0x3C9, 12);
  EXPECT_EQ(machine.dac().palette().entries[3].red, 12);
}

TEST_F(MachineTest, GraphicsModeRestoresDefaultPaletteAndClearsVideo) {
  machine.video()[1234] = 9;
  machine.OutPort(0x3C8, 15);
  for (int i = 0; i < 3; ++i) machine.OutPort(0x3C9, 0);
  machine.SetGraphicsMode();
  const auto& p = machine.dac().palette().entries;
  EXPECT_EQ(p[1], (Rgb6{0, 0, 42}));
  EXPECT_EQ(p[4], (Rgb6{42, 0, 0}));
  EXPECT_EQ(p[14], (Rgb6{63, 63, 21}));
  EXPECT_EQ(p[15], (Rgb6{63, 63, 63}));
  for (int i = 17; i <= 31; ++i) {
    EXPECT_GT(p[i].red, p[i - 1].red) << i;
    EXPECT_EQ(p[i].red, p[i].green);
    EXPECT_EQ(p[i].red, p[i].blue);
  }
  for (int i = 248; i <= 255; ++i) EXPECT_EQ(p[i], (Rgb6{0, 0, 0})) << i;
  for (std::size_t i = 0; i < kSegmentBytes; ++i) ASSERT_EQ(machine.video().bytes[i], 0) << i;
  EXPECT_TRUE(machine.InGraphicsMode());
}

TEST(DefaultPalette, MatchesTheListing) {
  std::ifstream listing(PAGEDEMOS_SOURCE_DIR "/tools/data/vga-default-palette.txt");
  ASSERT_TRUE(listing) << "the project's copy of the palette listing";
  std::string line;
  int entries = 0;
  while (std::getline(listing, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int i, r, g, b;
    fields >> i >> r >> g >> b;
    EXPECT_EQ(DefaultPalette().entries[i], (Rgb6{uint8_t(r), uint8_t(g), uint8_t(b)})) << i;
    ++entries;
  }
  EXPECT_EQ(entries, 256);
}

TEST_F(MachineTest, OtherPortsReadFFAndIgnoreWrites) {
  Palette before = machine.dac().palette();
  machine.OutPort(0x3C6, 1);
  EXPECT_EQ(machine.InPort(0x60), 0xFF);
  EXPECT_EQ(machine.dac().palette(), before);
}

// --- Memory ----------------------------------------------------------------------

TEST_F(MachineTest, SegmentAccessReachesTheSelectedSegment) {
  auto buffer = MakeBlockBuffer();
  machine.SelectSegment(*buffer);
  machine.WriteByte(65535, 7);
  machine.SelectVideoSegment();
  machine.WriteByte(63999, 9);
  EXPECT_EQ(machine.ReadByte(63999), 9);
  machine.SelectDataSegment();
  EXPECT_EQ(machine.ReadByte(63999), 0);
  EXPECT_EQ((*buffer)[65535], 7);
  EXPECT_EQ(machine.video()[63999], 9);
}

// --- The machine's clock --------------------------------------------------------

int64_t Cost(Work work) { return kWorkNanoseconds[static_cast<std::size_t>(work)]; }

TEST_F(MachineTest, EveryWayToTheHardwareIsChargedFromTheTable) {
  auto page = MakePage();
  auto other = MakePage();
  struct Case {
    const char* what;
    std::function<void()> work;
    int64_t nanoseconds;
  };
  const Case cases[] = {
      {"a POKE into a page", [&] { machine.SelectSegment(*page); machine.WriteByte(5, 1); },
       Cost(Work::kSegmentByte)},
      {"a POKE into video memory", [&] { machine.SelectVideoSegment(); machine.WriteByte(5, 1); },
       Cost(Work::kSegmentByte) + Cost(Work::kVideoBusByte)},
      {"a PEEK from video memory", [&] { machine.SelectVideoSegment(); machine.ReadByte(5); },
       Cost(Work::kSegmentByte) + Cost(Work::kVideoBusByte)},
      {"a page copied to the screen", [&] { CopyPage(*page, machine.video()); },
       Cost(Work::kPageCall) + 64000 * Cost(Work::kVideoBusByte)},
      {"the screen copied to a page", [&] { CopyPage(machine.video(), *page); },
       Cost(Work::kPageCall) + 64000 * Cost(Work::kVideoBusByte)},
      {"a page copied to a page", [&] { CopyPage(*page, *other); },
       Cost(Work::kPageCall) + 64000 * Cost(Work::kMemoryByte)},
      {"a row of 100 on the screen", [&] { HLine(machine.video(), 10, 109, 3, 7); },
       Cost(Work::kPageCall) + 100 * Cost(Work::kVideoBusByte)},
      {"a row of 100 on a page", [&] { HLine(*page, 10, 109, 3, 7); },
       Cost(Work::kPageCall) + 100 * Cost(Work::kMemoryByte)},
      {"a row clipped away", [&] { HLine(*page, 10, 109, -3, 7); }, Cost(Work::kPageCall)},
      {"a pixel read back from the screen", [&] { PixelColour(machine.video(), 1, 1); },
       Cost(Work::kPageCall) + Cost(Work::kVideoBusByte)},
      {"a program's steps", [&] { CountSteps(ProgramStep::kRayStep, 3); }, 3 * Cost(Work::kRayStep)},
      {"a random number", [&] { machine.Rnd(); }, Cost(Work::kRuntimeCall)},
      {"an OUT", [&] { machine.OutPort(0x3C8, 1); }, Cost(Work::kPortAccess)},
      {"an IN", [&] { machine.InPort(0x3C9); }, Cost(Work::kPortAccess)},
      {"a keyboard read", [&] { host.keys.push_back(KeyForCharacter('a')); machine.ReadKey(); },
       Cost(Work::kKeyboardRead)},
      {"a timer read", [&] { machine.Timer(); }, Cost(Work::kTimerRead)},
      {"a mode switch", [&] { machine.SetGraphicsMode(); }, Cost(Work::kModeSwitch)},
      {"a step of an empty loop", [&] { machine.EmptyLoopStep(); }, Cost(Work::kEmptyLoopStep)},
  };
  for (const Case& c : cases) {
    const int64_t before = machine.clock().now();
    c.work();
    EXPECT_EQ(machine.clock().now() - before, c.nanoseconds) << c.what;
  }
}

// The period machines from the slowest to the fastest: every kind of work
// takes less time on each than on the one before, and the clock of a machine
// made for one charges its figures.
TEST(PeriodMachines, EachIsFasterThanTheOneBeforeAtEveryKindOfWork) {
  for (std::size_t m = 1; m < kPeriodMachines.size(); ++m) {
    for (std::size_t w = 0; w < kWorkKinds; ++w) {
      EXPECT_LT(kPeriodMachines[m]->nanoseconds[w], kPeriodMachines[m - 1]->nanoseconds[w])
          << kPeriodMachines[m]->name << ", work " << w;
    }
  }
  EXPECT_EQ(FindPeriodMachine("486dx2-66"), &kDefaultMachine);
  EXPECT_EQ(FindPeriodMachine(""), nullptr);
  for (const PeriodMachine* period : kPeriodMachines) {
    MachineClock clock(2, *period);
    clock.Charge(Work::kRayColumn, 4);
    EXPECT_EQ(clock.now(), 2 * period->nanoseconds[static_cast<std::size_t>(Work::kRayColumn)]) << period->name;
  }
}

TEST_F(MachineTest, TheHostKeepsPaceAboutOnceAMillisecondAndSeesWhenThePictureMayHaveChanged) {
  auto page = MakePage();
  machine.SelectSegment(*page);
  const uint64_t version = machine.CurrentFrame().version;
  int before = host.syncs;
  for (int i = 0; i < 10000; ++i) machine.WriteByte(static_cast<uint16_t>(i), 1);  // 20 ms
  EXPECT_NEAR(host.syncs - before, 20, 1);
  EXPECT_EQ(machine.CurrentFrame().version, version) << "off-screen writes change no picture";
  machine.SelectVideoSegment();
  machine.WriteByte(0, 1);
  EXPECT_NE(machine.CurrentFrame().version, version);
}

TEST_F(MachineTest, AnExclusiveFlipCompletesAtTheNextRefreshAFormAtOnce) {
  std::vector<uint16_t> pixels(320 * 200);
  machine.EmptyLoopStep();
  machine.ShowSurface(pixels.data(), 320, 200, /*exclusive=*/true);
  EXPECT_EQ(machine.clock().now(), kFlipNanoseconds);
  machine.ShowSurface(pixels.data(), 320, 200, true);  // right at a refresh: the next one
  EXPECT_EQ(machine.clock().now(), 2 * kFlipNanoseconds);
  machine.ShowSurface(pixels.data(), 320, 200, /*exclusive=*/false);
  EXPECT_EQ(machine.clock().now(), 2 * kFlipNanoseconds);
}

// The clock at the ends of its speeds: every cost is the table's divided by
// the speed, and a speed beyond them (which options refuse) is taken as the nearer end.
TEST(MachineClockTest, CostsAtTheSlowestAndFastestSpeeds) {
  struct Case {
    double speed;
    int64_t mode_switch;  // nanoseconds of one kModeSwitch
    int64_t segment_byte;
    int64_t video_bus_byte;
  };
  const Case cases[] = {
      {MachineClock::kSlowest, 20'000'000'000, 2'000'000, 250'000},
      {1e-12, 20'000'000'000, 2'000'000, 250'000},
      {0, 20'000'000'000, 2'000'000, 250'000},
      {std::nan(""), 20'000'000'000, 2'000'000, 250'000},
      {1, 20'000'000, 2'000, 250},
      {MachineClock::kFastest, 20'000, 2, 0},  // a quarter of a nanosecond rounds away
      {1e12, 20'000, 2, 0},
  };
  for (const Case& c : cases) {
    for (auto [work, expected] : {std::pair{Work::kModeSwitch, c.mode_switch},
                                  std::pair{Work::kSegmentByte, c.segment_byte},
                                  std::pair{Work::kVideoBusByte, c.video_bus_byte}}) {
      MachineClock clock(c.speed);
      clock.Charge(work, 1);
      EXPECT_EQ(clock.now(), expected) << "speed " << c.speed << ", work " << static_cast<int>(work);
    }
  }
}

// The longest runs: at the slowest speed a day of machine time is 4320 mode
// switches and comes out exact; charges far beyond any run stop the clock at
// its end, where adding a host's wait or the next refresh cannot overflow.
TEST(MachineClockTest, ArithmeticAtTheExtremesNeitherOverflowsNorLosesTime) {
  constexpr int64_t kDay = 86'400 * kNanosecondsPerSecond;
  MachineClock slowest(MachineClock::kSlowest);
  slowest.Charge(Work::kModeSwitch, 4320);
  EXPECT_EQ(slowest.now(), kDay);
  for (int i = 0; i < 1000; ++i) slowest.Charge(Work::kPixel, 64000);  // a thousand full screens
  EXPECT_EQ(slowest.now(), kDay + 1000 * 64000 * int64_t{500'000});
  EXPECT_EQ(slowest.NextMultipleOf(kScanOutNanoseconds) % kScanOutNanoseconds, 0);

  // Either side of the count where Charge takes its careful path, exact.
  for (uint64_t count : {(uint64_t{1} << 27) - 1, uint64_t{1} << 27, (uint64_t{1} << 27) + 1}) {
    MachineClock clock(MachineClock::kSlowest);
    clock.Charge(Work::kModeSwitch, count);
    EXPECT_EQ(clock.now(), static_cast<int64_t>(count) * 20'000'000'000) << count;
  }

  // Beyond the end: the clock stays there, whatever is charged next.
  const std::pair<Work, uint64_t> huge[] = {{Work::kModeSwitch, std::numeric_limits<uint64_t>::max()},
                                            {Work::kPixel, uint64_t{1} << 44},
                                            {Work::kModeSwitch, uint64_t{1} << 28}};
  for (auto [work, count] : huge) {
    MachineClock clock(MachineClock::kSlowest);
    clock.Charge(Work::kSegmentByte, 1);
    clock.Charge(work, count);
    EXPECT_EQ(clock.now(), MachineClock::kEnd) << count;
    clock.Charge(Work::kModeSwitch, (uint64_t{1} << 27) - 1);
    clock.Charge(Work::kModeSwitch, std::numeric_limits<uint64_t>::max());
    clock.AdvanceTo(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(clock.now(), MachineClock::kEnd);
    EXPECT_GT(clock.NextMultipleOf(kScanOutNanoseconds), clock.now());
    EXPECT_LT(clock.now(), std::numeric_limits<int64_t>::max() - int64_t{1'000'000} * kNanosecondsPerSecond);
  }
  // Just short of the end it still adds up exactly.
  MachineClock near(MachineClock::kSlowest);
  near.AdvanceTo(MachineClock::kEnd - 20'000'000'000);
  near.Charge(Work::kModeSwitch, 1);
  EXPECT_EQ(near.now(), MachineClock::kEnd);
  // An unpaced machine's work costs nothing, however much of it.
  MachineClock unpaced(MachineClock::kUnpaced);
  unpaced.Charge(Work::kModeSwitch, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(unpaced.now(), 0);
}

// The clock keeps its time by kind of work, at the speed of each charge, and
// apart the time moved on from outside; together they are the clock's time,
// also where its end cuts a charge short.
TEST(MachineClockTest, TimeIsKeptByKindOfWorkAndWhatMovedItFromOutside) {
  const auto all = [](const MachineClock& clock) {
    int64_t sum = clock.moved_on();
    for (std::size_t w = 0; w < kWorkKinds; ++w) sum += clock.spent(static_cast<Work>(w));
    return sum;
  };
  MachineClock clock(2);
  clock.Charge(Work::kVideoBusByte, 64000);  // 125 ns a byte at speed 2
  clock.SetSpeed(0.5);
  clock.Charge(Work::kVideoBusByte, 4);      // 500 ns a byte
  clock.Charge(Work::kRayColumn, 3);
  clock.AdvanceTo(clock.now() + 1000);
  clock.AdvanceTo(5);                        // never back: nothing moved
  EXPECT_EQ(clock.spent(Work::kVideoBusByte), 64000 * 125 + 4 * 500);
  EXPECT_EQ(clock.spent(Work::kRayColumn), 3 * 50'000);
  EXPECT_EQ(clock.spent(Work::kMemoryByte), 0);
  EXPECT_EQ(clock.moved_on(), 1000);
  EXPECT_EQ(all(clock), clock.now());

  for (uint64_t count : {uint64_t{1}, uint64_t{1} << 40}) {
    MachineClock near(MachineClock::kSlowest);
    near.AdvanceTo(MachineClock::kEnd - 10);
    near.Charge(Work::kModeSwitch, count);
    near.Charge(Work::kPixel, 5);
    EXPECT_EQ(near.spent(Work::kModeSwitch), 10) << count;
    EXPECT_EQ(near.spent(Work::kPixel), 0) << count;
    EXPECT_EQ(all(near), MachineClock::kEnd) << count;
  }
}

TEST(MachineClockTest, EveryKindOfWorkHasANameOfItsOwn) {
  std::vector<std::string_view> names;
  for (std::size_t w = 0; w < kWorkKinds; ++w) {
    const std::string_view name = WorkName(static_cast<Work>(w));
    EXPECT_FALSE(name.empty()) << w;
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
    names.push_back(name);
  }
  EXPECT_EQ(WorkName(Work::kVideoBusByte), "bytes over the video bus");
}

TEST_F(MachineTest, ACopyToTheScreenIsTimeOfTheVideoBusAndOneCall) {
  auto page = MakePage();
  const MachineClock& clock = machine.clock();
  const int64_t memory = clock.spent(Work::kMemoryByte);
  CopyPage(*page, machine.video());
  CopyPage(*page, *page);  // ordinary memory, charged at the next look
  machine.clock();
  EXPECT_EQ(clock.spent(Work::kVideoBusByte), 64000 * Cost(Work::kVideoBusByte));
  EXPECT_EQ(clock.spent(Work::kPageCall), 2 * Cost(Work::kPageCall));
  EXPECT_EQ(clock.spent(Work::kMemoryByte) - memory, 64000 * Cost(Work::kMemoryByte));
}

// --- The program's pages ---------------------------------------------------------

// (kind, number) of each listed segment, as the tests compare them.
std::vector<std::pair<bool, int>> Listed(const Machine& machine) {
  std::vector<std::pair<bool, int>> listed;
  for (const MadeSegment& made : machine.made_segments()) listed.emplace_back(made.is_page, made.number);
  return listed;
}

TEST_F(MachineTest, ThePagesAndBuffersMadeAreListedUntilTheyGo) {
  machine.SetGraphicsMode();  // the beam's pictures and video memory are the machine's own
  EXPECT_TRUE(machine.made_segments().empty());
  auto page = MakePage();
  auto buffer = MakeBlockBuffer();
  auto own = std::make_unique<Page>();  // made directly: not the program's
  auto second = MakePage();
  using L = std::vector<std::pair<bool, int>>;
  EXPECT_EQ(Listed(machine), (L{{true, 1}, {false, 2}, {true, 3}}));
  EXPECT_EQ(machine.made_segments()[1].memory, buffer.get());
  buffer.reset();
  own.reset();
  EXPECT_EQ(Listed(machine), (L{{true, 1}, {true, 3}}));
  auto third = MakeBlockBuffer();  // numbers go on counting
  page.reset();
  EXPECT_EQ(Listed(machine), (L{{true, 3}, {false, 4}}));
}

// A machine made while another exists lists what is made meanwhile; what the
// older one listed and goes meanwhile leaves the older one's list too.
TEST_F(MachineTest, TheNewestMachineListsWhatIsMadeAndEveryOneLetsGo) {
  auto outer_page = MakePage();
  auto outer_buffer = MakeBlockBuffer();
  {
    TestHost inner_host;
    Machine inner(inner_host);
    auto inner_page = MakePage();
    outer_buffer.reset();
    EXPECT_EQ(Listed(inner), (std::vector<std::pair<bool, int>>{{true, 1}}));
    EXPECT_EQ(Listed(machine), (std::vector<std::pair<bool, int>>{{true, 1}}));
  }
  auto later = MakePage();
  EXPECT_EQ(Listed(machine), (std::vector<std::pair<bool, int>>{{true, 1}, {true, 3}}));
}

// Kept copies: what went as it was when it went, what is still there as it is
// now, in the order made.
TEST_F(MachineTest, CopiesKeepWhatWentAsItWasWhenItWent) {
  machine.made().KeepCopies();
  auto first = MakePage();
  auto buffer = MakeBlockBuffer();
  first->bytes[10] = 7;
  buffer->bytes[65535] = 9;
  first.reset();
  buffer->bytes[65535] = 8;
  std::vector<KeptSegment> copies = machine.made().TakeCopies();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_TRUE(copies[0].is_page);
  EXPECT_EQ(copies[0].number, 1);
  EXPECT_EQ(copies[0].bytes->bytes[10], 7);
  EXPECT_FALSE(copies[1].is_page);
  EXPECT_EQ(copies[1].bytes->bytes[65535], 8);
  EXPECT_EQ(machine.made().TakeCopies().size(), 1u) << "the gone ones are taken, the live one stays";
}

// --- Keyboard --------------------------------------------------------------------

TEST_F(MachineTest, KeysReadAsCharacters) {
  host.keys = {KeyForCharacter('a'), KeyForCharacter('A'), keys::kEscape, keys::kUp};
  EXPECT_EQ(machine.ReadKey(), "a");
  EXPECT_EQ(machine.ReadKey(), "A");
  EXPECT_EQ(machine.ReadKey(), "\x1b");
  EXPECT_EQ(machine.ReadKey(), std::string("\0H", 2));  // 0 and scan code 48h
  EXPECT_THROW(machine.ReadKey(), ProgramClosed);
}

TEST(KeyboardBuffer, HoldsFifteenKeysAndDropsTheRest) {
  KeyboardBuffer buffer;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.Push(KeyForCharacter(char('a' + i))));
  EXPECT_FALSE(buffer.Push(KeyForCharacter('z')));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(buffer.Pop()->ascii, 'a' + i);
  EXPECT_FALSE(buffer.Pop());
}

TEST_F(MachineTest, WaitConsumesExactlyOneKey) {
  machine.keyboard().Push(KeyForCharacter('x'));
  machine.keyboard().Push(KeyForCharacter('y'));
  host.keys = {KeyForCharacter('z')};
  EXPECT_EQ(machine.WaitForKey(), "x");
  EXPECT_EQ(machine.keyboard().Size(), 2u);  // y, and the z the host typed
  EXPECT_EQ(machine.ReadKey(), "y");
}

TEST(Keys, NamesAndCodes) {
  EXPECT_EQ(KeyForName("esc"), keys::kEscape);
  EXPECT_EQ(KeyForName("f1"), (Key{0, 0x3B}));
  EXPECT_EQ(KeyForName("f10"), (Key{0, 0x44}));
  EXPECT_EQ(KeyForName("f12"), (Key{0, 0x86}));
  EXPECT_EQ(KeyForName("home"), (Key{0, 0x47}));
  EXPECT_EQ(KeyForName("end"), (Key{0, 0x4F}));
  EXPECT_EQ(KeyForName("pgup"), (Key{0, 0x49}));
  EXPECT_EQ(KeyForName("pgdn"), (Key{0, 0x51}));
  for (const char* bad : {"f0", "f13", "f01", "escape", "", "F1", "x"}) {
    EXPECT_FALSE(KeyForName(bad)) << bad;
  }
  EXPECT_EQ(VirtualKeyCode(keys::kLeft), 37);
  EXPECT_EQ(VirtualKeyCode(keys::kUp), 38);
  EXPECT_EQ(VirtualKeyCode(keys::kRight), 39);
  EXPECT_EQ(VirtualKeyCode(keys::kDown), 40);
  EXPECT_EQ(VirtualKeyCode(keys::kHome), 36);
  EXPECT_EQ(VirtualKeyCode(keys::kEnd), 35);
  EXPECT_EQ(VirtualKeyCode(keys::kPageUp), 33);
  EXPECT_EQ(VirtualKeyCode(keys::kPageDown), 34);
  EXPECT_EQ(VirtualKeyCode(keys::kEscape), 27);
  EXPECT_EQ(VirtualKeyCode(keys::kSpace), 32);
  EXPECT_EQ(VirtualKeyCode(KeyForCharacter('q')), 'Q');
  EXPECT_EQ(KeyForCharacter('A').scan, KeyForCharacter('a').scan);
}

// --- Timer and random numbers ------------------------------------------------------

TEST_F(MachineTest, TimerIsSecondsSinceMidnightInSinglePrecision) {
  host.seconds = 86399.99;
  EXPECT_EQ(machine.Timer(), static_cast<float>(86399.99));
}

// The documented generator, pinned: its first values unseeded and after
// Seed(1234.5), as 24-bit numerators of 2^24 (worked out apart from this code).
TEST(RandomGenerator, GivesTheDocumentedSequence) {
  const struct {
    std::optional<double> seed;
    std::vector<uint32_t> numerators;
  } cases[] = {{std::nullopt, {0, 6302707, 15213474, 8027851}}, {1234.5, {6541894, 13247091, 725496, 865707}}};
  for (const auto& c : cases) {
    RandomGenerator generator;
    if (c.seed) generator.Seed(*c.seed);
    for (uint32_t numerator : c.numerators) EXPECT_EQ(generator.Next(), static_cast<float>(numerator) / 16777216.0f);
  }
}

TEST(RandomGenerator, StaysInRangeStartsFixedAndSeedsRepeatably) {
  RandomGenerator a, b;
  for (int i = 0; i < 100000; ++i) {
    float r = a.Next();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    ASSERT_EQ(r, b.Next());
  }
  RandomGenerator c, d;
  c.Seed(1234.5);
  d.Seed(1234.5);
  RandomGenerator e;
  e.Seed(1234.25);
  float first = c.Next();
  EXPECT_EQ(first, d.Next());
  EXPECT_NE(first, e.Next());
  // Roughly uniform: the mean of many draws is near one half.
  double sum = 0;
  for (int i = 0; i < 100000; ++i) sum += c.Next();
  EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

// --- Files -------------------------------------------------------------------------

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder / "Sub");
    std::ofstream(folder / "Sub" / "Test.BMP", std::ios::binary) << "ABC";
    drives.Map('d', folder);
  }
  TestFolder temp;
  const std::filesystem::path folder = temp.path();
  DosDrives drives;
};

TEST_F(DosFilesTest, DrivesBackslashesAndNamesWithoutCase) {
  for (const char* path : {"D:\\Sub\\Test.BMP", "d:\\sub\\test.bmp", "D:\\SUB\\TEST.bmp", "D:/Sub/Test.BMP"}) {
    auto found = drives.Find(path);
    ASSERT_TRUE(found) << path;
    EXPECT_EQ(std::filesystem::canonical(*found), std::filesystem::canonical(folder / "Sub" / "Test.BMP"));
  }
  EXPECT_FALSE(drives.Find("D:\\Sub\\Other.bmp"));
  EXPECT_FALSE(drives.Find("E:\\Sub\\Test.bmp"));        // drive not mapped
  EXPECT_FALSE(drives.Find("D:\\Sub\\..\\..\\etc"));     // never leaves the drive's folder
}

TEST_F(DosFilesTest, BinaryReadsGiveZeroPastTheEnd) {
  BinaryFile file = BinaryFile::Open(drives, "D:\\sub\\test.bmp");
  EXPECT_EQ(file.ReadByte(), 'A');
  file.Seek(2);
  EXPECT_FALSE(file.eof());
  EXPECT_EQ(file.ReadByte(), 'C');
  EXPECT_TRUE(file.eof());
  EXPECT_EQ(file.ReadByte(), 0);
  file.Seek(1000000);
  EXPECT_EQ(file.ReadByte(), 0);
  file.Seek(0);
  EXPECT_EQ(file.ReadByte(), 'A') << "back from past the end";
}

TEST_F(DosFilesTest, OnlyTheBytesUsedAreReadEvenFromAHugeFile) {
  // A sparse file of 1 GiB (no bytes written): what is read is zeros, a block at a time.
  std::ofstream(folder / "HUGE.BMP").close();
  std::filesystem::resize_file(folder / "HUGE.BMP", uint64_t{1} << 30);
  BinaryFile file = BinaryFile::Open(drives, "D:\\huge.bmp");
  file.Seek(1078);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(file.ReadByte(), 0);
  EXPECT_FALSE(file.eof());
  EXPECT_EQ(file.position(), 1078u + 64000u);
  file.Seek(UINT32_MAX);
  EXPECT_TRUE(file.eof());
  EXPECT_EQ(file.ReadByte(), 0);
  EXPECT_EQ(file.position(), uint64_t{UINT32_MAX} + 1) << "the position goes on past the last DOS offset";
}

// What is no regular file, or names nothing, is not found; a FIFO or a device
// is never opened (opening a FIFO would wait for a writer without end).
TEST_F(DosFilesTest, WhatIsNoRegularFileIsNotFound) {
  namespace fs = std::filesystem;
  ASSERT_EQ(mkfifo((folder / "fifo.bmp").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder / "zero.bmp");
  fs::create_symlink("nowhere.bmp", folder / "dangling.bmp");
  fs::create_symlink("loop.bmp", folder / "loop.bmp");
  fs::create_symlink("Sub/Test.BMP", folder / "link.bmp");
  for (const char* name : {"fifo.bmp", "zero.bmp", "dangling.bmp", "loop.bmp", "Sub"}) {
    const std::string dos_path = std::string("D:\\") + name;
    try {
      BinaryFile::Open(drives, dos_path);
      ADD_FAILURE() << name << " was opened";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.what(), "File not found: " + dos_path);
    }
  }
  EXPECT_EQ(BinaryFile::Open(drives, "D:\\LINK.BMP").ReadByte(), 'A') << "a link to a file is that file";
}

TEST_F(DosFilesTest, MissingFileIsARunTimeErrorNamingTheDosPath) {
  try {
    BinaryFile::Open(drives, "D:\\Test.bmp");
    FAIL();
  } catch (const RuntimeError& error) {
    EXPECT_STREQ(error.what(), "File not found: D:\\Test.bmp");
  }
}

TEST(NumberReader, FreeFormatNumbers) {
  NumberReader one_a_line("1\n2.5\r\n3.5\n-4\n", "m");
  NumberReader on_one_line(" 1,2.5 ,3.5,  -4", "m");
  for (NumberReader* reader : {&one_a_line, &on_one_line}) {
    EXPECT_EQ(reader->NextInt16(), 1);
    EXPECT_EQ(reader->NextInt16(), 2);  // halves go to the even neighbour
    EXPECT_EQ(reader->NextInt16(), 4);
    EXPECT_EQ(reader->NextInt16(), -4);
  }
  NumberReader reals("1e2,-.5,+7.", "m");
  EXPECT_EQ(reals.NextReal(), 100.0);
  EXPECT_EQ(reals.NextReal(), -0.5);
  EXPECT_EQ(reals.NextReal(), 7.0);
}

TEST(NumberReader, ErrorsNameTheFile) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : {Case{"1, x", "Bad number: map.dat"}, Case{"1,2e", "Bad number: map.dat"},
                        Case{"1,32767.5", "Overflow: map.dat"}, Case{"1,-32769", "Overflow: map.dat"},
                        Case{"1,1e999", "Overflow: map.dat"}, Case{"1,  \n", "Input past end of file: map.dat"}}) {
    NumberReader reader(c.text, "map.dat");
    EXPECT_EQ(reader.NextInt16(), 1);
    try {
      reader.NextInt16();
      ADD_FAILURE() << c.text;
    } catch (const RuntimeError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.text;
    }
  }
  NumberReader edges("32767,-32768,-32768.5", "m");
  EXPECT_EQ(edges.NextInt16(), 32767);
  EXPECT_EQ(edges.NextInt16(), -32768);
  EXPECT_EQ(edges.NextInt16(), -32768);  // -32768.5 rounds to the even -32768
}

// However long a run of digits or blanks, it is read as it goes, and the
// number is the one the whole text stands for.
TEST(NumberReader, LongRunsOfDigitsAndBlanksReadAsShortOnes) {
  const std::string zeros(100000, '0');
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {zeros + "1", 1.0},
      {"-" + zeros + "." + zeros + "25e100002", -25.0},
      {"0." + zeros + "1e100001", 1.0},
      {"1" + zeros + "e-100000", 1.0},
      {"1e" + zeros + "3", 1000.0},
      {"2." + zeros, 2.0},
      {std::string(100000, ' ') + "\r\n,\t" + "7", 7.0},
      {"0." + zeros + "1", 0.0},  // below the smallest double
  };
  for (const Case& c : cases) {
    NumberReader reader(c.text, "m");
    EXPECT_EQ(reader.NextReal(), c.value) << c.text.substr(0, 20) << "... (" << c.text.size() << " characters)";
  }
  // The nearest double, even where a digit far down decides it: 1 + 2^-53
  // lies halfway between 1 and the next double up and goes to the even 1;
  // anything above it, however little, goes up.
  const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
  NumberReader near_halfway(halfway + zeros + " " + halfway + zeros + "1", "m");
  EXPECT_EQ(near_halfway.NextReal(), 1.0);
  EXPECT_EQ(near_halfway.NextReal(), 1.0 + 0x1p-52);
  NumberReader huge("1" + zeros, "map.dat");
  try {
    huge.NextReal();
    ADD_FAILURE() << "10^100000 read";
  } catch (const RuntimeError& error) {
    EXPECT_STREQ(error.what(), "Overflow: map.dat");
  }
}

}  // namespace
}  // namespace platform
