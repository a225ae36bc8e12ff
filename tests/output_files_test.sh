#!/bin/bash
# The output files of whole programs run headless, as a user runs them: a write
# that fails midway (a file size limit, with SIGXFSZ ignored so that the
# program sees the failed write) leaves the file that was there byte for byte
# and no temporary file; SIGINT, SIGTERM and SIGHUP during --record end the run
# as a close does (a whole GIF, status 128 + N); an output place that cannot be
# written is a bad option (status 2, nothing run, nothing made); an output not
# written because nothing was shown is status 1; so is a help text that cannot
# be written. Every case: its one line on standard error (nothing else, so no
# sanitizer report either) and its exit status.
# Usage: output_files_test.sh BIN_DIR
set -u
bin=$(cd "$1" && pwd)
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

# --- Failed writes: under a limit of 4 KiB a file, each output's write fails midway.
# program | keys | option | the file written (for --shots, its folder)
while IFS='|' read -r program keys option file; do
  case_dir="$work/limit_${option#--}"
  mkdir -p "$case_dir"
  target="$case_dir/$file"
  # The first shot's PNG is small enough: its raw picture is the write that fails.
  [ "$option" = --shots ] && { mkdir -p "$target"; target="$target/000.raw"; }
  old_file "$target"
  (trap '' XFSZ; ulimit -f 4; exec "$bin/$program" --headless --keys "$keys" "$option" "$case_dir/$file") 2>"$work/err"
  code=$?
  line="$program: cannot write $target: File too large"
  [ "$option" = --record ] && line="$program: --record: cannot write $target: File too large"
  expect 1 "$line" 1 "$option under a file size limit"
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
EOF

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
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
  [ -n "$mask" ] && [ $((0x$mask >> ($2 - 1) & 1)) -eq 1 ]
}
for signal in INT TERM HUP; do
  number=$(kill -l "$signal")
  gif="$work/stopped_$signal.gif"
  old_file "$gif"
  env --default-signal=INT,TERM,HUP "$bin/maze_window" --headless --keys "wait:1000000000" --record "$gif" \
    2>"$work/err" &
  pid=$!
  tries=300
  while ! caught "$pid" "$number" && [ "$tries" -gt 0 ]; do
    kill -0 "$pid" 2>/dev/null || break
    tries=$((tries - 1))
    sleep 0.01
  done
  kill "-$signal" "$pid"
  wait "$pid"
  code=$?
  expect $((128 + number)) "" 0 "SIG$signal during --record"
  [ "$(head -c 6 "$gif")" = GIF89a ] || fail "SIG$signal: $gif is not the new recording"
  [ "$(tail -c 1 "$gif" | od -An -tx1 | tr -d ' ')" = 3b ] || fail "SIG$signal: the GIF has no trailer"
  ls -A "$work" | grep -q '\.tmp$' && fail "SIG$signal: a temporary file is left: $(ls -A "$work")"
done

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
