/*
 * Checks that pictures of palette indices come out as the right 32-bit pixels, first from the
 * converter alone, then through the texture drawn by a software renderer, and last as the byte
 * arrays made from a frame. Expected 32-bit pixels are built one at a time with PixelOf, so the
 * faster paths are held against a plain lookup. The converter and the texture remember what they
 * handled last, so the order of calls inside a test is part of what it checks. Seeds are fixed,
 * which makes each run use the same pictures.
 */
#include "platform/host/window/indexed_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/host/window/frame_texture.h"
#include "platform/host/formats/picture_files.h"
#include "platform/machine/beam.h"
#include "platform/machine/dac.h"

namespace platform::host {
namespace {

namespace fs = std::filesystem;

TEST(IndexedPixelsTest, EveryMethodGivesThePaletteColours) {
  auto video = MakePage();
  std::mt19937 random(5);
  for (std::size_t i = 0; i < kPictureBytes; ++i) video->bytes[i] = static_cast<uint8_t>(random());
  Palette palette;
  for (Rgb6& entry : palette.entries)
    entry = {static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 64),
             static_cast<uint8_t>(random() % 64)};
  std::vector<IndexedPixels::Method> methods;
  for (auto method : {IndexedPixels::Method::kTable, IndexedPixels::Method::kAvx2, IndexedPixels::Method::kVbmi,
                      IndexedPixels::Method::kBest}) {
    if (IndexedPixels::Available(method)) methods.push_back(method);
  }
  for (IndexedPixels::Method method : methods) {
    IndexedPixels pixels(method);
    // Rows wider than the picture, as a texture's may be; the gap stays untouched.
    constexpr int kPitch = 336 * 4;
    // Each row holds 320 picture pixels and 16 of gap; the filler in the gap shows a write that
    // runs past the picture's edge.
    std::vector<uint32_t> target(336 * 200, 0x12345678);
    // The second pass reuses the same converter, so a palette it kept from the first would give
    // wrong colours.
    for (int pass = 0; pass < 2; ++pass) {
      pixels.Convert(*video, palette, target.data(), kPitch);
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 336; ++x) {
          uint32_t expected =
              x < 320 ? IndexedPixels::PixelOf(palette.entries[video->bytes[y * 320 + x]]) : 0x12345678u;
          ASSERT_EQ(target[y * 336 + x], expected) << static_cast<int>(method) << " " << x << "," << y;
        }
      }
      palette.entries[video->bytes[0]] = {63, 31, 0};  // a changed palette is taken up
    }
  }
  // Six bits widen to the full eight: 63 becomes 0xFF and 32 becomes 0x82 (130), where a shift by
  // two alone would give 128. Alpha is 0xFF in the top byte, then red, green and blue.
  EXPECT_EQ(IndexedPixels::PixelOf({63, 0, 32}), 0xFFFF0082u);
}

// A picture of random indices through a random palette, as the window's pixels.
struct IndexedPicture {
  std::unique_ptr<Page> video = MakePage();
  Palette palette;
  explicit IndexedPicture(unsigned seed) {
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < kPictureBytes; ++i) video->bytes[i] = static_cast<uint8_t>(random());
    for (Rgb6& entry : palette.entries)
      entry = {static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 64),
               static_cast<uint8_t>(random() % 64)};
  }
  // Adding one, with 255 wrapping to 0, means the index always differs from the one before.
  void Change(int x, int y) { ++video->bytes[y * kScreenWidth + x]; }
  std::vector<uint32_t> Expected() const { return Expected(palette); }
  std::vector<uint32_t> Expected(const Palette& through) const {
    std::vector<uint32_t> pixels(kPictureBytes);
    for (std::size_t i = 0; i < kPictureBytes; ++i)
      pixels[i] = IndexedPixels::PixelOf(through.entries[video->bytes[i]]);
    return pixels;
  }
};

