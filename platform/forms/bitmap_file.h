// Bitmap files of the windowed system: the one reader every host uses.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/forms/surface.h"

namespace platform::forms {

// The largest width or height of a bitmap file taken: far past any picture a
// program shows (the largest screen is 640 x 480), small enough that loading
// the largest (64 MiB at 32 bits a pixel) stays quick.
inline constexpr int kMaxBitmapSide = 4096;

// Whether the file starts as a bitmap whose header declares a picture of at
// most kMaxBitmapSide pixels a side (the OS/2 header's 16-bit sizes or the
// Windows headers' 32-bit ones, a negative height meaning top down).
bool BitmapHeaderFits(const std::filesystem::path& file);

// Reads a bitmap file into 16 bits a pixel (5-6-5), as SDL 2's loader and its
// conversion to that format read it: 1, 2, 4 and 8 bits a pixel with a colour
// table, 12, 15, 16, 24 and 32 bits a pixel (the default masks, or the bit
// fields of the header when they are those of a known layout), run-length
// encoded 4 and 8 bits, the 12-byte OS/2 header (3-byte colour table entries)
// and rows stored top down. A component of fewer than 8 bits becomes 8 bits
// as SDL widens it, then keeps its top bits. Nothing for any other file, a
// file cut short, or one past kMaxBitmapSide.
std::optional<Surface> ReadBitmapFile(const std::filesystem::path& file);

}  // namespace platform::forms
