#!/bin/bash
# What a newcomer reads when something is off: a bad option is at most two
# lines on standard error with exit status 2, for every program; scripts/demo
# with an unknown program names the programs and exits 2.
# Usage: messages_test.sh BIN_DIR
set -u
bin=$1
root="$(cd "$(dirname "$0")/.." && pwd)"
status=0
fail() { echo "messages test FAILED: $*"; status=1; }

for program in backstage backstage_fast stamp flipbook tile_hop tile_glide mazewalk maze_window dimmer \
               facet_fill facet_outline probe blank gallery; do
  err=$("$bin/$program" --headless --colour 2>&1 >/dev/null)
  code=$?
  [ "$code" -eq 2 ] || fail "$program --colour exited $code, not 2"
  lines=$(printf '%s\n' "$err" | wc -l)
  [ "$lines" -le 2 ] || fail "$program --colour wrote $lines lines: $err"
  [ "$(printf '%s\n' "$err" | head -n 1)" = "$program: unknown option '--colour'" ] ||
    fail "$program --colour said: $err"
done

err=$("$root/scripts/demo" nosuch 2>&1 >/dev/null)
code=$?
[ "$code" -eq 2 ] || fail "scripts/demo nosuch exited $code, not 2"
case "$err" in
  *"no program named nosuch"*tile_glide*) ;;
  *) fail "scripts/demo nosuch said: $err" ;;
esac

[ "$status" -eq 0 ] && echo "messages test passed"
exit "$status"
