#!/bin/sh
# Stop signals to programs in real windows under a virtual X server:
#  - SIGINT and SIGTERM to tile_glide recording in its window end the run as
#    closing the window does: the GIF is finished (it ends with its trailer
#    0x3B) and the exit status is 128 + N, with nothing on standard error;
#  - SIGTERM, SIGINT and SIGHUP to the gallery alone, while it runs probe in a
#    window of its own, end probe too, within 2 s, and the gallery ends with
#    128 + N: no program is left running without its gallery.
# Every program runs with the default dispositions (env --default-signal): a
# background job of a shell script would otherwise ignore SIGINT.
# Usage: signal_window_test.sh BIN_DIR
set -u
bin=$1
test_name="signal window test"
. "$(dirname "$0")/x_session.sh"
need_tools Xvfb xdotool pgrep
env --default-signal=INT true 2>/dev/null || {
  echo "$test_name skipped: env has no --default-signal (coreutils 8.31 or later)"
  exit 77
}
child_pid=
on_failure() { [ -n "$child_pid" ] && kill "$child_pid" 2>/dev/null; }
start_xvfb

# In a sanitizer build the display's own libraries leave allocations at exit
# that are none of the program's (see tests/window_test.sh).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS

# Waits for program_pid to end, within 2 s, and checks its status ($1) and its .err file ($2).
expect_signal_end() {
  poll 20 program_ended || fail "$2: did not end within 2 s of the signal"
  wait "$program_pid"
  status=$?
  program_pid=
  [ "$status" -eq "$1" ] || fail "$2: exit status $status, not $1"
  [ -s "$work/$2.err" ] && fail "$2: wrote on standard error"
  return 0
}
# The temporary file of a recording under way (the GIF is written as it goes).
recording_under_way() { ls "$work"/*.gif.*.tmp >/dev/null 2>&1; }

# Each signal with its number (as Linux numbers them).
for signal_number in INT:2 TERM:15; do
  signal=${signal_number%:*}
  number=${signal_number#*:}
  name="tile_glide_$signal"
  env --default-signal=INT,TERM,HUP "$bin/tile_glide" --window --scale 1 --record "$work/$name.gif" \
    >"$work/$name.out" 2>"$work/$name.err" &
  program_pid=$!
  [ -n "$(find_window --name "$(titled tile_glide)")" ] || fail "no tile_glide window appeared"
  poll 300 recording_under_way || fail "$name: the recording never began"
  kill "-$signal" "$program_pid"
  expect_signal_end $((128 + number)) "$name"
  [ "$(tail -c 1 "$work/$name.gif" | od -An -tx1 | tr -d ' ')" = 3b ] || fail "$name: the GIF has no trailer"
  recording_under_way && fail "$name: the temporary file is left"
done

for signal_number in TERM:15 INT:2 HUP:1; do
  signal=${signal_number%:*}
  number=${signal_number#*:}
  name="gallery_$signal"
  # Up Up chooses probe, Enter starts it; probe waits for a key in its window.
  env --default-signal=INT,TERM,HUP "$bin/gallery" --window --scale 1 --keys "up up enter" \
    >"$work/$name.out" 2>"$work/$name.err" &
  program_pid=$!
  [ -n "$(find_window --name "$(titled probe)")" ] || fail "$name: the gallery did not start probe"
  child_pid=$(pgrep -P "$program_pid")
  [ -n "$child_pid" ] || fail "$name: probe is no child of the gallery"
  kill "-$signal" "$program_pid"
  child_ended() { ! kill -0 "$child_pid" 2>/dev/null; }
  poll 20 child_ended || fail "$name: probe was still running 2 s after the gallery's SIG$signal"
  child_pid=
  expect_signal_end $((128 + number)) "$name"
done

echo "$test_name passed on $DISPLAY: tile_glide's recordings finished at SIGINT and SIGTERM;" \
  "the gallery ended probe at SIGTERM, SIGINT and SIGHUP"
exit 0
