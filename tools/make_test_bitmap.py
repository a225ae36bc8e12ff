#!/usr/bin/env python3
"""Makes flipbook's picture: a 320 x 200 8-bit bitmap with a full palette.

Usage: tools/make_test_bitmap.py pictures/flipbook_data/Test.bmp

The top-left 64 x 16 pixels hold four 16 x 16 frames of a small walker on
colour 0 (one step of a walk cycle each); the rest is an evening landscape
that shows until the animation starts. flipbook sends the palette to the DAC
as it stands, so every component is kept in the DAC's range 0 to 63.
"""
import math
import random
import struct
import sys

WIDTH, HEIGHT = 320, 200

# Palette layout.
BACKGROUND = 0          # behind the walker; the whole screen while it walks
FIGURE = {              # the walker's colours, entries 1 to 11
    "h": 1,   # hair
    "s": 2,   # skin
    "e": 3,   # eye
    "r": 4,   # shirt
    "q": 5,   # far arm (shirt in shadow)
    "b": 6,   # near leg
    "f": 7,   # far leg
    "d": 8,   # near shoe
    "g": 9,   # far shoe
}
SKY = 16                # 64 entries, top of the sky to the horizon
SUN = 80                # 16 entries, centre to rim
FAR_HILLS = 96          # 16 entries
NEAR_HILLS = 112        # 16 entries
WATER = 128             # 64 entries, horizon to the bottom
GLITTER = 192           # 16 entries, the sun's reflection
STAR = 250

# The walker, facing right, in four steps: near leg forward, legs passing,
# far leg forward, legs passing again. '.' is colour 0.
FRAMES = [
    [
        "................",
        "......hhhh......",
        ".....hhhhhh.....",
        ".....hhssses....",
        ".....hsssssss...",
        "......sssss.....",
        "......rrrr......",
        ".....qrrrrr.....",
        "....qqrrrrrr....",
        "...s..rrrr..rs..",
        "......bbbbf.....",
        ".....bb..ff.....",
        "....bb....ff....",
        "...bb......ff...",
        "..bb........f...",
        ".ddd.......ggg..",
    ],
    [
        "......hhhh......",
        ".....hhhhhh.....",
        ".....hhssses....",
        ".....hsssssss...",
        "......sssss.....",
        "......rrrr......",
        ".....rrrrrr.....",
        ".....rrrrrr.....",
        ".....qrrrrr.....",
        ".....srrrrs.....",
        "......bbbf......",
        "......bbfff.....",
        "......bb..ff....",
        "......bb.ff.....",
        "......bb.gg.....",
        "......dddd......",
    ],
    [
        "................",
        "......hhhh......",
        ".....hhhhhh.....",
        ".....hhssses....",
        ".....hsssssss...",
        "......sssss.....",
        "......rrrr......",
        ".....rrrrrrq....",
        "....rrrrrrqq....",
        "...s..rrrr..qs..",
        "......ffffb.....",
        ".....ff..bb.....",
        "....ff....bb....",
        "...ff......bb...",
        "..ff........b...",
        ".ggg.......ddd..",
    ],
    [
        "......hhhh......",
        ".....hhhhhh.....",
        ".....hhssses....",
        ".....hsssssss...",
        "......sssss.....",
        "......rrrr......",
        ".....rrrrrr.....",
        ".....rrrrrr.....",
        ".....rrrrrq.....",
        ".....srrrrs.....",
        "......fffb......",
        "......ffbbb.....",
        "......ff..bb....",
        "......ff.bb.....",
        "......ff.dd.....",
        "......gggg......",
    ],
]


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def ramp(stops, count):
    """count colours along the stops (t, (r, g, b)), t from 0 to 1."""
    colours = []
    for i in range(count):
        t = i / (count - 1)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t <= t1:
                colours.append(lerp(c0, c1, (t - t0) / (t1 - t0)))
                break
    return colours


