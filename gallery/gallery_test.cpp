#include "gallery/gallery.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fuzz/program_run.h"
#include "platform/host/formats/gif_recorder.h"
#include "platform/machine/test_host.h"
#include "tests/support/gif_pictures.h"
#include "tests/support/raw_pictures.h"
#include "tests/support/sanitizers.h"
#include "tests/support/test_folder.h"

namespace gallery {
namespace {

namespace fs = std::filesystem;
using platform::forms::Surface;

const std::string kUpChars("\0H", 2);
const std::string kDownChars("\0P", 2);
const std::string kLeftChars("\0K", 2);

LaunchResult Started(int exit_status = 0, int signal = 0, std::string reason = "") {
  LaunchResult result;
  result.started = true;
  result.exit_status = exit_status;
  result.signal = signal;
  result.reason = std::move(reason);
  return result;
}

LaunchResult NotStarted(std::string error) {
  LaunchResult result;
  result.error = std::move(error);
  return result;
}

int IndexOf(std::string_view name) {
  for (std::size_t i = 0; i < Programs().size(); ++i) {
    if (Programs()[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// A launcher that records what it was asked and answers from a list; `during`
// runs while the "program" runs (to type keys into the gallery meanwhile).
class FakeLauncher : public Launcher {
 public:
  struct Call {
    std::string program;
    std::vector<std::string> arguments;
  };
  std::vector<Call> calls;
  LaunchResult answer = Started();
  std::function<void()> during;

  LaunchResult Run(const std::string& program, const std::vector<std::string>& arguments) override {
    calls.push_back({program, arguments});
    if (during) during();
    return answer;
  }
};

// --- Choosing ---------------------------------------------------------------

struct KeyCase {
  const char* name;
  std::vector<std::string> keys;
  std::string_view chosen;  // the program chosen after the keys
  Gallery::Action last;     // what the last key asked for
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class ChoosingTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ChoosingTest, KeysMoveTheChoice) {
  const KeyCase& c = GetParam();
  FakeLauncher launcher;
  Gallery gallery(Programs(), launcher, "/nonexistent", {});
  Gallery::Action last = Gallery::Action::kNone;
  for (const std::string& key : c.keys) last = gallery.HandleKey(key);
  EXPECT_EQ(gallery.selected(), IndexOf(c.chosen));
  EXPECT_EQ(last, c.last);
  EXPECT_TRUE(launcher.calls.empty());
}

using A = Gallery::Action;
INSTANTIATE_TEST_SUITE_P(
    Keys, ChoosingTest,
    ::testing::Values(KeyCase{"DownMoves", {kDownChars, kDownChars}, "stamp", A::kMoved},
                      KeyCase{"UpFromTheFirstWrapsToTheLast", {kUpChars}, "blank", A::kMoved},
                      KeyCase{"DownFromTheLastWrapsToTheFirst", {kUpChars, kDownChars}, "backstage", A::kMoved},
                      KeyCase{"ALetterJumpsToTheNextOfThatInitial", {"b", "b"}, "blank", A::kMoved},
                      KeyCase{"ALetterCyclesRound", {"b", "b", "b"}, "backstage", A::kMoved},
                      KeyCase{"CapitalsCount", {"M"}, "mazewalk", A::kMoved},
                      KeyCase{"TheOnlyProgramOfALetterStays", {"p", "p"}, "probe", A::kNone},
                      KeyCase{"OtherKeysDoNothing", {kDownChars, kLeftChars, "z", " ", "\t"}, "backstage_fast",
                              A::kNone},
                      KeyCase{"EnterAsksToStart", {kDownChars, "\r"}, "backstage_fast", A::kStart},
                      KeyCase{"EscapeAsksToEnd", {kDownChars, "\x1b"}, "backstage_fast", A::kQuit},
                      KeyCase{"EndGoesToTheLast", {std::string("\0O", 2)}, "blank", A::kMoved},
                      KeyCase{"HomeGoesToTheFirst", {kDownChars, std::string("\0G", 2)}, "backstage", A::kMoved},
                      KeyCase{"PageDownStopsAtTheLast", {std::string("\0Q", 2), std::string("\0Q", 2)}, "blank",
                              A::kNone},
                      KeyCase{"PageUpStopsAtTheFirst", {std::string("\0I", 2)}, "backstage", A::kNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Choosing, APressChoosesARowADoubleClickStartsItTheWheelMoves) {
  FakeLauncher launcher;
  Gallery gallery(Programs(), launcher, "/nonexistent", {});
  using Kind = platform::InputEvent::Kind;
  auto press = [](int row, int clicks) {
    return platform::InputEvent{Kind::kMouseDown, {}, Gallery::kList.left + 10,
                                Gallery::kList.top + row * Gallery::kRowHeight + 5, clicks};
  };
  EXPECT_EQ(gallery.HandleMouse(press(2, 1)), A::kMoved);
  EXPECT_EQ(gallery.selected(), 2);
  EXPECT_EQ(gallery.HandleMouse(press(2, 1)), A::kNone) << "a second single press on the chosen row";
  EXPECT_EQ(gallery.HandleMouse(press(2, 2)), A::kStart);
  EXPECT_EQ(gallery.HandleMouse({Kind::kMouseUp, {}, Gallery::kList.left + 10, Gallery::kList.top + 5}), A::kNone);
  EXPECT_EQ(gallery.HandleMouse({Kind::kMouseDown, {}, Gallery::kList.right + 5, Gallery::kList.top + 5, 1}),
            A::kNone)
      << "beside the list";
  EXPECT_EQ(gallery.HandleMouse(platform::InputEvent::Wheel(3)), A::kMoved);
  EXPECT_EQ(gallery.selected(), 5);
  EXPECT_EQ(gallery.HandleMouse(platform::InputEvent::Wheel(-10)), A::kMoved);
  EXPECT_EQ(gallery.selected(), 0);
  EXPECT_TRUE(launcher.calls.empty());
}

TEST(Catalogue, EveryProgramHasAnExecutableADescriptionAndItsKeysThatFitOnTheirLines) {
  constexpr int kLine = Gallery::kTextRight - Gallery::kTextLeft;
  for (const ProgramEntry& entry : Programs()) {
    SCOPED_TRACE(std::string(entry.name));
    EXPECT_TRUE(fs::exists(fs::path(PAGEDEMOS_BINARY_DIR) / "bin" / entry.name));
    EXPECT_LE(platform::forms::TextWidth(entry.description), kLine);
    const std::string keys = KeysLine(entry, kLine);
    EXPECT_LE(platform::forms::TextWidth(keys), kLine) << keys;
    ASSERT_FALSE(entry.keys.empty());
    for (const std::string_view key : entry.keys) {
      EXPECT_NE(keys.find(key.substr(0, key.find(": "))), std::string::npos) << keys << " names no " << key;
    }
  }
}

// The texts whole where they fit, else the keys alone, else those cut short.
TEST(Catalogue, TheKeysLineGivesWhatFits) {
  constexpr std::string_view kKeys[] = {"w: steps forward", "Esc: ends"};
  const ProgramEntry entry{"walk", "", kKeys};
  const std::string whole = "Keys: w: steps forward; Esc: ends";
  const int wide = platform::forms::TextWidth(whole);
  EXPECT_EQ(KeysLine(entry, wide), whole);
  EXPECT_EQ(KeysLine(entry, wide - 1), "Keys: w, Esc");
  const std::string cut = KeysLine(entry, platform::forms::TextWidth("Keys: w, E..."));
  EXPECT_EQ(cut, "Keys: w, E...");
}

TEST(ChildArguments, OnlyTheWayOfShowingIsPassedOn) {
  platform::host::Options options;
  options.keys = "d esc";
  options.shot = "x.png";
  options.record = "x.gif";
  EXPECT_EQ(ChildArguments(options), std::vector<std::string>{});
  options.headless = true;
  options.window = true;
  options.fullscreen = true;
  options.scale = 3;
  EXPECT_EQ(ChildArguments(options),
            (std::vector<std::string>{"--headless", "--window", "--fullscreen", "--scale", "3"}));
}

// --- Options -------------------------------------------------------------------

struct OptionCase {
  const char* name;
  std::vector<const char*> arguments;
  std::string first_line;  // of what is reported; empty when the run goes on
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

class GalleryOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(GalleryOptionsTest, PictureOutputsAreBadOptions) {
  const OptionCase& c = GetParam();
  std::vector<const char*> argv{"gallery"};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  std::ostringstream out, err;
  const auto status = CheckGalleryOptions(static_cast<int>(argv.size()), argv.data(), out, err);
  EXPECT_EQ(out.str(), "");
  if (c.first_line.empty()) {
    EXPECT_FALSE(status);
    EXPECT_EQ(err.str(), "");
    return;
  }
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err.str(), c.first_line + "\nTry 'gallery --help' for the options.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Options, GalleryOptionsTest,
    ::testing::Values(
        OptionCase{"Shot", {"--shot", "x.png"}, "gallery: --shot: not an option of the gallery (it writes no pictures)"},
        OptionCase{"Dump", {"--headless", "--dump=x.raw"},
                   "gallery: --dump: not an option of the gallery (it writes no pictures)"},
        OptionCase{"DumpPages", {"--dump-pages", "/tmp"},
                   "gallery: --dump-pages: not an option of the gallery (it writes no pictures)"},
        OptionCase{"Shots", {"--shots", "/tmp", "--scale", "2"},
                   "gallery: --shots: not an option of the gallery (it writes no pictures)"},
        OptionCase{"Unknown", {"--bogus"}, "gallery: unknown option '--bogus'"},
        OptionCase{"Showing", {"--headless", "--keys", "esc", "--record", "x.gif"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GalleryOptions, TheUsageTextOffersNoPictureOutputs) {
  const char* argv[] = {"gallery", "--help"};
  std::ostringstream out, err;
  constexpr std::string_view kGalleryKeys[] = {"Enter: starts", "Esc: ends"};
  EXPECT_EQ(CheckGalleryOptions(2, argv, out, err, kGalleryKeys), 0);
  EXPECT_EQ(out.str(), GalleryUsageText(kGalleryKeys));
  // The gallery's own keys and the window's follow the options.
  EXPECT_NE(out.str().find("keys of gallery:\n  Enter: starts\n  Esc: ends\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("F1: shows the help"), std::string::npos);
  const std::string text = out.str();
  for (const char* refused : {"--shot", "--dump", "--shots", "for a key, and at the end", "(65536 bytes)"}) {
    EXPECT_EQ(text.find(refused), std::string::npos) << refused;
  }
  // The other options stay, with the lines that continue them.
  const std::string all = platform::host::UsageText("gallery");
  for (const char* kept : {"usage: gallery", "--keys SCRIPT", "find nothing)", "--record FILE", "N x 240", "--help"}) {
    EXPECT_NE(all.find(kept), std::string::npos) << kept;
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  }
}

// --version is the gallery's line of every program's; an answer that cannot
// be written is status 1 and a line saying so.
TEST(GalleryOptions, TheVersionIsEveryProgramsLine) {
  const char* version[] = {"gallery", "--version"};
  std::ostringstream out, err;
  EXPECT_EQ(CheckGalleryOptions(2, version, out, err, {}), 0);
  EXPECT_EQ(out.str(), platform::host::VersionText("gallery"));
  EXPECT_TRUE(out.str().starts_with("gallery (pagedemos) ")) << out.str();
  EXPECT_EQ(err.str(), "");
  const char* help[] = {"gallery", "--help"};
  for (const char** argv : {version, help}) {
    std::ostringstream broken, broken_err;
    broken.setstate(std::ios::badbit);
    EXPECT_EQ(CheckGalleryOptions(2, argv, broken, broken_err, {}), 1) << argv[1];
    EXPECT_TRUE(broken_err.str().starts_with("gallery: cannot write the ")) << broken_err.str();
  }
}

// The gallery executable refuses them before it runs: nothing is recorded.
TEST(GalleryOptions, ABadOptionRunsNothing) {
  TestFolder folder("gallery_");
  const fs::path gif = folder.path() / "run.gif";
  const fuzz::ProgramResult result =
      fuzz::RunProgram("gallery", {"--headless", "--keys", "esc", "--record", gif.string(), "--shot", "x.png"}, 30);
  EXPECT_EQ(result.Describe(), "exit status 2");
  EXPECT_EQ(result.error_output,
            "gallery: --shot: not an option of the gallery (it writes no pictures)\n"
            "Try 'gallery --help' for the options.\n");
  EXPECT_FALSE(fs::exists(gif));
  EXPECT_FALSE(fs::exists("x.png"));
}

// --- Starting programs -------------------------------------------------------

// The test machine's host, its clock moved on by 1/64 s a keyboard read as its
// timer is: the gallery's previews play on the machine's clock.
struct TickingHost : platform::TestHost {
  bool full_screen = false;  // the user has the window on the full screen
  bool FullScreen() const override { return full_screen; }
  void CollectKeys(platform::KeyboardBuffer& buffer, platform::KeyRead read, const platform::Frame& shown,
                   platform::MachineClock& clock) override {
    clock.AdvanceTo(clock.now() + platform::kNanosecondsPerSecond / 64);
    TestHost::CollectKeys(buffer, read, shown, clock);
  }
};

// The gallery run on a test machine with the keys typed one a read.
struct Session {
  explicit Session(fs::path previews = "/nonexistent")
      : gallery{Programs(), launcher, std::move(previews), {"--window"}} {}
  FakeLauncher launcher;
  TickingHost host;
  platform::Machine machine{host};
  Gallery gallery;

  void Run(const std::vector<platform::Key>& keys) {
    host.keys.assign(keys.begin(), keys.end());
    gallery.Run(machine);
  }
};

TEST(Starting, EnterStartsTheChosenProgramAndTheChoiceStaysAfterwards) {
  using namespace platform::keys;
  Session s;
  std::string while_running;
  s.launcher.during = [&s, &while_running] { while_running = s.gallery.status(); };
  s.Run({kUp, kUp, kEnter, kEnter, kEscape});
  EXPECT_EQ(while_running, "Running probe; the gallery goes on when it ends.");
  ASSERT_EQ(s.launcher.calls.size(), 2u);
  for (const FakeLauncher::Call& call : s.launcher.calls) {
    EXPECT_EQ(call.program, "probe");
    EXPECT_EQ(call.arguments, std::vector<std::string>{"--window"});
  }
  EXPECT_EQ(s.gallery.selected(), IndexOf("probe"));
  EXPECT_EQ(s.gallery.status(), "");
  // Escape ended the run; the machine no longer shows the gallery's picture.
  EXPECT_EQ(s.machine.CurrentFrame().kind, platform::FrameKind::kText);
}

// A program started while the gallery is on the full screen (Alt+Enter, or
// --fullscreen) opens on the full screen; started from a window, in a window.
TEST(Starting, AProgramOpensOnTheFullScreenWhenTheGalleryIsOnIt) {
  using namespace platform::keys;
  Session s;  // the gallery was started with --window
  s.launcher.during = [&s] { s.host.full_screen = !s.host.full_screen; };  // Alt+Enter meanwhile
  s.host.full_screen = true;
  s.Run({kEnter, kEnter, kEscape});
  ASSERT_EQ(s.launcher.calls.size(), 2u);
  EXPECT_EQ(s.launcher.calls[0].arguments, std::vector<std::string>{"--fullscreen"});
  EXPECT_EQ(s.launcher.calls[1].arguments, std::vector<std::string>{"--window"});
}

TEST(ChildArguments, ShowingNowFollowsTheFullScreen) {
  using V = std::vector<std::string>;
  struct Case {
    V given;
    bool full_screen;
    V now;
  };
  for (const Case& c : {Case{{}, true, {"--fullscreen"}}, Case{{}, false, {}},
                        Case{{"--window", "--scale", "2"}, true, {"--fullscreen", "--scale", "2"}},
                        Case{{"--window", "--scale", "2"}, false, {"--window", "--scale", "2"}},
                        Case{{"--fullscreen"}, true, {"--fullscreen"}}, Case{{"--fullscreen"}, false, {}},
                        Case{{"--headless"}, false, {"--headless"}}}) {
    EXPECT_EQ(ShowingNow(c.given, c.full_screen), c.now)
        << testing::PrintToString(c.given) << (c.full_screen ? " on the full screen" : " in a window");
  }
}

TEST(Starting, KeysTypedWhileAProgramRunsAreDropped) {
  using namespace platform::keys;
  Session s;
  s.launcher.during = [&s] {
    s.machine.keyboard().Push(kDown);
    s.machine.keyboard().Push(kEscape);
  };
  s.Run({kDown, kEnter, kUp, kEscape});
  EXPECT_EQ(s.launcher.calls.size(), 1u);
  EXPECT_EQ(s.gallery.selected(), IndexOf("backstage"));
}

struct OutcomeCase {
  const char* name;
  LaunchResult result;
  std::string status;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

class OutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

// The status line tells how the program went, on the picture too, and the gallery goes on.
TEST_P(OutcomeTest, TheStatusLineTellsHowItWent) {
  using namespace platform::keys;
  const OutcomeCase& c = GetParam();
  Session s;
  s.launcher.answer = c.result;
  s.Run({kDown, kEnter, kEscape});
  EXPECT_EQ(s.gallery.status(), c.status);
  EXPECT_EQ(s.gallery.selected(), 1);

  // The line as drawn on the gallery's background, against the picture's rows.
  const Surface& picture = s.gallery.picture();
  Surface want(Gallery::kWidth, platform::forms::kTextLineHeight);
  want.Fill(picture.Pixel(0, Gallery::kStatusTop - 1));
  platform::forms::DrawText(want, Gallery::kTextLeft, 0, c.status, platform::forms::Rgb565(255, 170, 90));
  for (int y = 0; y < want.height(); ++y) {
    for (int x = 0; x < want.width(); ++x) {
      ASSERT_EQ(picture.Pixel(x, Gallery::kStatusTop + y), want.Pixel(x, y)) << x << "," << y;
    }
  }
  // Moving on clears it.
  EXPECT_EQ(s.gallery.HandleKey(kDownChars), Gallery::Action::kMoved);
  EXPECT_EQ(s.gallery.status(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OutcomeTest,
    ::testing::Values(
        OutcomeCase{"NotStarted", NotStarted("No such file or directory"),
                    "Cannot start backstage_fast: No such file or directory"},
        OutcomeCase{"Failed", Started(1), "backstage_fast ended with exit status 1"},
        OutcomeCase{"FailedWithItsReason", Started(1, 0, "backstage_fast: cannot write x.gif: Disk full"),
                    "backstage_fast ended with exit status 1: cannot write x.gif: Disk full"},
        OutcomeCase{"FailedWithAReasonOfItsOwnWords", Started(3, 0, "out of memory"),
                    "backstage_fast ended with exit status 3: out of memory"},
        OutcomeCase{"EndedWellWithLinesOnStandardError", Started(0, 0, "a warning"), ""},
        OutcomeCase{"Killed", Started(0, 9), "backstage_fast was ended by signal 9 (Killed)"},
        OutcomeCase{"Ended", Started(), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A reason too long for the line is cut short to fit it.
TEST(Outcome, ALongReasonIsCutToTheLine) {
  using namespace platform::keys;
  Session s;
  s.launcher.answer = Started(1, 0, "backstage: " + std::string(200, 'x'));
  s.Run({kEnter, kEscape});
  const std::string& status = s.gallery.status();
  EXPECT_TRUE(status.starts_with("backstage ended with exit status 1: xxx")) << status;
  EXPECT_TRUE(status.ends_with("x...")) << status;
  EXPECT_LE(platform::forms::TextWidth(status), Gallery::kTextRight - Gallery::kTextLeft);
  EXPECT_GT(platform::forms::TextWidth(status + "x"), Gallery::kTextRight - Gallery::kTextLeft - 20);
}

// --- Previews ----------------------------------------------------------------

// A picture of a recording: shown from the given second, and whether the
// program waited for a key at it.
struct Shown {
  Surface picture;
  double seconds = 0;
  bool waits = false;
};

// Records RGB565 pictures into a GIF as the recorder of a run does.
void RecordGif(const fs::path& path, const std::vector<Shown>& pictures) {
  platform::host::GifRecorder recorder(path.string());
  for (const Shown& shown : pictures) {
    platform::Frame frame;
    frame.kind = platform::FrameKind::kRgb565;
    frame.rgb565 = shown.picture.data();
    frame.width = shown.picture.width();
    frame.height = shown.picture.height();
    recorder.Add(frame, shown.seconds);
    if (shown.waits) recorder.MarkWait();
  }
  std::string error;
  ASSERT_TRUE(recorder.Finish(error)) << error;
}

Surface Filled(int width, int height, uint16_t colour) {
  Surface surface(width, height);
  surface.Fill(colour);
  return surface;
}

// The recording's pace, but the waits for a key and the last picture held.
TEST(Preview, PlaysThePicturesInALoopAndHoldsTheWaitsAndTheLast) {
  TestFolder folder("gallery_");
  const uint16_t red = platform::forms::Rgb565(255, 0, 0);
  const uint16_t green = platform::forms::Rgb565(0, 255, 0);
  const uint16_t blue = platform::forms::Rgb565(0, 0, 255);
  Surface fourth = Filled(320, 200, green);
  fourth.Pixel(10, 20) = red;
  RecordGif(folder.path() / "p.gif", {{Filled(320, 200, red), 0.0},
                                      {Filled(320, 200, blue), 0.5, /*waits=*/true},
                                      {Filled(320, 200, green), 3.5},
                                      {fourth, 3.75}});
  std::string error;
  auto preview = Preview::Load((folder.path() / "p.gif").string(), 320, 200, error, Preview::Shape::kPixels);
  ASSERT_TRUE(preview) << error;
  ASSERT_EQ(preview->frame_count(), 4);
  EXPECT_DOUBLE_EQ(preview->frame_seconds(0), 0.5) << "not held: the program showed it 0.5 s";
  EXPECT_DOUBLE_EQ(preview->frame_seconds(1), Preview::kHeldSeconds) << "a wait of 3 s";
  EXPECT_DOUBLE_EQ(preview->frame_seconds(2), 0.25);
  EXPECT_DOUBLE_EQ(preview->frame_seconds(3), Preview::kHeldSeconds) << "the last";
  EXPECT_EQ(std::vector<bool>({preview->waits(0), preview->waits(1), preview->waits(2), preview->waits(3)}),
            std::vector<bool>({false, true, false, false}));
  // Each picture whole, though the recording stored only what changed.
  EXPECT_EQ(preview->frame(0).Pixel(319, 199), red);
  EXPECT_EQ(preview->frame(2).Pixel(10, 20), green);
  EXPECT_EQ(preview->frame(3).Pixel(10, 20), red);
  EXPECT_EQ(preview->frame(3).Pixel(11, 20), green);
  const double length = preview->length();
  EXPECT_DOUBLE_EQ(length, 0.5 + 2 + 0.25 + 2);
  for (auto [seconds, frame] : std::vector<std::pair<double, int>>{
           {0, 0}, {0.49, 0}, {0.51, 1}, {2.49, 1}, {2.51, 2}, {2.76, 3}, {length + 0.1, 0}, {length + 0.6, 1}}) {
    EXPECT_EQ(preview->FrameAt(seconds), frame) << seconds;
  }
}

// A preview shows the PC's 320 x 200 at 4:3, as the monitor and the window
// do; 640 x 480 is 4:3 already; the gallery's own recording keeps its shape.
TEST(Preview, PicturesAreFittedToTheBoxAtTheirShape) {
  TestFolder folder("gallery_");
  // Black with the right half white, so that any fit shows the corners.
  auto half_white = [](int width, int height) {
    Surface picture(width, height);
    platform::forms::FillRect(picture, {width / 2, 0, width, height}, platform::forms::Rgb565(255, 255, 255));
    return picture;
  };
  using S = Preview::Shape;
  struct Fit {
    int picture_width, picture_height;
    S shape;
    int box_width, box_height, width, height;
  };
  for (const Fit& f : {Fit{320, 200, S::kMonitor, 320, 240, 320, 240}, Fit{320, 200, S::kMonitor, 640, 480, 640, 480},
                       Fit{320, 200, S::kMonitor, 320, 200, 266, 200}, Fit{320, 200, S::kMonitor, 100, 100, 100, 75},
                       Fit{640, 480, S::kMonitor, 320, 240, 320, 240}, Fit{320, 200, S::kPixels, 320, 200, 320, 200},
                       Fit{320, 200, S::kPixels, 640, 480, 640, 400}, Fit{320, 200, S::kPixels, 160, 200, 160, 100},
                       Fit{320, 200, S::kPixels, 100, 100, 100, 62}}) {
    SCOPED_TRACE(testing::Message() << f.picture_width << "x" << f.picture_height << " into " << f.box_width << "x"
                                    << f.box_height << (f.shape == S::kMonitor ? " at 4:3" : ""));
    const fs::path gif = folder.path() / "p.gif";
    RecordGif(gif, {{half_white(f.picture_width, f.picture_height), 0.0}});
    std::string error;
    auto preview = Preview::Load(gif.string(), f.box_width, f.box_height, error, f.shape);
    ASSERT_TRUE(preview) << error;
    EXPECT_EQ(preview->frame(0).width(), f.width);
    EXPECT_EQ(preview->frame(0).height(), f.height);
    EXPECT_EQ(preview->frame(0).Pixel(0, 0), 0);
    EXPECT_EQ(preview->frame(0).Pixel(f.width - 1, f.height - 1), platform::forms::Rgb565(255, 255, 255));
  }
}

TEST(Preview, FilesThatAreNoGifGiveAReasonNotACrash) {
  TestFolder folder("gallery_");
  RecordGif(folder.path() / "good.gif", {{Filled(320, 200, 7), 0.0}, {Filled(320, 200, 9), 1.0}});
  std::ifstream in(folder.path() / "good.gif", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<std::pair<std::string, std::string>> files{
      {"empty.gif", ""}, {"text.gif", "not a picture\n"}, {"short.gif", bytes.substr(0, bytes.size() / 2)},
      {"header.gif", bytes.substr(0, 13)}};
  for (const auto& [name, content] : files) {
    std::ofstream(folder.path() / name, std::ios::binary) << content;
    std::string error;
    EXPECT_FALSE(Preview::Load((folder.path() / name).string(), 320, 200, error)) << name;
    EXPECT_NE(error, "") << name;
  }
  std::string error;
  EXPECT_FALSE(Preview::Load((folder.path() / "missing.gif").string(), 320, 200, error));
  EXPECT_NE(error, "");
}

TEST(Preview, TheGalleryShowsThePreviewOfTheChosenProgram) {
  TestFolder folder("gallery_");
  const uint16_t blue = platform::forms::Rgb565(0, 0, 255);
  RecordGif(folder.path() / "stamp.gif", {{Filled(320, 200, blue), 0.0}});
  FakeLauncher launcher;
  Gallery gallery(Programs(), launcher, folder.path(), {});
  EXPECT_FALSE(gallery.preview());  // backstage has none here
  gallery.HandleKey("s");
  EXPECT_FALSE(gallery.LoadPreviewIfDue(Gallery::kPreviewDelay / 2));
  EXPECT_FALSE(gallery.preview());
  EXPECT_TRUE(gallery.LoadPreviewIfDue(Gallery::kPreviewDelay));
  ASSERT_TRUE(gallery.preview());
  EXPECT_FALSE(gallery.LoadPreviewIfDue(Gallery::kPreviewDelay * 2));
  gallery.Draw(0);
  const platform::forms::Rect box = Gallery::kPreview;
  EXPECT_EQ(gallery.picture().Pixel(box.left, box.top), blue);
  EXPECT_EQ(gallery.picture().Pixel(box.right - 1, box.bottom - 1), blue);
  EXPECT_NE(gallery.picture().Pixel(box.right, box.bottom), blue);
}

// In the run, the preview is read once the choice rests and then plays in
// time: stamp's first picture is a wait for a key and its second the last,
// each held Preview::kHeldSeconds.
TEST(Preview, TheRunPlaysThePreviewOnceTheChoiceRests) {
  TestFolder folder("gallery_");
  const uint16_t blue = platform::forms::Rgb565(0, 0, 255);
  const uint16_t red = platform::forms::Rgb565(255, 0, 0);
  RecordGif(folder.path() / "stamp.gif", {{Filled(320, 200, blue), 0.0, true}, {Filled(320, 200, red), 0.02}});
  const platform::Key nothing = platform::keys::Function(1);  // a key the gallery passes over: 1/64 s
  auto shown_after = [&](int reads) {
    Session s(folder.path());
    std::vector<platform::Key> keys{platform::KeyForCharacter('s')};
    keys.insert(keys.end(), reads, nothing);
    keys.push_back(platform::keys::kEscape);
    s.Run(keys);
    // The last picture drawn, the one shown when Escape came.
    return s.gallery.picture().Pixel(Gallery::kPreview.left, Gallery::kPreview.top);
  };
  const int delay_reads = static_cast<int>(Gallery::kPreviewDelay * 64) + 1;
  const int held_reads = static_cast<int>(Preview::kHeldSeconds * 64);
  EXPECT_EQ(shown_after(delay_reads - 2), 0) << "not read yet: a black box";
  EXPECT_EQ(shown_after(delay_reads + 2), blue);
  EXPECT_EQ(shown_after(delay_reads + held_reads - 4), blue);
  EXPECT_EQ(shown_after(delay_reads + held_reads + 4), red);
  EXPECT_EQ(shown_after(delay_reads + 2 * held_reads + 4), blue) << "a loop";
}

// Writes a GIF with giflib's own encoder: a 4 x 8 screen with a map of four
// colours, and images each with a graphic control block and, when given, a
// map of its own. `rows` are the image's rows top to bottom; an interlaced
// image's are stored in the order of its passes, as the format lays them out.
struct GifImage {
  GifImage(int left, int top, int width, std::vector<std::vector<GifPixelType>> rows)
      : left(left), top(top), width(width), rows(std::move(rows)) {}
  int left, top, width;
  std::vector<std::vector<GifPixelType>> rows;
  int disposal = DISPOSAL_UNSPECIFIED;
  int transparent = NO_TRANSPARENT_COLOR;
  bool interlaced = false;
  std::vector<GifColorType> map;  // empty: the screen's
};

void WriteGif(const fs::path& path, const std::vector<GifImage>& images) {
  int code = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &code);
  ASSERT_TRUE(gif) << GifErrorString(code);
  GifColorType screen_colours[] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* screen_map = GifMakeMapObject(4, screen_colours);
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, 4, 8, 2, 0, screen_map) == GIF_OK;
  for (const GifImage& image : images) {
    GraphicsControlBlock control{};
    control.DisposalMode = image.disposal;
    control.TransparentColor = image.transparent;
    GifByteType block[4];
    const std::size_t length = EGifGCBToExtension(&control, block);
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) == GIF_OK;
    ColorMapObject* map =
        image.map.empty() ? nullptr : GifMakeMapObject(static_cast<int>(image.map.size()), image.map.data());
    const int height = static_cast<int>(image.rows.size());
    // giflib drops the copy of the image before's local map unfreed when this
    // image has none: it is freed here.
    if (!map && gif->Image.ColorMap) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
    ok = ok && EGifPutImageDesc(gif, image.left, image.top, image.width, height, image.interlaced, map) == GIF_OK;
    GifFreeMapObject(map);
    std::vector<int> order;
    if (image.interlaced) {
      for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = first; y < height; y += step) order.push_back(y);
      }
    } else {
      for (int y = 0; y < height; ++y) order.push_back(y);
    }
    for (int y : order) {
      std::vector<GifPixelType> row = image.rows[y];
      ok = ok && EGifPutLine(gif, row.data(), image.width) == GIF_OK;
    }
  }
  GifFreeMapObject(screen_map);
  EXPECT_TRUE(ok);
  EXPECT_EQ(EGifCloseFile(gif, &code), GIF_OK) << GifErrorString(code);
}

TEST(Preview, InterlacedRowsLocalMapsTransparencyAndDisposalAreDrawnAsTheFormatSays) {
  TestFolder folder("gallery_");
  const uint16_t black = 0;
  const uint16_t red = platform::forms::Rgb565(255, 0, 0);
  const uint16_t green = platform::forms::Rgb565(0, 255, 0);
  const uint16_t blue = platform::forms::Rgb565(0, 0, 255);
  const uint16_t white = platform::forms::Rgb565(255, 255, 255);
  const std::vector<GifPixelType> reds(4, 1);
  GifImage first{0, 0, 4, {reds, reds, reds, reds, reds, reds, reds, reds}};
  // Interlaced: row y has colour y % 4, so a row out of place shows.
  GifImage interlaced{0, 0, 1, {{0}, {1}, {2}, {3}, {0}, {1}, {2}, {3}}};
  interlaced.interlaced = true;
  interlaced.disposal = DISPOSE_PREVIOUS;
  // Its own map (index 1 is white here), index 0 transparent; cleared after it.
  GifImage local{2, 6, 2, {{1, 0}, {0, 1}}};
  local.map = {{0, 0, 0}, {255, 255, 255}};
  local.transparent = 0;
  local.disposal = DISPOSE_BACKGROUND;
  GifImage last{3, 0, 1, {{2}}};
  WriteGif(folder.path() / "p.gif", {first, interlaced, local, last});

  std::string error;
  auto preview = Preview::Load((folder.path() / "p.gif").string(), 4, 8, error, Preview::Shape::kPixels);
  ASSERT_TRUE(preview) << error;
  ASSERT_EQ(preview->frame_count(), 4);
  auto column = [&](int frame, int x) {
    std::vector<uint16_t> pixels;
    for (int y = 0; y < 8; ++y) pixels.push_back(preview->frame(frame).Pixel(x, y));
    return pixels;
  };
  EXPECT_EQ(column(1, 0), (std::vector<uint16_t>{black, red, green, blue, black, red, green, blue}));
  EXPECT_EQ(column(2, 0), column(0, 0)) << "the interlaced image is put back";
  EXPECT_EQ(preview->frame(2).Pixel(2, 6), white);
  EXPECT_EQ(preview->frame(2).Pixel(3, 6), red) << "transparent";
  EXPECT_EQ(preview->frame(2).Pixel(3, 7), white);
  EXPECT_EQ(preview->frame(3).Pixel(2, 6), black) << "cleared to the background";
  EXPECT_EQ(preview->frame(3).Pixel(1, 6), red);
  EXPECT_EQ(preview->frame(3).Pixel(3, 0), green);
}

// A GIF written byte by byte, for files no encoder writes: a screen with a map
// of four colours and images whose descriptors say whatever the test needs,
// each with LZW data of a run of colour 0 (at least as many pixels as asked
// for: in runs of codes each a pixel longer than the one before, about 8
// million pixels to 6 kB).
class GifBytes {
 public:
  GifBytes(int width, int height) : bytes_("GIF89a") {
    Word(width);
    Word(height);
    bytes_ += '\x81';  // a screen map of 2^(1 + 1) colours
    bytes_.append(2, '\0');
    bytes_.append("\0\0\0\xff\xff\xff\0\0\xff\xff\0\0", 12);
  }
  GifBytes& Image(int left, int top, int width, int height, int64_t pixels, int times = 1) {
    std::string image(1, ',');
    std::swap(image, bytes_);
    Word(left);
    Word(top);
    Word(width);
    Word(height);
    bytes_ += '\0';  // no map of its own, not interlaced
    bytes_ += '\x02';  // the LZW code size
    ZeroRun(pixels);
    std::swap(image, bytes_);
    for (int i = 0; i < times; ++i) bytes_ += image;
    return *this;
  }
  void Write(const fs::path& path) const { std::ofstream(path, std::ios::binary) << bytes_ << ';'; }

 private:
  void Word(int value) {
    bytes_ += static_cast<char>(value & 0xff);
    bytes_ += static_cast<char>((value >> 8) & 0xff);
  }
  // The codes as giflib's decoder reads them: the code width grows as its table fills.
  void ZeroRun(int64_t pixels) {
    constexpr int kClear = 4;
    constexpr int kEnd = 5;
    std::string data;
    uint32_t bits = 0;
    int bit_count = 0;
    int next_code = kEnd + 1;
    int width = 3;
    auto put = [&](int code) {
      bits |= static_cast<uint32_t>(code) << bit_count;
      for (bit_count += width; bit_count >= 8; bit_count -= 8, bits >>= 8) data += static_cast<char>(bits & 0xff);
      if (next_code < 4097 && ++next_code > (1 << width) && width < 12) ++width;
    };
    int64_t covered = 0;
    do {
      put(kClear);
      next_code = kEnd + 1;
      width = 3;
      put(0);
      ++covered;
      for (int code = kEnd + 1; code <= 4000 && covered < pixels; ++code) {
        put(code);  // the run so far and one pixel more
        covered += code - 4;
      }
    } while (covered < pixels);
    put(kEnd);
    if (bit_count > 0) data += static_cast<char>(bits & 0xff);
    for (std::size_t at = 0; at < data.size(); at += 255) {
      const std::size_t length = std::min<std::size_t>(255, data.size() - at);
      bytes_ += static_cast<char>(length);
      bytes_ += data.substr(at, length);
    }
    bytes_ += '\0';
  }
  std::string bytes_;
};

TEST(Preview, TheRunOfCodesDecodesAsAPictureOfColourZero) {
  // The generator's check: its data are read as the pixels they claim.
  TestFolder folder("gallery_");
  GifBytes(300, 200).Image(0, 0, 300, 200, 60000).Image(10, 10, 1, 1, 1).Write(folder.path() / "p.gif");
  std::string error;
  auto preview = Preview::Load((folder.path() / "p.gif").string(), 300, 200, error);
  ASSERT_TRUE(preview) << error;
  EXPECT_EQ(preview->frame_count(), 2);
}

struct RefusedCase {
  const char* name;
  GifBytes file;
  std::string reason;
  // A screen of one pixel's width is shown as large as the box at 4:3, and
  // too many of those to keep come before too many images.
  Preview::Shape shape = Preview::Shape::kMonitor;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedPreviewTest : public ::testing::TestWithParam<RefusedCase> {};

// Each file is refused with its reason, and the gallery shows "No preview"
// for that program and goes on.
TEST_P(RefusedPreviewTest, GivesNoPreviewWithTheReason) {
  const RefusedCase& c = GetParam();
  TestFolder folder("gallery_");
  c.file.Write(folder.path() / "backstage.gif");
  std::string error;
  const platform::forms::Rect box = Gallery::kPreview;
  EXPECT_FALSE(Preview::Load((folder.path() / "backstage.gif").string(), box.right - box.left,
                             box.bottom - box.top, error, c.shape));
  EXPECT_EQ(error, c.reason);

  Session s(folder.path());
  EXPECT_FALSE(s.gallery.preview());
  s.Run({platform::keys::kEscape});
  const Surface& picture = s.gallery.picture();
  int lit = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) lit += picture.Pixel(x, y) != 0;
  }
  EXPECT_GT(lit, 0) << "the box tells why there is no preview";
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedPreviewTest,
    ::testing::Values(
        RefusedCase{"ZeroWide", GifBytes(320, 200).Image(0, 0, 0, 200, 1), "an image of no pixels"},
        RefusedCase{"ZeroHigh", GifBytes(320, 200).Image(0, 0, 320, 0, 1), "an image of no pixels"},
        // 65535 x 65535 pixels: more than INT_MAX.
        RefusedCase{"BeyondIntMax", GifBytes(320, 200).Image(0, 0, 65535, 65535, 1),
                    "an image larger than the screen"},
        RefusedCase{"Wider", GifBytes(320, 200).Image(0, 0, 321, 1, 321), "an image larger than the screen"},
        RefusedCase{"OffTheRight", GifBytes(320, 200).Image(300, 0, 21, 1, 21), "an image outside the screen"},
        RefusedCase{"OffTheBottom", GifBytes(320, 200).Image(0, 199, 1, 2, 2), "an image outside the screen"},
        RefusedCase{"HugeScreen", GifBytes(65535, 65535).Image(0, 0, 65535, 65535, 1),
                    "no picture of a usable size"},
        RefusedCase{"NoImage", GifBytes(320, 200), "no image in the file"},
        RefusedCase{"ShortData", GifBytes(320, 200).Image(0, 0, 320, 200, 1000), "Image EOF detected before image complete"},
        RefusedCase{"ManyImages", GifBytes(1, 2048).Image(0, 0, 1, 1, 1, 1001), "more than 1000 images",
                    Preview::Shape::kPixels},
        RefusedCase{"ManyPixels", GifBytes(2048, 2048).Image(0, 0, 2048, 2048, 2048 * 2048, 17),
                    "too many pixels to decode"},
        RefusedCase{"ManyPictures", GifBytes(320, 200).Image(0, 0, 1, 1, 1, 500), "too many pictures to keep"}),
    [](const auto& info) { return std::string(info.param.name); });

// The gallery executable, headless, starting with a hostile preview for its
// first program: it shows "No preview" (or what it could read) and ends when
// asked, its peak memory far below what the file asks for.
struct MemoryCase {
  const char* name;
  GifBytes file;
};

void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.name; }

class PreviewMemoryTest : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(PreviewMemoryTest, TheGalleryStartsWithLittleMemory) {
  TestFolder folder("gallery_");
  GetParam().file.Write(folder.path() / "backstage.gif");
  const fuzz::ProgramResult result = fuzz::RunProgramMeasuringPeak(
      "gallery", {"--headless", "--keys", "wait:20 esc", "--data", folder.path().string()}, 60);
  EXPECT_EQ(result.Describe(), "exit status 0") << result.error_output;
  // Far below the gigabytes the files ask for; the sanitizer's bookkeeping comes on top.
  EXPECT_LT(result.peak_kilobytes, (kAddressSanitizer ? 200 : 100) * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PreviewMemoryTest,
    ::testing::Values(
        // About 600 kB of data for a billion pixels of an image far larger than the screen.
        MemoryCase{"HugeImage", GifBytes(320, 200).Image(0, 0, 32768, 32768, int64_t{800} << 20)},
        // Very many frames of one pixel each, on a screen of the preview's size.
        MemoryCase{"ManyFrames", GifBytes(320, 200).Image(0, 0, 1, 1, 1, 30000)},
        // Frames as large as a screen may be, more than may be decoded.
        MemoryCase{"LargeFrames", GifBytes(2048, 2048).Image(0, 0, 2048, 2048, 2048 * 2048, 40)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Every preview as the gallery plays it -------------------------------------

// A field of a program's line in the build's list of programs (programs.tsv:
// a header "# name role ...", then a line a program, tab-separated).
std::string ListedField(std::string_view name, std::string_view field) {
  std::ifstream list(fs::path(PAGEDEMOS_BINARY_DIR) / "programs.tsv");
  auto fields = [](const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
    return out;
  };
  std::string line;
  std::getline(list, line);
  const std::vector<std::string> header = fields(line.substr(line.find_first_not_of("# ")));
  const auto column = std::find(header.begin(), header.end(), field) - header.begin();
  while (std::getline(list, line)) {
    const std::vector<std::string> values = fields(line);
    if (!values.empty() && values[0] == name && column < static_cast<std::ptrdiff_t>(values.size()))
      return values[column];
  }
  ADD_FAILURE() << "no " << field << " of " << name << " in programs.tsv";
  return "";
}

// A recording as a plain reader sees it, not the gallery's (tests/support's).
std::vector<GifPicture> ReadRecording(const fs::path& path) {
  GifPictures decoded = DecodeGif(path.string());
  if (!decoded.error.empty()) ADD_FAILURE() << decoded.error;
  return std::move(decoded.pictures);
}

// Each program run headless with its preview's keys, recording itself and
// writing --shots (the pictures at which it waits for a key, then its end):
// the gallery plays the build's preview of it at the recorded pace, holding
// only the pictures of the waits, each the whole picture the program waited
// at, and the last, 2 s each, every picture fitted at 4:3.
TEST(EveryPreview, HoldsOnlyTheWaitsAndTheLastAndNoPictureLongerThanTheProgramShowsIt) {
  const platform::forms::Rect box = Gallery::kPreview;
  for (const ProgramEntry& entry : Programs()) {
    const std::string name(entry.name);
    SCOPED_TRACE(name);
    TestFolder folder("gallery_");
    const fs::path own = folder.path() / "own.gif";
    const fs::path shots = folder.path() / "shots";
    const fuzz::ProgramResult run = fuzz::RunProgram(
        name, {"--headless", "--keys", ListedField(name, "preview"), "--record", own.string(), "--shots",
               shots.string()},
        60);
    ASSERT_EQ(run.Describe(), "exit status 0") << run.error_output;
    const std::vector<GifPicture> recorded = ReadRecording(own);
    std::vector<std::vector<uint8_t>> waits;  // every shot but the end's
    for (int shot = 0; fs::exists(shots / (std::to_string(1000 + shot).substr(1) + ".raw")); ++shot) {
      std::ifstream in(shots / (std::to_string(1000 + shot).substr(1) + ".raw"), std::ios::binary);
      waits.push_back(RawRgb({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}));
    }
    if (!waits.empty()) waits.pop_back();

    std::string error;
    const fs::path played = fs::path(PAGEDEMOS_BINARY_DIR) / "share/pagedemos/gallery" / (name + ".gif");
    const auto preview = Preview::Load(played.string(), box.right - box.left, box.bottom - box.top, error);
    ASSERT_TRUE(preview) << error;
    ASSERT_EQ(preview->frame_count(), static_cast<int>(recorded.size())) << "the build's preview is another run";
    std::size_t next_wait = 0;
    for (int i = 0; i < preview->frame_count(); ++i) {
      SCOPED_TRACE(testing::Message() << "picture " << i << " of " << preview->frame_count());
      EXPECT_EQ(preview->frame(i).width(), box.right - box.left);
      EXPECT_EQ(preview->frame(i).height(), box.bottom - box.top);
      EXPECT_EQ(preview->waits(i), recorded[i].marked_wait);
      const bool last = i == preview->frame_count() - 1;
      if (preview->waits(i) || last) {
        EXPECT_DOUBLE_EQ(preview->frame_seconds(i), Preview::kHeldSeconds);
      } else {
        EXPECT_LE(preview->frame_seconds(i), recorded[i].delay / 100.0) << "held longer than the program showed it";
      }
      if (!preview->waits(i)) continue;
      ASSERT_LT(next_wait, waits.size()) << "held as a wait, but the program did not wait there";
      EXPECT_TRUE(recorded[i].rgb == waits[next_wait]) << "not the picture of wait " << next_wait;
      ++next_wait;
    }
    EXPECT_EQ(next_wait, waits.size()) << "waits of the program that the preview does not hold";
  }
}

// The gallery draws every picture of every preview of the build (global and
// own colour tables, transparent pixels over the ones kept) as a plain reader
// does, at the pictures' own size.
TEST(EveryPreview, TheGalleryDrawsEachPictureAsAPlainReaderDoes) {
  for (const ProgramEntry& entry : Programs()) {
    const std::string name(entry.name);
    SCOPED_TRACE(name);
    const fs::path played = fs::path(PAGEDEMOS_BINARY_DIR) / "share/pagedemos/gallery" / (name + ".gif");
    const GifPictures plain = DecodeGif(played.string());
    ASSERT_EQ(plain.error, "");
    std::string error;
    const auto preview = Preview::Load(played.string(), plain.width, plain.height, error, Preview::Shape::kPixels);
    ASSERT_TRUE(preview) << error;
    ASSERT_EQ(preview->frame_count(), static_cast<int>(plain.pictures.size()));
    for (int i = 0; i < preview->frame_count(); ++i) {
      const platform::forms::Surface& drawn = preview->frame(i);
      ASSERT_EQ(drawn.width(), plain.width);
      const std::vector<uint8_t>& rgb = plain.pictures[static_cast<std::size_t>(i)].rgb;
      int differing = 0;
      for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) {
          const uint8_t* want = &rgb[(static_cast<std::size_t>(y) * plain.width + x) * 3];
          differing += drawn.Row(y)[x] != platform::forms::Rgb565(want[0], want[1], want[2]);
        }
      }
      ASSERT_EQ(differing, 0) << "pixels of picture " << i << " drawn otherwise";
    }
  }
}

// maze_window's preview ends in its most telling view: 640 x 480 with the map.
TEST(EveryPreview, MazeWindowsShowsItsViewWithTheMap) {
  const std::vector<GifPicture> recorded =
      ReadRecording(fs::path(PAGEDEMOS_BINARY_DIR) / "share/pagedemos/gallery/maze_window.gif");
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded.back().rgb.size(), 640u * 480 * 3);
}

// --- The real launcher --------------------------------------------------------

const fs::path kBin = fs::path(PAGEDEMOS_BINARY_DIR) / "bin";

TEST(SpawnLauncher, RunsAProgramOfItsFolderWithTheArgumentsAsGiven) {
  TestFolder folder("gallery_");
  const fs::path dump = folder.path() / "a dump; with blanks $HOME";  // no shell sees it
  SpawnLauncher launcher(kBin, nullptr);
  LaunchResult result = launcher.Run("blank", {"--headless", "--keys", "enter", "--dump", dump.string()});
  EXPECT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(fs::file_size(dump), 64768u);

  result = launcher.Run("blank", {"--no-such-option"});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exit_status, 2);
}

// A program that fails: its one line on standard error is the reason, and
// the gallery's own standard error still gets it.
TEST(SpawnLauncher, TheLastLineOnStandardErrorIsTheReason) {
  TestFolder folder("gallery_");
  std::ofstream(folder.path() / "Map.dat") << "1,1,x\n";  // a map with text in it
  SpawnLauncher launcher(kBin, nullptr);
  testing::internal::CaptureStderr();
  LaunchResult result = launcher.Run("maze_window", {"--headless", "--data", folder.path().string(), "--keys", "enter"});
  const std::string passed_on = testing::internal::GetCapturedStderr();
  const std::string line = "maze_window: Bad number: " + folder.path().string() + "\\Map.dat";
  EXPECT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.reason, line);
  EXPECT_EQ(passed_on, line + "\n");

  // Of several lines the last, also without a line break at its end; one that
  // writes nothing has none.
  for (const auto& [script, reason] : std::vector<std::pair<std::string, std::string>>{
           {"printf 'first\\nsecond\\n\\n' >&2; exit 4", "second"},
           {"printf 'one\\nlast' >&2; exit 4", "last"},
           {"head -c 300000 /dev/zero | tr '\\0' y >&2; echo >&2; echo end >&2; exit 4", "end"},
           {"exit 4", ""}}) {
    SpawnLauncher shell("/bin", nullptr);
    testing::internal::CaptureStderr();
    result = shell.Run("sh", {"-c", script});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.exit_status, 4) << script;
    EXPECT_EQ(result.reason, reason) << script;
  }
}

TEST(SpawnLauncher, AProgramThatIsNotThereIsNotStarted) {
  TestFolder folder("gallery_");
  std::ofstream(folder.path() / "not_executable") << "text\n";
  SpawnLauncher launcher(folder.path(), nullptr);
  for (const char* name : {"probe", "not_executable"}) {
    const LaunchResult result = launcher.Run(name, {});
    EXPECT_FALSE(result.started) << name;
    EXPECT_NE(result.error, "") << name;
  }
  EXPECT_EQ(launcher.Run("probe", {}).error, "No such file or directory");
}

TEST(SpawnLauncher, WhatTheIdleCallThrowsEndsTheChildAndComesAfterItIsWaitedFor) {
  // A child that would outlive the test by far: it is ended, not waited out.
  SpawnLauncher launcher("/bin", [] { throw std::runtime_error("window closed"); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(launcher.Run("sleep", {"60"}), std::runtime_error);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was left unwaited";
  EXPECT_EQ(errno, ECHILD);
}

// --- The whole gallery, headless ------------------------------------------------

// The gallery executable run headless in a folder of its own with only probe
// beside it, recording what it shows: probe starts and ends, blank cannot start.
TEST(WholeRun, StartsTheProgramsBesideItAndTellsWhichCannotStart) {
  TestFolder folder("gallery_");
  fs::copy_file(kBin / "gallery", folder.path() / "gallery");
  fs::copy_file(kBin / "probe", folder.path() / "probe");
  const fs::path gif = folder.path() / "gallery.gif";
  const fs::path previews = folder.path() / "previews";  // none in it
  fs::create_directory(previews);
  SpawnLauncher runner(folder.path(), nullptr);
  const LaunchResult run =
      runner.Run("gallery", {"--headless", "--keys", "wait:3 p wait:3 enter wait:3 b wait:3 enter wait:3 esc", "--record", gif.string(), "--data",
                             previews.string()});
  ASSERT_TRUE(run.started) << run.error;
  ASSERT_EQ(run.exit_status, 0);

  // The same steps with a fake launcher give the pictures to expect. Each key
  // is followed by empty looks, which idle until a scan-out. Headless, a
  // program's run takes no time, so the line shown while it runs is not in
  // the recording; and a picture equal to the one before is no new picture.
  auto same = [](const Surface& a, const Surface& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + a.width() * a.height(), b.data());
  };
  auto add = [&](std::vector<Surface>& pictures, const Surface& picture) {
    if (pictures.empty() || !same(pictures.back(), picture)) pictures.push_back(picture);
  };
  FakeLauncher fake;
  Gallery want(Programs(), fake, previews, {});
  std::vector<Surface> expected;
  auto take = [&] {
    want.Draw(0);
    add(expected, want.picture());
  };
  take();
  for (const char* key : {"p", "b"}) {
    want.HandleKey(key);
    take();
    const bool beside = Programs()[want.selected()].name == "probe";
    fake.answer = beside ? Started() : NotStarted("No such file or directory");
    want.StartSelected();
    take();
  }
  EXPECT_EQ(want.status(), "Cannot start blank: No such file or directory");
  EXPECT_EQ(expected.size(), 4u);  // probe's run left the picture as it was

  std::string error;
  auto recorded = Preview::Load(gif.string(), Gallery::kWidth, Gallery::kHeight, error, Preview::Shape::kPixels);
  ASSERT_TRUE(recorded) << error;
  std::vector<Surface> shown;
  for (int i = 0; i < recorded->frame_count(); ++i) add(shown, recorded->frame(i));
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_TRUE(same(shown[i], expected[i])) << "picture " << i;
}

}  // namespace
}  // namespace gallery
