// The machine's bytes as pixels (pixels.js), under Node's test runner.
import assert from "node:assert/strict";
import { test } from "node:test";

import { blocksOf, kMostBlocks, level, paletteColours, rawToRgba } from "./pixels.js";

test("level widens a component to 0..255, rounded", () => {
  const cases = [
    [[0], 0], [[63], 255], [[1], 4], [[32], 130], [[21], 85],
    [[0, 31], 0], [[31, 31], 255], [[1, 31], 8], [[16, 31], 132],
  ];
  for (const [args, want] of cases) assert.equal(level(...args), want, `level(${args})`);
});

// A raw picture of 64000 indices then 768 palette bytes, indices and entries as given.
function indexedDump(pixels, entries) {
  const dump = new Uint8Array(64768);
  for (const [at, index] of pixels) dump[at] = index;
  for (const [index, rgb] of entries) dump.set(rgb, 64000 + 3 * index);
  return dump;
}

// 16-bit pixels of a width x height picture, little-endian, values as given.
function rgb565Dump(width, height, pixels) {
  const dump = new Uint8Array(width * height * 2);
  for (const [at, value] of pixels) dump.set([value & 255, value >> 8], 2 * at);
  return dump;
}

const pixelAt = (rgba, at) => Array.from(rgba.subarray(4 * at, 4 * at + 4));

test("rawToRgba: indexed pictures through their palette, 16-bit ones by their bits", () => {
  const cases = [
    {
      what: "indexed 320 x 200",
      dump: indexedDump([[0, 1], [63999, 255], [320, 7]], [[1, [63, 0, 32]], [255, [1, 2, 3]], [7, [0, 63, 0]]]),
      size: [320, 200],
      pixels: [[0, [255, 0, 130, 255]], [1, [0, 0, 0, 255]], [320, [0, 255, 0, 255]], [63999, [4, 8, 12, 255]]],
    },
    {
      what: "RGB565 320 x 200",
      dump: rgb565Dump(320, 200, [[0, 0xf800], [1, 0x07e0], [2, 0x001f], [3, 0xffff], [63999, 0x0821]]),
      size: [320, 200],
      pixels: [[0, [255, 0, 0, 255]], [1, [0, 255, 0, 255]], [2, [0, 0, 255, 255]], [3, [255, 255, 255, 255]],
               [4, [0, 0, 0, 255]], [63999, [8, 4, 8, 255]]],
    },
    {
      what: "RGB565 640 x 480",
      dump: rgb565Dump(640, 480, [[640, 0x8410], [640 * 480 - 1, 0xf81f]]),
      size: [640, 480],
      pixels: [[640, [132, 130, 132, 255]], [640 * 480 - 1, [255, 0, 255, 255]], [0, [0, 0, 0, 255]]],
    },
    { what: "nothing", dump: new Uint8Array(0), size: [640, 0], pixels: [] },
  ];
  for (const { what, dump, size, pixels } of cases) {
    const [rgba, width, height] = rawToRgba(dump);
    assert.deepEqual([width, height], size, what);
    assert.equal(rgba.length, width * height * 4, what);
    for (const [at, want] of pixels) assert.deepEqual(pixelAt(rgba, at), want, `${what}, pixel ${at}`);
  }
});

test("paletteColours: ImageData's byte order, 6 bits of each component, missing entries black", () => {
  const bytes = new Uint8Array(768);
  bytes.set([63, 0, 0, 0, 63, 0, 0, 0, 63, 127, 64, 255, 1, 2, 3]);
  bytes.set([63, 63, 63], 765);
  const cases = [
    [bytes, [[0, 0xff0000ff], [1, 0xff00ff00], [2, 0xffff0000], [3, 0xffff00ff], [4, 0xff0c0804], [5, 0xff000000],
             [255, 0xffffffff]]],
    [new Uint8Array(0), [[0, 0xff000000], [255, 0xff000000]]],
  ];
  for (const [input, entries] of cases) {
    const colours = paletteColours(input);
    assert.equal(colours.length, 256);
    for (const [index, want] of entries) assert.equal(colours[index], want, `entry ${index} of ${input.length} bytes`);
  }
});

// Blocks laid out one after another: [width, height] each, its pixels filled with 9.
function buffer(sizes, extra = []) {
  const bytes = [];
  for (const [width, height] of sizes) bytes.push(width, height, ...new Array(width * height).fill(9));
  return new Uint8Array([...bytes, ...extra]);
}

test("blocksOf reads the blocks while they make sense", () => {
  const segment = new Uint8Array(65536);
  segment.set([255, 255]);
  const cases = [
    ["empty", new Uint8Array(0), []],
    ["one byte", new Uint8Array([1]), []],
    ["a block's size and no pixels", new Uint8Array([1, 1]), []],
    ["one block, to the end", buffer([[2, 3]]), [{ at: 0, width: 2, height: 3 }]],
    ["two blocks", buffer([[1, 1], [2, 1]]), [{ at: 0, width: 1, height: 1 }, { at: 3, width: 2, height: 1 }]],
    ["a block, then a byte", buffer([[1, 1]], [5]), [{ at: 0, width: 1, height: 1 }]],
    ["a zero width ends them", buffer([[1, 1]], [0, 5, 9, 9, 9, 9, 9]), [{ at: 0, width: 1, height: 1 }]],
    ["a zero height ends them", buffer([[1, 1]], [5, 0, 9]), [{ at: 0, width: 1, height: 1 }]],
    ["a block past the end", buffer([[1, 1]], [2, 2, 9, 9, 9]), [{ at: 0, width: 1, height: 1 }]],
    ["the largest block in a segment, zeros after it", segment, [{ at: 0, width: 255, height: 255 }]],
  ];
  for (const [what, bytes, want] of cases) assert.deepEqual(blocksOf(bytes), want, what);
});

test("blocksOf stops at the most blocks it shows", () => {
  const blocks = blocksOf(buffer(new Array(kMostBlocks + 36).fill([1, 1])));
  assert.equal(kMostBlocks, 64);
  assert.equal(blocks.length, kMostBlocks);
  assert.deepEqual(blocks.at(-1), { at: 3 * (kMostBlocks - 1), width: 1, height: 1 });
});
