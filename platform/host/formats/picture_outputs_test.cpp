#include "platform/host/formats/picture_outputs.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/machine/machine.h"

namespace platform::host {
namespace {

// The machine on the headless host, whose presents reach the outputs.
struct HeadlessMachine {
  Options options;
  PictureOutputs outputs{options, /*keep=*/true};
  HeadlessHost host{KeyScript(), 0, outputs};
  Machine machine{host};
  Frame Last() const { return outputs.LastDisplayPicture(machine.CurrentFrame()); }
};

TEST(PictureOutputsTest, TheLastGraphicsPictureSurvivesTextMode) {
  HeadlessMachine run;
  run.machine.SetGraphicsMode();
  run.machine.video()[5] = 77;
  run.machine.SetTextMode();
  run.machine.video()[5] = 1;  // video memory is kept in text mode, and written to
  const Frame last = run.Last();
  ASSERT_EQ(last.kind, FrameKind::kIndexed);
  EXPECT_EQ((*last.video)[5], 77);
  EXPECT_EQ(run.machine.CurrentFrame().kind, FrameKind::kText);
  run.machine.SetGraphicsMode();
  EXPECT_EQ((*run.Last().video)[5], 0) << "in the graphics mode again, the picture is the one shown";
}

TEST(PictureOutputsTest, TheLastDisplaySurfaceSurvivesItsRestoreAndAFormAfterIt) {
  HeadlessMachine run;
  std::vector<uint16_t> pixels(4 * 3, 0xF800);
  run.machine.ShowSurface(pixels.data(), 4, 3, /*exclusive=*/true);
  run.machine.ShowNothing();
  pixels.assign(pixels.size(), 0);  // the display's memory is gone
  std::vector<uint16_t> form(2 * 2, 0x001F);
  run.machine.ShowSurface(form.data(), 2, 2, /*exclusive=*/false);  // a form is no display picture
  const Frame last = run.Last();
  ASSERT_EQ(last.kind, FrameKind::kRgb565);
  EXPECT_EQ(last.width, 4);
  EXPECT_EQ(last.height, 3);
  EXPECT_EQ(last.rgb565[11], 0xF800);
}

TEST(PictureOutputsTest, AFormAloneLeavesNoDisplayPicture) {
  HeadlessMachine run;
  std::vector<uint16_t> form(2 * 2, 0x001F);
  run.machine.ShowSurface(form.data(), 2, 2, false);
  EXPECT_EQ(run.Last().kind, FrameKind::kText);
  run.machine.ShowNothing();
  EXPECT_EQ(run.Last().kind, FrameKind::kText);
}

}  // namespace
}  // namespace platform::host
