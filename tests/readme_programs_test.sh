#!/bin/bash
# The README's table of keys against the build's list of programs: a row for
# every program a user runs (a row may name several that share their keys), no
# name that is not one, and each row's keys those of the program's record, as
# its help shows them (the README may quote a key as `a`).
# Usage: readme_programs_test.sh LIST README
set -u
list=$1
readme=$2
source "$(dirname "$0")/../scripts/program_list.sh"
status=0
fail() { echo "readme programs test FAILED: $*"; status=1; }

programs=$(listed_programs "$list" demo gallery) && [ -n "$programs" ] || { fail "no programs in $list"; exit 1; }
# The rows of the first table under the heading.
rows=$(awk '/^## Keys of each program/ { inside = 1; next }
            inside && /^\|/ { table = 1; if (/^\| `/) print; next }
            table || (inside && /^## /) { exit }' "$readme")
[ -n "$rows" ] || fail "$readme has no table of keys under \"## Keys of each program\""

declare -A shown
while IFS= read -r row; do
  [ -n "$row" ] || continue
  body=${row#| } body=${body% |}
  names=${body%% | *} keys=${body#* | }
  keys=${keys//\`/}
  for name in $(grep -o '`[^`]*`' <<<"$names" | tr -d '`'); do
    if ! grep -qx "$name" <<<"$programs"; then
      fail "the table of keys names $name, which is no program of the list"
      continue
    fi
    shown[$name]=1
    want=$(listed_field "$list" "$name" keys)
    [ "$keys" = "$want" ] || fail "the keys of $name are \"$keys\" in the README, \"$want\" in its record"
  done
done <<<"$rows"
for program in $programs; do
  [ -n "${shown[$program]:-}" ] || fail "the table of keys has no row for $program"
done

[ "$status" -eq 0 ] && echo "readme programs test passed"
exit "$status"
