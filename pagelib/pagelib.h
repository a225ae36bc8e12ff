// pagelib: nine fast routines over a page (320 x 200, one byte a pixel). The
// screen is a page too, so every routine works on it as well. The library
// keeps no state; each call names the page and the block buffer it works on.
//
// Colours count with their low byte only. Coordinates are signed 16-bit; what
// lies outside 0..319 x 0..199 is clipped where a routine says so.
//
// A page and a block buffer are 64 KiB segments and every address is a 16-bit
// offset into its segment, so no argument can make a routine touch memory
// outside the page and the buffer it was given.
//
// Every call, and every byte a routine moves or sets, is reported to the
// machine the library runs on, if any (common/video_bus.h), so that it can
// charge the time they take: bytes of a page on the video bus (the machine's
// screen) before they are written, row by row.
#pragma once

#include <cstdint>

#include "common/page.h"

namespace pagelib {

// The target becomes a copy of the source's 64000 picture bytes; the rest of
// the target's segment is left alone. Copying a page onto itself changes nothing.
void CopyPage(const Page& source, Page& target);

// Every picture byte of the page becomes the colour (the 64000 picture bytes only).
void FillPage(Page& page, int16_t colour);

// Pixel (x, y) becomes the colour if it lies inside the page.
void PutPixel(Page& page, int16_t x, int16_t y, int16_t colour);

// The colour of pixel (x, y), 0 to 255. Outside the page it reads nothing and returns 0.
int16_t PixelColour(const Page& page, int16_t x, int16_t y);

// Writes the rectangle (x1, y1) to (x2, y2), corners included, as a block at
// `offset` of `buffer`: width byte, height byte, then the rows. Not clipped;
// the caller keeps x1 <= x2, y1 <= y2, the rectangle inside the page and both
// sides at most 255. Otherwise the result is still defined and memory-safe:
// w = x2 - x1 + 1 and h = y2 - y1 + 1 are taken in 16 bits, their low bytes are
// stored and used as the block's size (a rectangle reversed by one, or 256
// wide, gives 0 and copies nothing; 257 wide gives 1), row r is read from the
// 16-bit address 320 * (y1 + r) + x1 onward, wrapping within the page's segment
// (so beyond the picture it reads the segment's own bytes), and the block's
// bytes wrap within the buffer's segment.
void GrabBlock(const Page& source, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
               BlockBuffer& buffer, uint16_t offset);

// Draws the block at `offset` of `buffer` with its top-left pixel at (x, y),
// clipped pixel by pixel: a block hanging over an edge loses exactly the pixels
// outside the page, nothing wraps into a neighbouring row. The header and the
// pixels are read at 16-bit offsets that wrap within the buffer's segment (a
// block near the end continues at its start). A block whose width or height
// byte is 0 draws nothing.
void PutBlock(Page& target, int16_t x, int16_t y, const BlockBuffer& buffer, uint16_t offset);

// As PutBlock, but block pixels of colour 0 leave the target unchanged.
void PutBlockTransparent(Page& target, int16_t x, int16_t y, const BlockBuffer& buffer,
                         uint16_t offset);

// Row y from the smaller to the larger of x1 and x2, inclusive, becomes the colour, clipped.
void HLine(Page& page, int16_t x1, int16_t x2, int16_t y, int16_t colour);

// Column x from the smaller to the larger of y1 and y2, inclusive, becomes the colour, clipped.
void VLine(Page& page, int16_t x, int16_t y1, int16_t y2, int16_t colour);

}  // namespace pagelib
