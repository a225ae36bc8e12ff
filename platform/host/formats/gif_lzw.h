// GIF's LZW compression of an image's pixels, as the image data of the file
// holds it (after its code size byte): variable-length codes from code_size + 1
// bits up to 12, packed least significant bit first, in blocks of at most 255
// bytes each led by its length; no terminating empty block.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::host {

// What the encoder does when its table of 4096 codes is full: start a new
// table (a clear code, as most encoders do), or go on with the full one (no
// new codes), which suits pictures that repeat what came before (tiles).
enum class FullTable { kClear, kKeep };

// Every pixel must be below 2^code_size; code_size is 2 to 8.
std::vector<uint8_t> GifLzw(const std::vector<uint8_t>& pixels, int code_size, FullTable full);

}  // namespace platform::host
