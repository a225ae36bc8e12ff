// Uses the installed pagelib: fills a page, grabs and draws a block, and checks
// the pixels. Exit status 0 when the library did what it says.
#include <cstdio>

#include "pagelib/pagelib.h"

int main() {
  auto page = MakePage();
  auto buffer = MakeBlockBuffer();
  FillPage(*page, 7);
  // A 3 x 2 block of colour 9, drawn with its top-left pixel at (100, 50).
  for (int16_t x = 0; x < 3; ++x) VLine(*page, x, 0, 1, 9);
  GrabBlock(*page, 0, 0, 2, 1, *buffer, 0);
  FillPage(*page, 7);
  PutBlock(*page, 100, 50, *buffer, 0);

  struct Probe {
    int16_t x, y, want;
  };
  const Probe probes[] = {{100, 50, 9}, {102, 51, 9}, {103, 50, 7}, {100, 52, 7}, {99, 50, 7}, {0, 0, 7}};
  int failures = 0;
  for (const Probe& p : probes) {
    const int16_t got = PixelColour(*page, p.x, p.y);
    if (got != p.want) {
      std::fprintf(stderr, "pixel (%d, %d) is %d, want %d\n", p.x, p.y, got, p.want);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
