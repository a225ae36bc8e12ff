#include "platform/host/run/error_screen.h"

namespace platform::host {

namespace {

constexpr std::size_t kTextColumns = 40;

bool BreaksAfter(char c) { return c == ' ' || c == '\\' || c == '/'; }

}  // namespace

std::vector<std::string> BreakIntoRows(std::string_view text, std::size_t width) {
  std::vector<std::string> rows;
  while (text.size() > width) {
    std::size_t cut = width;
    while (cut > 0 && !BreaksAfter(text[cut - 1])) --cut;
    if (cut == 0) cut = width;  // no place to break: a full row
    std::string_view row = text.substr(0, cut);
    if (row.size() > 1 && row.back() == ' ') row.remove_suffix(1);
    rows.emplace_back(row);
    text.remove_prefix(cut);
  }
  rows.emplace_back(text);
  return rows;
}

void DrawErrorScreen(Runtime& runtime, std::string_view line) {
  runtime.SetGraphicsMode();
  for (const std::string& row : BreakIntoRows(line, kTextColumns)) {
    // A full row moves the cursor to the next one by itself.
    runtime.Print(row, row.size() == kTextColumns ? LineEnd::kNo : LineEnd::kYes);
  }
  runtime.Print("");
  runtime.Print("Press a key.");
}

}  // namespace platform::host
