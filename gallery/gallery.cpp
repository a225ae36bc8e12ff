/*
 * Turns keys and mouse events into a chosen program, a started program or the end of the run, and
 * draws the result into one picture. Run loops over three steps: read the input into an Action,
 * act on it, and show what changed. Select is where the choice changes, and it drops the status
 * line and the preview, so a new preview is read only after the choice has rested. StartSelected
 * blocks until the program ends and leaves its outcome in the status line for the next Draw. The
 * free functions before the class prepare the option lists, the usage text and the keys line.
 */
#include "gallery/gallery.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/host/run/session.h"

namespace gallery {

namespace {

using platform::forms::DrawText;
using platform::forms::FillRect;
using platform::forms::Rect;
using platform::forms::Rgb565;
using platform::forms::Surface;

const uint16_t kBackground = Rgb565(24, 28, 40);
const uint16_t kBand = Rgb565(44, 52, 78);
const uint16_t kTitle = Rgb565(255, 255, 255);
const uint16_t kText = Rgb565(220, 224, 232);
const uint16_t kDim = Rgb565(140, 150, 170);
const uint16_t kHighlight = Rgb565(70, 120, 200);
const uint16_t kFrame = Rgb565(90, 100, 130);
// The outcome tests draw the status line with this same colour written out, so the two change
// together.
const uint16_t kStatus = Rgb565(255, 170, 90);

constexpr int kTextOffset = 2;  // from the top of a list row to its text
constexpr const char* kHelp = "Up, Down: choose     Enter: start     Esc: end the gallery";

// Draws the text centred in the rectangle's width, at row y.
void DrawCentred(Surface& target, const Rect& rect, int y, const std::string& text, uint16_t colour) {
  int width = platform::forms::TextWidth(text);
  // Text 100 pixels wide in a box from 304 to 624 starts at 304 + (320 - 100) / 2 = 414. Text
  // wider than the box starts at its left edge, as the max keeps the offset from going negative.
  DrawText(target, rect.left + std::max(0, (rect.right - rect.left - width) / 2), y, text, colour);
}

// The text cut short with "..." to fit `width` pixels.
std::string FitToWidth(std::string text, int width) {
  // Text that fits is returned without dots. Otherwise the loop measures the text with the dots
  // added, so that they count towards the width too. If not even the dots fit, they are returned
  // alone.
  if (platform::forms::TextWidth(text) <= width) return text;
  while (!text.empty() && platform::forms::TextWidth(text + "...") > width) text.pop_back();
  return text + "...";
}

}  // namespace

std::string KeysLine(const ProgramEntry& entry, int width) {
  std::string texts = "Keys: ";
  std::string names = "Keys: ";
  for (std::size_t i = 0; i < entry.keys.size(); ++i) {
    const std::string_view key = entry.keys[i];
    texts += std::string(i == 0 ? "" : "; ") + std::string(key);
    // A key without ": " makes find return npos, and substr then takes the whole text.
    names += std::string(i == 0 ? "" : ", ") + std::string(key.substr(0, key.find(": ")));
  }
  return platform::forms::TextWidth(texts) <= width ? texts : FitToWidth(names, width);
}

// --window and --fullscreen may both come out of here; ShowingNow leaves at most one of them. A
// scale of 0 or less is not passed on.
std::vector<std::string> ChildArguments(const platform::host::Options& options) {
  std::vector<std::string> arguments;
  if (options.headless) arguments.push_back("--headless");
  if (options.window) arguments.push_back("--window");
  if (options.fullscreen) arguments.push_back("--fullscreen");
  if (options.scale > 0) {
    arguments.push_back("--scale");
    arguments.push_back(std::to_string(options.scale));
  }
  return arguments;
}

// Any --fullscreen given is removed first and put back only if needed, so it never appears twice.
// {"--window", "--scale", "2"} becomes {"--fullscreen", "--scale", "2"} on the full screen and
// stays as it is in a window.
std::vector<std::string> ShowingNow(std::vector<std::string> arguments, bool full_screen) {
  const auto start = std::remove_if(arguments.begin(), arguments.end(), [&](const std::string& argument) {
    return argument == "--fullscreen" || (full_screen && argument == "--window");
  });
  arguments.erase(start, arguments.end());
  if (full_screen) arguments.insert(arguments.begin(), "--fullscreen");
  return arguments;
}

namespace {

// The options of every program that the gallery refuses.
constexpr const char* kRefusedOptions[] = {"--shot", "--dump", "--dump-pages", "--shots"};

// The whole option is compared, not its beginning, so each spelling to refuse needs an entry of
// its own: "--dump" does not cover "--dump-pages".
bool IsRefused(std::string_view option) {
  return std::find(std::begin(kRefusedOptions), std::end(kRefusedOptions), option) != std::end(kRefusedOptions);
}

}  // namespace

std::optional<int> CheckGalleryOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                       platform::host::ProgramKeys keys) {
  platform::host::Options options;
  std::ostringstream common_usage;
  // The common answer goes to a local stream instead of `out`, because --help must print the
  // gallery's shorter text. Errors go straight to `err`, and their status is returned unchanged.
  if (auto status = platform::host::CheckOptions(argc, argv, "gallery", options, common_usage, err)) {
    if (*status != 0) return status;
    // The gallery's own usage text, and its version line as every program's.
    if (options.help) return platform::host::WriteAnswer(GalleryUsageText(keys), "the usage text", "gallery", out, err);
    return platform::host::WriteAnswer(common_usage.str(), "the version", "gallery", out, err);
  }
  // In the same order as kRefusedOptions: the index found here picks the name in the message.
  const std::string* given[] = {&options.shot, &options.dump, &options.dump_pages, &options.shots};
  for (std::size_t i = 0; i < std::size(given); ++i) {
    if (given[i]->empty()) continue;
    err << "gallery: " << kRefusedOptions[i] << ": not an option of the gallery (it writes no pictures)\n"
        << "Try 'gallery --help' for the options.\n";
    return 2;
  }
  return std::nullopt;
}

