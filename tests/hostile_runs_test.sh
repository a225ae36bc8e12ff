#!/bin/bash
# Saved runs that would hang, exhaust or drive a program, replayed headless:
# each ends within its bound with one line and its status. A run of only its
# header ends every program of the collection within two seconds; a time at or
# past the clock's end is a bad line; a gigabyte of run is refused unread, in
# little memory; an idle run kept with --save-run is a few lines and costs no
# memory; a name holding control characters is shown escaped, on one line;
# --machine and --speed with --replay are obeyed.
# Usage: hostile_runs_test.sh BIN_DIR PROGRAM_LIST
set -u
bin=$(cd "$1" && pwd)
list=$2
. "$(dirname "$0")/../scripts/program_list.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "hostile runs test FAILED: $*"; status=1; }
header() { printf 'pagedemos-run 1\nprogram %s\nmachine 486dx2-66\nspeed 1\nstart 0\n' "$1"; }

# Runs the command in at most SECONDS; sets code (124 when it had to be stopped) and err.
bounded() {  # seconds command...
  local seconds=$1
  shift
  timeout -k 2 "$seconds" "$@" >/dev/null 2>"$work/err"
  code=$?
  err=$(cat "$work/err")
}
# One line, with the status and the text (a pattern) expected.
one_line() {  # what status pattern
  [ "$code" -eq "$2" ] || fail "$1: status $code, not $2 ($err)"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$1: not one line: $err"
  [[ "$err" == $3 ]] || fail "$1: said '$err', not '$3'"
}

programs=$(listed_programs "$list" demo) || exit 1
for name in $programs; do
  header "$name" >"$work/$name.run"
  bounded 2 "$bin/$name" --headless --replay "$work/$name.run"
  [ "$code" -eq 0 ] || fail "$name: a run of its header alone: status $code ($err)"
done

# Times at and past the clock's end (2^62 ns), where it would stand while the replay waits.
for line in "4611686018.999999999 key a" "4611686018.427387904 key a" "1 wait 4611686018.427387904"; do
  { header mazewalk; echo "$line"; echo "4611686018.999999999 key w"; } >"$work/end.run"
  bounded 2 "$bin/mazewalk" --headless --replay "$work/end.run"
  one_line "'$line'" 1 "mazewalk: --replay: $work/end.run: line 6: bad time '4611686018.*'"
done

# A gigabyte of run (a sparse file) is refused before it is read, in little memory.
header mazewalk >"$work/big.run"
truncate -s 1G "$work/big.run"
if command -v /usr/bin/time >/dev/null; then
  bounded 5 /usr/bin/time -f "%M" -o "$work/memory" "$bin/mazewalk" --headless --replay "$work/big.run"
  one_line "a gigabyte of run" 1 "mazewalk: --replay: $work/big.run: the run is longer than 16 MiB"
  [ "$(tail -n 1 "$work/memory")" -le 65536 ] || fail "a gigabyte of run: $(tail -n 1 "$work/memory") kB of memory"
else
  echo "GNU time is missing: the gigabyte run's memory is not measured"
fi

# maze_window idling on its menu for a million hand-throughs (about four hours
# of its clock): the run kept is a few lines, its memory as without it.
if command -v /usr/bin/time >/dev/null; then
  for kept in no yes; do
    save=()
    [ "$kept" = yes ] && save=(--save-run "$work/idle.run")
    bounded 60 /usr/bin/time -f "%M" -o "$work/memory.$kept" "$bin/maze_window" --headless --keys "wait:1000000" "${save[@]}"
    [ "$code" -eq 0 ] || fail "maze_window idle ($kept): status $code ($err)"
  done
  size=$(stat -c %s "$work/idle.run")
  [ "$size" -lt 1024 ] || fail "maze_window idle: a kept run of $size bytes"
  [ "$(tail -n 1 "$work/memory.yes")" -le $(($(tail -n 1 "$work/memory.no") + 4096)) ] ||
    fail "maze_window idle: $(tail -n 1 "$work/memory.yes") kB kept, $(tail -n 1 "$work/memory.no") kB without"
  bounded 60 "$bin/maze_window" --headless --replay "$work/idle.run"
  [ "$code" -eq 0 ] || fail "maze_window idle: the replay: status $code ($err)"
fi

# A program's name with a terminal's control sequence and 300 characters more: escaped and cut.
{ printf 'pagedemos-run 1\nprogram \033]0;owned\007%s\n' "$(printf 'x%.0s' {1..300})"; header probe | tail -n +3; } >"$work/name.run"
bounded 2 "$bin/probe" --headless --replay "$work/name.run"
one_line "an escaping name" 1 "probe: --replay: $work/name.run: a run of \\\\e]0;owned\\\\x07xxx*..., not of probe"
[ "${#err}" -le 250 ] || fail "an escaping name: a line of ${#err} bytes"
# A NUL in the name: the line is refused, and says so on one line.
{ printf 'pagedemos-run 1\nprogram pro\000be\n'; header probe | tail -n +3; } >"$work/nul.run"
bounded 2 "$bin/probe" --headless --replay "$work/nul.run"
one_line "a NUL in the name" 1 "probe: --replay: $work/nul.run: line 2: a NUL byte in the line"

# --speed with --replay is the replay's pace (headless: the same run, the same
# dump); --machine replays on another machine, or says why it could not.
"$bin/mazewalk" --headless --keys "w w d w a" --save-run "$work/walk.run" --dump "$work/walk.raw" 2>/dev/null ||
  fail "mazewalk's run failed"
bounded 10 "$bin/mazewalk" --headless --replay "$work/walk.run" --speed 4 --dump "$work/fast.raw"
[ "$code" -eq 0 ] && cmp -s "$work/walk.raw" "$work/fast.raw" || fail "a replay at --speed 4: status $code ($err)"
bounded 10 "$bin/mazewalk" --headless --replay "$work/walk.run" --machine 386sx-16
[ "$code" -eq 0 ] || one_line "a replay on another machine" 1 \
  "mazewalk: --replay: the program went another way * (a run made on 486dx2-66, replayed on 386sx-16)"

[ "$status" -eq 0 ] && echo "hostile runs test passed"
exit "$status"
