# What the window tests share; sourced by them after setting test_name, the
# test's name in its messages, and program_pid's owner sets program_pid.
#   need_tools TOOL...   exit 77 (skipped) when one is missing
#   poll TENTHS CMD...   runs CMD every 0.1 s until it succeeds, for at most TENTHS tries
#   fail MESSAGE         says what failed, shows the .err files of $work, exits 1
#   start_xvfb [WxH]     a virtual X server on a free display (1024x768); exports DISPLAY
#   find_window ARGS...  prints the first visible window that xdotool search ARGS finds,
#                        trying for up to 30 s; prints nothing if none appeared
#   titled NAME          the pattern for xdotool search --name of NAME's window: its
#                        title is the name, or the name and what the window is in
#                        ("probe: waiting for a key, F1 for help")
#   expect_clean_end NAME ERR
#                        waits for program_pid to end by itself, then fails
#                        unless it ended with status 0 and wrote nothing to ERR
# $work is a fresh folder, removed at the end with the X server. The program
# under test is ended by its own keys; cleanup kills it only when the test failed.

need_tools() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$test_name skipped: $tool is missing (apt-get install xvfb xdotool imagemagick)"
      exit 77
    fi
  done
}

work=$(mktemp -d)
# A session's runtime folder of its own: an X server too busy to answer at
# once makes SDL look for Wayland, whose library complains on standard error
# when there is none.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
xvfb_pid=
program_pid=
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then kill "$program_pid"; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Extra lines a test wants shown on failure (a saved screenshot, say).
on_failure() { :; }
fail() {
  echo "$test_name FAILED: $*"
  # A program that cannot open a window may mean the X server is gone: say so.
  if [ -n "$xvfb_pid" ] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
    wait "$xvfb_pid" 2>/dev/null
    echo "  (the X server $DISPLAY has ended, with status $?)"
  fi
  on_failure
  for file in "$work"/*.err; do
    [ -s "$file" ] && { echo "--- $file"; cat "$file"; }
  done
  exit 1
}

poll() {
  tries=$1
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

start_xvfb() {  # [WIDTHxHEIGHT], 1024x768 unless given
  # The X server picks a free display itself and writes its number to fd 3.
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
  xvfb_pid=$!
  poll 100 test -s "$work/display" || fail "Xvfb did not start"
  DISPLAY=:$(head -n 1 "$work/display")
  export DISPLAY
}

# A single "xdotool search --sync" dies with BadWindow when some other window
# goes away while it walks the tree (a program starting or ending), so the
# search is repeated until it finds the window.
find_window() {
  local found tries=300
  while [ "$tries" -gt 0 ]; do
    found=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    tries=$((tries - 1))
    sleep 0.1
  done
  return 1
}

titled() { echo "^$1(: .*)?\$"; }

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
expect_clean_end() {
  local name=$1 err=$2 status
  poll 200 program_ended || fail "$name did not end after Esc"
  wait "$program_pid"
  status=$?
  program_pid=
  [ "$status" -eq 0 ] || fail "$name ended with status $status"
  [ -s "$err" ] && fail "$name wrote on standard error"
  return 0
}