std::string GalleryUsageText(platform::host::ProgramKeys keys) {
  // Every program's text, less each refused option's line and the lines that
  // continue it (those that do not start a new option).
  std::istringstream in(platform::host::UsageText("gallery", keys));
  std::string text;
  bool dropping = false;
  for (std::string line; std::getline(in, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line.compare(start, 2, "--") == 0) {
      // An option line decides anew whether to drop, which also ends the dropping begun by an
      // earlier option. An option with nothing after it works as well, since substr stops at the
      // end of the line.
      dropping = IsRefused(line.substr(start, line.find(' ', start) - start));
    } else if (start == 0 || start == std::string::npos) {
      // A blank line or one that starts in the first column ends an option's text. An indented
      // line without "--" reaches neither branch and shares the fate of the option above it.
      dropping = false;
    }
    if (!dropping) text += line + '\n';
  }
  return text;
}

Gallery::Gallery(std::span<const ProgramEntry> programs, Launcher& launcher, std::filesystem::path previews,
                 std::vector<std::string> arguments)
    : programs_(programs),
      launcher_(launcher),
      previews_(std::move(previews)),
      arguments_(std::move(arguments)) {
  // The first program's preview is read at once, without the delay that later choices get. An
  // empty list has no entry to read.
  if (!programs_.empty()) LoadPreview();
}

