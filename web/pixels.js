// The machine's bytes as pixels, with no page or canvas in sight (so that
// Node's test runner reads them too, web/pixels_test.mjs): the raw pictures
// of --dump, the DAC's palette and the blocks of a block buffer.

// A colour component of 0 to `top` (63 for the DAC's 6 bits) as the display shows it, 0 to 255.
export const level = (c, top = 63) => Math.round(c * 255 / top);

// The raw picture as red, green, blue, alpha bytes: 64000 palette indices and
// 256 entries of 6-bit components (widened by `level`), or 16-bit RGB565 values.
export function rawToRgba(dump) {
  const indexed = dump.length === 64768;
  const width = indexed || dump.length === 320 * 200 * 2 ? 320 : 640;
  const height = indexed ? 200 : dump.length / 2 / width;
  const rgba = new Uint8Array(width * height * 4).fill(255);
  for (let i = 0; i < width * height; ++i) {
    if (indexed) {
      for (let k = 0; k < 3; ++k) rgba[i * 4 + k] = level(dump[64000 + dump[i] * 3 + k], 63);
    } else {
      const value = dump[2 * i] | dump[2 * i + 1] << 8;
      rgba.set([level(value >> 11, 31), level(value >> 5 & 63, 63), level(value & 31, 31)], i * 4);
    }
  }
  return [rgba, width, height];
}

// The 256 palette entries as 32-bit pixels (ImageData's byte order), 6-bit components widened as the display shows them.
export function paletteColours(bytes) {
  const colours = new Uint32Array(256);
  for (let i = 0; i < 256; ++i) {
    const [red, green, blue] = [0, 1, 2].map((k) => level(bytes[3 * i + k] & 63));
    colours[i] = (255 << 24 | blue << 16 | green << 8 | red) >>> 0;
  }
  return colours;
}

// The blocks a block buffer holds, read as the block routines lay them out:
// width byte, height byte, the pixels, one after another from offset 0, for
// as long as they make sense (no empty block, none past the segment's end).
export const kMostBlocks = 64;
export function blocksOf(bytes) {
  const blocks = [];
  for (let at = 0; at + 2 <= bytes.length && blocks.length < kMostBlocks;) {
    const width = bytes[at], height = bytes[at + 1];
    const end = at + 2 + width * height;
    if (width === 0 || height === 0 || end > bytes.length) break;
    blocks.push({ at, width, height });
    at = end;
  }
  return blocks;
}
