// Bitmap files for the windowed system, read with SDL's loader.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/forms/surface.h"
#include "platform/host/formats/bitmap_file.h"

namespace platform::host {

// Reads a bitmap file with SDL (the windowed system's BitmapReader): every
// bitmap format SDL reads, converted to 16 bits a pixel; nothing for a file it
// cannot read. Needs no SDL initialisation. A file whose header declares more
// than kMaxBitmapSide pixels a side is not read at all.
std::optional<forms::Surface> ReadSdlBitmap(const std::filesystem::path& file);

}  // namespace platform::host
