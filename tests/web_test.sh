#!/bin/bash
# The browser build against the native one: every program run in the page by
# the headless rules (index.html?run=NAME&keys=SCRIPT[&time=SECONDS]) in
# headless Chromium must end on the same raw picture, byte for byte, and with
# the same exit status as the native program run with --headless --dump; and
# a program started from the page's list answers keys sent to its canvas
# (web_interactive_test.mjs), pausing, stepping and replaying its runs from
# the links it makes, also natively (web_run_test.mjs), links long and
# hostile are refused or replayed safely (web_link_test.mjs), the page works as a
# page (web_page_test.mjs), and the panel of the machine's insides shows what
# the machine holds (web_insides_test.mjs). maze_window's other wall.bmp files
# (make_bitmap_cases.py) are read alike: the page fetches them from the site.
# The cases are every program's picture keys from the list of programs
# (PICTURE in its record), then the table below.
# Usage: web_test.sh BIN_DIR SITE_DIR
#        web_test.sh --cases LIST    prints the cases for the list of programs LIST
set -u
source "$(dirname "$0")/../scripts/program_list.sh"
fail() { echo "web test FAILED: $*" >&2; exit 1; }

# PROGRAM|KEYS|TIME[|DATA]: at least two scripts a program, one for each phase
# of the phased ones, walking and turning in both of maze_window's views; DATA
# a folder of bitmap cases as the program's folder (--data).
more_cases=(
  "backstage||" "backstage|space|100"
  "backstage_fast||"
  "stamp|space|"
  "flipbook|wait:5|"
  "tile_hop|a s*7 d*2|"
  "tile_glide|s*10 d*3|"
  "mazewalk|a*7 w*2 d|"
  "dimmer|enter|"
  "facet_fill||"
  "facet_outline|space|"
  "probe|x|"
  "blank||"
  "maze_window|enter +up wait:20 -up +right wait:10 -right|" "maze_window|enter +left wait:40 -left space|"
  "maze_window|tab enter +down wait:6 -down +right wait:30 -right|"
  "maze_window|enter +up wait:20 -up||wall_rle8" "maze_window|enter +up wait:20 -up||wall_24bit"
  "maze_window|enter||wall_empty" "maze_window|enter||wall_truncated" "maze_window|enter||wall_garbage"
  "maze_window|enter||wall_other_file" "maze_window|enter||wall_huge"
)
# web_cases LIST: each program of the collection with its picture keys, in the
# list's order, then the cases above.
web_cases() {
  local programs program
  programs=$(listed_programs "$1" demo) && [ -n "$programs" ] || fail "no list of programs at $1"
  for program in $programs; do
    echo "$program|$(listed_field "$1" "$program" picture)|"
  done
  printf '%s\n' "${more_cases[@]}"
}
if [ "${1:-}" = --cases ]; then
  web_cases "$2"
  exit 0
fi

bin=$1
site=$2
source "$(dirname "$0")/web_support.sh"
work=$web_work

browser=$(command -v chromium-headless-shell || command -v chromium) || fail "no chromium on the path"
[ -f "$site/index.html" ] && [ -f "$site/pagedemos.wasm" ] || fail "no site in $site (scripts/web --no-serve builds it)"

