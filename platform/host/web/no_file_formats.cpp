// The browser's build writes no PNG and no GIF: the page saves its pictures
// itself, and --record is refused before the run starts.
#include <stdexcept>

#include "platform/host/formats/png_writer.h"
#include "platform/host/formats/recording.h"

namespace platform::host {

bool EncodePng(std::FILE*, const Frame&, std::string& reason) {
  reason = "PNG files are not written by this build";
  return false;
}

std::unique_ptr<Recording> StartRecording(SessionHost&, const std::string&) {
  throw std::runtime_error("GIF files are not written by this build");
}

}  // namespace platform::host
