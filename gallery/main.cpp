// The gallery's main: the host runs it like any program (a window, or
// --headless with --keys); it starts the programs from its own folder and
// plays the previews of its data folder (--data to use another).
#include <iostream>

#include "gallery/gallery.h"
#include "gallery_keys.h"
#include "platform/host/desktop/program_main.h"
#include "platform/host/run/program_files.h"

int main(int argc, char** argv) {
  using platform::host::Options;
  if (auto status = gallery::CheckGalleryOptions(argc, argv, std::cout, std::cerr, gallery::kKeys)) return *status;
  return platform::host::RunProgram(
      argc, argv, "gallery", GALLERY_PREVIEWS_DIR, [](platform::Machine& machine, const Options& options) {
        std::filesystem::path folder = platform::host::ExecutableFolder();
        if (folder.empty()) folder = ".";
        // While a program runs, the gallery's window is kept drawn; closing it ends the program.
        gallery::SpawnLauncher launcher(folder, [&machine] { machine.Idle(); });
        gallery::Gallery gallery(gallery::Programs(), launcher, options.data, gallery::ChildArguments(options));
        gallery.Run(machine);
      },
      gallery::kKeys);
}
