#include "platform/host/window/window_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/formats/picture_outputs.h"
#include "platform/machine/errors.h"
#include "tests/support/test_folder.h"

namespace platform::host {
namespace {

namespace fs = std::filesystem;

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void Open(std::vector<std::string> args, std::optional<SavedRun> replay = std::nullopt) {
    std::vector<const char*> argv{"prog"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::string error;
    options_ = *ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
    outputs_ = std::make_unique<PictureOutputs>(options_, true);
    host_ = std::make_unique<WindowHost>(options_, "prog", *outputs_, ProgramKeys{}, std::move(replay));
    machine_ = std::make_unique<Machine>(*host_, options_.speed);
    host_->Attach(*machine_);
  }
  static void Type(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
  }
  static void Press(SDL_Keycode code, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = code;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    SDL_PushEvent(&event);
  }
  static void Release(SDL_Keycode code) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.keysym.sym = code;
    SDL_PushEvent(&event);
  }
  static void Click(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event event{};
      event.type = type;
      event.button.button = button;
      event.button.x = x;
      event.button.y = y;
      SDL_PushEvent(&event);
    }
  }
  static void Wheel(Sint32 y, Uint32 direction) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.direction = direction;
    SDL_PushEvent(&event);
  }
  // The events handed through until the window has taken every event pushed
  // (a hand-through that finds nothing may take them while it sleeps: the
  // next one hands them through).
  std::deque<InputEvent> HandedThrough() {
    std::deque<InputEvent> events;
    auto take = [&] {
      for (const InputEvent& event : machine_->HandThroughEvents()) events.push_back(event);
    };
    while (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) take();
    take();
    return events;
  }
  void TearDown() override {
    machine_.reset();
    host_.reset();
  }
  ~WindowHostTest() override { std::filesystem::current_path(start_folder_); }

  // Ctrl+F5 and Ctrl+F6 save into the working folder: the test's own.
  TestFolder folder_;
  const fs::path start_folder_ = [this] {
    fs::path start = fs::current_path();
    fs::current_path(folder_.path());
    return start;
  }();

  Options options_;
  std::unique_ptr<PictureOutputs> outputs_;
  std::unique_ptr<WindowHost> host_;
  std::unique_ptr<Machine> machine_;
};

TEST_F(WindowHostTest, KeysComeAsAPcKeyboardGivesThem) {
  Open({"--scale", "1"});
  machine_->SetGraphicsMode();
  Type("aA ");
  Press(SDLK_ESCAPE);
  Press(SDLK_LEFT);
  Press(SDLK_LEFT, 0, 1);  // a repeat is typed again
  Press(SDLK_F2);
  Press(SDLK_RETURN);
  Press(SDLK_a);  // letters come as text, not as a key press
  const std::vector<std::string> expected = {"a", "A", " ", "\x1b", std::string("\0K", 2), std::string("\0K", 2),
                                             std::string("\0<", 2), "\r"};
  std::vector<std::string> found;
  found.push_back(machine_->WaitForKey());
  while (found.size() < expected.size()) {
    std::string key = machine_->ReadKey();
    ASSERT_FALSE(key.empty());
    found.push_back(key);
  }
  EXPECT_EQ(found, expected);
  EXPECT_EQ(machine_->ReadKey(), "");
}

TEST_F(WindowHostTest, AFullBufferDropsKeys) {
  Open({"--scale", "1"});
  Type("abcdefghijklmnopqrst");  // twenty keys
  std::string typed = machine_->WaitForKey();
  while (true) {
    std::string key = machine_->ReadKey();
    if (key.empty()) break;
    typed += key;
  }
  EXPECT_EQ(typed, "abcdefghijklmno");
}

TEST_F(WindowHostTest, ScriptKeysComeFirstThenTheKeyboard) {
  Open({"--scale", "1", "--keys", "x wait:1 y"});
  Type("k");  // typed while the script lasts: not taken
  EXPECT_EQ(machine_->WaitForKey(), "x");
  EXPECT_EQ(machine_->WaitForKey(), "y");
  Type("z");
  EXPECT_EQ(machine_->WaitForKey(), "z");
}

TEST_F(WindowHostTest, ClosingTheWindowEndsTheCallInProgress) {
  Open({"--scale", "1"});
  machine_->SetGraphicsMode();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_THROW(machine_->WaitForKey(), ProgramClosed);
  EXPECT_THROW(machine_->WaitForKey(), ProgramClosed);
}

