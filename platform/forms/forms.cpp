#include "platform/forms/forms.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "platform/forms/files.h"
#include "platform/machine/errors.h"
#include "platform/machine/keys.h"

namespace platform::forms {

namespace {

// The colours of forms and buttons.
const uint16_t kFace = Rgb565(192, 192, 192);
const uint16_t kShadow = Rgb565(128, 128, 128);
const uint16_t kLight = Rgb565(255, 255, 255);
const uint16_t kDark = Rgb565(0, 0, 0);

Rect ButtonRect(const Button& button) {
  const int left = TwipsToPixels(button.left);
  const int top = TwipsToPixels(button.top);
  return {left, top, left + TwipsToPixels(button.width), top + TwipsToPixels(button.height)};
}

// Breaks a caption at blanks into lines no wider than `width` where it can.
std::vector<std::string> WrapCaption(const std::string& caption, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start <= caption.size()) {
    std::size_t end = caption.find(' ', start);
    if (end == std::string::npos) end = caption.size();
    const std::string word = caption.substr(start, end - start);
    start = end + 1;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (!line.empty() && TextWidth(joined) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A dotted rectangle: every other pixel of its border.
void DottedRect(Surface& target, Rect rect, uint16_t colour) {
  for (int x = rect.left; x < rect.right; x += 2) {
    target.Plot(x, rect.top, colour);
    target.Plot(x, rect.bottom - 1, colour);
  }
  for (int y = rect.top; y < rect.bottom; y += 2) {
    target.Plot(rect.left, y, colour);
    target.Plot(rect.right - 1, y, colour);
  }
}

bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The index of the button under pixel (x, y), or -1.
int ButtonAt(const std::vector<Button*>& buttons, int x, int y) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (Inside(ButtonRect(*buttons[i]), x, y)) return static_cast<int>(i);
  }
  return -1;
}

void DrawButton(Surface& target, const Button& button, bool focused, bool pressed) {
  const Rect outer = ButtonRect(button);
  Rect r = outer;
  if (r.left >= r.right || r.top >= r.bottom) return;
  FillRect(target, r, kFace);
  if (focused) {
    // The default button's black frame, then the edge inside it.
    OutlineRect(target, r, kDark);
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  if (pressed) {
    // Pressed in: a plain shadow round the face, the caption one pixel down and right.
    OutlineRect(target, r, kShadow);
  } else {
    FillRect(target, {r.left, r.top, r.right - 1, r.top + 1}, kLight);
    FillRect(target, {r.left, r.top, r.left + 1, r.bottom - 1}, kLight);
    FillRect(target, {r.left, r.bottom - 1, r.right, r.bottom}, kDark);
    FillRect(target, {r.right - 1, r.top, r.right, r.bottom}, kDark);
    FillRect(target, {r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, kShadow);
    FillRect(target, {r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, kShadow);
  }

  // The caption is laid out in the button's own rectangle, so it reads the
  // same whether the button has the focus or not.
  const std::vector<std::string> lines = WrapCaption(button.caption, outer.right - outer.left - 10);
  const int text_height = static_cast<int>(lines.size()) * kTextLineHeight;
  const int shift = pressed ? 1 : 0;
  int y = outer.top + (outer.bottom - outer.top - text_height) / 2 + shift;
  for (const std::string& line : lines) {
    DrawText(target, outer.left + (outer.right - outer.left - TextWidth(line)) / 2 + shift, y, line, kDark);
    y += kTextLineHeight;
  }
  if (focused) DottedRect(target, {outer.left + 4, outer.top + 4, outer.right - 4, outer.bottom - 4}, kDark);
}

// The folder without trailing slashes. A backslash is a character of the host
// folder's name, kept.
std::string TrimmedFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

Application::Application(Machine& machine, std::string path)
    : machine_(machine), path_(TrimmedFolder(std::move(path))) {}

Application::~Application() {
  if (shown_) machine_.ShowNothing();
}

void Application::Run(Form& start_form) {
  forms_.push_back(&start_form);
  start_form.loaded_ = true;
  start_form.Load();
}

void Application::ShowModal(Form& form, Form& owner) {
  (void)owner;  // the owner stays loaded behind the modal form and gets no events
  forms_.push_back(&form);
  form.loaded_ = true;
  form.focus_ = 0;
  form.Load();
  if (!form.loaded_) return;
  ShowForm(form);
  while (form.loaded_) DoEvents();
}

void Application::Unload(Form& form) {
  if (!form.loaded_ || form.unloading_) return;
  form.unloading_ = true;
  form.QueryUnload();
  form.unloading_ = false;
  form.loaded_ = false;
  const bool was_shown = !forms_.empty() && forms_.back() == &form && shown_;
  forms_.erase(std::remove(forms_.begin(), forms_.end(), &form), forms_.end());
  if (was_shown) {
    machine_.ShowNothing();
    shown_.reset();
  }
}

void Application::DoEvents() {
  std::deque<InputEvent> events;
  try {
    events = machine_.HandThroughEvents();
  } catch (const ProgramClosed&) {
    if (Form* form = ActiveForm()) Unload(*form);
    throw;
  }
  Form* target = ActiveForm();
  for (const InputEvent& event : events) {
    // Events that were meant for a form that has gone are dropped.
    if (target == nullptr || !target->loaded_) break;
    Dispatch(*target, event);
  }
}

void Application::End() { throw ProgramEnded{}; }

Form* Application::ActiveForm() const { return forms_.empty() ? nullptr : forms_.back(); }

void Application::Dispatch(Form& form, const InputEvent& event) {
  const int count = static_cast<int>(form.buttons_.size());
  switch (event.kind) {
    case InputEvent::Kind::kKeyDown: {
      const int code = VirtualKeyCode(event.key);
      if (count == 0) {
        form.KeyDown(code);
      } else if (code == kVkTab) {
        form.focus_ = (form.focus_ + 1) % count;
        ShowForm(form);
      } else if (code == kVkReturn) {
        PressButton(form, form.focus_);
      } else if (code == kVkEscape) {
        // A dialog's Esc closes it as the window's close button does.
        Unload(form);
        throw ProgramClosed{};
      }
      break;
    }
    case InputEvent::Kind::kKeyUp: {
      const int code = VirtualKeyCode(event.key);
      if (count == 0) {
        form.KeyUp(code);
      } else if (code == kVkSpace) {
        PressButton(form, form.focus_);
      }
      break;
    }
    case InputEvent::Kind::kMouseDown: {
      // A button pressed with the mouse looks pressed in until the button is let go.
      const int under = ButtonAt(form.buttons_, event.x, event.y);
      if (under < 0) break;
      form.pressed_ = under;
      form.focus_ = under;
      if (shown_) ShowForm(form);
      break;
    }
    case InputEvent::Kind::kMouseUp: {
      // A click acts on release, over the button it began on.
      const int pressed = form.pressed_;
      const int under = ButtonAt(form.buttons_, event.x, event.y);
      form.pressed_ = -1;
      if (pressed >= 0 && under == pressed) {
        PressButton(form, pressed);
      } else if (pressed >= 0) {
        if (shown_) ShowForm(form);
      } else if (under < 0) {
        form.Click();
      }
      break;
    }
    case InputEvent::Kind::kWheel:
      break;
  }
}

void Application::PressButton(Form& form, int index) {
  form.focus_ = index;
  if (shown_) ShowForm(form);
  Button& button = *form.buttons_[index];
  if (button.Click) button.Click();
}

void Application::ShowForm(const Form& form) {
  auto picture = std::make_unique<Surface>(DrawForm(form));
  machine_.ShowSurface(picture->data(), picture->width(), picture->height(), false, form.caption);
  shown_ = std::move(picture);
}

Surface Application::DrawForm(const Form& form) {
  Surface picture(TwipsToPixels(form.width), TwipsToPixels(form.height));
  const int w = picture.width();
  const int h = picture.height();
  picture.Fill(kFace);
  OutlineRect(picture, {0, 0, w, h}, kShadow);
  for (std::size_t i = 0; i < form.buttons_.size(); ++i) {
    const int index = static_cast<int>(i);
    DrawButton(picture, *form.buttons_[i], index == form.focus_, index == form.pressed_);
  }
  return picture;
}

}  // namespace platform::forms
