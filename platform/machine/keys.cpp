/*
 * Builds keys from characters and from script names, and turns them into what a program reads: a
 * string or a virtual key code. An ASCII code of 0 marks a key known by its scan code alone, and
 * both conversions branch on it. Named keys come from a fixed table or, for F1 to F12, from the
 * number after the f.
 */
#include "platform/machine/keys.h"

#include <array>
#include <cctype>

namespace platform {

std::string Key::Characters() const {
  if (ascii != 0) return std::string(1, static_cast<char>(ascii));
  // The braces list two characters, so the leading 0 is kept and the length is 2; a C string would
  // end at the 0.
  return std::string{'\0', static_cast<char>(scan)};
}

Key keys::Function(int n) {
  // F1 to F10 are scan codes 3Bh to 44h; F11 and F12 are 85h and 86h.
  if (n >= 1 && n <= 10) return Key{0, static_cast<uint8_t>(0x3A + n)};
  return Key{0, static_cast<uint8_t>(n == 11 ? 0x85 : 0x86)};
}

namespace {

// Scan codes of the US keyboard's printable keys, by the unshifted character.
uint8_t ScanCodeOf(char c) {
  // Each row's scan codes run on without a gap from its kFirst value, so a column is simply added.
  // Space and backslash lie outside these runs and are handled on their own.
  static constexpr std::string_view kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",
                                               "zxcvbnm,./"};
  static constexpr uint8_t kFirst[] = {0x02, 0x10, 0x1E, 0x2C};
  static constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~<>?|";
  static constexpr std::string_view kUnshifted = "1234567890-=[];'`,./\\";
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto shifted = kShifted.find(lower);
  // The two strings pair up by position and must stay the same length. '%' is at 4, which gives
  // '5', then row 0, column 4: 0x02 + 4 = 0x06.
  if (shifted != std::string_view::npos) lower = kUnshifted[shifted];
  if (lower == ' ') return 0x39;
  if (lower == '\\') return 0x2B;
  for (std::size_t row = 0; row < 4; ++row) {
    auto at = kRows[row].find(lower);
    if (at != std::string_view::npos) return static_cast<uint8_t>(kFirst[row] + at);
  }
  // No key found: KeyForCharacter still returns the character, with scan code 0.
  return 0;
}

}  // namespace

Key KeyForCharacter(char c) { return Key{static_cast<uint8_t>(c), ScanCodeOf(c)}; }

std::optional<Key> KeyForName(std::string_view name) {
  struct Named {
    std::string_view name;
    Key key;
  };
  static constexpr std::array<Named, 13> kNames = {{{"esc", keys::kEscape},
                                                   {"enter", keys::kEnter},
                                                   {"space", keys::kSpace},
                                                   {"tab", keys::kTab},
                                                   {"backspace", keys::kBackspace},
                                                   {"up", keys::kUp},
                                                   {"down", keys::kDown},
                                                   {"left", keys::kLeft},
                                                   {"right", keys::kRight},
                                                   {"home", keys::kHome},
                                                   {"end", keys::kEnd},
                                                   {"pgup", keys::kPageUp},
                                                   {"pgdn", keys::kPageDown}}};
  for (const Named& named : kNames) {
    if (named.name == name) return named.key;
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    // A leading zero is refused, so "f5" is a key and "f05" is not. The range check keeps names
    // such as "f13" from reaching Function, which would take them for F12.
    if (name[1] != '0' && n >= 1 && n <= 12) return keys::Function(n);
  }
  return std::nullopt;
}

int VirtualKeyCode(const Key& key) {
  if (key.ascii == 0) {
    switch (key.scan) {
      case 0x4B: return kVkLeft;
      case 0x48: return kVkUp;
      case 0x4D: return kVkRight;
      case 0x50: return kVkDown;
      case 0x47: return 36;  // Home
      case 0x4F: return 35;  // End
      case 0x49: return 33;  // Page Up
      case 0x51: return 34;  // Page Down
      case 0x85: return 122;  // F11
      case 0x86: return 123;  // F12
      default:
        if (key.scan >= 0x3B && key.scan <= 0x44) return 112 + (key.scan - 0x3B);  // F1..F10
        return 0;
    }
  }
  // Both cases of a letter give one code: 'a' and 'A' are 65.
  if (key.ascii >= 'a' && key.ascii <= 'z') return key.ascii - 'a' + 'A';
  return key.ascii;  // Escape 27, Space 32, Enter 13, Tab 9, Backspace 8, digits, capitals
}

}  // namespace platform
