// maze_window's display layer loading arbitrary files as bitmap pictures, with
// each of the readers it stands on (SDL's in the native programs, the
// project's own in the browser build): a file is either refused with "Bad
// file format" naming it, or becomes a picture of exactly the requested size
// that the display can copy and stretch.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "maze/maze_window/display/display.h"
#include "platform/forms/files.h"
#include "platform/forms/forms.h"
#include "platform/host/formats/bitmap_file.h"
#include "platform/host/window/sdl_bitmap_reader.h"
#include "platform/machine/errors.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"

namespace {

struct Setting {
  platform::TestHost host;
  platform::Machine machine{host};
  platform::forms::Application app{machine, fuzz::ScratchFolder().string(), &platform::host::ReadSdlBitmap};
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

void LoadAndShow(platform::Machine& machine, platform::forms::Form& form, platform::forms::BitmapReader reader,
                 const std::string& path) {
  maze_window::Display display(machine, reader);
  display.InitDisplay(form, 320, 200, 16);
  const bool wall = Load(display, path, 64, 64);
  const bool background = Load(display, path, 320, 200);
  fuzz::Check(wall == background, "a file is a picture at one size but not at another");
  if (!wall) return;

  // The picture at its own size, as the reader gives it.
  const platform::forms::Surface own = platform::forms::LoadPicture(reader, path, 0, 0);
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
  for (platform::forms::BitmapReader reader : {&platform::host::ReadSdlBitmap, &platform::host::ReadBitmapFile}) {
    LoadAndShow(setting.machine, setting.form, reader, path);
  }
  return 0;
}
