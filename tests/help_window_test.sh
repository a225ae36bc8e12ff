#!/bin/bash
# The window's help and title in a real window under a virtual X server:
# stamp waiting on its face says so in its title; F1 lays the help over the
# picture and F1 or Esc takes it away again, neither reaching the program
# (which would move on at any key); Ctrl+F5's file is named in the title; and
# the run's --dump is the same as a headless run's of the same keys.
# Usage: help_window_test.sh BIN_DIR
set -u
bin=$(cd "$1" && pwd) || exit 1
test_name="help window test"
. "$(dirname "$0")/x_session.sh"
need_tools Xvfb xdotool import convert cmp
start_xvfb
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS

"$bin/stamp" --headless --keys "space space space" --dump "$work/headless.raw" 2>"$work/headless.err" ||
  fail "the headless run failed"

# From $work, where Ctrl+F5 saves.
(cd "$work" && exec "$bin/stamp" --window --scale 1 --dump "$work/window.raw") >"$work/stamp.out" 2>"$work/stamp.err" &
program_pid=$!
window=$(find_window --pid "$program_pid")
[ -n "$window" ] || fail "no stamp window appeared"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"

title_is() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }
waiting="stamp: waiting for a key, F1 for help"
shot() { import -window "$window" "rgb:$work/$1.rgb" 2>/dev/null; }
shows() { shot now && cmp -s "$work/now.rgb" "$work/$1.rgb"; }
shows_not() { shot now && [ -s "$work/now.rgb" ] && ! cmp -s "$work/now.rgb" "$work/$1.rgb"; }
key() { xdotool key "$@" || fail "xdotool key $* failed"; }

poll 300 title_is "$waiting" || fail "the title is '$(xdotool getwindowname "$window")', not '$waiting'"
# The face, as it stands while the program waits.
poll 100 shot face || fail "cannot take the window's picture"
poll 20 shows face || fail "the picture is not steady while stamp waits"

for closer in F1 Escape; do
  key F1
  poll 100 shows_not face || fail "F1 showed no help over the picture"
  title_is "$waiting" || fail "with the help shown the title is '$(xdotool getwindowname "$window")'"
  key "$closer"
  poll 100 shows face || fail "$closer did not take the help away (or reached stamp, which moved on)"
  echo "  F1 showed the help, $closer took it away"
done

key ctrl+F5
poll 100 title_is "stamp: saved stamp-0000.png" || fail "the title did not name Ctrl+F5's file"
[ -s "$work/stamp-0000.png" ] || fail "Ctrl+F5 saved no stamp-0000.png"
poll 100 title_is "$waiting" || fail "the title did not come back after Ctrl+F5's notice"
shows face || fail "Ctrl+F5 changed the picture"

# Any key moves stamp on: three of them end it.
key space
poll 300 shows_not face || fail "space did not reach stamp"
key space
key space
expect_clean_end stamp "$work/stamp.err"
cmp -s "$work/window.raw" "$work/headless.raw" || fail "the window run's --dump differs from the headless one"
echo "help window test passed: the help came and went, the title said so, the dump equals the headless run"
exit 0
