/*
 * Writes a run's pictures to files and, with `keep_`, also holds their raw bytes in memory. AtWait
 * and AtEnd both number pictures through Shot, so the final one continues the sequence of the
 * waits. AtEnd then handles the single dump and PNG, from the last frame alone.
 */
#include "platform/host/picture_outputs.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/host/picture_files.h"

namespace platform::host {

void PictureOutputs::Shot(const Frame& frame) {
  if (!IsDisplayPicture(frame)) return;  // text mode or a form: nothing to write, the number is not used
  std::vector<uint8_t> raw = RawPicture(frame);
  if (!options_.shots.empty()) {
    std::filesystem::path folder = options_.shots;
    std::error_code ec;
    // A folder that already exists is no error here, so this can run again for each shot.
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot make the folder " + folder.string() + ": " + ec.message());
    char stem[16];
    // Shot 7 becomes 007.png and 007.raw; from 1000 on the name simply grows longer.
    std::snprintf(stem, sizeof stem, "%03d", next_shot_);
    WritePng(folder / (std::string(stem) + ".png"), frame);
    WriteBytes(folder / (std::string(stem) + ".raw"), raw);
  }
  ++next_shot_;
  if (keep_) shots_.push_back(std::move(raw));
}

void PictureOutputs::AtWait(const Frame& shown) {
  if (keep_ || !options_.shots.empty()) Shot(shown);
}

void PictureOutputs::AtEnd(const Frame& last, const std::string& program_name, std::ostream& err) {
  if (!IsDisplayPicture(last)) {
    std::string unwritten;
    for (const std::string* file : {&options_.shot, &options_.dump}) {
      if (!file->empty()) unwritten += (unwritten.empty() ? "" : ", ") + *file;
    }
    if (!unwritten.empty())
      err << program_name << ": no picture was shown, not written: " << unwritten << '\n';
    return;
  }
  if (keep_ || !options_.shots.empty()) Shot(last);
  if (keep_ || !options_.dump.empty()) {
    std::vector<uint8_t> raw = RawPicture(last);
    if (!options_.dump.empty()) WriteBytes(options_.dump, raw);
    // Moved only after the file is written, since the move empties `raw`.
    if (keep_) dump_ = std::move(raw);
  }
  if (!options_.shot.empty()) WritePng(options_.shot, last);
}

}  // namespace platform::host
