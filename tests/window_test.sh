#!/bin/sh
# host_demo in a real window under its own virtual X server: keys typed with
# xdotool into the window reach the program, the window shows the same picture
# as a headless run of the same keys, and the program's own Esc ends it with
# exit status 0. Usage: window_test.sh PATH/TO/host_demo
set -u
demo=$1
test_name="window test"
. "$(dirname "$0")/x_session.sh"
need_tools Xvfb xdotool import convert cmp
start_xvfb

keys_typed="Hi5"
keys_script="H i 5 up"

# The reference: the same keys headless.
"$demo" --headless --keys "$keys_script" --shot "$work/headless.png" --dump "$work/headless.raw" \
  2>"$work/demo.err" || fail "headless run failed"
convert "$work/headless.png" -depth 8 "rgb:$work/headless.rgb" || fail "cannot read the headless picture"

# In a sanitizer build, the display's own libraries (D-Bus, the GL driver) leave
# allocations at exit that are none of the program's; the leak check is kept
# for everything else (the headless runs and the unit tests).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$demo" --window --scale 1 --dump "$work/window.raw" >"$work/demo.out" 2>"$work/demo.err" &
program_pid=$!
window=$(find_window --name "$(titled host_demo)")
[ -n "$window" ] || fail "no host_demo window appeared"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"

# The window shows the picture scaled from 320 x 200 to 4:3; sampled back to
# 320 x 200 it must equal the headless picture exactly.
shows_picture() {
  import -window "$window" "$work/window.png" 2>/dev/null || return 1
  convert "$work/window.png" -sample '320x200!' -depth 8 "rgb:$work/window.rgb" 2>/dev/null || return 1
  cmp -s "$work/window.rgb" "$work/headless.rgb"
}
# Type once the first picture is up, so that no key goes to a window not yet listening.
first_picture() {
  import -window "$window" "$work/window.png" 2>/dev/null || return 1
  [ "$(convert "$work/window.png" -format '%[fx:maxima]' info: 2>/dev/null)" != "0" ]
}
poll 200 first_picture || fail "the window never showed a picture"
xdotool type --delay 50 "$keys_typed" || fail "xdotool type failed"
xdotool key Up || fail "xdotool key failed"
poll 200 shows_picture || {
  cp "$work/window.png" /tmp/window_test_last.png 2>/dev/null
  fail "the window does not show the headless picture (last screenshot: /tmp/window_test_last.png)"
}

xdotool key Escape || fail "xdotool key Escape failed"
expect_clean_end host_demo "$work/demo.err"
cmp -s "$work/window.raw" "$work/headless.raw" || fail "the window run's --dump differs from the headless one"
echo "window test passed: typed '$keys_typed' + Up in the window on $DISPLAY; picture and dump equal the headless run"
exit 0