TEST_F(WindowHostTest, KeyEventsOfTheWindowedSystem) {
  Open({"--scale", "1"});
  static const uint16_t form[100 * 50] = {};
  machine_->ShowSurface(form, 100, 50, false);
  machine_->HandThroughEvents();  // the program hands events through from now on
  Press(SDLK_LEFT);
  Press(SDLK_LEFT, 0, 1);  // repeats are no new key presses
  Release(SDLK_LEFT);
  Press(SDLK_q);
  Press(SDLK_RETURN, KMOD_LALT);  // Alt+Enter belongs to the window
  Type("w");  // the events wait for the next pump; a wait for a key pumps at once
  machine_->WaitForKey();
  using E = InputEvent::Kind;
  const std::deque<InputEvent> expected = {
      {E::kKeyDown, keys::kLeft}, {E::kKeyUp, keys::kLeft}, {E::kKeyDown, KeyForCharacter('q')}};
  EXPECT_EQ(machine_->HandThroughEvents(), expected);
}

// Clicks are mapped back through the scaling to pixels of the frame shown.
// SDL's display without a screen is 1024 x 768.
TEST_F(WindowHostTest, ClicksArePixelsOfTheFrame) {
  static const uint16_t pixels[320 * 200] = {};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int width, height;
    bool exclusive;
    int click_x, click_y;
    std::optional<std::pair<int, int>> pixel;
  };
  const Case cases[] = {
      {"a form at twice its size", {"--scale", "2"}, 100, 50, false, 51, 21, std::pair{25, 10}},
      {"outside the form", {"--scale", "2"}, 100, 50, false, 250, 21, std::nullopt},
      // A 320 x 200 display mode fills the 4:3 screen, as on a monitor of the PC.
      {"an exclusive display", {}, 320, 200, true, 35, 20, std::pair{10, 5}},
      // In a window of 320 x 240: the 200 rows are stretched to 240.
      {"an exclusive display kept in a window", {"--window", "--scale", "1"}, 320, 200, true, 10, 6,
       std::pair{10, 5}},
  };
  for (const Case& c : cases) {
    Open(c.args);
    machine_->ShowSurface(pixels, c.width, c.height, c.exclusive);
    machine_->HandThroughEvents();
    Click(c.click_x, c.click_y);
    Click(c.click_x, c.click_y, SDL_BUTTON_RIGHT);  // only the left button clicks
    Type("w");
    machine_->WaitForKey();
    std::deque<InputEvent> expected;
    if (c.pixel) {
      expected.push_back({InputEvent::Kind::kMouseDown, Key{}, c.pixel->first, c.pixel->second, 1});
      expected.push_back({InputEvent::Kind::kMouseUp, Key{}, c.pixel->first, c.pixel->second});
    }
    EXPECT_EQ(machine_->HandThroughEvents(), expected) << c.what;
    TearDown();
  }
}

// A program that reads the keyboard gets the wheel's turns as notches
// towards the user, whichever way the system's scrolling is set.
TEST_F(WindowHostTest, WheelTurnsAreNotchesTowardsTheUser) {
  Open({"--scale", "1"});
  machine_->SetGraphicsMode();
  Wheel(2, SDL_MOUSEWHEEL_NORMAL);   // away from the user
  Wheel(1, SDL_MOUSEWHEEL_FLIPPED);  // reported inverted (natural scrolling): towards the user
  Wheel(0, SDL_MOUSEWHEEL_NORMAL);   // a sideways turn only
  Type("w");
  machine_->WaitForKey();
  const std::deque<InputEvent> expected = {InputEvent::Wheel(-2), InputEvent::Wheel(1)};
  EXPECT_EQ(machine_->ReadMouse(), expected);
}

// The timer is the machine's clock from the start (which keeps real time while the machine keeps pace).
TEST_F(WindowHostTest, TheTimerReadsTheMachinesClockFromTheGivenSecond) {
  Open({"--time", "86399.5"});
  EXPECT_EQ(host_->SecondsSinceMidnight(), 86399.5);
  machine_->ReadKey();
  EXPECT_EQ(host_->SecondsSinceMidnight(), 86399.5 + machine_->clock().seconds());
}

TEST_F(WindowHostTest, TheSpeedKeysStepTheLadder) {
  struct Case {
    const char* speed;
    int steps;
    double then;
  };
  const Case cases[] = {
      {"1", 1, 2},     {"1", -1, 0.5},  {"1", 2, 4},     {"4", 1, MachineClock::kUnpaced},
      {"max", 1, MachineClock::kUnpaced}, {"max", -1, 4}, {"0.25", -1, 0.25}, {"0.5", -1, 0.25},
      {"3", 1, 4},     {"3", -1, 2},    {"0.3", -1, 0.25}, {"0.001", 1, 0.25}, {"1000", -1, 4}, {"1000", 1, MachineClock::kUnpaced},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.speed) + " " + std::to_string(c.steps));
    Open({"--speed", c.speed});
    host_->ChangeSpeed(c.steps);
    EXPECT_EQ(host_->run_state().speed, c.then);
    machine_->ReadKey();  // the next call takes it
    EXPECT_EQ(machine_->clock().speed(), c.then);
    TearDown();
  }
}