// Escape is handled before the empty list is, so a gallery without programs can still be ended.
// The checks after that may divide by count and index the list.
Gallery::Action Gallery::HandleKey(const std::string& key) {
  const int count = static_cast<int>(programs_.size());
  if (key == "\x1b") return Action::kQuit;
  if (count == 0) return Action::kNone;
  if (key == "\r") return Action::kStart;
  // Keys without a character arrive as a zero and a scan code, two characters in all.
  if (key.size() == 2 && key[0] == '\0') {
    const uint8_t scan = static_cast<uint8_t>(key[1]);
    if (scan == platform::keys::kUp.scan) {
      // Adding count keeps the left side of % from going negative: with 5 programs, Up from 0
      // gives (0 + 4) % 5 = 4.
      Select((selected_ + count - 1) % count);
      return Action::kMoved;
    }
    if (scan == platform::keys::kDown.scan) {
      Select((selected_ + 1) % count);
      return Action::kMoved;
    }
    // A step as long as the list reaches its end from anywhere, as MoveBy holds the result within
    // the list.
    if (scan == platform::keys::kHome.scan) return MoveBy(-count);
    if (scan == platform::keys::kEnd.scan) return MoveBy(count);
    if (scan == platform::keys::kPageUp.scan) return MoveBy(-VisibleRows());
    if (scan == platform::keys::kPageDown.scan) return MoveBy(VisibleRows());
    return Action::kNone;
  }
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    // The next program after the chosen one whose name starts with the character.
    const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    // The last step comes back to the chosen program itself: from 3 of 5 the order is 4, 0, 1, 2,
    // 3. Finding only that one changes nothing, so its preview plays on.
    for (int step = 1; step <= count; ++step) {
      const int index = (selected_ + step) % count;
      if (!programs_[index].name.empty() && programs_[index].name[0] == wanted) {
        if (index == selected_) return Action::kNone;
        Select(index);
        return Action::kMoved;
      }
    }
  }
  return Action::kNone;
}

Gallery::Action Gallery::MoveBy(int step) {
  const int count = static_cast<int>(programs_.size());
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. The wheel can bring an empty list here.
  const int index = std::clamp(selected_ + step, 0, std::max(0, count - 1));
  if (count == 0 || index == selected_) return Action::kNone;
  Select(index);
  return Action::kMoved;
}

// Derived from the choice alone, so there is no scroll position to keep up to date. The 13 rows
// show the top of the list until the choice passes row 12; then the chosen row is the lowest. With
// 20 programs, choice 15 gives 15 - 13 + 1 = 3 and choice 19 gives 7, the largest possible.
int Gallery::FirstVisible() const {
  const int count = static_cast<int>(programs_.size());
  return std::clamp(selected_ - VisibleRows() + 1, 0, std::max(0, count - VisibleRows()));
}

Gallery::Action Gallery::HandleMouse(const platform::InputEvent& event) {
  using Kind = platform::InputEvent::Kind;
  if (event.kind == Kind::kWheel) return MoveBy(event.notches);
  if (event.kind != Kind::kMouseDown) return Action::kNone;
  // The 6 pixels to the left belong to the highlight bar that Draw paints, so a press there counts
  // as one on the row.
  if (event.x < kList.left - 6 || event.x >= kList.right || event.y < kList.top || event.y >= kList.bottom)
    return Action::kNone;
  // A press at y = 85 is on row (85 - 40) / 20 = 2, counted from the first visible program.
  const int index = FirstVisible() + (event.y - kList.top) / kRowHeight;
  if (index >= static_cast<int>(programs_.size())) return Action::kNone;
  // The first press of a double-click chooses the row and the second arrives here with clicks at
  // 2. A double press on a row not yet chosen only chooses it.
  if (index == selected_) return event.clicks >= 2 ? Action::kStart : Action::kNone;
  Select(index);
  return Action::kMoved;
}

// Takes a valid index; the callers check or wrap it. The old error text may stay, since
// DrawPreview shows it only once preview_loaded_ is true again.
void Gallery::Select(int index) {
  selected_ = index;
  status_.clear();
  preview_.reset();
  preview_loaded_ = false;
  preview_frame_ = -1;
}

