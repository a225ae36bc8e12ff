#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are small, deterministic inputs that reach every branch of each
reader once: good and bad key scripts and command lines, complete, short and
empty screen bitmaps, bitmap pictures of every pixel format the display layer
reads, maps with closed and open rings, odd values and bad numbers, and small
GIFs (ImageMagick's convert writes those).
Run it again after changing it; the fuzzers grow their own corpora elsewhere.
"""
import os
import struct
import subprocess

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- key scripts -------------------------------------------------------------
for name, text in {
    "typed": "d*20 s*3 a w x esc",
    "held": "+up wait:100 -up +left +down wait:7 -left -down esc",
    "names": "a A 7 ~ ! enter space tab backspace up down left right f1 f10 f12",
    "counts": "x*2*3 wait:5*2 +space*4 -space",
    "blanks": " \t\nq\r\n",
    "bad_key": "f13",
    "bad_count": "a*0",
    "bad_wait": "wait:",
    "bad_sign": "+",
    "too_many": "a*99999999999",
    "too_many_product": "a*100000*100000",
}.items():
    write("key_script", name, text)

# --- saved runs --------------------------------------------------------------
SAVED_RUN_HEADER = "pagedemos-run 1\nprogram probe\nmachine 486dx2-66\nspeed 1\nstart 100.5\n"
for name, text in {
    "events": SAVED_RUN_HEADER + "0.25 key a\n0.25/1 event down esc\n0.25/1 event press 3 4 2\n"
              "0.25/2 mouse wheel -1\n0.25/2 wait 1.5\n1.5 speed max\n1.5 catch-up 2\n2 idle 2.014285714\n"
              "2.1 pause\n2.1 step\n2.2 resume\n3 end\n",
    "comments": "pagedemos-run 1\n# a comment\n\nprogram x\nmachine pentium-100\nspeed 0.25\nstart 0\n",
    "backwards": SAVED_RUN_HEADER + "2 key a\n1 key b\n",
    "moved_past": SAVED_RUN_HEADER + "1 wait 5\n4 key b\n",
    "bad_key": SAVED_RUN_HEADER + "1 key ctrl\n",
    "bad_version": "pagedemos-run 9\n",
    "after_end": SAVED_RUN_HEADER + "1 end\n2 key a\n",
    "huge_time": SAVED_RUN_HEADER + "4611686018.427387903 key a\n",
}.items():
    write("saved_run", name, text)

# --- command lines (arguments separated by NUL bytes) ------------------------
for name, args in {
    "headless": ["--headless", "--keys", "d*20 esc"],
    "numbers": ["--time", "86399.5", "--scale", "16"],
    "drive": ["--drive", "D=/tmp", "--data=/tmp"],
    "outputs": ["--shot", "a.png", "--dump=a.raw", "--shots", "s", "--record", "r.gif"],
    "exclusive": ["--window", "--fullscreen"],
    "headless_window": ["--headless", "--window"],
    "unknown": ["--bogus"],
    "bad_time": ["--time", "-1"],
    "bad_scale": ["--scale", "0x10"],
    "missing_value": ["--shot"],
    "flag_value": ["--help=yes"],
    "empty_keys": ["--keys="],
}.items():
    write("options", name, "\0".join(args))

# --- screen bitmaps ------------------------------------------------------------
def screen_bitmap(size):
    header = b"BM" + bytes(52)
    palette = bytes((i * 7 + c) & 0xFF for i in range(256) for c in range(4))
    pixels = bytes((i * 13) & 0xFF for i in range(64000))
    return (header + palette + pixels + b"\xEE" * 100)[:size]

for name, size in {"empty": 0, "header_only": 54, "palette_only": 1078, "short_pixels": 1400,
                   "complete_and_more": 65178}.items():
    write("screen_bitmap", name, screen_bitmap(size))

# --- bitmap pictures -----------------------------------------------------------
def bmp(width, height, bits, rows, palette=b"", compression=0, top_down=False):
    """A Windows bitmap with a 40-byte information header; rows bottom up unless top_down."""
    pixels = b"".join(rows)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits,
                       compression, len(pixels), 2835, 2835, len(palette) // 4, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels

def padded(row):
    return row + bytes(-len(row) % 4)

grey = b"".join(bytes((i, i, i, 0)) for i in range(256))
write("picture", "rgb24", bmp(3, 2, 24, [padded(bytes(range(9))), padded(bytes(range(9, 18)))]))
write("picture", "rgb24_top_down", bmp(2, 2, 24, [padded(b"\xff" * 6), padded(b"\x00" * 6)], top_down=True))
write("picture", "indexed8", bmp(4, 3, 8, [bytes((0, 1, 2, 3)), bytes((4, 5, 6, 7)), bytes((8, 9, 10, 255))],
                                 palette=grey))
write("picture", "indexed4", bmp(5, 1, 4, [padded(bytes((0x01, 0x23, 0x40)))], palette=grey[:64]))
write("picture", "indexed1", bmp(9, 2, 1, [padded(bytes((0xAA, 0x80))), padded(bytes((0x55, 0x00)))],
                                 palette=grey[:8]))
write("picture", "rgb16", bmp(2, 1, 16, [padded(struct.pack("<HH", 0x7FFF, 0x001F))]))
write("picture", "rgb32", bmp(1, 2, 32, [struct.pack("<I", 0x00FF8040), struct.pack("<I", 0)]))
write("picture", "rle8", bmp(4, 2, 8, [bytes((4, 1, 0, 0, 2, 2, 2, 3, 0, 1))], palette=grey[:16], compression=1))
write("picture", "rle4", bmp(5, 2, 4, [bytes((5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 2, 1, 0, 2, 0x67, 0, 1))],
                             palette=grey[:64], compression=2))
# Bit fields of 16 bits (5-6-5) after the 40-byte header, where a colour table would be.
write("picture", "bitfields16", bmp(2, 1, 16, [padded(struct.pack("<HH", 0xF81F, 0x07E0))],
                                    palette=struct.pack("<III", 0xF800, 0x07E0, 0x001F), compression=3))
# The 12-byte OS/2 header: 16-bit sides, a colour table of 3 bytes an entry.
write("picture", "os2_header", b"BM" + struct.pack("<IHHI", 40, 0, 0, 32) + struct.pack("<IHHHH", 12, 2, 1, 1, 8) +
      bytes((0, 0, 255, 255, 0, 0)) + bytes((0, 1, 0, 0)))
write("picture", "truncated", bmp(64, 64, 24, [padded(b"\x80" * 192)] * 64)[:500])
# A header of 30000 x 30000 pixels with no pixel data is kept in
# regressions/picture/huge_dimensions: no bitmap reader may take it as a picture.
write("picture", "not_a_bitmap", "P3\n1 1\n255\n0 0 0\n")
write("picture", "empty", b"")

# --- maps -----------------------------------------------------------------------
def grid(n, cell, sep=",", line="\n"):
    return line.join(sep.join(str(cell(x, y)) for x in range(n)) for y in range(n)) + line

def ring(n):
    return lambda x, y: 1 if x in (0, n - 1) or y in (0, n - 1) else 0

write("map", "ring20", grid(20, ring(20)))
write("map", "ring10_one_per_line", grid(10, ring(10), sep="\n"))
write("map", "open_ring", grid(20, lambda x, y: 0 if (x == 2 or y == 2) else ring(20)(x, y)))
write("map", "all_free", grid(20, lambda x, y: 0, sep=" "))
write("map", "walls_round_start", grid(20, lambda x, y: 1 if abs(x - 2) <= 1 and abs(y - 2) <= 1 and (x, y) != (2, 2) else 0))
write("map", "start_in_wall", grid(20, lambda x, y: 1 if (x, y) == (2, 2) else ring(20)(x, y)))
write("map", "odd_values", grid(20, lambda x, y: [0, 2, -3, 255, 0, 32767, -32768, 0][(x * 3 + y) % 8]))
write("map", "reals", grid(10, lambda x, y: ["2.5", "3.5", "-0.5", "1e1", "+.5", "0"][(x + y) % 6]))
write("map", "extra_numbers", grid(20, ring(20)) + "7 8 9 x\n")
write("map", "bad_number", "1,1,x,1\n")
write("map", "overflow", "40000\n")
write("map", "short", "1 1 1\n")
write("map", "empty", "")

# --- previews: small GIFs written by ImageMagick (a still interlaced one, and
# animations with offset frames, transparency, local colour maps and both
# disposals); recorded_probe is a build's recording of probe
# (build/share/pagedemos/gallery/probe.gif), kept as it is, and recorded_stamp
# one of stamp as the recorder writes frames now (a global table, small own
# tables, transparent pixels over those kept).
def imagemagick_gif(name, *args):
    path = os.path.join(ROOT, "preview", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["convert", *args, "gif:" + path], check=True)


imagemagick_gif("still_interlaced", "-size", "16x10", "xc:red", "-interlace", "GIF")
imagemagick_gif("animated_background", "-delay", "10", "-dispose", "Background", "-size", "12x8", "xc:navy",
                "(", "-size", "4x3", "xc:yellow", "-repage", "+2+1", ")",
                "(", "-size", "5x2", "xc:none", "-fill", "lime", "-draw", "point 1,1", "-repage", "+6+5", ")",
                "-loop", "0")
imagemagick_gif("animated_previous_local_maps", "-delay", "5", "-dispose", "Previous", "-size", "10x10", "xc:white",
                "(", "-size", "3x3", "xc:red", "-repage", "+1+1", ")",
                "(", "-size", "3x3", "gradient:blue-yellow", "-repage", "+5+5", ")", "-loop", "0")
