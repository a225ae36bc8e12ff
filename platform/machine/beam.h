// The display's beam in the 256-colour mode: what a scan-out shows is what the
// beam read as it went, row by row, from video memory and the DAC.
//
// The mode scans 449 lines 70 times a second, each kScanOutNanoseconds / 449
// (about 31.8 us): 400 visible lines, pixel row r on lines 2r and 2r + 1,
// then 49 lines of blank. Scan n starts at n * kScanOutNanoseconds on the
// machine's clock, so the beam's place is a function of that clock alone.
// A pixel row is read when the beam reaches its first line: what video memory
// and the DAC hold at that moment is what the row shows for the whole scan. A
// write charged from that very moment on comes after the read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/short_names.h"
#include "platform/machine/dac.h"
#include "platform/machine/frame.h"
#include "platform/machine/machine_clock.h"

namespace platform {

// One scanned-out picture: each row's palette indices, and the palette the
// DAC held when the beam read that row. Most pictures have one palette; a
// DAC changed while the beam was on the visible lines gives more, in bands.
struct ScannedPicture {
  std::unique_ptr<Page> pixels = std::make_unique<Page>();  // the first 64000 bytes, row by row
  std::vector<Palette> palettes;                         // at least one; each differs from the one before
  std::array<uint8_t, kScreenHeight> palette_of_row{};  // an index into `palettes`, never decreasing
  // The program's frame (Machine::frame) each row came from: the frame when
  // the beam read the row if its bytes differ from the same row of the
  // picture before, else the frame that row had there. 0: never drawn.
  std::array<uint64_t, kScreenHeight> frame_of_row{};
  // Counts up whenever a completed picture differs from the one before it.
  uint64_t number = 0;

  const Palette& PaletteOf(int row) const { return palettes[palette_of_row[row]]; }
  bool OnePalette() const { return palettes.size() == 1; }
};

class Beam {
 public:
  static constexpr int kLines = 449;
  static constexpr int kVisibleLines = 2 * kScreenHeight;

  // The machine time at which scan `scan` reads pixel row `row`.
  static constexpr int64_t RowTime(int64_t scan, int row) {
    return scan * kScanOutNanoseconds + int64_t{2} * row * kScanOutNanoseconds / kLines;
  }

  // The line (0 to kLines - 1) the beam is on at machine time `time`: pixel
  // row line / 2 below kVisibleLines, the blank from there on. Line 2r starts
  // at RowTime(scan, r).
  static constexpr int LineAt(int64_t time) {
    const int64_t into_scan = time % kScanOutNanoseconds;
    return static_cast<int>((kLines * (into_scan + 1) - 1) / kScanOutNanoseconds);
  }

  // The beam reads `video` and `dac`, which outlive it, and takes the number
  // of the program's frame from `frame` (outliving it too; none: frame 0).
  Beam(const Page& video, const Dac& dac, const uint64_t* frame = nullptr);
  Beam(const Beam&) = delete;
  Beam& operator=(const Beam&) = delete;

  // The beam moves on to machine time `time`: every row it reaches up to
  // then (at `time` included) is read from video memory and the DAC as they
  // are now. An earlier time than the last changes nothing. Called before
  // each write to video memory or the DAC, and by a host before it takes the
  // picture shown at `time`.
  void CatchUp(int64_t time) {
    if (time >= next_row_time_) Scan(time);
  }

  // The display starts again at `time` (a mode switch): the picture shown,
  // and the rows of the current scan already passed, are video memory and the
  // DAC as they are now.
  void Restart(int64_t time);

  // The last picture the beam completed.
  const ScannedPicture& picture() const { return *completed_; }

 private:
  void Scan(int64_t time);
  void ReadRow(int row);
  void CompleteScan();
  // Reads every row of the building picture at once, as a whole scan of unchanged memory does.
  void ReadAllRows();

  uint64_t FrameNow() const { return frame_ ? *frame_ : 0; }
  // The frame row `row` of the building picture came from: `frame` if it was
  // just read with other bytes than the picture before had there, else that picture's.
  uint64_t FrameOfRow(int row, uint64_t frame) const;

  const Page& video_;
  const Dac& dac_;
  const uint64_t* frame_;
  std::unique_ptr<ScannedPicture> building_ = std::make_unique<ScannedPicture>();
  std::unique_ptr<ScannedPicture> completed_ = std::make_unique<ScannedPicture>();
  int64_t scan_ = 0;               // the scan being read
  int row_ = 0;                    // the next row it reads
  int64_t next_row_time_ = 0;      // when it does
  uint64_t palette_changes_ = 0;   // the DAC's count of changes when its palette was last taken
};

// What the beam shows once it has passed every row with nothing written
// meanwhile (a program waiting for a key).
inline Frame AsInVideoMemory(Frame frame) {
  frame.beam = nullptr;
  return frame;
}

}  // namespace platform