# The site as built, and beside it the folders of bitmap cases.
mkdir -p "$work/root"
for entry in "$(cd "$site" && pwd)"/*; do ln -s "$entry" "$work/root/"; done
bitmap_cases=bitmap_cases
python3 "$(dirname "$0")/make_bitmap_cases.py" "$(dirname "$0")/../maze/maze_window/data" "$work/root/$bitmap_cases" \
  >/dev/null || fail "no bitmap cases"
serve_site "$work/root" || fail "no site server"

# The whole site, with its data and previews, is small enough to open at once.
site_bytes=$(du -sb "$site" | cut -f1)
[ "$site_bytes" -lt 8000000 ] || fail "the site holds $site_bytes bytes (at most 8 MB)"
echo "  the site: $site_bytes bytes"

# page_run NAME KEYS TIME [MORE]: the page's dump (decoded into $work/page.raw)
# and status; MORE is added to the query as it stands.
page_run() {
  local query="run=$1&keys=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$2")"
  [ -n "$3" ] && query+="&time=$3"
  query+="${4:-}"
  web_node page_dom.mjs "$browser" "$site_url/index.html?$query" >"$work/page.html" 2>"$work/browser.err" ||
    fail "the page of $query: $(cat "$work/browser.err")"
  sed -n 's:.*<pre id="dump">\([^<]*\)</pre>.*:\1:p' "$work/page.html" | base64 -d >"$work/page.raw"
  page_status=$(sed -n 's:.*<pre id="status">\([^<]*\)</pre>.*:\1:p' "$work/page.html")
}

mapfile -t cases < <(web_cases "$(build_program_list "$bin")")
[ "${#cases[@]}" -gt 0 ] || fail "no cases"
for entry in "${cases[@]}"; do
  IFS='|' read -r program keys time data <<<"$entry"
  args=(--headless --keys "$keys" --dump "$work/native.raw")
  [ -n "$time" ] && args+=(--time "$time")
  more=""
  if [ -n "$data" ]; then
    folder="$work/root/$bitmap_cases/$data"
    args+=(--data "$folder")
    more="&data=$bitmap_cases/$data&files=$(cd "$folder" && ls | paste -sd,)"
  fi
  rm -f "$work/native.raw"
  "$bin/$program" "${args[@]}" >/dev/null 2>"$work/native.err"
  native_status=$?
  page_run "$program" "$keys" "$time" "$more"
  what="$program with keys \"$keys\"${time:+ at time $time}${data:+ on $data}"
  [ "$page_status" = "$native_status" ] ||
    fail "$what: the page's status is '$page_status', the native one $native_status"
  cmp -s "$work/native.raw" "$work/page.raw" ||
    fail "$what: the page's picture ($(stat -c %s "$work/page.raw") bytes) differs from the native one"
  # A bad file of the fetched folder is refused for the same reason.
  if [ -n "$data" ] && [ "$native_status" = 1 ]; then
    reason=$(sed -n 's/^[a-z_]*: \([^:]*\): .*/\1/p' "$work/native.err")
    grep -q "<pre id=\"error\">$program: $reason: /fetched" "$work/page.html" ||
      fail "$what: the page does not show the native error ($(cat "$work/native.err"))"
  fi
  echo "  $what: the same $(stat -c %s "$work/page.raw") bytes, status $page_status"
done

# The run-length encoded wall holds the shipped wall's picture.
for data in wall_rle8 wall_24bit; do
  "$bin/maze_window" --headless --data "$work/root/$bitmap_cases/$data" --keys "enter" --dump "$work/$data.raw" ||
    fail "maze_window on $data did not run"
done
cmp -s "$work/wall_rle8.raw" "$work/wall_24bit.raw" || fail "the run-length encoded wall shows another picture"

page_run nosuch "" ""
[ "$page_status" = 2 ] || fail "an unknown program gave status '$page_status', not 2"

# The address names only a folder below the page's and plain file names:
# another site, a climb out of the folder (also percent-encoded twice, or by
# backslashes), an absolute or empty folder or a path as a name is a bad option.
for more in "&data=http://example.invalid/x&files=wall.bmp" "&data=//example.invalid/x&files=wall.bmp" \
            "&data=$bitmap_cases/../$bitmap_cases/wall_rle8&files=wall.bmp" \
            "&data=$bitmap_cases/wall_rle8&files=../wall_24bit/wall.bmp" \
            "&data=$bitmap_cases/%252e%252e/$bitmap_cases/wall_rle8&files=wall.bmp" \
            "&data=$bitmap_cases%5C..%5C$bitmap_cases%5Cwall_rle8&files=wall.bmp" \
            "&data=/$bitmap_cases/wall_rle8&files=wall.bmp" "&data=&files=wall.bmp"; do
  page_run maze_window "enter" "" "$more"
  [ "$page_status" = 2 ] || fail "maze_window with '$more': status '$page_status', not 2"
  grep -q "<pre id=\"error\">maze_window: --data: .* is not a" "$work/page.html" ||
    fail "maze_window with '$more': no line saying why"