// The window's own keys from the real keyboard, each pressed (a step also
// held) and released; the help is opened and closed again.
struct WindowKeyCase {
  const char* what;
  std::vector<std::pair<SDL_Keycode, Uint16>> presses;
};
const WindowKeyCase kWindowKeyCases[] = {
    {"F1, F1", {{SDLK_F1, 0}, {SDLK_F1, 0}}},
    {"F1, Esc", {{SDLK_F1, 0}, {SDLK_ESCAPE, 0}}},
    {"Pause, Ctrl+Right, Pause", {{SDLK_PAUSE, 0}, {SDLK_RIGHT, KMOD_LCTRL}, {SDLK_PAUSE, 0}}},
    {"Ctrl+Right", {{SDLK_RIGHT, KMOD_LCTRL}}},
    {"Ctrl+Up", {{SDLK_UP, KMOD_RCTRL}}},
    {"Ctrl+Down", {{SDLK_DOWN, KMOD_LCTRL}}},
    {"Ctrl+F5", {{SDLK_F5, KMOD_LCTRL}}},  // no picture yet: nothing is saved
    {"Ctrl+F6", {{SDLK_F6, KMOD_LCTRL}}},
    {"Alt+Enter", {{SDLK_RETURN, KMOD_LALT}}},
};

TEST_F(WindowHostTest, TheWindowsKeysNeverReachTheKeyboardBuffer) {
  for (const WindowKeyCase& c : kWindowKeyCases) {
    Open({"--scale", "1"});
    for (const auto& [code, mod] : c.presses) {
      Press(code, mod);
      Press(code, mod, 1);  // held
      Release(code);
    }
    Type("w");
    EXPECT_EQ(machine_->WaitForKey(), "w") << c.what;  // a program waiting for any key does not take them
    EXPECT_EQ(machine_->ReadKey(), "") << c.what;
    EXPECT_FALSE(host_->help_shown()) << c.what;
    TearDown();
  }
}

// What reached the machine is kept at the call it came in (the keys typed, the
// speed changed, the clock moved on by a look that idled), and played back at
// the same calls it gives the same machine at the same times.
TEST_F(WindowHostTest, AKeptRunReplaysAtTheSameMachineTimes) {
  Open({"--time", "10"});
  Type("a");
  std::vector<std::string> read;
  std::vector<int64_t> times;
  auto look = [&] {
    read.push_back(machine_->ReadKey());
    times.push_back(machine_->clock().now());
  };
  look();
  host_->ChangeSpeed(1);
  look();
  look();
  Type("b");
  look();
  EXPECT_EQ(read, (std::vector<std::string>{"a", "", "", "b"}));
  const std::optional<SavedRun> run = host_->KeptRun();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->program, "prog");
  EXPECT_EQ(run->start, 10);
  std::vector<RunEvent::Kind> kinds;
  for (const RunEvent& event : run->events) kinds.push_back(event.kind);
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), RunEvent::Kind::kIdle), kinds.end()) << FormatSavedRun(*run);
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), RunEvent::Kind::kSpeed), kinds.end()) << FormatSavedRun(*run);
  TearDown();

  Open({"--time", "10"}, run);
  Type("z");
  std::vector<std::string> replayed;
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    replayed.push_back(machine_->ReadKey());
    EXPECT_EQ(machine_->clock().now(), times[i]);
  }
  EXPECT_EQ(replayed, read);
  EXPECT_EQ(machine_->clock().speed(), 2);
  EXPECT_EQ(host_->SecondsSinceMidnight(), 10 + machine_->clock().seconds());
}

// A replay's keys are the run's alone, and past its last event it ends as a close does.
TEST_F(WindowHostTest, AReplayTakesNoKeyFromTheKeyboard) {
  SavedRun run;
  run.program = "prog";
  run.machine = "486dx2-66";
  run.start = 20;
  RunEvent key;
  key.at = {kWorkNanoseconds[static_cast<std::size_t>(Work::kKeyboardRead)], 0};  // the first look at the keys
  key.key = KeyForCharacter('q');
  run.events = {key};
  Open({"--time", "20"}, run);
  Type("a");
  EXPECT_EQ(machine_->ReadKey(), "q");
  EXPECT_THROW(machine_->ReadKey(), ProgramClosed);
  EXPECT_FALSE(host_->KeptRun());
}

