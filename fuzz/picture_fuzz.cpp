// maze_window's display layer loading arbitrary files as bitmap pictures: a
// file is either refused with "Bad file format" naming it, or becomes a
// picture of exactly the requested size that the display can copy and
// stretch. The windowed system's reader takes what SDL's loader takes and
// gives the same pixels, or refuses it too.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "maze/maze_window/display/display.h"
#include "platform/forms/bitmap_file.h"
#include "platform/forms/files.h"
#include "platform/forms/forms.h"
#include "platform/machine/errors.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"
#include "tests/support/sdl_bitmap.h"

namespace {

struct Setting {
  platform::TestHost host;
  platform::Machine machine{host};
  platform::forms::Application app{machine, fuzz::ScratchFolder().string()};
  platform::forms::Form form{app};
};

// Loads the file as the next picture at the size; false when it is refused as it should be.
bool Load(maze_window::Display& display, const std::string& path, int width, int height) {
  try {
    fuzz::Check(display.LoadSurface(path, width, height), "no room for a picture");
  } catch (const platform::RuntimeError& error) {
    if (std::string(error.what()) != "Bad file format: " + path) {
      fuzz::Fail(std::string("unexpected error: ") + error.what());
    }
    return false;
  }
  const platform::forms::Surface* picture = display.picture(display.picture_count() - 1);
  fuzz::Check(picture != nullptr && picture->width() == width && picture->height() == height,
              "a picture not of the requested size");
  return true;
}

void LoadAndShow(platform::Machine& machine, platform::forms::Form& form, const std::string& path) {
  maze_window::Display display(machine);
  display.InitDisplay(form, 320, 200, 16);
  const bool wall = Load(display, path, 64, 64);
  const bool background = Load(display, path, 320, 200);
  fuzz::Check(wall == background, "a file is a picture at one size but not at another");
  if (!wall) return;

  // The picture at its own size, as the reader gives it.
  const platform::forms::Surface own = platform::forms::LoadPicture(path, 0, 0);
  fuzz::Check(own.width() > 0 && own.height() > 0, "an empty picture");

  display.BlitPicture(2, 0, 0, false);
  display.BlitPicture(1, -10, 150, true);
  for (int u : {0, 31, 63}) display.BlitSlice(1, u * 5, -300, 500, u);
  display.FlipScreen();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Setting setting;
  const std::string path = fuzz::WriteScratchFile("picture.bmp", data, size).string();
  const auto own = platform::forms::ReadBitmapFile(path);
  const auto sdl = test_support::ReadBitmapWithSdl(path);
  fuzz::Check(own.has_value() == sdl.has_value(), own ? "a picture SDL refuses" : "refused, though SDL reads it");
  if (own) {
    fuzz::Check(own->width() == sdl->width() && own->height() == sdl->height(), "not the size SDL reads");
    for (int y = 0; y < own->height(); ++y) {
      for (int x = 0; x < own->width(); ++x) fuzz::Check(own->Pixel(x, y) == sdl->Pixel(x, y), "not SDL's pixels");
    }
  }
  LoadAndShow(setting.machine, setting.form, path);
  return 0;
}
