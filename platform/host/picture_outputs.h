// What --shot, --dump and --shots write, and when.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/options.h"
#include "platform/machine/frame.h"

namespace platform::host {

class PictureOutputs {
 public:
  // `keep`: also keep the raw pictures in memory (for runs inside a test).
  PictureOutputs(const Options& options, bool keep) : options_(options), keep_(keep) {}

  // A wait for a key: with --shots, the next numbered PNG and raw picture of
  // what is shown, if it is a picture of the display (not text mode, not a
  // form). Throws std::runtime_error when a file cannot be written.
  void AtWait(const Frame& shown);

  // The end of the run: --shots once more, --dump and --shot of the last
  // picture shown in a graphics mode (or on an exclusive display). When there
  // is none, writes nothing and says so on `err`. Throws std::runtime_error when a file cannot be written.
  void AtEnd(const Frame& last, const std::string& program_name, std::ostream& err);

  const std::vector<uint8_t>& dump() const { return dump_; }
  const std::vector<std::vector<uint8_t>>& shots() const { return shots_; }

 private:
  void Shot(const Frame& frame);

  const Options& options_;
  bool keep_;
  int next_shot_ = 0;
  std::vector<uint8_t> dump_;
  std::vector<std::vector<uint8_t>> shots_;
};

}  // namespace platform::host