TEST_F(WindowHostTest, TheWindowsKeysNeverReachTheFormsEvents) {
  static const uint16_t form[100 * 50] = {};
  using E = InputEvent::Kind;
  for (const WindowKeyCase& c : kWindowKeyCases) {
    Open({"--scale", "1"});
    machine_->ShowSurface(form, 100, 50, false);
    machine_->HandThroughEvents();
    Press(SDLK_UP);  // held by the program across the window's keys: its release reaches it
    for (const auto& [code, mod] : c.presses) {
      Press(code, mod);
      Release(code);
    }
    Release(SDLK_UP);
    Type("w");
    machine_->WaitForKey();
    const std::deque<InputEvent> expected = {{E::kKeyDown, keys::kUp}, {E::kKeyUp, keys::kUp}};
    EXPECT_EQ(machine_->HandThroughEvents(), expected) << c.what;
    TearDown();
  }
}

TEST_F(WindowHostTest, TheHelpIsInFrontOfTheProgramUntilF1OrEsc) {
  static const uint16_t form[100 * 50] = {};
  Open({"--scale", "1"});
  machine_->ShowSurface(form, 100, 50, false);
  machine_->HandThroughEvents();
  Press(SDLK_F1);
  Press(SDLK_q);  // in front of the program: neither its press, its text nor its release
  Type("q");
  Release(SDLK_q);
  EXPECT_EQ(HandedThrough(), std::deque<InputEvent>{});
  EXPECT_TRUE(host_->help_shown());
  EXPECT_EQ(machine_->ReadKey(), "");
  Press(SDLK_ESCAPE);  // closes the help, and maze_window's Esc would have ended the program
  Press(SDLK_ESCAPE, 0, 1);  // held on: its repeats are the window's too
  Release(SDLK_ESCAPE);
  Press(SDLK_q);
  const std::deque<InputEvent> expected = {{InputEvent::Kind::kKeyDown, KeyForCharacter('q')}};
  EXPECT_EQ(HandedThrough(), expected);
  EXPECT_FALSE(host_->help_shown());
  EXPECT_EQ(machine_->ReadKey(), "");
}

// Ctrl+F5's file is named in the title for two seconds, then the title is the program's again.
TEST_F(WindowHostTest, TheTitleNamesTheShotForTwoSeconds) {
  Open({"--scale", "1"});
  machine_->SetGraphicsMode();
  Press(SDLK_F5, KMOD_LCTRL);
  Type("w");
  machine_->WaitForKey();
  EXPECT_EQ(host_->title(), "prog: saved prog-0000.png");
  EXPECT_TRUE(fs::exists("prog-0000.png"));
  const auto start = std::chrono::steady_clock::now();
  while (host_->title() != "prog" && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    machine_->ReadKey();
  EXPECT_EQ(host_->title(), "prog");
  EXPECT_GE(std::chrono::steady_clock::now() - start, WindowHost::kNoticeTime - std::chrono::milliseconds(100));
}

// The tokens of --keys always reach the program: the window's keys among
// them, and while the help is in front.
TEST_F(WindowHostTest, ScriptTokensAlwaysReachTheProgram) {
  Open({"--scale", "1", "--keys", "f1 esc right"});
  Press(SDLK_F1);  // the real keyboard's F1 opens the help
  EXPECT_EQ(machine_->WaitForKey(), std::string("\0;", 2));
  EXPECT_TRUE(host_->help_shown());
  EXPECT_EQ(machine_->WaitForKey(), "\x1b");
  EXPECT_EQ(machine_->WaitForKey(), std::string("\0M", 2));
  TearDown();

  static const uint16_t form[100 * 50] = {};
  Open({"--scale", "1", "--keys", "f1 esc"});
  machine_->ShowSurface(form, 100, 50, false);
  Press(SDLK_F1);
  using E = InputEvent::Kind;
  const std::deque<InputEvent> expected = {{E::kKeyDown, keys::Function(1)}, {E::kKeyUp, keys::Function(1)}};
  EXPECT_EQ(machine_->HandThroughEvents(), expected);
  EXPECT_TRUE(host_->help_shown());
  const std::deque<InputEvent> escape = {{E::kKeyDown, keys::kEscape}, {E::kKeyUp, keys::kEscape}};
  EXPECT_EQ(machine_->HandThroughEvents(), escape);
}



}  // namespace
}  // namespace platform::host
