// Uses the installed pagelib as another project would: only its installed
// headers and the names of namespace pagelib. Copies a page, then fills a
// page, grabs and draws a block, and checks the pixels; compares palettes.
// Exit status 0 when the library did what it says.
#include <common/palette.h>
#include <pagelib/pagelib.h>

#include <cstdio>

namespace {

bool CopiesAPage() {
  auto a = pagelib::MakePage(), b = pagelib::MakePage();
  pagelib::FillPage(*a, 7);
  pagelib::CopyPage(*a, *b);
  return pagelib::PixelColour(*b, 5, 5) == 7;
}

int BlockFailures() {
  auto page = pagelib::MakePage();
  auto buffer = pagelib::MakeBlockBuffer();
  pagelib::FillPage(*page, 7);
  // A 3 x 2 block of colour 9, drawn with its top-left pixel at (100, 50).
  for (int16_t x = 0; x < 3; ++x) pagelib::VLine(*page, x, 0, 1, 9);
  pagelib::GrabBlock(*page, 0, 0, 2, 1, *buffer, 0);
  pagelib::FillPage(*page, 7);
  pagelib::PutBlock(*page, 100, 50, *buffer, 0);

  struct Probe {
    int16_t x, y, want;
  };
  const Probe probes[] = {{100, 50, 9}, {102, 51, 9}, {103, 50, 7}, {100, 52, 7}, {99, 50, 7}, {0, 0, 7}};
  int failures = 0;
  for (const Probe& p : probes) {
    const int16_t got = pagelib::PixelColour(*page, p.x, p.y);
    if (got != p.want) {
      std::fprintf(stderr, "pixel (%d, %d) is %d, want %d\n", p.x, p.y, got, p.want);
      ++failures;
    }
  }
  return failures;
}

// Palettes compare entry by entry, and 6-bit components widen as the display shows them.
bool ComparesPalettes() {
  pagelib::Palette a, b;
  a.entries[255] = b.entries[255] = pagelib::Rgb6{63, 32, 1};
  const bool same = a == b && !(a != b);
  b.entries[255].blue = 2;
  const bool differs = a != b && !(a == b);
  return same && differs && pagelib::Expand6To8(63) == 255 && pagelib::Expand6To8(32) == 130;
}

}  // namespace

int main() {
  if (!CopiesAPage()) {
    std::fprintf(stderr, "a copied page does not hold the colour\n");
    return 1;
  }
  if (!ComparesPalettes()) {
    std::fprintf(stderr, "palettes do not compare as they should\n");
    return 1;
  }
  return BlockFailures() == 0 ? 0 : 1;
}
