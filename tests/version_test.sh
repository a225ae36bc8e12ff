#!/bin/bash
# --version of every program of the build's list and the gallery: one line on
# standard output, "NAME (pagedemos) VERSION" with the build's version, then
# ", commit C" where C is the checkout's commit (when git and a checkout are
# there), status 0 and nothing on standard error; a standard output that
# cannot be written is status 1 and one line on standard error. The build
# must be of the checkout's commit, as the test command's always is: the
# commit is read at every build, so a commit made since shows after a build.
# Usage: version_test.sh BIN_DIR VERSION
set -u
bin=$1
version=$2
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/program_list.sh"
status=0
fail() { echo "version test FAILED: $*"; status=1; }

# The commit the checkout is at, "" outside one or without git.
head=""
if command -v git >/dev/null && [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
  head=$(git -C "$root" rev-parse HEAD)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

programs=$(listed_programs "$(build_program_list "$bin")" demo gallery) || exit 1
[ "$(printf '%s\n' "$programs" | wc -l)" -ge 2 ] || fail "the list has too few programs: $programs"
for program in $programs; do
  "$bin/$program" --version >"$work/out" 2>"$work/err"
  code=$?
  out=$(cat "$work/out")
  [ "$code" -eq 0 ] || fail "$program --version exited $code"
  [ -s "$work/err" ] && fail "$program --version wrote on standard error: $(cat "$work/err")"
  [ "$(wc -l <"$work/out")" -eq 1 ] || fail "$program --version wrote not one line: $out"
  start="$program (pagedemos) $version"
  rest=${out#"$start"}
  [ "$rest" != "$out" ] || { fail "$program --version said: $out"; continue; }
  if [ -n "$head" ]; then
    # A build of this checkout knows its commit: a short form of HEAD's.
    commit=${rest#, commit }
    commit=${commit%, modified}
    [ "$commit" != "$rest" ] && [ "${#commit}" -ge 7 ] && [[ "$head" == "$commit"* ]] ||
      fail "$program --version: not the checkout's commit ${head:0:7}: $out"
  elif [ -n "$rest" ] && ! [[ "$rest" =~ ^,\ commit\ [0-9a-f]{7,}(,\ modified)?$ ]]; then
    fail "$program --version: after the version: $rest"
  fi

  "$bin/$program" --version >/dev/full 2>"$work/err"
  code=$?
  [ "$code" -eq 1 ] || fail "$program --version > /dev/full exited $code, not 1"
  [ "$(cat "$work/err")" = "$program: cannot write the version: No space left on device" ] ||
    fail "$program --version > /dev/full said: $(cat "$work/err")"
done

[ "$status" -eq 0 ] && echo "version test passed"
exit "$status"
