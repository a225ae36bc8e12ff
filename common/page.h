// Pages, segments and blocks: the memory the programs draw in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/thread_attachment.h"

namespace pagelib {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kPictureBytes = 64000;   // 320 x 200, one byte a pixel
inline constexpr std::size_t kSegmentBytes = 65536;   // every 16-bit offset lies inside

struct Segment;

// Whoever lists the pages and block buffers made on this thread (the machine,
// for the program it runs) attaches a watch from construction to destruction
// (SegmentWatchAttachment): MakePage and MakeBlockBuffer tell the newest watch
// what they made, and a segment that goes tells every watch attached, so that
// no list keeps a pointer to memory let go. With none attached each is one
// load and one test.
class SegmentWatch {
 public:
  virtual void Made(const Segment& segment, bool is_page) = 0;
  // `segment` is going; its bytes are still there.
  virtual void Going(const Segment& segment) = 0;

 protected:
  ~SegmentWatch() = default;
};

class SegmentWatchAttachment : public ThreadAttachment<SegmentWatchAttachment> {
 public:
  explicit SegmentWatchAttachment(SegmentWatch& watch) : watch_(&watch) {}
  SegmentWatch& watch() const { return *watch_; }

 private:
  SegmentWatch* watch_;
};

// A 64 KiB segment of memory. Offsets are 16-bit, so whatever offset a caller
// computes, it names a byte of this segment and nothing else. Zero-filled when
// made; 4096-byte aligned so that copies between segments run at full speed.
struct alignas(4096) Segment {
  uint8_t bytes[kSegmentBytes] = {};

  ~Segment() {
    for (SegmentWatchAttachment* a = SegmentWatchAttachment::newest(); a; a = a->older()) a->watch().Going(*this);
  }

  uint8_t& operator[](uint16_t offset) { return bytes[offset]; }
  const uint8_t& operator[](uint16_t offset) const { return bytes[offset]; }
};

// A page: a segment whose first 64000 bytes are a 320 x 200 picture,
// pixel (x, y) at offset 320 * y + x. The screen is one of them.
struct Page : Segment {};

// A byte buffer that holds blocks at offsets the program chooses. A distinct
// type, so a page cannot be passed where a block buffer is meant.
struct BlockBuffer : Segment {};

// The block format: width byte, height byte, then width * height pixels row by
// row from the top, each row from left to right.
inline constexpr std::size_t BlockBytes(int width, int height) {
  return 2 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Pages and buffers are allocated once, zero-filled, and kept for the whole
// run. These are a program's own: the watch attached lists them (a machine
// shows them as the program's pages). Memory a machine or a host makes for
// itself (video memory, the beam's pictures, a host's copies of the screen)
// is made with std::make_unique directly, so that it is not listed.
inline std::unique_ptr<Page> MakePage() {
  auto page = std::make_unique<Page>();
  if (SegmentWatchAttachment* a = SegmentWatchAttachment::newest()) a->watch().Made(*page, /*is_page=*/true);
  return page;
}
inline std::unique_ptr<BlockBuffer> MakeBlockBuffer() {
  auto buffer = std::make_unique<BlockBuffer>();
  if (SegmentWatchAttachment* a = SegmentWatchAttachment::newest()) a->watch().Made(*buffer, /*is_page=*/false);
  return buffer;
}

}  // namespace pagelib
