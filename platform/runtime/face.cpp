#include "platform/runtime/face.h"

namespace platform {

void DrawFace(Runtime& rt) {
  rt.Circle(8, 8, 8, 14);
  rt.Circle(6, 6, 2, 14);
  rt.Circle(10, 6, 2, 14);
  rt.FloodFill(6, 6, 15, 14);  // the eyes white
  rt.FloodFill(10, 6, 15, 14);
  rt.FloodFill(8, 8, 14, 14);  // the face yellow around them
  rt.Line(6, 12, 11, 12, 16);  // the mouth
  rt.Circle(6, 6, 2, 16);      // the eye rims
  rt.Circle(10, 6, 2, 16);
  rt.Pixel(7, 7, 16);  // the pupils
  rt.Pixel(9, 7, 16);
}

}  // namespace platform
