// The report of a run-time error as a window shows it: the line in the
// built-in font on the 256-colour screen, broken into rows of the text mode.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/runtime.h"

namespace platform::host {

// The text in rows of at most `width` characters, broken after a blank or a
// path separator (\ or /) where one lies in the row, else at the width.
std::vector<std::string> BreakIntoRows(std::string_view text, std::size_t width);

// Switches to the graphics mode and prints the report, a blank row and "Press a key.".
void DrawErrorScreen(Runtime& runtime, std::string_view line);

}  // namespace platform::host
