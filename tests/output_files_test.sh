#!/bin/bash
# The output files of whole programs run headless, as a user runs them: a write
# that fails midway (a file size limit, with SIGXFSZ ignored or at its default:
# the programs ignore it, so that they see the failed write) leaves the file
# that was there byte for byte and no temporary file; SIGINT, SIGTERM and
# SIGHUP during --record end the run as a close does (a whole GIF, status
# 128 + N), SIGTERM within a second with every output asked for; an output
# place that cannot be written is a bad option (status 2, nothing run, nothing
# made): a FIFO among them, refused within a second, and an output that would
# replace the replayed run or a data file; a FIFO put in an output's place
# during the run is a failed write (status 1) and never waited for;
# --dump-pages leaves the folder holding the last run's pages only; an output
# not written because nothing was shown is status 1; so is a help text that
# cannot be written. Every case: its one line on standard error (nothing else,
# so no sanitizer report either) and its exit status.
# Usage: output_files_test.sh BIN_DIR
set -u
bin=$(cd "$1" && pwd)
root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # the read-only case runs as another user when the test runs as root
status=0
fail() { echo "output files test FAILED: $*"; status=1; }

# Runs a command with standard error in $work/err; "$code" is its exit status.
run() { "$@" 2>"$work/err"; code=$?; }
# The run gave status $1 and said exactly the line $2 (the first line of two
# with $3 = 2: a bad option's reason, then the pointer to --help). $4 names the case.
expect() {
  [ "$code" -eq "$1" ] || fail "$4: exit status $code, not $1"
  local lines
  lines=$(wc -l <"$work/err")
  [ "$lines" -eq "$3" ] || fail "$4: $lines lines on standard error, not $3: $(cat "$work/err")"
  [ "$(head -n 1 "$work/err")" = "$2" ] || fail "$4: said '$(head -n 1 "$work/err")', not '$2'"
}
# A file of 5000 bytes that no program writes, as $1 and $1.old.
old_file() { head -c 5000 /dev/urandom >"$1" && cp "$1" "$1.old"; }
# Nothing in the folder but the files named (no temporary file left over).
only() {
  local folder=$1 left
  shift
  left=$(cd "$folder" && ls -A | sort | tr '\n' ' ')
  [ "$left" = "$(printf '%s\n' "$@" | sort | tr '\n' ' ')" ] || fail "$folder holds $left, not $*"
}

# --- Failed writes: under a limit of 4 KiB a file, each output's write fails
# midway, SIGXFSZ ignored when the program starts or at its default.
for xfsz in ignore default; do
  # program | keys | option | the file written (for --shots, its folder)
  while IFS='|' read -r program keys option file; do
    case_dir="$work/limit_${xfsz}_${option#--}"
    mkdir -p "$case_dir"
    target="$case_dir/$file"
    # The first shot's PNG is small enough: its raw picture is the write that fails.
    [ "$option" = --shots ] && { mkdir -p "$target"; target="$target/000.raw"; }
    old_file "$target"
    (ulimit -f 4; exec env "--$xfsz-signal=XFSZ" "$bin/$program" --headless --keys "$keys" "$option" \
      "$case_dir/$file") 2>"$work/err"
    code=$?
    line="$program: cannot write $target: File too large"
    [ "$option" = --record ] && line="$program: --record: cannot write $target: File too large"
    [ "$option" = --save-run ] && line="$program: --save-run: cannot write $target: File too large"
    expect 1 "$line" 1 "$option under a file size limit, SIGXFSZ $xfsz"
    cmp -s "$target" "$target.old" || fail "$option under a file size limit: the file that was there has changed"
    if [ "$option" = --shots ]; then
      only "$case_dir/shots" 000.png 000.raw 000.raw.old  # no 001: the shots end at the first failure
    else
      only "$case_dir" "$file" "$file.old"
    fi
  done <<'EOF'
facet_fill|x|--shot|picture.png
facet_fill|x|--dump|picture.raw
facet_fill|x|--record|run.gif
facet_fill|x|--shots|shots
mazewalk|w*3000|--save-run|run.txt
EOF
done

# A failed --dump does not keep --shot (a small PNG) from being written.
mkdir "$work/both"
old_file "$work/both/end.raw"
(trap '' XFSZ; ulimit -f 4; exec "$bin/flipbook" --headless --keys x --dump "$work/both/end.raw" \
  --shot "$work/both/end.png") 2>"$work/err"
