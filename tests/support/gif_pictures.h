// For tests: a GIF read back with giflib as a viewer shows it, picture by
// picture: each image drawn over the canvas with its own colour table or the
// global one, its transparent pixels leaving the canvas as it was, and what
// its graphic control block asks after it (kept, cleared, put back).
// Tests that link giflib and the recorder include it.
#pragma once

#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/formats/gif_recorder.h"

struct GifPicture {
  std::vector<uint8_t> rgb;     // the whole canvas after the image, 8-bit red, green, blue a pixel
  int delay = 0;                // hundredths of a second
  bool marked_wait = false;     // the recorder's mark of a wait for a key comes before it
  bool own_palette = false;     // the image brings its own colour table
  int transparent = -1;         // its transparent index, or -1
  int table_entries = 0;        // of the colour table it is drawn with
  int left = 0, top = 0, width = 0, height = 0;  // the image's rectangle
};

struct GifPictures {
  int width = 0, height = 0;
  std::vector<GifPicture> pictures;
  std::string error;            // why the file could not be read, or ""
};

inline GifPictures DecodeGif(const std::string& path) {
  GifPictures decoded;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (!gif) {
    decoded.error = "cannot open " + path + ": " + GifErrorString(code);
    return decoded;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    decoded.error = "cannot read " + path;
    DGifCloseFile(gif, &code);
    return decoded;
  }
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  const std::string_view mark = platform::host::kWaitForKeyExtension;
  std::vector<uint8_t> canvas(static_cast<std::size_t>(gif->SWidth) * gif->SHeight * 3, 0);
  for (int i = 0; i < gif->ImageCount && decoded.error.empty(); ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& desc = image.ImageDesc;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    GifPicture picture;
    picture.delay = control.DelayTime;
    picture.own_palette = desc.ColorMap != nullptr;
    picture.transparent = control.TransparentColor;
    picture.left = desc.Left, picture.top = desc.Top, picture.width = desc.Width, picture.height = desc.Height;
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      picture.marked_wait |= block.Function == APPLICATION_EXT_FUNC_CODE &&
                             block.ByteCount == static_cast<int>(mark.size()) &&
                             std::memcmp(block.Bytes, mark.data(), mark.size()) == 0;
    }
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || desc.Left + desc.Width > gif->SWidth || desc.Top + desc.Height > gif->SHeight) {
      decoded.error = "image " + std::to_string(i) + " has no colour table or lies outside the screen";
      break;
    }
    picture.table_entries = map->ColorCount;
    const std::vector<uint8_t> before = control.DisposalMode == DISPOSE_PREVIOUS ? canvas : std::vector<uint8_t>{};
    for (int y = 0; y < desc.Height && decoded.error.empty(); ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const int index = image.RasterBits[y * desc.Width + x];
        if (index == control.TransparentColor) continue;
        if (index >= map->ColorCount) {
          decoded.error = "image " + std::to_string(i) + " has an index outside its colour table";
          break;
        }
        const GifColorType& c = map->Colors[index];
        uint8_t* at = &canvas[(static_cast<std::size_t>(desc.Top + y) * gif->SWidth + desc.Left + x) * 3];
        at[0] = c.Red, at[1] = c.Green, at[2] = c.Blue;
      }
    }
    picture.rgb = canvas;
    decoded.pictures.push_back(std::move(picture));
    if (control.DisposalMode == DISPOSE_BACKGROUND || control.DisposalMode == DISPOSE_PREVIOUS) {
      for (int y = desc.Top; y < desc.Top + desc.Height; ++y) {
        const std::size_t at = (static_cast<std::size_t>(y) * gif->SWidth + desc.Left) * 3;
        if (control.DisposalMode == DISPOSE_PREVIOUS) {
          std::memcpy(&canvas[at], &before[at], static_cast<std::size_t>(desc.Width) * 3);
        } else {
          std::memset(&canvas[at], 0, static_cast<std::size_t>(desc.Width) * 3);
        }
      }
    }
  }
  DGifCloseFile(gif, &code);
  return decoded;
}
