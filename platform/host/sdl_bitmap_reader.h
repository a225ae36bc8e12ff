// Bitmap files for the windowed system, read with SDL's loader.
#pragma once

namespace platform::host {

// Makes platform::forms::LoadPicture read bitmap files with SDL: every bitmap
// format SDL reads, converted to 16 bits a pixel. Needs no SDL initialisation.
void UseSdlBitmapReader();

}  // namespace platform::host
