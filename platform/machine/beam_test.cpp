// The display's beam: where a copy to video memory that races it shows its
// seam, a DAC change from the row the beam is on, and the machine's writes
// reaching the beam in order.
#include "platform/machine/beam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "pagelib/short_names.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"

namespace platform {
namespace {

constexpr int64_t kMicrosecond = 1000;
// The beam's time for a pixel row: two lines of the 449 of a scan-out.
constexpr double kBeamRowNanoseconds = 2.0 * kScanOutNanoseconds / 449;

// How a picture is made of the old page (colour 0) and the new one (colour 1):
// the new rows, and whether they are the top of the picture (else its bottom).
// Nothing when a row is neither or the rows are mixed some other way.
struct Seam {
  int new_rows = 0;
  bool new_on_top = true;
};

std::optional<Seam> SeamOf(const ScannedPicture& picture) {
  auto row_colour = [&](int row) -> int {
    const uint8_t* bytes = picture.pixels->bytes + row * kScreenWidth;
    for (int x = 1; x < kScreenWidth; ++x) {
      if (bytes[x] != bytes[0]) return -1;
    }
    return bytes[0];
  };
  int changes = 0;
  int new_rows = 0;
  for (int row = 0; row < kScreenHeight; ++row) {
    const int colour = row_colour(row);
    if (colour != 0 && colour != 1) return std::nullopt;
    new_rows += colour;
    if (row > 0 && colour != row_colour(row - 1)) ++changes;
  }
  if (changes > 1) return std::nullopt;
  return Seam{new_rows, new_rows == kScreenHeight || row_colour(0) == 1};
}

// A copy of a whole new page into video memory, a row every `row_time`,
// begun `lead` before the beam reaches the first visible row of scan 10
// (a negative lead: after it). Each row is written after the beam has caught
// up to the moment its writing begins, as the machine orders it. The pictures
// of scans 10 and 11 are kept as the beam completes them.
struct Race {
  static constexpr int64_t kFirstScan = 10;
  Page video;
  Dac dac;
  Beam beam{video, dac};
  ScannedPicture kept[2];

