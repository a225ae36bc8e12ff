#!/bin/bash
# What a newcomer reads when something is off: a bad option is at most two
# lines on standard error with exit status 2, for every program of the build's
# list; scripts/demo with an unknown program names the programs and exits 2.
# Usage: messages_test.sh BIN_DIR
set -u
bin=$1
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/program_list.sh"
status=0
fail() { echo "messages test FAILED: $*"; status=1; }

programs=$(listed_programs "$(build_program_list "$bin")" demo gallery) || exit 1
for program in $programs; do
  err=$("$bin/$program" --headless --colour 2>&1 >/dev/null)
  code=$?
  [ "$code" -eq 2 ] || fail "$program --colour exited $code, not 2"
  lines=$(printf '%s\n' "$err" | wc -l)
  [ "$lines" -le 2 ] || fail "$program --colour wrote $lines lines: $err"
  [ "$(printf '%s\n' "$err" | head -n 1)" = "$program: unknown option '--colour'" ] ||
    fail "$program --colour said: $err"
done

# scripts/demo reads the list of a build folder it configures: one of its
# own here, so that this build is not configured again while its tests run.
demo_build=$(mktemp -d)
err=$(BUILD_DIR="$demo_build" "$root/scripts/demo" nosuch 2>&1 >/dev/null)
code=$?
demo_programs=$(listed_programs "$demo_build/programs.tsv" demo gallery)
rm -rf "$demo_build"
[ "$code" -eq 2 ] || fail "scripts/demo nosuch exited $code, not 2"
[ "$(printf '%s\n' "$err" | head -n 1)" = "demo: no program named nosuch; the programs are:" ] ||
  fail "scripts/demo nosuch said: $err"
[ -n "$demo_programs" ] && [ "$(printf '%s\n' "$err" | tail -n +2 | tr -d ' ')" = "$demo_programs" ] ||
  fail "scripts/demo nosuch did not list the programs of its build's list: $err"

[ "$status" -eq 0 ] && echo "messages test passed"
exit "$status"
