#include "platform/machine/made_segments.h"

#include <algorithm>
#include <new>
#include <utility>

namespace platform {

namespace {

std::unique_ptr<Segment> CopyOf(const Segment& segment) {
  auto copy = std::make_unique<Segment>();  // the machine's own memory, not listed
  *copy = segment;
  return copy;
}

}  // namespace

void MadeSegments::Made(const Segment& segment, bool is_page) {
  live_.push_back({&segment, is_page, ++made_});
}

void MadeSegments::Going(const Segment& segment) {
  const auto it = std::find_if(live_.begin(), live_.end(), [&](const MadeSegment& m) { return m.memory == &segment; });
  if (it == live_.end()) return;  // not one of the program's
  // Going runs in a destructor: a copy that cannot be made is left out rather than thrown.
  if (keep_copies_) {
    try {
      gone_.push_back({it->is_page, it->number, CopyOf(segment)});
    } catch (const std::bad_alloc&) {
    }
  }
  live_.erase(it);
}

std::vector<KeptSegment> MadeSegments::TakeCopies() {
  std::vector<KeptSegment> copies = std::move(gone_);
  gone_.clear();
  for (const MadeSegment& live : live_) copies.push_back({live.is_page, live.number, CopyOf(*live.memory)});
  std::sort(copies.begin(), copies.end(), [](const KeptSegment& a, const KeptSegment& b) { return a.number < b.number; });
  return copies;
}

}  // namespace platform