TEST(IndexedPixelsTest, TheRowsToConvertSpanTheRowsThatChanged) {
  using Rows = IndexedPixels::Rows;
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // pixels, x and y
    bool new_palette;
    Rows expected;
  };
  // Rows run from the first number up to but not including the second: a change in row 7 gives {7,
  // 8}, and changes in rows 3 and 150 give {3, 151}, 148 rows for two changed pixels.
  const Case cases[] = {
      {"nothing", {}, false, Rows{}},
      {"one pixel", {{5, 7}}, false, {7, 8}},
      {"the last pixel of the last row", {{319, 199}}, false, {199, 200}},
      {"two rows far apart, and the rows between", {{0, 3}, {319, 150}}, false, {3, 151}},
      {"the first and the last row", {{160, 0}, {160, 199}}, false, IndexedPixels::kAllRows},
      {"only the palette", {}, true, IndexedPixels::kAllRows},
  };
  std::vector<uint32_t> pixels(kPictureBytes);
  for (const Case& c : cases) {
    IndexedPicture picture(9);
    IndexedPixels converter;
    EXPECT_EQ(converter.Changed(*picture.video, picture.palette), IndexedPixels::kAllRows) << "nothing converted yet";
    converter.Convert(*picture.video, picture.palette, pixels.data(), kScreenWidth * 4);
    for (auto [x, y] : c.changed) picture.Change(x, y);
    if (c.new_palette) picture.palette.entries[17].red ^= 1;
    Rows rows = converter.Changed(*picture.video, picture.palette);
    EXPECT_EQ(rows, c.expected) << c.what;
    // Converting those rows brings the pixels up to date, and nothing is left to do.
    converter.Convert(*picture.video, picture.palette, rows, pixels.data() + rows.first * kScreenWidth,
                      kScreenWidth * 4);
    // Pixels outside the converted rows still come from the first full conversion, so the whole
    // picture matches only if the reported range left no changed row out. In the first case the
    // range is empty and the pixels must stay as they were.
    EXPECT_TRUE(converter.Changed(*picture.video, picture.palette).Empty()) << c.what;
    EXPECT_EQ(pixels, picture.Expected()) << c.what;
    converter.Forget();
    EXPECT_EQ(converter.Changed(*picture.video, picture.palette), IndexedPixels::kAllRows) << c.what;
  }
}

TEST(IndexedPixelsTest, RowsConvertedInANewPaletteLeaveTheOthersToDo) {
  IndexedPicture picture(4);
  IndexedPixels converter;
  std::vector<uint32_t> pixels(kPictureBytes);
  converter.Convert(*picture.video, picture.palette, pixels.data(), kScreenWidth * 4);
  picture.palette.entries[0].blue ^= 1;
  // The target pointer is that of the first row converted, not of the picture's top. Rows 20 to 29
  // are now in the new palette and the other 190 in the old one, so the converter may not take the
  // palette as done.
  converter.Convert(*picture.video, picture.palette, {20, 30}, pixels.data() + 20 * kScreenWidth, kScreenWidth * 4);
  EXPECT_EQ(converter.Changed(*picture.video, picture.palette), IndexedPixels::kAllRows);
}

// The texture on a renderer that draws into memory, read back after each
// update: partial updates keep the whole picture right.
TEST(FrameTextureTest, EveryUpdateShowsTheWholePicture) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(target, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  {
    // The inner block ends the texture's life before the renderer it belongs to is destroyed.
    FrameTexture texture(renderer);
    IndexedPicture picture(11);
    Frame frame{FrameKind::kIndexed, picture.video.get(), &picture.palette, nullptr, kScreenWidth, kScreenHeight};
    auto shown = [&] {
      SDL_Texture* drawn = texture.Update(frame);
      // An empty result can't equal a picture, so a missing texture fails the comparison instead
      // of being drawn.
      if (!drawn) return std::vector<uint32_t>{};
      // Without blending the copy replaces the target's pixels, so nothing of the previous picture
      // mixes in.
      SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_NONE);
      SDL_RenderCopy(renderer, drawn, nullptr, nullptr);
      std::vector<uint32_t> pixels(kPictureBytes);
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kScreenWidth * 4);
      return pixels;
    };
    EXPECT_EQ(shown(), picture.Expected()) << "the first picture";
    EXPECT_FALSE(texture.Unchanged());
    picture.Change(0, 10);
    picture.Change(100, 120);
    EXPECT_EQ(shown(), picture.Expected()) << "two rows changed";
    EXPECT_FALSE(texture.Unchanged());
    EXPECT_EQ(shown(), picture.Expected()) << "nothing changed";
    EXPECT_TRUE(texture.Unchanged());
    picture.Change(319, 199);
    EXPECT_EQ(shown(), picture.Expected()) << "the last row changed";
    EXPECT_FALSE(texture.Unchanged());
    picture.palette.entries[picture.video->bytes[0]] = {1, 2, 3};
    EXPECT_EQ(shown(), picture.Expected()) << "a new palette";
    EXPECT_FALSE(texture.Unchanged());
    // A text mode frame shows black: no texture, which is new once.
    Frame text;
    EXPECT_EQ(texture.Update(text), nullptr);
    EXPECT_FALSE(texture.Unchanged());
    texture.Update(text);
    EXPECT_TRUE(texture.Unchanged());
    // Indices and palette are the same as before the text frame, yet the picture has to count as
    // new because the text came between.
    EXPECT_EQ(shown(), picture.Expected()) << "the picture again after text";
    EXPECT_FALSE(texture.Unchanged());
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}


