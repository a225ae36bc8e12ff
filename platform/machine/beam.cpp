/*
 * Reads video memory and the DAC into a building picture as machine time passes, and swaps it with
 * the completed one after the last row. CatchUp enters Scan only once next_row_time_ is due, so a
 * path that moves row_ or scan_ must set that time again. The completed picture is also the
 * reference for the row frames and the picture number.
 */
#include "platform/machine/beam.h"

#include <cstring>

namespace platform {

Beam::Beam(const Page& video, const Dac& dac, const uint64_t* frame) : video_(video), dac_(dac), frame_(frame) {
  building_->palettes.reserve(kScreenHeight);
  completed_->palettes.reserve(kScreenHeight);
  Restart(0);
}

void Beam::Restart(int64_t time) {
  ReadAllRows();
  scan_ = time / kScanOutNanoseconds;
  CompleteScan();
  // The rows of this scan up to `time` are passed already: the same memory.
  scan_ = time / kScanOutNanoseconds;
  // CompleteScan swapped the pictures, so the building one is filled again for the rows already
  // passed.
  ReadAllRows();
  row_ = 0;
  while (row_ < kScreenHeight && RowTime(scan_, row_) <= time) ++row_;
  if (row_ == kScreenHeight) {
    CompleteScan();
  } else {
    next_row_time_ = RowTime(scan_, row_);
  }
}

void Beam::Scan(int64_t time) {
  static constexpr int64_t kLastRowOffset = RowTime(0, kScreenHeight - 1);
  while (next_row_time_ <= time) {
    if (row_ == 0 && RowTime(scan_, kScreenHeight - 1) <= time) {
      // This scan and the whole ones after it up to `time` read unchanged
      // memory: only the last of them is shown, all its rows read at once.
      scan_ = (time - kLastRowOffset) / kScanOutNanoseconds;
      ReadAllRows();
      CompleteScan();
      // Rows of the next scan may be due too. From scan 3, row 0, to RowTime(7, 60), scan 6 is
      // read whole, then rows 0 to 60 of scan 7 singly.
      continue;
    }
    ReadRow(row_);
    if (++row_ == kScreenHeight) {
      CompleteScan();
    } else {
      next_row_time_ = RowTime(scan_, row_);
    }
  }
}

void Beam::ReadRow(int row) {
  std::memcpy(building_->pixels->bytes + row * kScreenWidth, video_.bytes + row * kScreenWidth, kScreenWidth);
  // Compares the bytes just copied, so it has to follow the memcpy.
  building_->frame_of_row[row] = FrameOfRow(row, FrameNow());
  std::vector<Palette>& palettes = building_->palettes;
  if (row == 0) {
    palettes.assign(1, dac_.palette());
    palette_changes_ = dac_.changes();
  } else if (dac_.changes() != palette_changes_) {
    palette_changes_ = dac_.changes();
    // A moved count alone starts no band: colours set and set back between two rows leave the
    // palette equal to the last.
    if (dac_.palette() != palettes.back()) palettes.push_back(dac_.palette());
  }
  building_->palette_of_row[row] = static_cast<uint8_t>(palettes.size() - 1);
}

uint64_t Beam::FrameOfRow(int row, uint64_t frame) const {
  const std::size_t at = static_cast<std::size_t>(row) * kScreenWidth;
  const bool changed = std::memcmp(building_->pixels->bytes + at, completed_->pixels->bytes + at, kScreenWidth) != 0;
  return changed ? frame : completed_->frame_of_row[row];
}

void Beam::ReadAllRows() {
  std::memcpy(building_->pixels->bytes, video_.bytes, kPictureBytes);
  const uint64_t frame = FrameNow();
  for (int row = 0; row < kScreenHeight; ++row) building_->frame_of_row[row] = FrameOfRow(row, frame);
  building_->palettes.assign(1, dac_.palette());
  building_->palette_of_row.fill(0);
  palette_changes_ = dac_.changes();
}

void Beam::CompleteScan() {
  const bool same = building_->palettes == completed_->palettes &&
                    building_->palette_of_row == completed_->palette_of_row &&
                    std::memcmp(building_->pixels->bytes, completed_->pixels->bytes, kPictureBytes) == 0;
  building_->number = completed_->number + (same ? 0 : 1);
  // The older picture becomes the building one, its rows stale until they are read over.
  std::swap(building_, completed_);
  ++scan_;
  row_ = 0;
  next_row_time_ = RowTime(scan_, 0);
}

}  // namespace platform
