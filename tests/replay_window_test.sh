#!/bin/bash
# Window runs saved and replayed, under a virtual X server: 20 runs across every
# program of the collection, driven by xdotool with keys, holds, pauses and the
# Pause key drawn from a fixed seed (printed; REPLAY_SEED chooses another), each
# with --save-run, --dump and --dump-pages and ended by its own keys or the close
# message; each replayed headless gives the window run's dump and the pages its
# program made byte for byte, and one
# replayed in a window gives it too; the first run's recording (--record) is
# the same GIF from the window, its headless replay and its replay in a window.
# Usage: replay_window_test.sh BIN_DIR PATH/TO/send_close_request
set -u
bin=$1
send_close=$2
test_name="replay window test"
. "$(dirname "$0")/x_session.sh"
. "$(dirname "$0")/../scripts/program_list.sh"
list=$(build_program_list "$bin")
programs=($(listed_programs "$list" demo)) && [ "${#programs[@]}" -gt 0 ] || fail "no programs listed in $list"
need_tools Xvfb xdotool
start_xvfb
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS

seed=${REPLAY_SEED:-2025}
echo "seed $seed"
RANDOM=$seed
pick() { local choices=("$@"); echo "${choices[RANDOM % ${#choices[@]}]}"; }
# Tenths of a second from $1 to $2, as seconds.
tenths() { local t=$(($1 + RANDOM % ($2 - $1 + 1))); echo "$((t / 10)).$((t % 10))"; }

# The keys the programs answer to (an Escape less often: it ends most of them).
keys_pool=(Return Return space Up Down Left Right a d s w x Tab Up Right Return Escape)

window_run() {  # run-number name [options...]
  local n=$1 name=$2 actions action key
  shift 2
  "$bin/$name" --window --scale 1 --save-run "$work/$n.run" --dump "$work/$n.raw" --dump-pages "$work/$n.pages" "$@" \
    >"$work/$n.out" 2>"$work/$n.err" &
  program_pid=$!
  window=$(find_window --pid "$program_pid")
  [ -n "$window" ] || fail "run $n: no $name window appeared"
  xdotool windowfocus --sync "$window" 2>/dev/null
  actions=$((2 + RANDOM % 6))
  local done_actions=""
  # maze_window's menu shows a form, of which no dump is made: a view is chosen first.
  if [ "$name" = maze_window ]; then xdotool key Return 2>/dev/null; done_actions=" Return"; fi
  for ((a = 0; a < actions; a++)); do
    program_ended && break
    action=$(pick key key key hold wait pause)
    case $action in
      key) key=$(pick "${keys_pool[@]}"); xdotool key "$key" 2>/dev/null; done_actions+=" $key" ;;
      hold)
        key=$(pick Up Right Left Down d w)
        local held
        held=$(tenths 1 8)
        xdotool keydown "$key" 2>/dev/null && sleep "$held" && xdotool keyup "$key" 2>/dev/null
        done_actions+=" hold:$key:$held"
        ;;
      wait) local t; t=$(tenths 1 10); sleep "$t"; done_actions+=" wait:$t" ;;
      pause)
        local t; t=$(tenths 2 8)
        xdotool key Pause 2>/dev/null && sleep "$t" && xdotool key Pause 2>/dev/null
        done_actions+=" pause:$t"
        ;;
    esac
    sleep "$(tenths 0 3)"
  done
  echo "  run $n: $name:$done_actions"
  if ! program_ended; then "$send_close" "$window" 2>/dev/null; fi
  expect_clean_end "run $n ($name)" "$work/$n.err"
  [ -s "$work/$n.run" ] || fail "run $n ($name) saved no run"
  [ -s "$work/$n.raw" ] || fail "run $n ($name) wrote no dump"
}

replay_headless() {  # run-number name [options...]
  local n=$1 name=$2
  shift 2
  "$bin/$name" --headless --replay "$work/$n.run" --dump "$work/$n.replayed.raw" \
    --dump-pages "$work/$n.replayed.pages" "$@" 2>"$work/$n.replay.err" ||
    fail "run $n ($name): the headless replay failed"
  cmp -s "$work/$n.raw" "$work/$n.replayed.raw" ||
    { cp "$work/$n.run" "$work/kept.run.err"; fail "run $n ($name): the headless replay's dump differs from the window's"; }
  # A program that made no pages writes no folder, in the window and in the replay alike.
  if [ -e "$work/$n.pages" ] || [ -e "$work/$n.replayed.pages" ]; then
    diff -r -q "$work/$n.pages" "$work/$n.replayed.pages" >/dev/null ||
      fail "run $n ($name): the headless replay's pages differ from the window's"
  fi
}

# Every program once (in the list's order), then seven more at random. The
# first is recorded too: its replays' recordings are the same pictures at the same machine times.
runs=("${programs[@]}")
while [ "${#runs[@]}" -lt 20 ]; do runs+=("$(pick "${programs[@]}")"); done
window_run 0 "${runs[0]}" --record "$work/0.gif"
replay_headless 0 "${runs[0]}" --record "$work/0.replayed.gif"
cmp -s "$work/0.gif" "$work/0.replayed.gif" || fail "run 0 (${runs[0]}): the headless replay's recording differs"
for ((n = 1; n < ${#runs[@]}; n++)); do
  window_run "$n" "${runs[n]}"
  replay_headless "$n" "${runs[n]}"
done

# One replay in a window: it ends where the run did, by itself, on the same dump and recording.
n=0
name=${runs[n]}
"$bin/$name" --window --scale 1 --replay "$work/$n.run" --dump "$work/$n.window.raw" --record "$work/$n.window.gif" \
  >"$work/window-replay.out" 2>"$work/window-replay.err" &
program_pid=$!
expect_clean_end "the window replay of run $n ($name)" "$work/window-replay.err"
cmp -s "$work/$n.raw" "$work/$n.window.raw" || fail "run $n ($name): the window replay's dump differs"
cmp -s "$work/$n.gif" "$work/$n.window.gif" || fail "run $n ($name): the window replay's recording differs"
echo "  run $n ($name) replayed in a window: the same dump and recording"

echo "replay window test passed"
exit 0