bool Gallery::LoadPreviewIfDue(double seconds) {
  if (preview_loaded_ || programs_.empty() || seconds < kPreviewDelay) return false;
  LoadPreview();
  return true;
}

void Gallery::LoadPreview() {
  const ProgramEntry& entry = programs_[selected_];
  const std::filesystem::path file = previews_ / (std::string(entry.name) + ".gif");
  preview_.reset();
  preview_frame_ = -1;
  // Set before the file is looked at, so a missing or unreadable preview is not tried again on
  // every pass of Run.
  preview_loaded_ = true;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    preview_error_ = "no " + file.filename().string() + " was recorded";
    return;
  }
  preview_ = Preview::Load(file.string(), kPreview.right - kPreview.left, kPreview.bottom - kPreview.top,
                           preview_error_);
}

void Gallery::AnnounceStart() {
  if (programs_.empty()) return;
  status_ = "Running " + std::string(programs_[selected_].name) + "; the gallery goes on when it ends.";
}

void Gallery::StartSelected(bool full_screen) {
  if (programs_.empty()) return;
  const std::string name(programs_[selected_].name);
  // Blocks until the program has ended. Every branch below sets or clears the status, so the
  // "Running" line never outlasts the run.
  const LaunchResult result = launcher_.Run(name, ShowingNow(arguments_, full_screen));
  if (!result.started) {
    status_ = "Cannot start " + name + ": " + result.error;
  } else if (result.signal != 0) {
    status_ = name + " was ended by signal " + std::to_string(result.signal) + " (" + strsignal(result.signal) +
              ")";
  } else if (result.exit_status != 0) {
    // The program's own line says why; it starts with the program's name.
    std::string_view reason = result.reason;
    // The status already begins with the name: "probe: out of memory" with status 3 becomes "probe
    // ended with exit status 3: out of memory".
    if (reason.starts_with(name + ": ")) reason.remove_prefix(name.size() + 2);
    status_ = name + " ended with exit status " + std::to_string(result.exit_status);
    if (!reason.empty()) status_ = FitToWidth(status_ + ": " + std::string(reason), kTextRight - kTextLeft);
  } else {
    status_.clear();
  }
}

void Gallery::Draw(double seconds) {
  picture_.Fill(kBackground);
  FillRect(picture_, {0, 0, kWidth, 28}, kBand);
  DrawText(picture_, kTextLeft, 6, "pagedemos: the demo gallery", kTitle);

  // The list, scrolled so that the chosen row is in view.
  const int count = static_cast<int>(programs_.size());
  const int rows = VisibleRows();
  const int first = FirstVisible();
  for (int row = 0; row < rows && first + row < count; ++row) {
    const int index = first + row;
    const int y = kList.top + row * kRowHeight;
    if (index == selected_) FillRect(picture_, {kList.left - 6, y, kList.right, y + kRowHeight}, kHighlight);
    DrawText(picture_, kList.left, y + kTextOffset, programs_[index].name, index == selected_ ? kTitle : kText);
  }

  // The frame lies one pixel outside the box, so DrawPreview can repaint the box alone without
  // touching it.
  platform::forms::OutlineRect(
      picture_, {kPreview.left - 1, kPreview.top - 1, kPreview.right + 1, kPreview.bottom + 1}, kFrame);
  DrawPreview(seconds);

  if (count > 0) {
    DrawText(picture_, kTextLeft, kDescriptionTop, programs_[selected_].description, kText);
    DrawText(picture_, kTextLeft, kKeysTop, KeysLine(programs_[selected_], kTextRight - kTextLeft), kDim);
  }
  if (!status_.empty()) DrawText(picture_, kTextLeft, kStatusTop, status_, kStatus);
  DrawText(picture_, kTextLeft, kHelpTop, kHelp, kDim);
}

