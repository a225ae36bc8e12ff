// The face sprite three of the DOS programs draw at the top-left of the screen
// and then take as a 17 x 17 block.
#pragma once

#include "platform/runtime/runtime.h"

namespace platform {

// Draws the face inside the square (0, 0)-(16, 16): a yellow disc (colour 14)
// with white eyes (15), black (16) eye rims, pupils and mouth. The pixels
// around it in the square's corners are left as they were.
void DrawFace(Runtime& rt);

}  // namespace platform
