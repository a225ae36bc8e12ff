// Bitmap files for the windowed system without SDL (the browser build's
// reader), and the header check both readers make before reading a picture.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/forms/surface.h"

namespace platform::host {

// The largest width or height of a bitmap file taken: far past any picture a
// program shows (the largest screen is 640 x 480), small enough that loading
// the largest (32 MiB at 16 bits a pixel) stays quick.
inline constexpr int kMaxBitmapSide = 4096;

// Whether the file starts as a bitmap whose header declares a picture of at
// most kMaxBitmapSide pixels a side (the OS/2 header's 16-bit sizes or the
// Windows headers' 32-bit ones, a negative height meaning top down).
bool BitmapHeaderFits(const std::filesystem::path& file);

// Reads an uncompressed bitmap of 8 bits a pixel (with its colour table), 24
// or 32 bits a pixel, with a Windows header, into 16 bits a pixel as SDL's
// conversion does (each component's top bits); nothing for any other file.
std::optional<forms::Surface> ReadBitmapFile(const std::filesystem::path& file);

}  // namespace platform::host