// A picture the beam read while the DAC changed: the window and the page show
// each row through the palette it was read with; a shot shows the DAC as it is.
TEST(FrameTextureTest, TheBeamsPictureIsShownRowByRowThroughItsPalettes) {
  IndexedPicture picture(5);
  Dac dac;
  dac.Load(picture.palette);
  Beam beam(*picture.video, dac);
  beam.CatchUp(Beam::RowTime(1, 70));  // rows 0 to 70 read
  // The entry changed is the one the top left pixel uses, so it is sure to occur in the picture.
  // The DAC takes red, green and blue in turn: the first 63 sets red, the one after row 140 sets
  // green.
  dac.SetWriteIndex(picture.video->bytes[0]);
  dac.WriteData(63);
  beam.CatchUp(Beam::RowTime(1, 140));  // rows up to 140 read, after the red
  dac.WriteData(63);
  beam.CatchUp(Beam::RowTime(1, kScreenHeight - 1));
  // One palette for rows 0 to 70, one with the new red for 71 to 140, and one with the new green
  // too for 141 to 199.
  ASSERT_EQ(beam.picture().palettes.size(), 3u);
  Frame frame{FrameKind::kIndexed, picture.video.get(), &dac.palette(), nullptr, kScreenWidth, kScreenHeight};
  frame.beam = &beam;
  std::vector<uint32_t> expected(kPictureBytes);
  for (int row = 0; row < kScreenHeight; ++row) {
    const Palette& palette = row <= 70 ? picture.palette : row <= 140 ? beam.picture().palettes[1] : dac.palette();
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::size_t at = static_cast<std::size_t>(row) * kScreenWidth + x;
      expected[at] = IndexedPixels::PixelOf(palette.entries[picture.video->bytes[at]]);
    }
  }
  // The window's texture.
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(target, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  {
    FrameTexture texture(renderer);
    auto shown = [&](const Frame& shown_frame) {
      SDL_Texture* drawn = texture.Update(shown_frame);
      SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_NONE);
      SDL_RenderCopy(renderer, drawn, nullptr, nullptr);
      std::vector<uint32_t> pixels(kPictureBytes);
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kScreenWidth * 4);
      return pixels;
    };
    // The same texture shows the memory view first, so the bands below must replace it although no
    // index has changed.
    EXPECT_EQ(shown(AsInVideoMemory(frame)), picture.Expected(dac.palette())) << "memory, before";
    EXPECT_EQ(shown(frame), expected) << "the beam's picture in three bands";
    // The next scan reads the DAC as it is everywhere.
    beam.CatchUp(Beam::RowTime(2, kScreenHeight - 1));
    EXPECT_EQ(shown(frame), picture.Expected(dac.palette())) << "the next picture";
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  // The page's pixels (red, green, blue, alpha) are the beam's picture; a shot's are memory.
  beam.CatchUp(Beam::RowTime(3, 99));
  const Palette before = dac.palette();
  dac.SetWriteIndex(picture.video->bytes[0]);
  dac.WriteData(1);
  beam.CatchUp(Beam::RowTime(3, kScreenHeight - 1));
  const std::vector<uint8_t> rgba = NativeRgba(frame);
  const std::vector<uint8_t> rgb = NativeRgb(frame);
  ASSERT_EQ(rgba.size(), kPictureBytes * 4);
  for (int row = 0; row < kScreenHeight; ++row) {
    const std::size_t at = static_cast<std::size_t>(row) * kScreenWidth;
    // Only the first pixel of each row is compared. Row 0 is sure to tell the two outputs apart:
    // its entry had red 63 when the beam read it, so rgba holds 255 there, while rgb is made with
    // the red of 1 written later.
    const Palette& read_with = row < 100 ? before : dac.palette();
    EXPECT_EQ(rgba[at * 4], Expand6To8(read_with.entries[picture.video->bytes[at]].red)) << row;
    EXPECT_EQ(rgba[at * 4 + 3], 255);
    EXPECT_EQ(rgb[at * 3], Expand6To8(dac.palette().entries[picture.video->bytes[at]].red)) << row;
  }
}

}  // namespace
}  // namespace platform::host
