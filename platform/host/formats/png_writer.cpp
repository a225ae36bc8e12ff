#include "platform/host/formats/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/host/formats/picture_files.h"

namespace platform::host {

bool EncodePng(std::FILE* file, const Frame& frame, std::string& reason) {
  std::vector<uint8_t> rgb = NativeRgb(frame);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  image.format = PNG_FORMAT_RGB;
  errno = 0;
  bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  // A failed write of the file says more in the system's words than in libpng's.
  if (!written) reason = std::ferror(file) && errno != 0 ? std::strerror(errno) : image.message;
  png_image_free(&image);
  return written;
}

}  // namespace platform::host
