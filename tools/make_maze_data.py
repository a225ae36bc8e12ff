#!/usr/bin/env python3
"""Makes the files that come with maze_window: the two maps and the two pictures.

Usage: tools/make_maze_data.py maze/maze_window/data

- Map.dat (20 x 20) and Map2.dat (10 x 10): a maze with corridors one cell
  wide, carved by a depth-first walk from a fixed seed, with a few extra
  openings so that it has loops, a closed outer ring of walls and a free room
  around the start cell (2, 2). Written as N lines of N comma-separated numbers
  (0 free, 1 wall).
- wall.bmp: a 64 x 64 brick texture whose colour changes from column to
  column, with a dark band every 8 columns, so neighbouring columns differ.
- cloud2.bmp: a 320 x 200 picture, sky with clouds above row 100, ground below.
Both pictures are 24-bit Windows bitmaps. The output is always the same.
"""
import math
import os
import struct
import sys


class Lcg:
    """A small linear congruential generator, so the maps never change."""

    def __init__(self, seed):
        self.state = seed

    def next(self, n):
        self.state = (self.state * 1103515245 + 12345) % (1 << 31)
        return (self.state >> 8) % n


def make_maze(size, seed, extra_openings):
    grid = [[1] * size for _ in range(size)]
    rng = Lcg(seed)
    cells = range(1, size - 1, 2)  # the maze's rooms sit at odd coordinates
    last = cells[-1]
    stack = [(1, 1)]
    grid[1][1] = 0
    while stack:
        x, y = stack[-1]
        options = []
        for dx, dy in ((2, 0), (-2, 0), (0, 2), (0, -2)):
            nx, ny = x + dx, y + dy
            if 1 <= nx <= last and 1 <= ny <= last and grid[ny][nx] == 1:
                options.append((nx, ny, dx, dy))
        if not options:
            stack.pop()
            continue
        nx, ny, dx, dy = options[rng.next(len(options))]
        grid[y + dy // 2][x + dx // 2] = 0
        grid[ny][nx] = 0
        stack.append((nx, ny))
    # Loops: open some walls between two corridors.
    opened = 0
    while opened < extra_openings:
        x = 1 + rng.next(size - 2)
        y = 1 + rng.next(size - 2)
        if grid[y][x] == 0:
            continue
        horizontal = grid[y][x - 1] == 0 and grid[y][x + 1] == 0
        vertical = grid[y - 1][x] == 0 and grid[y + 1][x] == 0
        if horizontal != vertical:
            grid[y][x] = 0
            opened += 1
    # The start room: cells 1 to 3 around the start cell (2, 2).
    for y in range(1, 4):
        for x in range(1, 4):
            grid[y][x] = 0
    # A closed outer ring.
    for i in range(size):
        grid[0][i] = grid[size - 1][i] = grid[i][0] = grid[i][size - 1] = 1
    return grid


def write_map(path, grid):
    with open(path, "w", newline="\r\n") as f:
        for row in grid:
            f.write(",".join(str(v) for v in row) + "\n")


def write_bitmap(path, width, height, pixel):
    """pixel(x, y) gives (red, green, blue); y = 0 is the top row."""
    row_size = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def clamp(v):
    return max(0, min(255, int(round(v))))


def wall_pixel(x, y):
    course = y // 16
    shift = 16 if course % 2 else 0
    in_mortar = y % 16 in (0, 1) or (x + shift) % 32 in (0, 1)
    if in_mortar:
        return (170, 165, 150)
    # The brick's colour runs across the columns: redder on the left, more
    # orange on the right, with a darker band every 8 columns.
    t = x / 63
    red = 150 + 80 * t
    green = 50 + 70 * t
    blue = 40 + 20 * math.sin(x * 0.7)
    if x % 8 in (3, 4):
        red, green, blue = red * 0.7, green * 0.7, blue * 0.7
    # A little grain from the row, the same for every column.
    grain = ((y * 7 + (y // 3) * 5) % 9) - 4
    return (clamp(red + grain), clamp(green + grain), clamp(blue + grain))


CLOUDS = [(40, 30, 34, 10), (120, 18, 26, 8), (200, 40, 40, 12), (280, 22, 30, 9), (90, 70, 28, 7), (250, 78, 36, 8)]


def cloud_pixel(x, y):
    if y < 100:
        t = y / 99
        r, g, b = 70 + 110 * t, 120 + 100 * t, 200 + 50 * t
        for cx, cy, rx, ry in CLOUDS:
            d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            if d < 1:
                w = 1 - d * d
                r, g, b = r + (250 - r) * w, g + (250 - g) * w, b + (252 - b) * w
        return (clamp(r), clamp(g), clamp(b))
    t = (y - 100) / 99
    stripe = 8 if ((y - 100) // 6) % 2 else 0
    return (clamp(60 + 60 * t + stripe), clamp(90 + 50 * t + stripe), clamp(40 + 20 * t))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_map(os.path.join(folder, "Map.dat"), make_maze(20, 1993, 14))
    write_map(os.path.join(folder, "Map2.dat"), make_maze(10, 2000, 3))
    write_bitmap(os.path.join(folder, "wall.bmp"), 64, 64, wall_pixel)
    write_bitmap(os.path.join(folder, "cloud2.bmp"), 320, 200, cloud_pixel)


main()
