// The pages and block buffers a program has made (MakePage, MakeBlockBuffer),
// as a machine lists them while the program runs, and on request a copy of
// each as it was when the program let it go.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/short_names.h"

namespace platform {

struct MadeSegment {
  const Segment* memory;
  bool is_page;  // a Page; else a BlockBuffer
  int number;    // from 1, in the order made
};

// A made segment's bytes at the moment it went, or at the moment asked.
struct KeptSegment {
  bool is_page;
  int number;
  std::unique_ptr<Segment> bytes;
};

// Attached to the thread from construction to destruction.
class MadeSegments : private SegmentWatch {
 public:
  MadeSegments() = default;
  MadeSegments(const MadeSegments&) = delete;
  MadeSegments& operator=(const MadeSegments&) = delete;

  // Those made and not let go, in the order made.
  const std::vector<MadeSegment>& live() const { return live_; }

  // From now on each segment that goes is copied first.
  void KeepCopies() { keep_copies_ = true; }
  // In the order made: those that went since KeepCopies, as they were then
  // (taken from here), and those still there, as they are now.
  std::vector<KeptSegment> TakeCopies();

 private:
  void Made(const Segment& segment, bool is_page) override;
  void Going(const Segment& segment) override;

  std::vector<MadeSegment> live_;
  std::vector<KeptSegment> gone_;  // in the order they went
  int made_ = 0;
  bool keep_copies_ = false;
  SegmentWatchAttachment attached_{*this};  // last: attached once the lists are there
};

}  // namespace platform
