#include "gallery/gallery.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <stdexcept>

#include "platform/host/gif_recorder.h"
#include "platform/machine/test_host.h"
#include "tests/support/test_folder.h"

namespace gallery {
namespace {

namespace fs = std::filesystem;
using platform::forms::Surface;

const std::string kUpChars("\0H", 2);
const std::string kDownChars("\0P", 2);
const std::string kLeftChars("\0K", 2);

LaunchResult Started(int exit_status = 0, int signal = 0) {
  LaunchResult result;
  result.started = true;
  result.exit_status = exit_status;
  result.signal = signal;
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
  EXPECT_EQ(gallery.HandleMouse({Kind::kWheel, {}, 0, 3}), A::kMoved);
  EXPECT_EQ(gallery.selected(), 5);
  EXPECT_EQ(gallery.HandleMouse({Kind::kWheel, {}, 0, -10}), A::kMoved);
  EXPECT_EQ(gallery.selected(), 0);
  EXPECT_TRUE(launcher.calls.empty());
}

TEST(Catalogue, EveryProgramHasAnExecutableAndADescriptionThatFitsOnItsLine) {
  for (const ProgramEntry& entry : Programs()) {
    SCOPED_TRACE(std::string(entry.name));
    EXPECT_TRUE(fs::exists(fs::path(PAGEDEMOS_BINARY_DIR) / "bin" / entry.name));
    EXPECT_LE(Gallery::kTextLeft + platform::forms::TextWidth(entry.description), Gallery::kTextRight);
  }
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

// --- Starting programs -------------------------------------------------------

// The gallery run on a test machine with the keys typed one a read.
struct Session {
  explicit Session(fs::path previews = "/nonexistent")
      : gallery{Programs(), launcher, std::move(previews), {"--window"}} {}
  FakeLauncher launcher;
  platform::TestHost host;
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
        OutcomeCase{"Killed", Started(0, 9), "backstage_fast was ended by signal 9 (Killed)"},
        OutcomeCase{"Ended", Started(), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Previews ----------------------------------------------------------------

// Records RGB565 pictures into a GIF, each shown at the given second.
void RecordGif(const fs::path& path, const std::vector<std::pair<Surface, double>>& pictures) {
  platform::host::GifRecorder recorder(path.string());
  for (const auto& [picture, seconds] : pictures) {
    platform::Frame frame;
    frame.kind = platform::FrameKind::kRgb565;
    frame.rgb565 = picture.data();
    frame.width = picture.width();
    frame.height = picture.height();
    recorder.Add(frame, seconds);
  }
  std::string error;
  ASSERT_TRUE(recorder.Finish(error)) << error;
}

Surface Filled(int width, int height, uint16_t colour) {
  Surface surface(width, height);
  surface.Fill(colour);
  return surface;
}

TEST(Preview, PlaysThePicturesInALoopAndHoldsTheStills) {
  TestFolder folder("gallery_");
  const uint16_t red = platform::forms::Rgb565(255, 0, 0);
  const uint16_t green = platform::forms::Rgb565(0, 255, 0);
  Surface third = Filled(320, 200, green);
  third.Pixel(10, 20) = red;
  RecordGif(folder.path() / "p.gif",
            {{Filled(320, 200, red), 0.0}, {Filled(320, 200, green), 0.5}, {third, 0.75}});
  std::string error;
  auto preview = Preview::Load((folder.path() / "p.gif").string(), 320, 200, /*still_frames=*/1, error);
  ASSERT_TRUE(preview) << error;
  ASSERT_EQ(preview->frame_count(), 3);
  EXPECT_DOUBLE_EQ(preview->frame_seconds(0), Preview::kStillSeconds);  // recorded for 0.5 s
  EXPECT_DOUBLE_EQ(preview->frame_seconds(1), 0.25);
  // Each picture whole, though the recording stored only what changed.
  EXPECT_EQ(preview->frame(0).Pixel(319, 199), red);
  EXPECT_EQ(preview->frame(1).Pixel(10, 20), green);
  EXPECT_EQ(preview->frame(2).Pixel(10, 20), red);
  EXPECT_EQ(preview->frame(2).Pixel(11, 20), green);
  const double length = preview->length();
  EXPECT_DOUBLE_EQ(length, 1.5 + 0.25 + preview->frame_seconds(2));
  for (auto [seconds, frame] : std::vector<std::pair<double, int>>{
           {0, 0}, {1.49, 0}, {1.51, 1}, {1.76, 2}, {length + 0.1, 0}, {length + 1.6, 1}}) {
    EXPECT_EQ(preview->FrameAt(seconds), frame) << seconds;
  }
}

TEST(Preview, PicturesAreFittedToTheBox) {
  TestFolder folder("gallery_");
  // Black with the right half white, so that any fit shows the corners.
  Surface picture(320, 200);
  const uint16_t white = platform::forms::Rgb565(255, 255, 255);
  platform::forms::FillRect(picture, {160, 0, 320, 200}, white);
  RecordGif(folder.path() / "p.gif", {{picture, 0.0}});
  struct Fit {
    int box_width, box_height, width, height;
  };
  for (const Fit& f : {Fit{320, 200, 320, 200}, Fit{640, 480, 640, 400}, Fit{160, 200, 160, 100},
                       Fit{100, 100, 100, 62}}) {
    std::string error;
    auto preview = Preview::Load((folder.path() / "p.gif").string(), f.box_width, f.box_height, 0, error);
    ASSERT_TRUE(preview) << error;
    EXPECT_EQ(preview->frame(0).width(), f.width) << f.box_width << "x" << f.box_height;
    EXPECT_EQ(preview->frame(0).height(), f.height) << f.box_width << "x" << f.box_height;
    EXPECT_EQ(preview->frame(0).Pixel(0, 0), 0);
    EXPECT_EQ(preview->frame(0).Pixel(f.width - 1, f.height - 1), white);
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
    EXPECT_FALSE(Preview::Load((folder.path() / name).string(), 320, 200, 0, error)) << name;
    EXPECT_NE(error, "") << name;
  }
  std::string error;
  EXPECT_FALSE(Preview::Load((folder.path() / "missing.gif").string(), 320, 200, 0, error));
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
// time: stamp's pictures are stills, held Preview::kStillSeconds each.
TEST(Preview, TheRunPlaysThePreviewOnceTheChoiceRests) {
  TestFolder folder("gallery_");
  const uint16_t blue = platform::forms::Rgb565(0, 0, 255);
  const uint16_t red = platform::forms::Rgb565(255, 0, 0);
  RecordGif(folder.path() / "stamp.gif", {{Filled(320, 200, blue), 0.0}, {Filled(320, 200, red), 0.02}});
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
  std::string error;
  const auto preview = Preview::Load((folder.path() / "stamp.gif").string(), 320, 200, 3, error);
  ASSERT_TRUE(preview) << error;
  const int delay_reads = static_cast<int>(Gallery::kPreviewDelay * 64) + 1;
  EXPECT_EQ(shown_after(delay_reads - 2), 0) << "not read yet: a black box";
  EXPECT_EQ(shown_after(delay_reads + 2), blue);
  EXPECT_EQ(shown_after(delay_reads + static_cast<int>(Preview::kStillSeconds * 64) + 4), red);
  EXPECT_EQ(shown_after(delay_reads + static_cast<int>(preview->length() * 64) + 4), blue) << "a loop";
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
  auto recorded = Preview::Load(gif.string(), Gallery::kWidth, Gallery::kHeight, 0, error);
  ASSERT_TRUE(recorded) << error;
  std::vector<Surface> shown;
  for (int i = 0; i < recorded->frame_count(); ++i) add(shown, recorded->frame(i));
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_TRUE(same(shown[i], expected[i])) << "picture " << i;
}

}  // namespace
}  // namespace gallery
