#!/bin/bash
# The programs as desktop programs, in real windows on a 1280 x 1024 virtual
# X server without a window manager: every window lies inside the screen at
# --scale 3, maze_window's 320 x 200 view is 4:3 and as large as a DOS
# program's window, its menu acts on a click's release, and the gallery
# chooses with a click, starts with a double-click and takes the focus back;
# under a window manager (openbox), leaving maze_window's full screen gives
# a window of the view's size.
# Usage: desktop_window_test.sh BIN_DIR PATH/TO/send_close_request
set -u
bin=$1
send_close=$2
test_name="desktop window test"
. "$(dirname "$0")/x_session.sh"
. "$(dirname "$0")/../scripts/program_list.sh"
list=$(build_program_list "$bin")
programs=$(listed_programs "$list" demo gallery) && [ -n "$programs" ] || fail "no programs listed in $list"
need_tools Xvfb xdotool openbox xprop
start_xvfb 1280x1024
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS

start() {  # name args...; sets program_pid and window
  local name=$1
  shift
  "$bin/$name" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  program_pid=$!
  window=$(find_window --pid "$program_pid")
  [ -n "$window" ] || fail "no $name window appeared"
}
# x, y, width and height of the window on the screen.
placement() {
  xdotool getwindowgeometry --shell "$window" 2>/dev/null | awk -F= '
    $1 == "X" { x = $2 } $1 == "Y" { y = $2 } $1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { h = $2 }
    END { print x, y, w, h }'
}
expect_inside_screen() {  # what
  local x y w h
  read -r x y w h < <(placement)
  echo "  $1: ${w} x ${h} at ${x},${y}"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 1024 ] ||
    fail "$1 lies outside the 1280 x 1024 screen: ${w} x ${h} at ${x},${y}"
}
close_cleanly() {  # name state
  "$send_close" "$window" || fail "cannot send the close request to $1"
  expect_clean_end "$1 closed $2" "$work/$1.err"
}
size_is() { [ "$(placement | cut -d' ' -f3-4)" = "$1" ]; }
size_is_not() { ! size_is "$1"; }
keys() { xdotool windowfocus --sync "$window" && xdotool key --delay 30 "$@"; }

echo "windows at --scale 3:"
# Every program of the list at its start; maze_window's menu and views are looked at below.
for program in $programs; do
  [ "$program" = maze_window ] && continue
  start "$program" --scale 3
  expect_inside_screen "$program"
  [ "$program" = backstage ] && dos_size=$(placement | cut -d' ' -f3-4)
  close_cleanly "$program" "at the start"
done

start maze_window --scale 3 --window
expect_inside_screen "maze_window's menu"
menu_size=$(placement | cut -d' ' -f3-4)
keys Return || fail "cannot choose the full-screen view"
poll 100 size_is_not "$menu_size" || fail "maze_window's 320 x 200 view did not open"
expect_inside_screen "maze_window's 320 x 200 view"
read -r _ _ w h < <(placement)
# 4:3 within 1 %, and the size of a DOS program's window.
[ $((w * 300)) -ge $((h * 396)) ] && [ $((w * 300)) -le $((h * 404)) ] ||
  fail "maze_window's 320 x 200 view is ${w} x ${h}, not 4:3"
[ "$w $h" = "$dos_size" ] || fail "maze_window's 320 x 200 view is ${w} x ${h}, a DOS program's window $dos_size"
close_cleanly maze_window "in the 320 x 200 view"

start maze_window --scale 3 --window
menu_size=$(placement | cut -d' ' -f3-4)
keys Tab Return || fail "cannot choose the 640 x 480 view"
poll 100 size_is_not "$menu_size" || fail "maze_window's 640 x 480 view did not open"
expect_inside_screen "maze_window's 640 x 480 view"
close_cleanly maze_window "in the 640 x 480 view"

echo "maze_window's menu acts on a click's release:"
start maze_window --scale 1 --window
menu_size=$(placement | cut -d' ' -f3-4)
# The first button lies at (16, 16) to (177, 65) of the menu.
xdotool mousemove --window "$window" 60 40 mousedown 1 || fail "cannot press the mouse button"
sleep 0.5  # the press alone must change nothing; give it every chance to
size_is "$menu_size" || fail "the menu acted on the press, before the release"
xdotool mouseup 1 || fail "cannot release the mouse button"
poll 100 size_is_not "$menu_size" || fail "the release over the button did not choose the view"
close_cleanly maze_window "after a click"

echo "the gallery with the mouse:"
start gallery --scale 1 --window
gallery_window=$window
# The list's rows are 20 pixels from y = 40, in the order of the list of programs.
probe_row=$(listed_programs "$list" demo | grep -nx probe | cut -d: -f1)
[ -n "$probe_row" ] || fail "probe is not in $list"
xdotool mousemove --window "$window" 40 $((40 + (probe_row - 1) * 20 + 10)) click 1 || fail "cannot click in the gallery"
xdotool click --repeat 2 --delay 80 1 || fail "cannot double-click in the gallery"
probe=$(find_window --name "$(titled probe)")
[ -n "$probe" ] || fail "a click and a double-click on probe did not start it"
xdotool windowfocus --sync "$probe" && xdotool key x || fail "cannot end probe"
focused_gallery() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$gallery_window" ]; }
poll 100 focused_gallery || fail "the gallery did not take the focus back after probe ended"
xdotool key Escape || fail "cannot type into the gallery"
expect_clean_end gallery "$work/gallery.err"
# Under a window manager: full screen, then Alt+Enter gives a window of the
# view's own size, inside the screen.
openbox --sm-disable >"$work/openbox.out" 2>"$work/openbox.log" &
wm_pid=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 100 wm_running || fail "openbox did not start"
start maze_window --scale 3
keys Return || fail "cannot choose the full-screen view"
poll 100 size_is "1280 1024" || fail "maze_window's 320 x 200 view did not take the full screen"
keys alt+Return || fail "cannot type Alt+Enter"
poll 100 size_is "$dos_size" || fail "Alt+Enter left the full screen with $(placement | cut -d' ' -f3-4), not $dos_size"
expect_inside_screen "maze_window's 320 x 200 view after Alt+Enter, under openbox"
close_cleanly maze_window "after Alt+Enter"
kill "$wm_pid" 2>/dev/null
wait "$wm_pid" 2>/dev/null

echo "desktop window test passed"
exit 0
