// picture_compare WANT.png HAVE.png: exit status 0 when the two pictures have
// the same size and the same pixels (whatever their compression), otherwise 1
// with a line on where they differ; 2 when one cannot be read.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Picture {
  unsigned width = 0;
  unsigned height = 0;
  // Rows run top to bottom without padding, so pixel (x, y) starts at 3 * (width * y + x).
  std::vector<unsigned char> rgb;
};

std::optional<Picture> Read(const char* path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    std::fprintf(stderr, "picture_compare: cannot read %s: %s\n", path, image.message);
    return std::nullopt;
  }
  // Set before the resize, because PNG_IMAGE_SIZE counts bytes from the format: at three a pixel,
  // 320 x 200 needs 192000.
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  // The zero stride means tightly packed rows. With no background given, transparency is blended
  // onto the zeroed buffer, that is, onto black.
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "picture_compare: cannot read %s: %s\n", path, image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: picture_compare WANT.png HAVE.png\n");
    return 2;
  }
  const std::optional<Picture> want = Read(argv[1]);
  const std::optional<Picture> have = Read(argv[2]);
  // Tested only after both reads, so two unreadable files give two messages.
  if (!want || !have) return 2;
  // Equal sizes make both rgb vectors equally long, which the loop below relies on when it indexes
  // have by want's length.
  if (want->width != have->width || want->height != have->height) {
    std::fprintf(stderr, "%s is %u x %u, %s is %u x %u\n", argv[2], have->width, have->height, argv[1],
                 want->width, want->height);
    return 1;
  }
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < want->rgb.size(); i += 3) {
    // The count goes up only for a differing pixel, and first is set while it was still 0. At
    // width 320, i = 963 gives first = 321, reported as (1, 1).
    if (std::memcmp(&want->rgb[i], &have->rgb[i], 3) != 0 && differing++ == 0) first = i / 3;
  }
  if (differing == 0) return 0;
  const unsigned char* w = &want->rgb[first * 3];
  const unsigned char* h = &have->rgb[first * 3];
  std::fprintf(stderr, "%s: %zu pixels differ from %s, the first at (%zu, %zu): %d %d %d, want %d %d %d\n",
               argv[2], differing, argv[1], first % want->width, first / want->width, h[0], h[1], h[2], w[0],
               w[1], w[2]);
  return 1;
}
