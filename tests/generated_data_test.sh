#!/bin/bash
# The data the project generates from its own sources is what its tools make
# today: the font, the default palette, the forms' font, maze_window's files
# and flipbook's picture, each made again into a scratch folder and compared.
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
same() {  # what want have
  cmp -s "$2" "$3" || { echo "generated data test FAILED: $1 differs from what its tool makes ($2)"; status=1; }
}
cd "$root"
python3 tools/make_font.py tools/data/font8x8-cp437.txt "$work/font8x8.inc" && same font platform/runtime/font8x8.inc "$work/font8x8.inc"
python3 tools/make_palette.py tools/data/vga-default-palette.txt >"$work/palette.inc" &&
  same palette platform/machine/default_palette.inc "$work/palette.inc"
python3 tools/make_system_font.py tools/data/font8x8-cp437.txt >"$work/system_font.inc" &&
  same "system font" platform/forms/system_font.inc "$work/system_font.inc"
mkdir -p "$work/maze" && python3 tools/make_maze_data.py "$work/maze" >/dev/null &&
  for file in Map.dat Map2.dat wall.bmp cloud2.bmp; do same "$file" "maze/maze_window/data/$file" "$work/maze/$file"; done
python3 tools/make_test_bitmap.py "$work/Test.bmp" >/dev/null && same Test.bmp pictures/flipbook_data/Test.bmp "$work/Test.bmp"
[ "$status" -eq 0 ] && echo "generated data test passed"
exit "$status"
