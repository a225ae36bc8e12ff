// What --shot, --dump and --shots write, and when.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/short_names.h"
#include "platform/host/options/options.h"
#include "platform/machine/frame.h"

namespace platform::host {

class PictureOutputs {
 public:
  // `keep`: also keep the raw pictures in memory (for runs inside a test).
  PictureOutputs(const Options& options, bool keep) : options_(options), keep_(keep) {}

  // A wait for a key: with --shots, the next numbered PNG and raw picture of
  // what is shown, if it is a picture of the display (not text mode, not a
  // form). Throws std::runtime_error when a file cannot be written; after
  // that --shots writes nothing more.
  void AtWait(const Frame& shown);

  // A picture presented (a mode switch, a flip, a form, text mode). The last
  // picture of the display (the 256-colour mode or an exclusive display mode,
  // not a form) is kept when the program leaves it, while its memory is still
  // there, so that the end can write it.
  void Presented(const Frame& shown);

  // The picture the end writes: the one shown now if it is a picture of the
  // display, else the last one kept; a text frame when there was none.
  Frame LastDisplayPicture(const Frame& shown) const;

  // The end of the run: --shots once more (unless a shot failed before),
  // --dump and --shot of the last picture of the display (LastDisplayPicture).
  // Each is tried; returns a line for each not written ("program: reason"):
  // one for all when there is no picture to write.
  std::vector<std::string> AtEnd(const Frame& last, const std::string& program_name);

  const std::vector<uint8_t>& dump() const { return dump_; }
  const std::vector<std::vector<uint8_t>>& shots() const { return shots_; }

 private:
  void Shot(const Frame& frame);

  const Options& options_;
  bool keep_;
  Frame on_display_;                  // the display picture shown last, while it is shown
  // The display picture kept when the program left it; text before that.
  Frame kept_frame_;
  std::unique_ptr<Page> kept_video_;
  Palette kept_palette_;
  std::vector<uint16_t> kept_surface_;
  int next_shot_ = 0;
  bool shots_failed_ = false;
  std::vector<uint8_t> dump_;
  std::vector<std::vector<uint8_t>> shots_;
};

}  // namespace platform::host