// The box stays black while the preview has not been read yet, and gives the reason when reading
// it failed.
void Gallery::DrawPreview(double seconds) {
  FillRect(picture_, kPreview, 0);
  if (preview_) {
    // Remembered so that ShowChanges can tell when the next frame is due.
    preview_frame_ = preview_->FrameAt(seconds);
    const Surface& frame = preview_->frame(preview_frame_);
    const int x = kPreview.left + (kPreview.right - kPreview.left - frame.width()) / 2;
    const int y = kPreview.top + (kPreview.bottom - kPreview.top - frame.height()) / 2;
    platform::forms::Copy(frame, {0, 0, frame.width(), frame.height()}, picture_, x, y);
  } else if (preview_loaded_) {
    const int middle = (kPreview.top + kPreview.bottom) / 2;
    DrawCentred(picture_, kPreview, middle - platform::forms::kTextLineHeight, "No preview:", kDim);
    DrawCentred(picture_, kPreview, middle, preview_error_, kDim);
  }
}

void Gallery::Show(platform::Machine& machine) {
  machine.ShowSurface(picture_.data(), picture_.width(), picture_.height(), /*exclusive=*/false);
}

void Gallery::Run(platform::Machine& machine) {
  // The machine must not show the picture after the gallery is gone.
  struct ShowNothingAtEnd {
    platform::Machine& machine;
    ~ShowNothingAtEnd() { machine.ShowNothing(); }
  } at_end{machine};

  // The previews play on the machine's clock (real time in a window).
  auto now = [&machine] { return machine.clock().seconds(); };
  // When the program was chosen, or its preview started.
  double chosen_at = now();
  Draw(0);
  Show(machine);
  for (;;) {
    const std::string key = machine.ReadKey();
    // Taken after the key read, so that time spent waiting there counts towards the preview's
    // delay and its playing.
    double seconds = now() - chosen_at;
    const Action action = ActionOf(key, machine);
    if (action == Action::kQuit) return;
    if (action == Action::kStart) RunChosen(machine, seconds);
    // Another program chosen, or the chosen one run: its preview starts again.
    bool redraw = action != Action::kNone;
    if (redraw) {
      // The clock is read again because a started program may have run for long. A preview already
      // read is kept and only starts over; one not yet read waits its full delay again.
      chosen_at = now();
      seconds = 0;
    }
    // Until the preview is read, `seconds` is how long the choice has rested; from then on it is
    // the playing time, so it restarts at 0.
    if (LoadPreviewIfDue(seconds)) {
      chosen_at = now();
      seconds = 0;
      redraw = true;
    }
    ShowChanges(machine, seconds, redraw);
  }
}

Gallery::Action Gallery::ActionOf(const std::string& key, platform::Machine& machine) {
  Action action = key.empty() ? Action::kNone : HandleKey(key);
  for (const platform::InputEvent& event : machine.ReadMouse()) {
    if (action == Action::kStart || action == Action::kQuit) break;
    // An event that asks for nothing does not overwrite an earlier kMoved, which would lose the
    // redraw.
    if (const Action clicked = HandleMouse(event); clicked != Action::kNone) action = clicked;
  }
  return action;
}

void Gallery::RunChosen(platform::Machine& machine, double seconds) {
  // The line must be drawn and shown before StartSelected, which does not return until the program
  // ends.
  AnnounceStart();
  Draw(seconds);
  Show(machine);
  StartSelected(machine.FullScreen());
  // Keys typed and clicks made meanwhile were not meant for the gallery,
  // and its window takes the keyboard back from the program's.
  machine.keyboard().Clear();
  machine.ReadMouse();
  machine.TakeFocus();
}

void Gallery::ShowChanges(platform::Machine& machine, double seconds, bool redraw) {
  if (redraw) {
    Draw(seconds);
    Show(machine);
  } else if (preview_ && preview_->FrameAt(seconds) != preview_frame_) {
    DrawPreview(seconds);  // the rest of the picture stays as it is
    Show(machine);
  }
}

}  // namespace gallery
