#!/bin/bash
# The machine's pace in real windows under a virtual X server: what each
# program waits on costs no CPU, running programs use a core only in part,
# maze_window turns one step per display refresh, a close request (as a
# window manager's close button sends) ends every program cleanly in every
# state, and the window's run keys: Pause stops the machine (no CPU, its clock
# stands), Ctrl+Right while paused runs it to the next scan-out, Ctrl+Down and Ctrl+Up
# halve and double the speed (dimmer's fade by the machine's clock). Usage: pace_window_test.sh BIN_DIR PATH/TO/send_close_request
set -u
bin=$1
send_close=$2
test_name="pace window test"
. "$(dirname "$0")/x_session.sh"
need_tools Xvfb xdotool
start_xvfb
# In a sanitizer build the display's own libraries leave allocations at exit
# that are none of the program's (see tests/window_test.sh).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS

ticks_per_second=$(getconf CLK_TCK)
# CPU time of a process and all its threads, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Percent of one core the program used over the next $3 s (5 unless given); fails above $2.
expect_cpu_at_most() {  # what limit [seconds]
  local before after percent seconds=${3:-5}
  before=$(cpu_ticks "$program_pid") || fail "$1: the program is gone"
  sleep "$seconds"
  after=$(cpu_ticks "$program_pid") || fail "$1: the program is gone"
  percent=$(( (after - before) * 100 / (seconds * ticks_per_second) ))
  echo "  $1: ${percent} % of a core"
  [ "$percent" -le "$2" ] || fail "$1 uses ${percent} % of a core (at most $2 %)"
}

