// backstage's own page routines: the slow counterpart of pagelib. Every byte
// is read or written on its own through the machine's segment access (select a
// segment, then one byte at an offset), and the copy and block routines select
// the page's or the block buffer's segment anew for every byte.
//
// The arguments are the caller's variables, taken by reference; BufferLine and
// BufferTriangle may exchange them while putting their points in order.
// Colours count with their low byte. Page offsets are 32-bit running values
// whose low 16 bits address the byte.
#pragma once

#include <cstdint>

#include "common/short_names.h"
#include "platform/machine/machine.h"

// Pixel (x, y) becomes the colour if 0 <= x <= 319 and 0 <= y <= 199.
void BufferPset(platform::Machine& machine, Page& page, int16_t& x, int16_t& y, int16_t& colour);

// The byte at 320 * y + x (not bounds-tested), 0 to 255.
int16_t BufferPoint(platform::Machine& machine, Page& page, int16_t& x, int16_t& y);

// All 64000 picture bytes become the colour, in ascending order.
void BufferFill(platform::Machine& machine, Page& page, int16_t& colour);

// The target becomes a copy of the source, byte by byte in ascending order.
void BufferCopy(platform::Machine& machine, Page& source, Page& target);

// Writes the rectangle (x1, y1)-(x2, y2), corners included, as a block at
// `offset` of `buffer`. Not clipped. The width and height bytes hold the low
// bytes of x2 - x1 + 1 and y2 - y1 + 1, and exactly that many rows and pixels
// a row are copied, so the block written always matches its header.
void BufferGrab(platform::Machine& machine, Page& source, int16_t& x1, int16_t& y1, int16_t& x2,
                int16_t& y2, BlockBuffer& buffer, uint16_t& offset);

// Draws the block at `offset` of `buffer` with its top-left pixel at (x, y),
// clipped pixel by pixel. A width or height byte of 0 draws nothing.
void BufferPut(platform::Machine& machine, Page& target, int16_t& x, int16_t& y,
               BlockBuffer& buffer, uint16_t& offset);

// As BufferPut, but block pixels of colour 0 leave the target unchanged.
void BufferPutTransparent(platform::Machine& machine, Page& target, int16_t& x, int16_t& y,
                          BlockBuffer& buffer, uint16_t& offset);

// A line stepped in single precision along its longer axis, one BufferPset a
// step. The test comes before the step, so the line ends one pixel beyond its
// second end point along that axis; a line of one point sets it and the pixel
// below it.
void BufferLine(platform::Machine& machine, Page& page, int16_t& x1, int16_t& y1, int16_t& x2,
                int16_t& y2, int16_t& colour);

// A triangle filled row by row with BufferLine, its corners sorted by y and its
// edges stepped in single precision.
void BufferTriangle(platform::Machine& machine, Page& page, float& x1, float& y1, float& x2,
                    float& y2, float& x3, float& y3, int16_t& colour);