done
echo "  a folder of another site, a climb out, an absolute or empty folder or a path as a file name: status 2 and its reason"

# A run-time error: flipbook with a drive D that lacks its picture (an empty
# folder of the page's file system, and one here) ends with status 1 and the
# same picture in both.
mkdir -p "$work/empty"
"$bin/flipbook" --headless --drive "D=$work/empty" --dump "$work/native.raw" >/dev/null 2>"$work/native.err"
native_status=$?
drive_query="&drive=$(python3 -c 'import urllib.parse; print(urllib.parse.quote("D=/tmp", safe=""))')"
page_run flipbook "" "" "$drive_query"
[ "$native_status" = 1 ] && [ "$page_status" = 1 ] ||
  fail "flipbook without its picture: status $page_status in the page, $native_status native (1 wanted)"
grep -q "File not found: D:.Test.bmp" "$work/page.html" || fail "the page does not show flipbook's error line"
cmp -s "$work/native.raw" "$work/page.raw" || fail "flipbook's error picture differs from the native one"
echo "  flipbook without its picture: status 1 and its error line in both"

# Used as a person would: mazewalk from the list, keys to the canvas, Escape.
echo "in the canvas:"
"$bin/mazewalk" --headless --dump "$work/start.raw" && "$bin/mazewalk" --headless --keys "d*3" --dump "$work/turned.raw" &&
  "$bin/mazewalk" --headless --keys "d" --dump "$work/turned_once.raw" || fail "the native mazewalk did not run"
# maze_window's 640 x 480 view after K turns: "+right wait:W -right" turns W + 1 times.
mkdir -p "$work/turns"
for k in $(seq 60 120); do
  "$bin/maze_window" --headless --keys "tab enter +right wait:$((k - 1)) -right" --dump "$work/turns/$k.raw" ||
    fail "the native maze_window did not run"
done
"$bin/maze_window" --headless --keys "tab enter +right wait:12000 -right" --dump "$work/long_run.raw" ||
  fail "the native maze_window did not run"
web_node web_interactive_test.mjs "$browser" "$site_url/index.html" "$work" || fail "the page did not work in the canvas"
# The run in the canvas: pause, step, and runs shared by links replayed in the page and natively.
mkdir -p "$work/runs"
web_node web_run_test.mjs "$browser" "$site_url/index.html" "$bin" "$work/runs" || fail "the runs in the canvas did not replay"
# Replay links as a hostile visitor opens them: long ones, bad ones, the fuzz corpus's.
mkdir -p "$work/links"
web_node web_link_test.mjs "$browser" "$site_url/index.html" "$bin" "$work/links" "$(dirname "$0")/.." ||
  fail "the replay links were not all read safely"
# The page itself: the list, the addresses, the full screen, the source, the focus, touch.
web_node web_page_test.mjs "$browser" "$site_url/index.html" "$work" "$(dirname "$0")/.." || fail "the page did not work as a page"

# The panel of the machine's insides beside the native runs at their first waits.
echo "the machine's insides:"
"$bin/dimmer" --headless --dump "$work/dimmer_wait.raw" &&
  "$bin/stamp" --headless --keys "" --dump-pages "$work/stamp_pages" || fail "the native dimmer or stamp did not run"
web_node web_insides_test.mjs "$browser" "$site_url/index.html" "$bin" "$work" || fail "the panel of the machine's insides"
echo "web test passed"