# Starts a program in a window of its own; sets program_pid and window.
start() {  # name args...
  local name=$1
  shift
  "$bin/$name" --window --scale 1 "$@" >"$work/$name.out" 2>"$work/$name.err" &
  program_pid=$!
  window=$(find_window --pid "$program_pid")
  [ -n "$window" ] || fail "no $name window appeared"
}
window_size() { xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry/ { print $2 }'; }
has_size() { [ "$(window_size)" = "$1" ]; }
# Asks the window to close; the program must end by itself with status 0 and nothing on stderr.
close_cleanly() {  # name state
  "$send_close" "$window" || fail "cannot send the close request to $1"
  expect_clean_end "$1 closed $2" "$work/$1.err"
}
# Types the keys once the window has the focus.
keys() { xdotool windowfocus --sync "$window" && xdotool key --delay 30 "$@"; }

# What is measured needs the program to have drawn its picture first.
settle() { sleep 1; }

echo "waiting and idle:"
start dimmer
settle
expect_cpu_at_most "dimmer waiting for its key" 5
keys x || fail "cannot type into dimmer"
sleep 0.5
close_cleanly dimmer "mid-fade"

for program in tile_glide mazewalk flipbook; do
  start "$program"
  settle
  expect_cpu_at_most "$program running idle" 30
  close_cleanly "$program" "running"
done

start backstage
settle
keys x || fail "cannot type into backstage"
sleep 0.3
close_cleanly backstage "mid-phase"

mkdir -p "$work/no-previews"
start gallery --data "$work/no-previews"
settle
expect_cpu_at_most "the gallery with nothing to show" 5
close_cleanly gallery "idle"
start gallery
settle
expect_cpu_at_most "the gallery playing a preview" 30
gallery_window=$window
keys Return || fail "cannot start a program from the gallery"
child=$(find_window --name "$(titled backstage)")
[ -n "$child" ] || fail "the gallery did not start backstage"
child_pid=$(xdotool getwindowpid "$child")
window=$gallery_window
close_cleanly gallery "while backstage runs"
child_ended() { ! kill -0 "$child_pid" 2>/dev/null; }
poll 50 child_ended || fail "the gallery left backstage running"

# maze_window: the menu, then a view; holding Right turns one step a refresh.
# The steps are counted by matching the window run's last picture with
# headless runs that turn a known number of steps: "+right wait:K -right"
# turns K + 1 times.
steps=
count_steps() {  # menu-script dump; sets steps
  local k
  steps=none
  for k in $(seq 40 140); do
    "$bin/maze_window" --headless --keys "$1 +right wait:$((k - 1)) -right" --dump "$work/turned.raw" \
      2>>"$work/maze_window.err" || fail "headless maze_window failed"
    if cmp -s "$work/turned.raw" "$2"; then steps=$k; return 0; fi
  done
}
maze() {  # menu-keys menu-script view-size name
  local given_up fewest
  start maze_window --dump "$work/maze.raw" --save-run "$work/maze.run"
  settle
  expect_cpu_at_most "maze_window at its menu" 5
  keys $1 || fail "cannot choose the $4 from the menu"
  poll 100 has_size "$3" || fail "maze_window did not open the $4 (window $(window_size))"
  settle
  if [ "$3" = "640x480" ]; then expect_cpu_at_most "maze_window's $4 standing still" 60; fi
  { xdotool keydown Right && sleep 1.5 && xdotool keyup Right; } || fail "cannot hold Right"
  sleep 0.3
  close_cleanly maze_window "in the $4"
  count_steps "$2" "$work/maze.raw"
  # A host that fell behind while Right was held (a loaded machine, a sanitizer
  # build) gave up scan-outs as catch-ups, 70 a second: steps none of the pace's.
  given_up=$(awk '{ sub(/\/.*/, "", $1) } $2 == "event" && $4 == "right" { held = $3 == "down" }
    held && $2 == "catch-up" { s += $3 - $1 } END { printf "%d", s * 70 + 0.999 }' "$work/maze.run")
  fewest=$((70 - given_up))
  echo "  holding Right for 1.5 s in the $4: $steps steps (catch-ups gave up $given_up)"
  [ "$steps" != none ] && [ "$steps" -ge "$fewest" ] && [ "$steps" -le 110 ] ||
    fail "holding Right for 1.5 s turned $steps steps in the $4 ($fewest to 110 expected)"
}
maze "Return" "enter" 320x240 "320 x 200 view"
maze "Tab Return" "tab enter" 640x480 "640 x 480 view"

start maze_window
settle
close_cleanly maze_window "at its menu"

echo "pause, step and speed:"
# The machine's seconds of the saved run's lines of an event ("pause", "step", ...), one a line.
times_of() { awk -v what="$2" '$2 == what { sub(/\/.*/, "", $1); print $1 }' "$1"; }
now_seconds() { date +%s.%N; }
started=$(now_seconds)
start tile_glide --save-run "$work/paused.run"
settle
keys Pause || fail "cannot pause tile_glide"
expect_cpu_at_most "tile_glide paused for 3 s" 3 3
keys Pause || fail "cannot resume tile_glide"
sleep 0.5
close_cleanly tile_glide "after a pause"
ran=$(awk -v a="$started" -v b="$(now_seconds)" 'BEGIN { print b - a }')
paused_at=$(times_of "$work/paused.run" pause)
resumed_at=$(times_of "$work/paused.run" resume)
ended_at=$(times_of "$work/paused.run" end)
echo "  paused at ${paused_at} s, resumed at ${resumed_at} s of the machine; ended at ${ended_at} s after ${ran} s"
[ -n "$paused_at" ] && [ "$paused_at" = "$resumed_at" ] || fail "the clock did not stand while paused"
awk -v end="$ended_at" -v ran="$ran" 'BEGIN { exit !(end != "" && end < ran - 2.5) }' ||
  fail "the machine's clock went on while paused (${ended_at} s of ${ran} s)"

start tile_glide --save-run "$work/stepped.run"
settle
keys Pause || fail "cannot pause tile_glide"
sleep 0.3
keys ctrl+Right && sleep 0.3 && keys ctrl+Right || fail "cannot step tile_glide"
sleep 0.3
close_cleanly tile_glide "paused after two steps"
# Each step runs from its line to the pause after it: to the first look past
# the next scan-out of the clock (every 1/70 s), and so past one and only one.
stepped=$(awk -v period=14285714 '{ sub(/\/.*/, "", $1) } $2 == "step" { s = $1 }
  $2 == "pause" && s != "" { printf "%d:%.6f-%.6f ", int($1 * 1e9 / period) - int(s * 1e9 / period), s, $1; s = "" }' "$work/stepped.run")
echo "  two steps (scan-outs passed:from-to): $stepped"
[ "$(echo "$stepped" | wc -w)" -eq 2 ] || fail "two steps gave '$stepped'"
for step in $stepped; do
  [ "${step%%:*}" = 1 ] || fail "a step passed ${step%%:*} scan-outs ($step), not one"
done

# dimmer's fade, in hundredths of a second of its recording: after its longest
# picture (the wait for the key), to its last; less the time its saved run
# says was given up to a host that fell behind.
fade_of() {
  identify -format "%T\n" "$1" | awk '{ d[NR] = $1 } END {
    m = 1; for (i = 1; i < NR; i++) if (d[i] > d[m]) m = i
    s = 0; for (i = m + 1; i < NR; i++) s += d[i]; print s }'
}
fade_at() {  # speed keys...
  local speed=$1
  shift
  start dimmer --record "$work/fade.gif" --save-run "$work/fade.run"
  settle
  if [ $# -gt 0 ]; then keys "$@" || fail "cannot change dimmer's speed"; fi
  keys x || fail "cannot type into dimmer"
  expect_clean_end "dimmer at speed $speed" "$work/dimmer.err"
  if [ "$speed" != 1 ]; then
    [ "$(awk '$2 == "speed" { print $3 }' "$work/fade.run")" = "$speed" ] || fail "the run does not say speed $speed"
  fi
  # A host too slow for the pace (a sanitizer build) gave up time as catch-ups: that is no work of the fade's.
  local given_up
  given_up=$(awk '{ sub(/\/.*/, "", $1) } $2 == "key" { keyed = 1 } keyed && $2 == "catch-up" { s += $3 - $1 }
    END { printf "%d", s * 100 }' "$work/fade.run")
  fade=$(($(fade_of "$work/fade.gif") - given_up))
}
if command -v identify >/dev/null 2>&1; then
  fade_at 1
  normal=$fade
  fade_at 0.5 ctrl+Down
  slow=$fade
  fade_at 2 ctrl+Up
  fast=$fade
  echo "  dimmer's fade: ${normal} cs at speed 1, ${slow} cs after Ctrl+Down, ${fast} cs after Ctrl+Up"
  awk -v n="$normal" -v s="$slow" -v f="$fast" 'BEGIN { exit !(n > 0 && s > 1.8 * n && s < 2.2 * n && f > 0.4 * n && f < 0.6 * n) }' ||
    fail "the speed keys did not halve and double the fade"
else
  echo "  (identify is missing: dimmer's fade not measured)"
fi
echo "pace window test passed"
exit 0
