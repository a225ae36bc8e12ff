// For tests and the picture fuzz target: SDL 2's bitmap loader and its
// conversion to 16 bits a pixel, which the windowed system's own reader
// (platform/forms/bitmap_file.h) gives the same pictures as.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/forms/surface.h"

namespace test_support {

// The picture SDL_LoadBMP reads from the file, converted to 5-6-5; nothing
// for a file it refuses or whose header declares more than
// platform::forms::kMaxBitmapSide pixels a side (which is not loaded at all).
std::optional<platform::forms::Surface> ReadBitmapWithSdl(const std::filesystem::path& file);

}  // namespace test_support
