// Pages, segments and blocks: the memory the programs draw in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pagelib {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kPictureBytes = 64000;   // 320 x 200, one byte a pixel
inline constexpr std::size_t kSegmentBytes = 65536;   // every 16-bit offset lies inside

// A 64 KiB segment of memory. Offsets are 16-bit, so whatever offset a caller
// computes, it names a byte of this segment and nothing else. Zero-filled when
// made; 4096-byte aligned so that copies between segments run at full speed.
struct alignas(4096) Segment {
  uint8_t bytes[kSegmentBytes] = {};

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

// Pages and buffers are allocated once, zero-filled, and kept for the whole run.
inline std::unique_ptr<Page> MakePage() { return std::make_unique<Page>(); }
inline std::unique_ptr<BlockBuffer> MakeBlockBuffer() { return std::make_unique<BlockBuffer>(); }

}  // namespace pagelib
