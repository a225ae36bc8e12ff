// Records what a run shows as an animated GIF (giflib): one frame per picture
// that looks different, delays from the timer, and of each frame only the
// rectangle whose colours changed, written in the fewest bytes found (the
// global table of the first picture's colours or a table of just the colours
// drawn, unchanged pixels transparent or not, LZW's full table cleared or
// kept). A picture at which the program waited for a key is marked by an
// application extension before its image, so that a player can hold it (the
// gallery's previews).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/frame.h"

namespace platform::host {

// The application extension that marks a picture at which the program waited
// for a key: its 11 bytes of name and code, then one data block of one byte, 1.
inline constexpr std::string_view kWaitForKeyExtension = "PAGEDEMOKEY";

class GifRecorder {
 public:
  explicit GifRecorder(std::string path);
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // A picture shown at `seconds` on the timer. A picture that looks the same
  // (each pixel of the same colour, whatever the indices) only makes
  // the frame before it last longer. A picture of another size than the first
  // starts the recording again (maze_window's menu, then its display).
  void Add(const Frame& frame, double seconds);

  // The program waits for a key at the picture added last: it is marked so.
  void MarkWait() { pending_.waits = have_pending_; }

  // Writes the last frame and closes the file, which only now takes the
  // recording's name (a file there before stays as it was until then, and
  // after a failure); false with `error` set when the file could not be
  // written. Nothing is written when no picture was added.
  bool Finish(std::string& error);

 private:
  using Colour = uint32_t;               // 8-bit red, green, blue packed
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;       // one palette index a pixel
    std::vector<uint8_t> palette;       // 256 x red, green, blue, 8 bits each
    bool from_surface = false;          // quantised from a 16-bit display surface
    bool waits = false;                 // the program waited for a key at it
    double seconds = 0;
  };
  // One frame as written: its rectangle, its table, its image data.
  struct FrameEncoding {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<Colour> table;          // none: the global table
    int transparent = -1;               // the index of pixels left as they were, or -1
    int code_size = 0;                  // LZW's, the bits of the table's indices
    std::vector<uint8_t> data;          // the pixels' codes in blocks (gif_lzw.h)
  };

  static Picture Convert(const Frame& frame, double seconds);
  // Every pixel shows the same colour in both.
  static bool SameLook(const Picture& a, const Picture& b);
  // Opens the file with the first picture's colours as its global table.
  bool Open(const Picture& first);
  // The picture as the smallest frame found that draws it over canvas_.
  FrameEncoding Encode(const Picture& picture) const;
  // A write failed: notes the reason, and drops what was written.
  void Fail();
  bool Write(const Picture& picture, int delay_centiseconds);

  std::string path_;
  struct GifFile;
  std::unique_ptr<GifFile> file_;
  bool failed_ = false;
  std::string error_;
  bool have_pending_ = false;
  Picture pending_;
  Picture canvas_;                      // what the frames written so far add up to
  std::vector<Colour> global_;          // the global colour table
  std::map<Colour, uint8_t> global_index_;
  double start_seconds_ = 0;
  double last_seconds_ = 0;
  double wrap_ = 0;                     // 86400 for every midnight passed
  int64_t written_centiseconds_ = 0;
};

// Picks at most 256 colours for a 16-bit picture (median cut over its
// histogram) and maps every pixel to the nearest of them. Exact when the
// picture has 256 colours or fewer.
void QuantiseRgb565(const uint16_t* pixels, int count, std::vector<uint8_t>& indices,
                    std::vector<uint8_t>& palette);

}  // namespace platform::host