  void MoveTo(int64_t time) {
    for (int64_t scan = kFirstScan; scan < kFirstScan + 2; ++scan) {
      const int64_t end = Beam::RowTime(scan, kScreenHeight - 1);
      ScannedPicture& keep = kept[scan - kFirstScan];
      if (time < end || !keep.palettes.empty()) continue;
      beam.CatchUp(end);
      *keep.pixels = *beam.picture().pixels;
      keep.palettes = beam.picture().palettes;
    }
    beam.CatchUp(time);
  }
  void Copy(int64_t lead, int64_t row_time) {
    const int64_t start = kFirstScan * kScanOutNanoseconds - lead;
    for (int row = 0; row < kScreenHeight; ++row) {
      MoveTo(start + row * row_time);
      std::memset(video.bytes + row * kScreenWidth, 1, kScreenWidth);
    }
  }
  // The picture of scan `scan` (10 or 11), once the beam has read it all.
  const ScannedPicture& Scanned(int64_t scan) {
    MoveTo(Beam::RowTime(scan, kScreenHeight - 1));
    return kept[scan - kFirstScan];
  }
};

struct CopyCase {
  const char* name;
  int64_t row_time;  // ns
  int64_t lead;      // ns
  bool done_by_the_next_scan = true;  // the next picture is the new page whole
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class BeamRaceTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(BeamRaceTest, TheSeamIsWhereTheCopyAndTheBeamMeet) {
  const CopyCase c = GetParam();
  Race race;
  race.Copy(c.lead, c.row_time);
  const std::optional<Seam> seam = SeamOf(race.Scanned(10));
  ASSERT_TRUE(seam) << "the picture is the old rows and the new ones, split once";
  // Row r is new when the copy wrote it before the beam read it:
  // -lead + r * row_time < r * beam_row, so the seam lies at lead / (row_time - beam_row).
  const double gain = static_cast<double>(c.row_time) - kBeamRowNanoseconds;
  const double meet = static_cast<double>(c.lead) / gain;
  if (gain > 0) {
    // A copy slower than the beam: new rows on top, until the beam overtakes it.
    const double expected = std::clamp(meet, 0.0, double{kScreenHeight});
    EXPECT_NEAR(seam->new_rows, expected, 1.0);
    if (seam->new_rows != 0 && seam->new_rows != kScreenHeight) {
      EXPECT_TRUE(seam->new_on_top);
    }
  } else {
    // A copy quicker than the beam: begun ahead, it stays ahead; begun
    // behind, it overtakes the beam, and the rows below that are new.
    const double old_rows = c.lead >= 0 ? 0.0 : std::clamp(meet, 0.0, double{kScreenHeight});
    EXPECT_NEAR(kScreenHeight - seam->new_rows, old_rows, 1.0);
    if (seam->new_rows != 0 && seam->new_rows != kScreenHeight) {
      EXPECT_FALSE(seam->new_on_top);
    }
  }
  // Whatever this picture shows, a copy done before the next one reads a row leaves it whole.
  if (!c.done_by_the_next_scan) return;
  const std::optional<Seam> next = SeamOf(race.Scanned(11));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->new_rows, kScreenHeight);
}

// A copy to the screen over the ISA bus takes 80 us a row (16 ms a page, a
// little longer than the 14.3 ms of a scan-out); the run time's pixels and a
// POKE loop take longer; a copy over a faster bus is quicker than the beam.
INSTANTIATE_TEST_SUITE_P(
    Copies, BeamRaceTest,
    ::testing::Values(CopyCase{"bus_copy_begun_as_the_beam_starts", 80 * kMicrosecond, 0},
                      CopyCase{"bus_copy_begun_just_before", 80 * kMicrosecond, 100 * kMicrosecond},
                      CopyCase{"bus_copy_begun_1ms_before", 80 * kMicrosecond, 1000 * kMicrosecond},
                      CopyCase{"bus_copy_begun_3ms_before", 80 * kMicrosecond, 3000 * kMicrosecond},
                      CopyCase{"bus_copy_ahead_of_the_beam_all_the_way", 80 * kMicrosecond, 3400 * kMicrosecond},
                      CopyCase{"bus_copy_begun_a_scan_out_before", 80 * kMicrosecond, kScanOutNanoseconds - 1},
                      CopyCase{"bus_copy_begun_after_the_beam", 80 * kMicrosecond, -2000 * kMicrosecond},
                      CopyCase{"pixels_begun_5ms_before", 160 * kMicrosecond, 5000 * kMicrosecond},
                      CopyCase{"pixels_begun_just_after", 160 * kMicrosecond, -10 * kMicrosecond, false},
                      CopyCase{"poke_loop_begun_12ms_before", 720 * kMicrosecond, 12000 * kMicrosecond, false},
                      CopyCase{"quick_copy_begun_before", 20 * kMicrosecond, 500 * kMicrosecond},
                      CopyCase{"quick_copy_begun_after", 20 * kMicrosecond, -3000 * kMicrosecond},
                      CopyCase{"quick_copy_begun_long_after", 20 * kMicrosecond, -9000 * kMicrosecond}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BeamTest, ASeamAtRowDOver16Point4MicrosecondsBelow200AndNoneOtherwise) {
  // The 16 ms copy: the seam of a lead D lies at D / 16.4 us (the beam's row
  // takes 63.6 us, the copy's 80: it gains 16.36 us a row, and the row it is
  // on when they meet is new).
  for (int64_t lead_us = 0; lead_us <= 4000; lead_us += 50) {
    Race race;
    race.Copy(lead_us * kMicrosecond, 80 * kMicrosecond);
    const std::optional<Seam> seam = SeamOf(race.Scanned(10));
    ASSERT_TRUE(seam) << lead_us;
    const double at = static_cast<double>(lead_us) / 16.4;
    if (at < kScreenHeight - 1) {
      EXPECT_NEAR(seam->new_rows, at, 1.5) << lead_us;
    } else if (at >= kScreenHeight + 1) {
      EXPECT_EQ(seam->new_rows, kScreenHeight) << lead_us << " us: no seam";
    }
  }
}

TEST(BeamTest, ADacChangeShowsFromTheRowTheBeamIsOn) {
  Page video;
  std::memset(video.bytes, 5, kPictureBytes);
  Dac dac;
  Beam beam(video, dac);
  const int64_t change = Beam::RowTime(3, 120) - 1000;  // the beam is on row 119
  beam.CatchUp(change);
  dac.SetWriteIndex(5);
  dac.WriteData(63);
  dac.WriteData(0);
  dac.WriteData(0);
  // Another change before the beam reads another row is the same band.
  beam.CatchUp(change + 100);
  dac.SetWriteIndex(6);
  dac.WriteData(1);
  beam.CatchUp(Beam::RowTime(3, kScreenHeight - 1));
  const ScannedPicture& picture = beam.picture();
  ASSERT_EQ(picture.palettes.size(), 2u);
  for (int row = 0; row < kScreenHeight; ++row) {
    const Rgb6 colour = picture.PaletteOf(row).entries[5];
    EXPECT_EQ(colour == (Rgb6{63, 0, 0}), row >= 120) << row;
  }
  EXPECT_EQ(picture.palettes[0], DefaultPalette());
  // The next picture has the new palette all the way, and only it.
  beam.CatchUp(Beam::RowTime(4, kScreenHeight - 1));
  EXPECT_TRUE(beam.picture().OnePalette());
  EXPECT_EQ(beam.picture().palettes[0], dac.palette());
}

TEST(BeamTest, UnchangedMemoryAfterALongWaitIsShownWholeAndCountsOnce) {
  Page video;
  Dac dac;
  Beam beam(video, dac);
  const uint64_t start = beam.picture().number;
  beam.CatchUp(Beam::RowTime(2, 50));
  std::memset(video.bytes, 9, kPictureBytes);
  beam.CatchUp(Beam::RowTime(2, kScreenHeight - 1));
  EXPECT_EQ(beam.picture().pixels->bytes[0], 0) << "the rows read before the write";
  EXPECT_EQ(beam.picture().pixels->bytes[kPictureBytes - 1], 9);
  EXPECT_EQ(beam.picture().number, start + 1);
  // A minute later: memory as it is, one picture more.
  beam.CatchUp(60 * kNanosecondsPerSecond);
  EXPECT_EQ(beam.picture().pixels->bytes[0], 9);
  EXPECT_EQ(beam.picture().number, start + 2);
  beam.CatchUp(61 * kNanosecondsPerSecond);
  EXPECT_EQ(beam.picture().number, start + 2) << "the same picture again";
  // A time before the beam's changes nothing.
  video.bytes[0] = 1;
  beam.CatchUp(kNanosecondsPerSecond);
  beam.Restart(61 * kNanosecondsPerSecond);
  EXPECT_EQ(beam.picture().pixels->bytes[0], 1) << "a restart shows memory at once";
}

// The machine: its writes reach the beam in order, charged before they are made.
class MachineBeamTest : public ::testing::Test {
 protected:
  // Passes machine time to `time`, within an empty loop step.
  void PassTo(int64_t time) {
    while (machine.clock().now() + 1500 <= time) machine.EmptyLoopStep();
  }
  Beam& beam() {
    Beam* beam = machine.CurrentFrame().beam;
    EXPECT_NE(beam, nullptr);
    return *beam;
  }
  const ScannedPicture& Scanned(int64_t scan) {
    beam().CatchUp(Beam::RowTime(scan, kScreenHeight - 1));
    return beam().picture();
  }

  TestHost host;
  Machine machine{host};
};

TEST_F(MachineBeamTest, ACopyToTheScreenRacesTheBeam) {
  machine.SetGraphicsMode();
  std::unique_ptr<Page> page = MakePage();
  std::memset(page->bytes, 1, kPictureBytes);
  const int64_t lead = 1500 * kMicrosecond;
  PassTo(5 * kScanOutNanoseconds - lead);
  CopyPage(*page, machine.video());
  const std::optional<Seam> seam = SeamOf(Scanned(5));
  ASSERT_TRUE(seam);
  EXPECT_NEAR(seam->new_rows, static_cast<double>(lead) / 16'400, 1.5);
  EXPECT_EQ(SeamOf(Scanned(6))->new_rows, kScreenHeight);
}

TEST_F(MachineBeamTest, PokesAndPortsReachTheBeamAsTheyHappen) {
  machine.SetGraphicsMode();
  // POKEs into the last row, begun as the beam reads row 100: it reads that row before them.
  PassTo(Beam::RowTime(4, 100));
  machine.SelectVideoSegment();
  for (uint16_t x = 0; x < kScreenWidth; ++x) machine.WriteByte(static_cast<uint16_t>(199 * kScreenWidth + x), 1);
  EXPECT_EQ(Scanned(4).pixels->bytes[199 * kScreenWidth], 1) << "written before the beam came";
  // Colour 1 set as the beam is on row 80 of the next scan.
  PassTo(Beam::RowTime(5, 80));
  machine.OutPort(kDacWriteIndexPort, 1);
  machine.OutPort(kDacDataPort, 10);
  machine.OutPort(kDacDataPort, 20);
  machine.OutPort(kDacDataPort, 30);
  const ScannedPicture& picture = Scanned(5);
  int first_new = kScreenHeight;
  for (int row = kScreenHeight - 1; row >= 0; --row) {
    if (picture.PaletteOf(row).entries[1] == (Rgb6{10, 20, 30})) first_new = row;
  }
  EXPECT_NEAR(first_new, 80, 1);
  EXPECT_EQ(picture.palettes.back().entries[1], (Rgb6{10, 20, 30}));
  // Video memory and the DAC, as --dump and --shot take them, are as written.
  EXPECT_EQ(machine.CurrentFrame().palette->entries[1], (Rgb6{10, 20, 30}));
}

TEST_F(MachineBeamTest, WorkOnAnOrdinaryPageIsChargedBeforeTheBeamCatchesUp) {
  machine.SetGraphicsMode();
  PassTo(Beam::RowTime(4, 50));
  machine.OutPort(kDacWriteIndexPort, 0);
  // A page filled in ordinary memory (a call and 64000 bytes, about 4.8 ms:
  // 75 of the beam's rows) is counted, not yet charged; the colour set after
  // it shows from the row the beam has reached by then, not from row 50.
  std::unique_ptr<Page> page = MakePage();
  FillPage(*page, 1);
  machine.OutPort(kDacDataPort, 10);
  machine.OutPort(kDacDataPort, 20);
  machine.OutPort(kDacDataPort, 30);
  const ScannedPicture& picture = Scanned(4);
  int first_new = kScreenHeight;
  for (int row = kScreenHeight - 1; row >= 0; --row) {
    if (picture.PaletteOf(row).entries[0] != (Rgb6{0, 0, 0})) first_new = row;  // black no more
  }
  EXPECT_NEAR(first_new, 50 + (15'000 + 64000 * 75) / kBeamRowNanoseconds, 2);
}

// The frames rows come from. A copy the beam overtakes mid-way: the rows it
// read after the copy wrote them are the copying frame's, the rows below it
// still the frame before; the next scan shows the copy whole, all of it the
// copying frame's. A frame that rewrites a row unchanged leaves the row's frame.
TEST_F(MachineBeamTest, RowsComeFromTheFrameThatLastChangedThem) {
  host.keys = {KeyForCharacter('a'), KeyForCharacter('b'), KeyForCharacter('c')};
  machine.SetGraphicsMode();
  std::unique_ptr<Page> page = MakePage();
  FillPage(*page, 2);
  CopyPage(*page, machine.video());
  const uint64_t first = machine.frame();
  PassTo(Beam::RowTime(4, kScreenHeight - 1));
  machine.ReadKey();  // the frame ends: the beam read up to here as the first frame's
  const uint64_t copying = machine.frame();
  EXPECT_EQ(copying, first + 1);
  machine.ReadKey();  // nothing changed: the same frame goes on
  EXPECT_EQ(machine.frame(), copying);
  for (uint64_t frame : Scanned(4).frame_of_row) ASSERT_EQ(frame, first);

  FillPage(*page, 1);
  PassTo(6 * kScanOutNanoseconds - 1500 * kMicrosecond);
  CopyPage(*page, machine.video());
  const ScannedPicture& raced = Scanned(6);
  int new_rows = 0;  // rows of colour 1 on top, of colour 2 below
  while (new_rows < kScreenHeight && raced.pixels->bytes[new_rows * kScreenWidth] == 1) ++new_rows;
  ASSERT_GT(new_rows, 50);
  ASSERT_LT(new_rows, 150);
  ASSERT_EQ(raced.pixels->bytes[kPictureBytes - 1], 2);
  for (int row = 0; row < kScreenHeight; ++row)
    EXPECT_EQ(raced.frame_of_row[row], row < new_rows ? copying : first) << row;
  for (uint64_t frame : Scanned(7).frame_of_row) ASSERT_EQ(frame, copying);

  // The next frame writes the same page again, and changes only row 150 on.
  machine.ReadKey();
  const uint64_t rewriting = machine.frame();
  CopyPage(*page, machine.video());
  HLine(machine.video(), 0, 319, 150, 3);
  const ScannedPicture& rewritten = Scanned(9);
  for (int row = 0; row < kScreenHeight; ++row)
    EXPECT_EQ(rewritten.frame_of_row[row], row == 150 ? rewriting : copying) << row;
}

TEST(BeamTest, TheLineOfAMomentAgreesWithTheRowTimes) {
  for (int64_t scan : {0, 1, 7000}) {
    const int64_t start = scan * kScanOutNanoseconds;
    EXPECT_EQ(Beam::LineAt(start), 0);
    EXPECT_EQ(Beam::LineAt(start + kScanOutNanoseconds - 1), Beam::kLines - 1);
    for (int row : {1, 100, kScreenHeight - 1}) {
      EXPECT_EQ(Beam::LineAt(Beam::RowTime(scan, row)), 2 * row) << scan << ", " << row;
      EXPECT_EQ(Beam::LineAt(Beam::RowTime(scan, row) - 1), 2 * row - 1) << scan << ", " << row;
    }
    EXPECT_EQ(Beam::LineAt(start + (kScanOutNanoseconds * Beam::kVisibleLines + Beam::kLines - 1) / Beam::kLines),
              Beam::kVisibleLines)
        << "the blank's first moment";
  }
}

TEST(MachineBeamHeadlessTest, AHostThatShowsNoPicturesRunsNoBeam) {
  struct NoPictures : TestHost {
    bool ShowsPictures() const override { return false; }
  } host;
  Machine machine(host);
  machine.SetGraphicsMode();
  EXPECT_EQ(machine.CurrentFrame().beam, nullptr);
  EXPECT_NE(machine.CurrentFrame().video, nullptr);
}

}  // namespace
}  // namespace platform
