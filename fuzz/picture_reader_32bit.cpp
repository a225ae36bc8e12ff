// The bitmap reader where size_t has 32 bits, as in
// WebAssembly: the reader alone, built for i386 with the address and
// undefined-behaviour sanitizers, reads every file in the folders it is given
// (the picture fuzz target's corpus and regressions). Each is refused or
// becomes a picture within the sides the reader takes; the sanitizers stop it
// at any read out of bounds. Exit status 0 when all went so, 1 otherwise.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/forms/surface.h"
#include "platform/forms/bitmap_file.h"

static_assert(sizeof(std::size_t) == 4, "built for a 32-bit target only");

// The surface's constructor, the only part of it the reader needs. The rest of
// the surface code uses 128-bit integers, which i386 does not have.
platform::forms::Surface::Surface(int width, int height)
    : width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

int main(int argc, char** argv) {
  int read = 0;
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i], error)) {
      if (!entry.is_regular_file()) continue;
      ++read;
      const std::optional<platform::forms::Surface> picture = platform::forms::ReadBitmapFile(entry.path());
      if (picture && (picture->width() < 1 || picture->height() < 1 ||
                      picture->width() > platform::forms::kMaxBitmapSide ||
                      picture->height() > platform::forms::kMaxBitmapSide)) {
        std::fprintf(stderr, "%s: a picture of %d x %d\n", entry.path().c_str(), picture->width(), picture->height());
        ++failed;
      }
    }
    if (error) {
      std::fprintf(stderr, "%s: %s\n", argv[i], error.message().c_str());
      ++failed;
    }
  }
  std::printf("%d files read, %d failed\n", read, failed);
  return failed == 0 && read > 0 ? 0 : 1;
}
