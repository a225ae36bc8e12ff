#!/bin/bash
# What a newcomer reads when something is off: a bad option is at most two
# lines on standard error with exit status 2, for every program of the build's
# list, and a hostile value in it (100,000 characters, escapes, a newline) is
# shown short and escaped on its one line; scripts/demo with an unknown program
# names the programs and exits 2.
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

# A value as it is quoted: at most 100 characters, then "...", control
# characters and newlines shown as \e, \x07, \n; the line under 200 bytes.
long=$(head -c 100000 /dev/zero | tr '\0' x)
# option | value | its reason's start
while IFS='|' read -r option value reason; do
  value=$(printf '%b' "$value")
  err=$("$bin/probe" --headless "$option" "$value" 2>&1 >/dev/null)
  code=$?
  first=$(printf '%s\n' "$err" | head -n 1)
  [ "$code" -eq 2 ] || fail "probe $option (hostile value) exited $code, not 2"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 2 ] || fail "probe $option (hostile value) wrote more than two lines: $err"
  [ "${#first}" -le 200 ] || fail "probe $option (hostile value): a line of ${#first} bytes"
  [[ "$first" == "probe: $option: $reason"* ]] || fail "probe $option (hostile value) said: $first"
  printf '%s' "$err" | LC_ALL=C grep -q '[[:cntrl:]]' && fail "probe $option (hostile value): a control character"
done <<EOF
--machine|$long|unknown machine '$(printf 'x%.0s' {1..100})...' (
--machine|a\033]0;title\007\nb|unknown machine 'a\\e]0;title\\x07\\nb' (
--drive|D=/no/a\nb|no such folder '/no/a\\nb'
--keys|$long|unknown key '$(printf 'x%.0s' {1..100})...' in key script
EOF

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
