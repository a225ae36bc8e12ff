#!/usr/bin/env python3
"""maze_window's data folder with other wall.bmp files, one folder a case, for
tests that run the program on them natively and in the page:

  wall_rle8       the shipped wall as a run-length encoded 8-bit bitmap (its
                  190 colours of 5-6-5 in the colour table: the same picture)
  wall_24bit      the shipped wall as it is (24 bits a pixel)
  wall_empty, wall_truncated, wall_garbage, wall_other_file, wall_huge
                  the bad bitmaps of the bad-input test (fuzz/bad_input_test.cpp)

Usage: make_bitmap_cases.py DATA_DIR OUT_DIR (prints the case names)."""
import os
import shutil
import struct
import sys


def rle8_rows(rows):
    """The rows (bottom row first) as runs and literal stretches, each row
    ended by an end of line, the last by the end of the bitmap."""
    out = bytearray()
    for row in rows:
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and run < 255 and row[x + run] == row[x]:
                run += 1
            if run >= 3 or len(row) - x < 3:
                out += bytes([run, row[x]])
                x += run
                continue
            end = x
            while end < len(row) and end - x < 255 and not (end + 2 < len(row) and row[end] == row[end + 1] == row[end + 2]):
                end += 1
            if end - x < 3:
                out += bytes([1, row[x]])
                x += 1
                continue
            out += bytes([0, end - x]) + bytes(row[x:end])
            if (end - x) % 2:
                out.append(0)
            x = end
        out += b"\0\0"
    out[-2:] = b"\0\1"
    return bytes(out)


def wall_rle8(wall):
    offset, = struct.unpack_from("<I", wall, 10)
    width, height = struct.unpack_from("<ii", wall, 18)
    stride = (width * 3 + 3) // 4 * 4
    colours, rows = [], []
    for y in range(height):  # stored bottom row first
        row = []
        for x in range(width):
            b, g, r = wall[offset + y * stride + 3 * x: offset + y * stride + 3 * x + 3]
            colour = (r >> 3 << 3, g >> 2 << 2, b >> 3 << 3)
            if colour not in colours:
                colours.append(colour)
            row.append(colours.index(colour))
        rows.append(row)
    assert len(colours) <= 256
    table = b"".join(bytes([b, g, r, 0]) for r, g, b in colours)
    pixels = rle8_rows(rows)
    pixels_at = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", pixels_at + len(pixels), 0, 0, pixels_at)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(pixels), 2835, 2835, len(colours), 0)
    return header + info + table + pixels


def wall_huge(wall):
    header = bytearray(wall[:54])
    struct.pack_into("<ii", header, 18, 30000, 30000)
    return bytes(header) + bytes(16)


def main():
    data, out = sys.argv[1], sys.argv[2]
    wall = open(os.path.join(data, "wall.bmp"), "rb").read()
    cases = {
        "wall_rle8": wall_rle8(wall),
        "wall_24bit": wall,
        "wall_empty": b"",
        "wall_truncated": wall[:len(wall) // 2],
        "wall_garbage": b"Mauer,Mauer\r\nkein Bild\r\n",
        "wall_other_file": open(os.path.join(data, "Map.dat"), "rb").read(),
        "wall_huge": wall_huge(wall),
    }
    for name, contents in cases.items():
        folder = os.path.join(out, name)
        os.makedirs(folder, exist_ok=True)
        for file in ("Map.dat", "Map2.dat", "cloud2.bmp"):
            shutil.copyfile(os.path.join(data, file), os.path.join(folder, file))
        with open(os.path.join(folder, "wall.bmp"), "wb") as f:
            f.write(contents)
        print(name)


if __name__ == "__main__":
    main()
