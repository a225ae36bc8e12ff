// The windowed system's form run time: forms with their events, buttons,
// modal display, unloading, event hand-through from inside a loop, the
// program's folder and ending the program.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/files.h"
#include "platform/forms/surface.h"
#include "platform/machine/machine.h"

namespace platform::forms {

// Sizes and positions of forms and controls are in twips; the screen has 15
// twips a pixel.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }

class Application;

// A push button: a caption and a Click handler.
struct Button {
  std::string caption;
  int left = 0;  // twips, inside the form
  int top = 0;
  int width = 0;
  int height = 0;
  std::function<void()> Click;
};

// A form. A program derives its forms and overrides the events it handles.
class Form {
 public:
  explicit Form(Application& app) : app_(app) {}
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  std::string caption;
  int left = 0;  // twips
  int top = 0;
  int width = 0;
  int height = 0;

  // The events. KeyDown and KeyUp get virtual key codes (kVkLeft and the
  // others of platform/machine/keys.h). QueryUnload is raised when the
  // form is unloaded, by the program or by closing its window.
  virtual void Load() {}
  virtual void QueryUnload() {}
  virtual void KeyDown(int /*key_code*/) {}
  virtual void KeyUp(int /*key_code*/) {}
  virtual void Click() {}

  // The buttons on the form, in the order Tab visits them. They must outlive the form's display.
  void AddButton(Button& button) { buttons_.push_back(&button); }
  const std::vector<Button*>& buttons() const { return buttons_; }
  // The button that has the focus (Tab moves it; Enter or Space presses it).
  int focused_button() const { return focus_; }
  // The button the left mouse button went down on and is held over, or -1.
  int pressed_button() const { return pressed_; }

  bool loaded() const { return loaded_; }

 protected:
  Application& app() { return app_; }

 private:
  friend class Application;
  Application& app_;
  std::vector<Button*> buttons_;
  int focus_ = 0;
  int pressed_ = -1;
  bool loaded_ = false;
  bool unloading_ = false;
};

class Application {
 public:
  // `path` is the program's folder (App.Path), a host folder whose name is
  // taken as it stands.
  Application(Machine& machine, std::string path);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Machine& machine() { return machine_; }
  // The program's folder, without a trailing slash.
  const std::string& Path() const { return path_; }

  // Starts the program with its start form: raises its Load event.
  void Run(Form& start_form);

  // Shows the form modally in front of `owner`: raises its Load event, draws it
  // and hands events through to it until it is unloaded.
  void ShowModal(Form& form, Form& owner);

  // Unloads the form: raises QueryUnload (once, even when the handler unloads
  // the form again) and removes it from the display.
  void Unload(Form& form);

  // Hands the waiting window events through to the active form: key presses
  // and releases as KeyDown and KeyUp, clicks to its buttons or its Click. On
  // a form with buttons (a dialog) Tab moves the focus, Enter (pressed) or
  // Space (released) presses the focused button, and Esc closes the form as
  // the window's close button does.
  // When the window is closed, the active form is unloaded; if the program
  // goes on after that, ProgramClosed ends it.
  void DoEvents();

  // Ends the program at once (ProgramEnded).
  [[noreturn]] void End();

  // The picture of a shown form: its face and frame, and the buttons with
  // their captions, the focused one marked and a held one pressed in. The
  // caption is the window's title, as the system's window frame shows it.
  static Surface DrawForm(const Form& form);

 private:
  Form* ActiveForm() const;
  void Dispatch(Form& form, const InputEvent& event);
  void PressButton(Form& form, int index);
  void ShowForm(const Form& form);

  Machine& machine_;
  std::string path_;
  ProgramFolder program_folder_{path_};
  std::vector<Form*> forms_;  // loaded forms, the active one last
  std::unique_ptr<Surface> shown_;  // the picture of the modal form on display
};

}  // namespace platform::forms
