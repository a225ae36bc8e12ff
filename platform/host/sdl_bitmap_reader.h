// Bitmap files for the windowed system, read with SDL's loader.
#pragma once

namespace platform::host {

// Makes platform::forms::LoadPicture read bitmap files with SDL: every bitmap
// format SDL reads, converted to 16 bits a pixel. Needs no SDL initialisation.
// A file whose header declares more than kMaxBitmapSide pixels a side is not
// read at all and so is refused as "Bad file format".
void UseSdlBitmapReader();

// The largest width or height of a bitmap file taken: far past any picture a
// program shows (the largest screen is 640 x 480), small enough that loading
// the largest (32 MiB at 16 bits a pixel) stays quick.
inline constexpr int kMaxBitmapSide = 4096;

}  // namespace platform::host
