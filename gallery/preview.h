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
  // How long the preview holds a picture the program waited on.
  static constexpr double kStillSeconds = 1.5;

  // Decodes the GIF and fits every picture into width x height (nearest
  // neighbour, the aspect kept, whole multiples where they fit). The first
  // `still_frames` pictures last at least kStillSeconds. Nothing, with `error`
  // set to a short reason, when the file cannot be read or is no GIF, when an
  // image lies outside the screen, or when the file asks for more images,
  // pixels or memory than a preview is allowed (checked before decoding).
  static std::optional<Preview> Load(const std::string& path, int width, int height, int still_frames,
                                     std::string& error);

  int frame_count() const { return static_cast<int>(frames_.size()); }
  const platform::forms::Surface& frame(int index) const { return frames_[index].picture; }
  double frame_seconds(int index) const { return frames_[index].seconds; }
  // One pass through all pictures.
  double length() const { return length_; }
  // The picture shown `seconds` after the preview started (in a loop).
  int FrameAt(double seconds) const;

 private:
  struct Frame {
    platform::forms::Surface picture;
    double seconds = 0;
  };
  std::vector<Frame> frames_;
  double length_ = 0;
};

}  // namespace gallery
