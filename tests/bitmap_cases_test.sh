#!/bin/bash
# maze_window on its folder with other wall.bmp files (make_bitmap_cases.py):
# the run-length encoded 8-bit wall shows the shipped 24-bit wall's picture,
# and each bad one ends the run with status 1 and its one line.
# (tests/web_test.sh runs the same folders in the page.)
# Usage: bitmap_cases_test.sh BIN_DIR
set -u
bin=$1
here="$(CDPATH= cd -- "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "bitmap cases test FAILED: $*" >&2; exit 1; }

python3 "$here/make_bitmap_cases.py" "$here/../maze/maze_window/data" "$work" >"$work/cases" || fail "no cases"
while read -r case; do
  "$bin/maze_window" --headless --data "$work/$case" --keys "enter +up wait:20 -up" --dump "$work/$case.raw" \
    >/dev/null 2>"$work/$case.err"
  status=$?
  case "$case" in
    wall_rle8 | wall_24bit)
      [ "$status" = 0 ] || fail "$case: status $status ($(cat "$work/$case.err"))" ;;
    *)
      [ "$status" = 1 ] || fail "$case: status $status, not 1"
      [ "$(cat "$work/$case.err")" = "maze_window: Bad file format: $work/$case\\wall.bmp" ] ||
        fail "$case: $(cat "$work/$case.err")" ;;
  esac
  echo "  $case: status $status"
done <"$work/cases"
cmp -s "$work/wall_rle8.raw" "$work/wall_24bit.raw" || fail "the run-length encoded wall shows another picture"
echo "bitmap cases test passed"