code=$?
expect 1 "flipbook: cannot write $work/both/end.raw: File too large" 1 "--dump and --shot under a limit"
cmp -s "$work/both/end.raw" "$work/both/end.raw.old" || fail "--dump under a limit: the old file has changed"
[ "$(head -c 4 "$work/both/end.png" | tail -c 3)" = PNG ] || fail "--shot was not written after --dump failed"

# --- Stop signals during --record: the recording is finished (the GIF ends with
# its trailer 0x3B) and replaces the file there. The run is long (a billion
# empty event reads in maze_window's menu); the signal is sent once the
# program has its handler (SigCgt in /proc), and the program's own dispositions
# are the default ones (a shell's background job would ignore SIGINT).
caught() {  # pid signal-number
  local mask
  # Until env has become the program, the shell's child may hold handlers of its own.
  [[ "$(readlink "/proc/$1/exe" 2>/dev/null)" == "$(cd "$bin" && pwd -P)"/* ]] || return 1
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
  [ -n "$mask" ] && [ $((0x$mask >> ($2 - 1) & 1)) -eq 1 ]
}
# Waits (up to 3 s) until the program $1 has its handler of signal number $2, or has ended.
await_handler() {
  local tries=300
  while ! caught "$1" "$2" && [ "$tries" -gt 0 ]; do
    kill -0 "$1" 2>/dev/null || break
    tries=$((tries - 1))
    sleep 0.01
  done
}
# Milliseconds since the epoch.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Waits for the program $1 to end, "$code" its exit status; one that has not
# ended $2 ms after $3 (a time of now_ms) is a failure of the case $4, and is killed.
await_end() {
  while kill -0 "$1" 2>/dev/null && [ $(($(now_ms) - $3)) -le "$2" ]; do sleep 0.01; done
  if kill -0 "$1" 2>/dev/null; then
    fail "$4: still running $2 ms after it should have ended"
    kill -KILL "$1"
  fi
  wait "$1"
  code=$?
}
for signal in INT TERM HUP; do
  number=$(kill -l "$signal")
  gif="$work/stopped_$signal.gif"
  old_file "$gif"
  env --default-signal=INT,TERM,HUP "$bin/maze_window" --headless --keys "wait:1000000000" --record "$gif" \
    2>"$work/err" &
  pid=$!
  await_handler "$pid" "$number"
  kill "-$signal" "$pid"
  wait "$pid"
  code=$?
  expect $((128 + number)) "" 0 "SIG$signal during --record"
  [ "$(head -c 6 "$gif")" = GIF89a ] || fail "SIG$signal: $gif is not the new recording"
  [ "$(tail -c 1 "$gif" | od -An -tx1 | tr -d ' ')" = 3b ] || fail "SIG$signal: the GIF has no trailer"
  ls -A "$work" | grep -q '\.tmp$' && fail "SIG$signal: a temporary file is left: $(ls -A "$work")"
done

# SIGTERM during a long run with every output asked for: the run ends within a
# second, and each output is written.
mkdir "$work/term"
env --default-signal=TERM "$bin/mazewalk" --headless --keys "wait:1000000000" --record "$work/term/run.gif" \
  --save-run "$work/term/run.txt" --dump "$work/term/end.raw" --shot "$work/term/end.png" \
  --shots "$work/term/shots" --dump-pages "$work/term/pages" 2>"$work/err" &
pid=$!
await_handler "$pid" 15
sleep 0.2
start=$(now_ms)
kill -TERM "$pid"
await_end "$pid" 1000 "$start" "SIGTERM with every output"
expect 143 "" 0 "SIGTERM with every output"
[ "$(tail -c 1 "$work/term/run.gif" | od -An -tx1 | tr -d ' ')" = 3b ] || fail "SIGTERM: the GIF has no trailer"
[ "$(head -n 1 "$work/term/run.txt" 2>/dev/null)" != "" ] || fail "SIGTERM: no saved run"
[ "$(stat -c %s "$work/term/end.raw" 2>/dev/null)" = 64768 ] || fail "SIGTERM: no dump"
[ "$(head -c 4 "$work/term/end.png" | tail -c 3)" = PNG ] || fail "SIGTERM: no shot"
[ -f "$work/term/shots/000.raw" ] && [ -f "$work/term/pages/01-page.raw" ] || fail "SIGTERM: no shots or pages"

# --- Bad output places: a bad option, checked before the run: nothing runs
# (the good --shot beside it is not written) and nothing is made (--shots
# makes its own folder only, never the ones above it).
mkdir "$work/places" "$work/places/folder" "$work/places/readonly"
touch "$work/places/file"
chmod 555 "$work/places/readonly"
# option value | reason
while IFS='|' read -r option value reason; do
  run "$bin/facet_fill" --headless --keys x --shot "$work/places/good.png" "$option" "$value"
  expect 2 "facet_fill: $option: $reason" 2 "$option $value"
  [ -e "$work/places/good.png" ] && fail "$option $value: the program ran"
done <<EOF
--record|/nonexistent/r.gif|no such folder '/nonexistent'
--shot|$work/places/missing/s.png|no such folder '$work/places/missing'
--dump|$work/places/folder|'$work/places/folder' is a folder
--shots|$work/places/missing/dir|no such folder '$work/places/missing'
--shots|$work/places/file|'$work/places/file' is not a folder
EOF
only "$work/places" file folder readonly
# A folder that may not be written in: as root every folder may be, so then as nobody.
as_user=()
[ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
if [ "$(id -u)" -ne 0 ] || [ "${#as_user[@]}" -gt 0 ]; then
  run "${as_user[@]}" "$bin/facet_fill" --headless --record "$work/places/readonly/r.gif"
  expect 2 "facet_fill: --record: cannot write in the folder '$work/places/readonly': Permission denied" 2 \
    "--record in a read-only folder"
  # A device is written into, wherever it lies: its folder need not be writable.
  run "${as_user[@]}" "$bin/facet_fill" --headless --keys x --dump /dev/null --shot /dev/null
  expect 0 "" 0 "--dump and --shot to /dev/null"
fi

# --- A FIFO is no output place: refused at once, before the run, whether
# anything reads it (here the test's own descriptor 3) or not; the FIFO is left
# as it is. (A run that waited for it, SIGTERM held up too, would be killed
# by the timeout and fail.)
mkfifo "$work/places/fifo"
mkdir "$work/places/pages" "$work/places/shots"
mkfifo "$work/places/pages/01-page.raw" "$work/places/shots/000.raw"
for reader in none descriptor; do
  [ "$reader" = descriptor ] && exec 3<>"$work/places/fifo"
  # option | value | the FIFO it names
  while IFS='|' read -r option value named; do
    rm -f "$work/places/good.raw"
    start=$(now_ms)
    run timeout -k 1 5 "$bin/mazewalk" --headless --keys 'w*3' --dump "$work/places/good.raw" "$option" "$value"
    [ $(($(now_ms) - start)) -le 1000 ] || fail "$option a FIFO, reader $reader: not refused within a second"
    expect 2 "mazewalk: $option: '$named' is a FIFO, not a file" 2 "$option a FIFO, reader $reader"
    [ -e "$work/places/good.raw" ] && fail "$option a FIFO: the program ran"
    [ -p "$named" ] || fail "$option a FIFO: $named is no longer one"
  done <<EOF
--save-run|$work/places/fifo|$work/places/fifo
--shot|$work/places/fifo|$work/places/fifo
--record|$work/places/fifo|$work/places/fifo
--dump|$work/places/fifo|$work/places/fifo
--dump-pages|$work/places/pages|$work/places/pages/01-page.raw
--shots|$work/places/shots|$work/places/shots/000.raw
EOF
  [ "$reader" = descriptor ] && exec 3>&-
done

# --- A FIFO put in an output's place while the program runs (about a second
# on its own; the FIFO made once the options are checked and the program has
# its handlers): that output is a failed write at once, its line and status 1,
# the FIFO left as it is.
# option | value | the FIFO made | its line
while IFS='|' read -r option value named line; do
  rm -rf "$work/during"
  mkdir -p "$work/during/pages"
  env --default-signal=TERM "$bin/mazewalk" --headless --keys "wait:60000 w" "$option" "$value" 2>"$work/err" &
  pid=$!
  await_handler "$pid" 15
  mkfifo "$named"
  await_end "$pid" 30000 "$(now_ms)" "a FIFO put as $option during the run"
  expect 1 "$line" 1 "a FIFO put as $option during the run"
  [ -p "$named" ] || fail "a FIFO put as $option: $named is no longer one"
done <<EOF
--dump|$work/during/end.raw|$work/during/end.raw|mazewalk: cannot write $work/during/end.raw: it is a FIFO, not a file
--shot|$work/during/end.png|$work/during/end.png|mazewalk: cannot write $work/during/end.png: it is a FIFO, not a file
--save-run|$work/during/run.txt|$work/during/run.txt|mazewalk: --save-run: cannot write $work/during/run.txt: it is a FIFO, not a file
--dump-pages|$work/during/pages|$work/during/pages/07-blocks.raw|mazewalk: --dump-pages: cannot remove $work/during/pages/07-blocks.raw: it is a FIFO, not a file of an earlier run
EOF

# --- An output in the place of what the run reads is a bad option, the input
# left as it was: the replayed run (however named) and a file of a drive's folder.
mkdir "$work/inputs" "$work/inputs/drive"
run "$bin/mazewalk" --headless --keys "w w" --save-run "$work/inputs/run.txt"
expect 0 "" 0 "a run saved to replay"
cp "$work/inputs/run.txt" "$work/inputs/run.txt.old"
cp "$root/pictures/flipbook_data/Test.bmp" "$work/inputs/drive/Test.bmp"
cp "$work/inputs/drive/Test.bmp" "$work/inputs/Test.bmp.old"
# program | options (no blanks in $work) | line
while IFS='|' read -r program options line; do
  read -ra args <<<"$options"
  run timeout -k 1 5 "$bin/$program" --headless "${args[@]}"
  expect 2 "$line" 2 "$program $options"
done <<EOF
mazewalk|--replay $work/inputs/run.txt --dump $work/inputs/run.txt|mazewalk: --dump: '$work/inputs/run.txt' is the --replay file, an input of the run
mazewalk|--replay $work/inputs/run.txt --shot $work/inputs/drive/../run.txt|mazewalk: --shot: '$work/inputs/drive/../run.txt' is the --replay file, an input of the run
mazewalk|--replay $work/inputs/run.txt --time 5|mazewalk: --replay and --time exclude each other
flipbook|--drive D=$work/inputs/drive --keys x --dump $work/inputs/drive/Test.bmp|flipbook: --dump: '$work/inputs/drive/Test.bmp' lies in the --drive folder '$work/inputs/drive', an input of the run
EOF
cmp -s "$work/inputs/run.txt" "$work/inputs/run.txt.old" || fail "the replayed run has changed"
cmp -s "$work/inputs/drive/Test.bmp" "$work/inputs/Test.bmp.old" || fail "the drive's Test.bmp has changed"

# --- --dump-pages twice into one folder, by two programs: the second run's
# pages only; a file of another name stays.
run "$bin/flipbook" --headless --keys "wait:3 x" --dump-pages "$work/pages"
expect 0 "" 0 "flipbook --dump-pages"
only "$work/pages" 01-page.raw 02-blocks.raw 03-blocks.raw
cp "$work/pages/01-page.raw" "$work/flipbook-page.raw"
touch "$work/pages/notes.txt"
run "$bin/mazewalk" --headless --keys w --dump-pages "$work/pages"
expect 0 "" 0 "mazewalk --dump-pages into flipbook's folder"
only "$work/pages" 01-page.raw notes.txt
cmp -s "$work/pages/01-page.raw" "$work/flipbook-page.raw" && fail "--dump-pages: 01-page.raw is still flipbook's"

# --- An output asked for and not written because nothing was shown (maze_window's menu only).
cd "$work" || exit 1
run "$bin/maze_window" --headless --keys tab --dump nd.raw --shot nd.png
expect 1 "maze_window: no picture was shown, not written: nd.png, nd.raw" 1 "nothing shown"
[ -e nd.raw ] || [ -e nd.png ] && fail "nothing shown: a file was written"

# --- The help text on a full device.
"$bin/probe" --help >/dev/full 2>"$work/err"
code=$?
expect 1 "probe: cannot write the usage text: No space left on device" 1 "probe --help > /dev/full"

[ "$status" -eq 0 ] && echo "output files test passed"
exit "$status"