def make_palette():
    palette = [(0, 0, 0)] * 256
    palette[BACKGROUND] = (3, 4, 12)
    figure = {
        "h": (36, 20, 6), "s": (63, 48, 36), "e": (4, 4, 8), "r": (60, 14, 12),
        "q": (36, 8, 8), "b": (18, 30, 60), "f": (10, 16, 36), "d": (44, 40, 36),
        "g": (26, 24, 22),
    }
    for key, index in FIGURE.items():
        palette[index] = figure[key]
    sky = ramp([(0, (4, 5, 20)), (0.55, (30, 14, 34)), (0.85, (58, 26, 22)), (1, (63, 46, 18))], 64)
    sun = ramp([(0, (63, 63, 46)), (1, (63, 38, 8))], 16)
    far_hills = ramp([(0, (34, 18, 36)), (1, (22, 10, 28))], 16)
    near_hills = ramp([(0, (12, 5, 16)), (1, (4, 2, 8))], 16)
    water = ramp([(0, (44, 22, 26)), (0.4, (20, 10, 30)), (1, (3, 4, 14))], 64)
    glitter = ramp([(0, (63, 60, 36)), (1, (48, 24, 12))], 16)
    for base, colours in ((SKY, sky), (SUN, sun), (FAR_HILLS, far_hills),
                          (NEAR_HILLS, near_hills), (WATER, water), (GLITTER, glitter)):
        for i, colour in enumerate(colours):
            palette[base + i] = colour
    palette[STAR] = (63, 63, 63)
    palette[STAR + 1] = (44, 48, 63)
    return [tuple(min(63, max(0, round(c))) for c in colour) for colour in palette]


# An ordered dither, so the ramps change smoothly from row to row.
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def shade(base, count, t, x, y):
    """The entry of a ramp for t from 0 to 1, dithered."""
    level = t * (count - 1) + (BAYER[y % 4][x % 4] + 0.5) / 16 - 0.5
    return base + min(count - 1, max(0, int(round(level))))


def make_pixels():
    horizon = 140
    sun_x, sun_y, sun_r = 214, 112, 20
    rng = random.Random(1994)
    stars = {(rng.randrange(WIDTH), rng.randrange(70)) for _ in range(70)}
    pixels = [[0] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        for x in range(WIDTH):
            far = 104 + 10 * math.sin(x / 26 + 0.5) + 6 * math.sin(x / 11 + 2) + 3 * math.sin(x / 5)
            near = 122 + 9 * math.sin(x / 37 + 2.5) + 4 * math.sin(x / 13 + 1)
            near = min(near, horizon)
            if y < horizon:
                d = math.hypot(x - sun_x, y - sun_y)
                if y >= near:
                    colour = shade(NEAR_HILLS, 16, (y - near) / max(1, horizon - near), x, y)
                elif y >= far:
                    colour = shade(FAR_HILLS, 16, (y - far) / max(1, near - far), x, y)
                elif d <= sun_r:
                    colour = shade(SUN, 16, d / sun_r, x, y)
                elif (x, y) in stars:
                    colour = STAR + (x + y) % 2
                else:
                    colour = shade(SKY, 64, y / horizon, x, y)
            else:
                depth = (y - horizon) / (HEIGHT - 1 - horizon)
                # The sun's path on the water: broken streaks that widen towards the viewer.
                wave = math.sin(y * 1.7) * 3 + math.sin(y * 0.6 + x * 0.05) * 2
                half = 6 + depth * 26
                if abs(x - sun_x + wave) < half and math.sin(x * 0.9 + y * 2.3) > -0.2:
                    colour = shade(GLITTER, 16, abs(x - sun_x + wave) / half, x, y)
                else:
                    colour = shade(WATER, 64, depth, x, y)
            pixels[y][x] = colour
    # The strip of frames, on colour 0.
    for y in range(16):
        for x in range(64):
            pixels[y][x] = BACKGROUND
    for k, frame in enumerate(FRAMES):
        assert len(frame) == 16 and all(len(row) == 16 for row in frame), k
        for y, row in enumerate(frame):
            for x, key in enumerate(row):
                if key != ".":
                    pixels[y][16 * k + x] = FIGURE[key]
    return pixels


def bitmap(palette, pixels):
    offset = 14 + 40 + 4 * 256
    size = offset + WIDTH * HEIGHT
    data = bytearray()
    data += struct.pack("<2sIHHI", b"BM", size, 0, 0, offset)
    data += struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, WIDTH * HEIGHT,
                        2835, 2835, 256, 256)
    for red, green, blue in palette:
        data += bytes((blue, green, red, 0))
    for y in range(HEIGHT - 1, -1, -1):  # bottom row first; 320 bytes need no padding
        data += bytes(pixels[y])
    assert len(data) == size == 65078
    return bytes(data)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_test_bitmap.py OUTPUT.bmp")
    with open(sys.argv[1], "wb") as out:
        out.write(bitmap(make_palette(), make_pixels()))


main()
