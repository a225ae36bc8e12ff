// The gallery: a list of the programs with a recorded preview of the chosen
// one, a line of what it shows and a line of its keys. Up and Down choose (wrapping round), a
// letter jumps to the next program of that initial, Enter starts the program
// and waits for it, Escape ends the gallery. It runs on the machine as a form
// of its own size, so any host shows it: the window, or headless for tests.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "gallery/catalogue.h"
#include "gallery/launcher.h"
#include "gallery/preview.h"
#include "platform/forms/surface.h"
#include "platform/host/options/options.h"
#include "platform/machine/machine.h"

namespace gallery {

// The line that names a program's keys: "Keys: " and the texts of its record,
// "; " between them, or only the keys (what comes before each ": ") when the
// texts are wider than `width` pixels; cut short with "..." if even those are.
std::string KeysLine(const ProgramEntry& entry, int width);

// The options a program started from the gallery gets: the gallery's way of
// showing (--headless, --window, --fullscreen, --scale N), nothing else.
std::vector<std::string> ChildArguments(const platform::host::Options& options);
// Those arguments for a program started now, as the gallery's window is now:
// with --fullscreen when the user has it on the full screen (in place of
// --window, which excludes it), else without.
std::vector<std::string> ShowingNow(std::vector<std::string> arguments, bool full_screen);

// The gallery's options: those of every program but --shot, --dump and
// --shots, which it refuses (its picture is gone when a run ends, so there is
// nothing to write). Parses them as every program does; returns the exit
// status when the run ends here: 0 after --help (the gallery's usage text on
// `out`) or --version (its line on `out`), 1 when that could not be written,
// 2 after a bad option (the reason and a pointer to --help on `err`).
std::optional<int> CheckGalleryOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                       platform::host::ProgramKeys keys = {});
// The usage text of the gallery: every program's, without the refused options.
std::string GalleryUsageText(platform::host::ProgramKeys keys = {});

class Gallery {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 400;
  // Where the parts lie on the picture.
  static constexpr platform::forms::Rect kList{16, 40, 288, 300};
  static constexpr int kRowHeight = 20;
  static constexpr platform::forms::Rect kPreview{304, 40, 624, 280};  // 4:3
  static constexpr int kDescriptionTop = 308;
  static constexpr int kKeysTop = 326;
  static constexpr int kStatusTop = 348;
  static constexpr int kHelpTop = 376;
  static constexpr int kTextLeft = 16;
  static constexpr int kTextRight = 624;

  // `previews` holds NAME.gif for each program; `arguments` go to every program started.
  Gallery(std::span<const ProgramEntry> programs, Launcher& launcher, std::filesystem::path previews,
          std::vector<std::string> arguments);

  // Shows the gallery and follows the keys until Escape. A look at the
  // keyboard that finds nothing while the picture stays the same sleeps.
  void Run(platform::Machine& machine);

  enum class Action { kNone, kMoved, kStart, kQuit };
  // A key as a keyboard read returns it ("\x1b", "\r", "\0H", "p"): what it asks for.
  Action HandleKey(const std::string& key);
  // A mouse event: a press on a row chooses it, the second press of a
  // double-click on the chosen row starts it, the wheel moves through the list.
  Action HandleMouse(const platform::InputEvent& event);

  // The status line while the chosen program runs.
  void AnnounceStart();
  // Starts the chosen program, full screen if the gallery is, and waits for
  // it; the status line tells how it went.
  void StartSelected(bool full_screen = false);

  int selected() const { return selected_; }
  const std::string& status() const { return status_; }
  // The picture as last drawn.
  const platform::forms::Surface& picture() const { return picture_; }
  // The preview of the chosen program, when it could be read.
  const std::optional<Preview>& preview() const { return preview_; }

  // A preview is read only once the choice has rested this long, so that
  // running through the list is not held up by reading the previews passed over.
  static constexpr double kPreviewDelay = 0.2;
  // Reads the chosen program's preview when it is due, `seconds` after the
  // choice; true when it did (the preview starts now).
  bool LoadPreviewIfDue(double seconds);

  // Draws the picture with the preview at `seconds` after its start.
  void Draw(double seconds);
  // Draws only the preview box, with the preview at `seconds` after its start.
  void DrawPreview(double seconds);

 private:
  void Select(int index);
  // The rows of the list on the picture, and the entry in the top one.
  static constexpr int VisibleRows() { return (kList.bottom - kList.top) / kRowHeight; }
  int FirstVisible() const;
  // Moves the choice by `step` entries, held to the ends of the list.
  Action MoveBy(int step);
  void LoadPreview();
  void Show(platform::Machine& machine);
  // The steps of Run: what the key read and the mouse's events since ask for
  // (a click counts unless the key starts a program or ends the gallery); the
  // chosen program run, the gallery's picture showing it; the picture shown
  // again, whole when `redraw`, else the preview's box when its frame changed.
  Action ActionOf(const std::string& key, platform::Machine& machine);
  void RunChosen(platform::Machine& machine, double seconds);
  void ShowChanges(platform::Machine& machine, double seconds, bool redraw);

  std::span<const ProgramEntry> programs_;
  Launcher& launcher_;
  std::filesystem::path previews_;
  std::vector<std::string> arguments_;

  int selected_ = 0;
  std::string status_;
  std::optional<Preview> preview_;
  bool preview_loaded_ = false;  // the chosen program's preview has been read (or found missing)
  std::string preview_error_;
  int preview_frame_ = -1;
  platform::forms::Surface picture_{kWidth, kHeight};
};

}  // namespace gallery
