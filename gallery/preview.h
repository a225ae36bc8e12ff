// A recorded preview: an animated GIF decoded into pictures fitted to the
// gallery's preview box, played in a loop.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/forms/surface.h"

namespace gallery {

class Preview {
 public:
  // How long the preview holds a picture at which the program waited for a
  // key, and its last: as a user would look at it. Every other picture is
  // shown as long as the recording gives it.
  static constexpr double kHeldSeconds = 2.0;

  // How the pictures are fitted into the box: at 4:3, as the PC's monitor and
  // the window show every picture of a program (a preview), or at the shape of
  // their pixels (a recording of the gallery's own picture).
  enum class Shape { kMonitor, kPixels };

  // Decodes the GIF and fits every picture into width x height (nearest
  // neighbour, at the shape asked for, whole multiples where they fit). The
  // pictures the recording marks as waits for a key, and the last, last
  // kHeldSeconds. Nothing, with `error` set to a short reason, when the file
  // cannot be read or is no GIF, when an image lies outside the screen, or
  // when the file asks for more images, pixels or memory than a preview is
  // allowed (checked before decoding).
  static std::optional<Preview> Load(const std::string& path, int width, int height, std::string& error,
                                     Shape shape = Shape::kMonitor);

  int frame_count() const { return static_cast<int>(frames_.size()); }
  const platform::forms::Surface& frame(int index) const { return frames_[index].picture; }
  double frame_seconds(int index) const { return frames_[index].seconds; }
  // The program waited for a key at this picture (the recording says so).
  bool waits(int index) const { return frames_[index].waits; }
  // One pass through all pictures.
  double length() const { return length_; }
  // The picture shown `seconds` after the preview started (in a loop).
  int FrameAt(double seconds) const;

 private:
  struct Frame {
    platform::forms::Surface picture;
    double seconds = 0;
    bool waits = false;
  };
  std::vector<Frame> frames_;
  double length_ = 0;
};

}  // namespace gallery
