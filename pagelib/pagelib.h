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
#pragma once

#include <cstdint>

#include "common/page.h"

// The target becomes a copy of the source's 64000 picture bytes.
void CopyPage(const Page& source, Page& target);

// Every picture byte of the page becomes the colour.
void FillPage(Page& page, int16_t colour);

// Pixel (x, y) becomes the colour if it lies inside the page.
void PutPixel(Page& page, int16_t x, int16_t y, int16_t colour);

// The colour of pixel (x, y), 0 to 255. Outside the page it reads nothing and returns 0.
int16_t PixelColour(const Page& page, int16_t x, int16_t y);

// Writes the rectangle (x1, y1) to (x2, y2), corners included, as a block at
// `offset` of `buffer`: width byte, height byte, then the rows. Not clipped:
// a rectangle reaching outside the picture reads the page's segment at the
// 16-bit address 320 * y + x (wrapping within the segment), and the block's
// bytes wrap within the buffer's segment. A reversed rectangle (x2 < x1 or
// y2 < y1) or one of 256 or more pixels a side stores the low bytes of its
// width and height and copies that many rows and pixels a row.
void GrabBlock(const Page& source, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
               BlockBuffer& buffer, uint16_t offset);

// Draws the block at `offset` of `buffer` with its top-left pixel at (x, y),
// clipped pixel by pixel. A block whose width or height byte is 0 draws nothing.
void PutBlock(Page& target, int16_t x, int16_t y, const BlockBuffer& buffer, uint16_t offset);

// As PutBlock, but block pixels of colour 0 leave the target unchanged.
void PutBlockTransparent(Page& target, int16_t x, int16_t y, const BlockBuffer& buffer,
                         uint16_t offset);

// Row y from the smaller to the larger of x1 and x2, inclusive, becomes the colour, clipped.
void HLine(Page& page, int16_t x1, int16_t x2, int16_t y, int16_t colour);

// Column x from the smaller to the larger of y1 and y2, inclusive, becomes the colour, clipped.
void VLine(Page& page, int16_t x, int16_t y1, int16_t y2, int16_t colour);
