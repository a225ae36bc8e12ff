// Keys as a PC keyboard delivers them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// One key of the BIOS keyboard buffer: an ASCII code, or ASCII 0 and a scan
// code for keys such as the arrows and the function keys.
struct Key {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  friend bool operator==(const Key&, const Key&) = default;

  // The characters a keyboard read returns for this key: one, or 0 and the scan code.
  std::string Characters() const;
};

namespace keys {
inline constexpr Key kEscape{27, 0x01};
inline constexpr Key kEnter{13, 0x1C};
inline constexpr Key kSpace{32, 0x39};
inline constexpr Key kTab{9, 0x0F};
inline constexpr Key kBackspace{8, 0x0E};
inline constexpr Key kUp{0, 0x48};
inline constexpr Key kDown{0, 0x50};
inline constexpr Key kLeft{0, 0x4B};
inline constexpr Key kRight{0, 0x4D};
inline constexpr Key kHome{0, 0x47};
inline constexpr Key kEnd{0, 0x4F};
inline constexpr Key kPageUp{0, 0x49};
inline constexpr Key kPageDown{0, 0x51};
// F1 to F12; n from 1 to 12.
Key Function(int n);
}  // namespace keys

// A printable character (33 to 126 and the blank) as a key.
Key KeyForCharacter(char c);

// The key of a name of the key script ("esc", "up", "f5", ...), if it is one.
std::optional<Key> KeyForName(std::string_view name);

// The virtual key codes of a windowed system that its programs act on.
inline constexpr int kVkTab = 9;
inline constexpr int kVkReturn = 13;
inline constexpr int kVkEscape = 27;
inline constexpr int kVkSpace = 32;
inline constexpr int kVkLeft = 37;
inline constexpr int kVkUp = 38;
inline constexpr int kVkRight = 39;
inline constexpr int kVkDown = 40;

// The virtual key code a windowed system reports for the key: the codes
// above, Home 36, End 35, Page Up 33, Page Down 34, F1 to F12 112 to 123,
// letters as capitals, other characters as their ASCII code (Backspace 8),
// 0 for another key without a character.
int VirtualKeyCode(const Key& key);

// What the windowed system's event hand-through delivers: a key pressed or
// released, the left mouse button pressed or released at a pixel of the frame
// shown (a click is a press and a release), or the mouse wheel turned.
struct InputEvent {
  enum class Kind { kKeyDown, kKeyUp, kMouseDown, kMouseUp, kWheel };
  Kind kind = Kind::kKeyDown;
  Key key;         // kKeyDown, kKeyUp
  int x = 0;       // kMouseDown, kMouseUp: the pixel (x, y) of the shown frame
  int y = 0;
  int clicks = 0;  // kMouseDown: 1, or 2 for the second press of a double-click
  int notches = 0; // kWheel: positive towards the user (down the list)

  // The wheel turned by `notches`.
  static InputEvent Wheel(int notches) {
    InputEvent turned;
    turned.kind = Kind::kWheel;
    turned.notches = notches;
    return turned;
  }
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

}  // namespace platform
