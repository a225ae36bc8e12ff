#!/bin/bash
# Saved runs of whole programs run headless: every program of the collection
# run with its preview's keys and --save-run, then replayed, ends on the same
# dump byte for byte; so does a run whose script ran out mid-way (saved with its
# end, the replay ends there as a close does, status 0). The programs that seed
# from the timer take it from the run's start: another start draws another
# picture. A file edited by hand into a bad one is one line and status 1.
# Usage: saved_run_test.sh BIN_DIR PROGRAM_LIST
set -u
bin=$(cd "$1" && pwd)
list=$2
. "$(dirname "$0")/../scripts/program_list.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "saved run test FAILED: $*"; status=1; }

# Runs NAME with the script, saved, then replays it; the dumps must be equal.
save_and_replay() {  # name script what
  local name=$1 script=$2 what=$3
  "$bin/$name" --headless --time 45000.25 --keys "$script" --save-run "$work/$name.run" \
    --dump "$work/$name.raw" 2>"$work/err" || { fail "$name $what: the run failed: $(cat "$work/err")"; return 1; }
  "$bin/$name" --headless --replay "$work/$name.run" --dump "$work/$name.replayed.raw" 2>"$work/err" ||
    { fail "$name $what: the replay failed: $(cat "$work/err")"; return 1; }
  cmp -s "$work/$name.raw" "$work/$name.replayed.raw" || fail "$name $what: the replay's dump differs"
}

programs=$(listed_programs "$list" demo) || exit 1
for name in $programs; do
  save_and_replay "$name" "$(listed_field "$list" "$name" preview)" "with its preview's keys"
done

# Cut short: the script runs out while the program goes on; the run ends there.
for name in backstage facet_fill stamp; do
  save_and_replay "$name" "enter" "cut short after one key" || continue
  tail -n 1 "$work/$name.run" | grep -q ' end$' || fail "$name cut short: the saved run has no end"
done

# The timer's start is the run's: moved by a second, backstage and facet_fill draw otherwise.
for name in backstage facet_fill; do
  save_and_replay "$name" "enter enter" "seeded from the timer" || continue
  sed 's/^start .*/start 45001.25/' "$work/$name.run" >"$work/moved.run"
  "$bin/$name" --headless --replay "$work/moved.run" --dump "$work/moved.raw" 2>/dev/null
  cmp -s "$work/$name.raw" "$work/moved.raw" && fail "$name: a replay from another start drew the same picture"
done

# A saved run edited by hand: one line on standard error and status 1.
"$bin/probe" --headless --time 100 --keys "wait:3 x" --save-run "$work/probe.run" 2>/dev/null ||
  fail "probe's run failed"
edited() {  # what sed-script expected-line (a pattern)
  sed "$2" "$work/probe.run" >"$work/edited.run"
  "$bin/probe" --headless --replay "$work/edited.run" --dump "$work/edited.raw" 2>"$work/err"
  local code=$?
  [ "$code" -eq 1 ] || fail "$1: status $code, not 1"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$1: not one line: $(cat "$work/err")"
  [[ "$(cat "$work/err")" == $3 ]] || fail "$1: said '$(cat "$work/err")', not '$3'"
  [ -e "$work/edited.raw" ] && fail "$1: a dump was written"
  rm -f "$work/edited.raw"
}
events=$(grep -c '^[0-9]' "$work/probe.run")
[ "$events" -ge 2 ] || fail "probe's run holds $events events"
first=6  # the first event's line, after the five of the header
edited "a bad line" "${first}s/.*/hello/" "probe: --replay: $work/edited.run: line $first: unknown line 'hello'"
edited "an unknown key" "${first}s/ key .*/ key ctrl/" \
  "probe: --replay: $work/edited.run: line $first: unknown key 'ctrl'"
edited "a time going backwards" "${first}a 0.000000001 key x" \
  "probe: --replay: $work/edited.run: line $((first + 1)): the time goes backwards (0.000000001 after *)"
edited "another program's run" "s/^program .*/program stamp/" \
  "probe: --replay: $work/edited.run: a run of stamp, not of probe"
# The key its first wait was answered with taken out: the replay says where the program went another way.
"$bin/stamp" --headless --keys "enter enter enter" --save-run "$work/stamp.run" 2>/dev/null || fail "stamp's run failed"
sed "$(grep -n ' key ' "$work/stamp.run" | head -n 1 | cut -d: -f1)d" "$work/stamp.run" >"$work/keyless.run"
"$bin/stamp" --headless --replay "$work/keyless.run" 2>"$work/err"
code=$?
[ "$code" -eq 1 ] && [ "$(cat "$work/err")" = "stamp: --replay: the program waits for a key where the run gave none" ] ||
  fail "a run without its first key: status $code, said '$(cat "$work/err")'"
"$bin/probe" --headless --replay "$work/none.run" 2>"$work/err"
[ $? -eq 1 ] && [ "$(cat "$work/err")" = "probe: --replay: '$work/none.run': no such file" ] ||
  fail "a missing run: $(cat "$work/err")"
"$bin/probe" --headless --replay "$work/probe.run" --keys x 2>"$work/err"
[ $? -eq 2 ] && [ "$(head -n 1 "$work/err")" = "probe: --replay and --keys exclude each other" ] ||
  fail "--replay with --keys: $(cat "$work/err")"

[ "$status" -eq 0 ] && echo "saved run test passed"
exit "$status"
