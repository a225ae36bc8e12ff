// Bitmap files for the windowed system, read with SDL's loader.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/forms/surface.h"

namespace platform::host {

// Reads a bitmap file with SDL (the windowed system's BitmapReader): every
// bitmap format SDL reads, converted to 16 bits a pixel; nothing for a file it
// cannot read. Needs no SDL initialisation. A file whose header declares more
// than kMaxBitmapSide pixels a side is not read at all.
std::optional<forms::Surface> ReadSdlBitmap(const std::filesystem::path& file);

// The largest width or height of a bitmap file taken: far past any picture a
// program shows (the largest screen is 640 x 480), small enough that loading
// the largest (32 MiB at 16 bits a pixel) stays quick.
inline constexpr int kMaxBitmapSide = 4096;

}  // namespace platform::host
