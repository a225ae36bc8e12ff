// backstage_fast: 500 rounds of random figures drawn into an invisible page and
// shown with one copy, then 500 more drawn straight onto the screen, all on the
// page library.
#include "common/random_values.h"
#include "common/short_names.h"
#include "pagedemo/backstage_fast.h"
#include "pagelib/short_names.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"

namespace {

constexpr int kRounds = 500;

}  // namespace

void RunBackstageFast(platform::Runtime& rt) {
  using backstage_fast::DrawRound;
  Page& screen = rt.screen();

  // Start.
  auto page = MakePage();
  auto sprite = MakeBlockBuffer();  // one 17 x 17 block (291 of 293 bytes) at offset 0
  backstage_fast::Start(rt, *page, *sprite);

  // Phase 1: off-screen; nothing touches the screen until the copy.
  for (int round = 1; round <= kRounds; ++round) DrawRound(rt, *page, *sprite);
  CopyPage(*page, screen);
  rt.WaitForKey();
  const int16_t background = ScaledRounded(rt.Rnd(), 255);
  FillPage(screen, background);

  // Phase 2: the same on the screen, visible as it is drawn.
  for (int round = 1; round <= kRounds; ++round) DrawRound(rt, screen, *sprite);
  rt.WaitForKey();
}
