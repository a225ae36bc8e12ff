#include "platform/host/formats/picture_outputs.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "platform/host/formats/picture_files.h"

namespace platform::host {

void PictureOutputs::Shot(const Frame& frame) {
  if (!IsDisplayPicture(frame)) return;  // text mode or a form: nothing to write, the number is not used
  std::vector<uint8_t> raw = RawPicture(frame);
  if (!options_.shots.empty() && !shots_failed_) {
    try {
      // The folder itself only: the options checked that the one it is in exists.
      std::filesystem::path folder = options_.shots;
      std::error_code ec;
      std::filesystem::create_directory(folder, ec);
      if (ec) throw std::runtime_error("cannot make the folder " + folder.string() + ": " + ec.message());
      char stem[16];
      std::snprintf(stem, sizeof stem, "%03d", next_shot_);
      WritePng(folder / (std::string(stem) + ".png"), frame);
      WriteBytes(folder / (std::string(stem) + ".raw"), raw);
    } catch (const std::runtime_error&) {
      shots_failed_ = true;  // reported once, by whoever catches this
      throw;
    }
  }
  ++next_shot_;
  if (keep_) shots_.push_back(std::move(raw));
}

void PictureOutputs::Presented(const Frame& shown) {
  if (IsDisplayPicture(shown)) {
    on_display_ = shown;
    return;
  }
  if (!IsDisplayPicture(on_display_)) return;
  // Leaving the display: its memory is still the picture, so it is copied now.
  kept_frame_ = on_display_;
  kept_frame_.title = {};
  if (on_display_.kind == FrameKind::kIndexed) {
    if (!kept_video_) kept_video_ = std::make_unique<Page>();
    *kept_video_ = *on_display_.video;
    kept_palette_ = *on_display_.palette;
    kept_frame_.video = kept_video_.get();
    kept_frame_.palette = &kept_palette_;
  } else {
    kept_surface_.assign(on_display_.rgb565,
                         on_display_.rgb565 + static_cast<std::size_t>(on_display_.width) * on_display_.height);
    kept_frame_.rgb565 = kept_surface_.data();
  }
  on_display_ = Frame{};
}

Frame PictureOutputs::LastDisplayPicture(const Frame& shown) const {
  if (IsDisplayPicture(shown)) return shown;
  return kept_frame_;  // a text frame until a display picture was kept
}

void PictureOutputs::AtWait(const Frame& shown) {
  if (keep_ || !options_.shots.empty()) Shot(shown);
}

std::vector<std::string> PictureOutputs::AtEnd(const Frame& last, const std::string& program_name) {
  std::vector<std::string> failures;
  if (!IsDisplayPicture(last)) {
    std::string unwritten;
    for (const std::string* file : {&options_.shot, &options_.dump}) {
      if (!file->empty()) unwritten += (unwritten.empty() ? "" : ", ") + *file;
    }
    if (!unwritten.empty()) failures.push_back(program_name + ": no picture was shown, not written: " + unwritten);
    return failures;
  }
  // Each output is tried, whatever became of the one before.
  const auto attempt = [&](const std::function<void()>& write) {
    try {
      write();
    } catch (const std::runtime_error& error) {
      failures.push_back(program_name + ": " + error.what());
    }
  };
  if (keep_ || !options_.shots.empty()) attempt([&] { Shot(last); });
  if (keep_ || !options_.dump.empty()) {
    std::vector<uint8_t> raw = RawPicture(last);
    if (!options_.dump.empty()) attempt([&] { WriteBytes(options_.dump, raw); });
    if (keep_) dump_ = std::move(raw);
  }
  if (!options_.shot.empty()) attempt([&] { WritePng(options_.shot, last); });
  return failures;
}

}  // namespace platform::host
