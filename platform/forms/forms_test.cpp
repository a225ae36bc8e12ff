#include "platform/forms/forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/machine/errors.h"
#include "platform/machine/keys.h"
#include "platform/machine/test_host.h"

namespace platform::forms {
namespace {

InputEvent Down(Key key) { return {InputEvent::Kind::kKeyDown, key, 0, 0}; }
InputEvent Up(Key key) { return {InputEvent::Kind::kKeyUp, key, 0, 0}; }
InputEvent Press(int x, int y) { return {InputEvent::Kind::kMouseDown, {}, x, y, 1}; }
InputEvent Release(int x, int y) { return {InputEvent::Kind::kMouseUp, {}, x, y}; }

// A form that writes down its events.
class LogForm : public Form {
 public:
  explicit LogForm(Application& app) : Form(app) {}
  std::vector<std::string> log;
  void Load() override { log.push_back("Load"); }
  void QueryUnload() override {
    log.push_back("QueryUnload");
    app().Unload(*this);  // as the view form does; must not raise QueryUnload again
  }
  void KeyDown(int code) override { log.push_back("KeyDown " + std::to_string(code)); }
  void KeyUp(int code) override { log.push_back("KeyUp " + std::to_string(code)); }
  void Click() override { log.push_back("Click"); }
};

// The menu's shape: 2910 x 2040 twips, two buttons that unload it.
class MenuForm : public LogForm {
 public:
  explicit MenuForm(Application& app) : LogForm(app) {
    caption = "Reveravido";
    width = 2910;
    height = 2040;
    first = {"Full-Screen Reveravido (320x200)", 240, 240, 2415, 735, [this] { Choose("first"); }};
    second = {"Reveravido mit 2D-Karte (640x480)", 240, 1080, 2415, 735, [this] { Choose("second"); }};
    AddButton(first);
    AddButton(second);
  }
  void Choose(const std::string& which) {
    chosen.push_back(which);
    shown = app().machine().CurrentFrame();
    app().Unload(*this);
  }
  Frame shown;  // what the display showed when a button was pressed
  Button first;
  Button second;
  std::vector<std::string> chosen;
};

class FormsTest : public ::testing::Test {
 protected:
  TestHost host;
  Machine machine{host};
  Application app{machine, "/some/folder/"};
};

TEST_F(FormsTest, TheProgramFolderHasNoTrailingSeparator) { EXPECT_EQ(app.Path(), "/some/folder"); }

struct MenuCase {
  const char* name;
  std::vector<InputEvent> events;
  std::string chosen;
};

class MenuKeysTest : public FormsTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuKeysTest, PressesTheRightButtonOnce) {
  LogForm owner(app);
  MenuForm menu(app);
  for (const InputEvent& e : GetParam().events) host.events.push_back(e);
  app.Run(owner);
  app.ShowModal(menu, owner);
  EXPECT_EQ(menu.chosen, std::vector<std::string>{GetParam().chosen});
  EXPECT_FALSE(menu.loaded());
  EXPECT_EQ(menu.log.front(), "Load");
  EXPECT_EQ(menu.log.back(), "QueryUnload");
  EXPECT_EQ(std::count(menu.log.begin(), menu.log.end(), "QueryUnload"), 1);
  // While it was up, the menu was shown as a window of its size, not a full-screen display.
  EXPECT_EQ(menu.shown.kind, FrameKind::kRgb565);
  EXPECT_EQ(menu.shown.width, 194);
  EXPECT_EQ(menu.shown.height, 136);
  EXPECT_FALSE(menu.shown.exclusive);
  EXPECT_EQ(menu.shown.title, "Reveravido") << "the caption goes to the window's title";
  EXPECT_TRUE(owner.loaded());
  // The menu's own keys never reach the form behind it.
  EXPECT_EQ(owner.log, std::vector<std::string>{"Load"});
  EXPECT_EQ(machine.CurrentFrame().kind, FrameKind::kText);  // the menu is gone from the display
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeysTest,
    ::testing::Values(
        MenuCase{"enter", {Down(keys::kEnter), Up(keys::kEnter)}, "first"},
        MenuCase{"tab_enter", {Down(keys::kTab), Up(keys::kTab), Down(keys::kEnter), Up(keys::kEnter)}, "second"},
        MenuCase{"tab_tab_enter", {Down(keys::kTab), Down(keys::kTab), Down(keys::kEnter)}, "first"},
        MenuCase{"space_on_release", {Down(keys::kTab), Down(keys::kSpace), Up(keys::kSpace)}, "second"},
        MenuCase{"other_keys_ignored", {Up(keys::kEscape), Down(KeyForCharacter('a')), Down(keys::kLeft),
                                        Down(keys::kEnter)}, "first"},
        MenuCase{"click_second", {Press(16, 72), Release(16, 72)}, "second"},
        MenuCase{"click_first_corner", {Press(176, 64), Release(176, 64)}, "first"},
        MenuCase{"click_beside_then_first",
                 {Press(15, 20), Release(15, 20), Press(16, 121), Release(16, 122), Press(100, 30), Release(100, 30)},
                 "first"},
        // A click acts on release over the button it began on; let go elsewhere, it does nothing.
        MenuCase{"released_elsewhere", {Press(16, 72), Release(100, 5), Down(keys::kEnter)}, "second"},
        MenuCase{"released_over_the_other", {Press(16, 16), Release(16, 72), Down(keys::kTab), Down(keys::kEnter)},
                 "second"}),
    [](const auto& info) { return info.param.name; });

// Esc on a dialog does what closing its window does: the dialog unloaded
// once, no button pressed, and the program ends as closed.
TEST_F(FormsTest, EscClosesADialogAsTheCloseButtonDoes) {
  struct Case {
    const char* what;
    std::vector<InputEvent> events;  // then none: the window is closed
  };
  const Case cases[] = {
      {"Esc", {Down(keys::kTab), Down(keys::kEscape), Down(keys::kEnter), Up(keys::kEnter)}},
      {"the close button", {Down(keys::kTab)}},
  };
  for (const Case& c : cases) {
    TestHost case_host;
    Machine case_machine{case_host};
    Application case_app{case_machine, "/some/folder"};
    LogForm owner(case_app);
    MenuForm menu(case_app);
    case_host.events.assign(c.events.begin(), c.events.end());
    case_app.Run(owner);
    EXPECT_THROW(case_app.ShowModal(menu, owner), ProgramClosed) << c.what;
    EXPECT_TRUE(menu.chosen.empty()) << c.what;
    EXPECT_EQ(menu.log, (std::vector<std::string>{"Load", "QueryUnload"})) << c.what;
    EXPECT_FALSE(menu.loaded()) << c.what;
    EXPECT_EQ(owner.log, std::vector<std::string>{"Load"}) << c.what;
    EXPECT_EQ(case_machine.CurrentFrame().kind, FrameKind::kText) << c.what;  // the menu is gone from the display
  }
}

TEST_F(FormsTest, TheMenuIsShownAsAFormOfItsSizeWithTheFocusMarked) {
  LogForm owner(app);
  MenuForm menu(app);
  app.Run(owner);
  // Look at the picture between the hand-throughs: the test host's events are taken one at a time.
  host.events = {Down(keys::kTab)};
  try {
    app.ShowModal(menu, owner);
  } catch (const ProgramClosed&) {
  }
  // The script ran out with the menu open: closing it unloads it.
  EXPECT_FALSE(menu.loaded());
  EXPECT_TRUE(menu.chosen.empty());

  const Surface picture_first = Application::DrawForm(menu);
  EXPECT_EQ(picture_first.width(), 194);
  EXPECT_EQ(picture_first.height(), 136);
  // The buttons' faces are grey at their middles, with a dark edge at the bottom right.
  EXPECT_EQ(picture_first.Pixel(20, 18 + 24), Rgb565(192, 192, 192));
  EXPECT_EQ(picture_first.Pixel(16 + 160, 16 + 48), Rgb565(0, 0, 0));
  EXPECT_EQ(picture_first.Pixel(16 + 160, 72 + 48), Rgb565(0, 0, 0));
  // The caption is the window's title: no bar of its own above the buttons.
  for (int y = 1; y < 16; ++y) EXPECT_EQ(picture_first.Pixel(100, y), Rgb565(192, 192, 192)) << y;
}

// The inside of a button (within its edges and the focus marks) as drawn.
std::vector<uint16_t> ButtonInside(const Surface& picture, int left, int top, int width, int height) {
  std::vector<uint16_t> inside;
  for (int y = top + 5; y < top + height - 5; ++y) {
    for (int x = left + 5; x < left + width - 5; ++x) inside.push_back(picture.Pixel(x, y));
  }
  return inside;
}

TEST_F(FormsTest, ACaptionReadsTheSameWithAndWithoutTheFocus) {
  MenuForm menu(app);
  LogForm owner(app);
  app.Run(owner);
  const Surface focused = Application::DrawForm(menu);  // the first button has the focus
  host.events = {Down(keys::kTab)};
  try {
    app.ShowModal(menu, owner);
  } catch (const ProgramClosed&) {
  }
  ASSERT_EQ(menu.focused_button(), 1);
  const Surface unfocused = Application::DrawForm(menu);
  EXPECT_EQ(ButtonInside(focused, 16, 16, 161, 49), ButtonInside(unfocused, 16, 16, 161, 49));
  EXPECT_NE(focused.Pixel(16, 16), unfocused.Pixel(16, 16)) << "the focus frame itself is drawn";
}

TEST_F(FormsTest, AHeldButtonLooksPressedInAndActsOnRelease) {
  MenuForm menu(app);
  LogForm owner(app);
  app.Run(owner);
  const Surface raised = Application::DrawForm(menu);
  host.events = {Press(30, 80)};  // the second button, held when the events run out
  Surface held = raised;
  try {
    app.ShowModal(menu, owner);
  } catch (const ProgramClosed&) {
  }
  EXPECT_EQ(menu.pressed_button(), 1);
  EXPECT_TRUE(menu.chosen.empty()) << "nothing happens before the release";
  held = Application::DrawForm(menu);
  EXPECT_NE(ButtonInside(raised, 16, 72, 161, 49), ButtonInside(held, 16, 72, 161, 49));
  EXPECT_EQ(held.Pixel(16 + 159, 72 + 47), Rgb565(128, 128, 128)) << "no raised edge while pressed in";
}

TEST_F(FormsTest, TabMovesTheFocusAndChangesThePicture) {
  MenuForm menu(app);
  const Surface before = Application::DrawForm(menu);
  LogForm owner(app);
  app.Run(owner);
  host.events = {Down(keys::kTab)};
  try {
    app.ShowModal(menu, owner);
  } catch (const ProgramClosed&) {
  }
  EXPECT_EQ(menu.focused_button(), 1);
  const Surface after = Application::DrawForm(menu);
  // The focus mark: a black frame round the button and a dotted one inside
  // its edge; the other button has its light top-left edge and a plain face there.
  const uint16_t black = Rgb565(0, 0, 0), light = Rgb565(255, 255, 255), face = Rgb565(192, 192, 192);
  const int first_top = 16, second_top = 72, left = 16;
  EXPECT_EQ(before.Pixel(left, first_top), black);
  EXPECT_EQ(before.Pixel(left + 4, first_top + 4), black);
  EXPECT_EQ(before.Pixel(left, second_top), light);
  EXPECT_EQ(before.Pixel(left + 4, second_top + 4), face);
  EXPECT_EQ(after.Pixel(left, first_top), light);
  EXPECT_EQ(after.Pixel(left + 4, first_top + 4), face);
  EXPECT_EQ(after.Pixel(left, second_top), black);
  EXPECT_EQ(after.Pixel(left + 4, second_top + 4), black);
}

TEST_F(FormsTest, EventsReachTheActiveFormAsKeyCodes) {
  LogForm form(app);
  app.Run(form);
  host.events = {Down(keys::kLeft), Up(keys::kLeft), Down(keys::kSpace), Up(keys::kEscape), Press(3, 4),
                 Release(3, 4)};
  for (int i = 0; i < 6; ++i) app.DoEvents();
  EXPECT_EQ(form.log, (std::vector<std::string>{"Load", "KeyDown 37", "KeyUp 37", "KeyDown 32", "KeyUp 27", "Click"}));
}

TEST_F(FormsTest, ClosingTheWindowUnloadsTheActiveFormOnceThenEndsTheProgram) {
  LogForm form(app);
  app.Run(form);
  EXPECT_THROW(app.DoEvents(), ProgramClosed);  // no events left: the window is closed
  EXPECT_EQ(form.log, (std::vector<std::string>{"Load", "QueryUnload"}));
  EXPECT_FALSE(form.loaded());
}

TEST_F(FormsTest, UnloadingRaisesQueryUnloadOnceAndEndStopsTheProgram) {
  LogForm form(app);
  app.Run(form);
  app.Unload(form);
  app.Unload(form);
  EXPECT_EQ(form.log, (std::vector<std::string>{"Load", "QueryUnload"}));
  EXPECT_THROW(app.End(), ProgramEnded);
}

}  // namespace
}  // namespace platform::forms
