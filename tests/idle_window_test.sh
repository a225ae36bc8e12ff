#!/bin/bash
# A window left idle keeps next to nothing of its run: maze_window on its menu,
# in a real window under a virtual X server, saves its run so far (Ctrl+F6)
# once its window shows and again IDLE_SECONDS (180) later; the second file is
# under 1 kB longer than the first. It is closed by the close message and
# writes its whole run (--save-run), which replays headless to its end.
# Usage: idle_window_test.sh BIN_DIR PATH/TO/send_close_request
set -u
bin=$(cd "$1" && pwd)
send_close=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
seconds=${IDLE_SECONDS:-180}
test_name="idle window test"
. "$(dirname "$0")/x_session.sh"
need_tools Xvfb xdotool
start_xvfb
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS

cd "$work"
"$bin/maze_window" --window --save-run "$work/whole.run" >"$work/maze_window.out" 2>"$work/maze_window.err" &
program_pid=$!
window=$(find_window --pid "$program_pid")
[ -n "$window" ] || fail "no maze_window window appeared"
# The run so far, saved by the window's key into the next NAME-NNNN.run here.
save_so_far() {  # file
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key ctrl+F6 2>/dev/null
  poll 100 test -s "$1" || fail "Ctrl+F6 wrote no $1"
}
save_so_far maze_window-0000.run
echo "idling $seconds s"
sleep "$seconds"  # the idle itself is what is measured
save_so_far maze_window-0001.run
"$send_close" "$window" 2>/dev/null
poll 200 program_ended || fail "maze_window did not end at the close message"
wait "$program_pid"
code=$?
program_pid=
[ "$code" -eq 0 ] || fail "maze_window ended with status $code"
# Standard error holds the window's notes of the files saved, and nothing else.
grep -qv '^maze_window: saved maze_window-000[01]\.run$' "$work/maze_window.err" && fail "maze_window wrote an error"
first=$(stat -c %s maze_window-0000.run)
second=$(stat -c %s maze_window-0001.run)
echo "the run so far: $first bytes, then $second bytes"
[ $((second - first)) -lt 1024 ] || fail "$seconds s idle added $((second - first)) bytes to the run"
timeout 30 "$bin/maze_window" --headless --replay "$work/whole.run" 2>"$work/replay.err" ||
  fail "the whole run did not replay: $(cat "$work/replay.err")"
echo "$test_name passed"
