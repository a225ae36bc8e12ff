// stamp's own block routines: every pixel is moved with a single-byte read and
// a single-byte write, selecting for each byte the segment it belongs to (the
// block buffer's or the screen's) and returning to the program's data segment
// after each. The block lies at offset 0 of its buffer; the running offsets are
// 32-bit values whose low 16 bits address the byte. Arguments are the caller's
// variables, taken by reference and left unchanged.
#pragma once

#include <cstdint>

#include "common/short_names.h"
#include "platform/machine/machine.h"

// Copies the screen rectangle (x1, y1)-(x2, y2), corners included, into a block
// at offset 0 of `segment`. Not clipped. The width and height bytes hold the low
// bytes of x2 - x1 + 1 and y2 - y1 + 1, and exactly that many rows and pixels a
// row are copied, so the block always matches its header.
void CaptureBlock(platform::Machine& machine, int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2,
                  BlockBuffer& segment);

// Draws the block at offset 0 of `segment` on the screen with its top-left
// pixel at (x, y); pixels outside the screen are skipped.
void BlitBlock(platform::Machine& machine, int16_t& x, int16_t& y, BlockBuffer& segment);

// As BlitBlock, but block pixels of colour 0 are not written.
void BlitBlockTransparent(platform::Machine& machine, int16_t& x, int16_t& y,
                          BlockBuffer& segment);
