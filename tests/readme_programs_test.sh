#!/bin/bash
# The README against the build's list of programs (made from the records of
# cmake/Programs.cmake):
# - its table of programs under "## The programs" has a row for every program
#   a user runs, in the list's order, each `| `NAME` | GALLERY | KEYS |` as
#   the record has them; a failure prints the row to add or change;
# - every count of programs in the README and in DOCS ("Thirteen small ...
#   programs", "the 13 programs") is the number of programs of the
#   collection; a failure names the file and line;
# - every page of DOCS is linked from the README, and every file the README
#   and the pages link to exists.
# Usage: readme_programs_test.sh LIST README DOCS
set -u
list=$1
readme=$2
docs=$3
source "$(dirname "$0")/../scripts/program_list.sh"
status=0
fail() { echo "readme programs test FAILED: $*"; status=1; }

programs=$(listed_programs "$list" demo gallery) && [ -n "$programs" ] || { fail "no programs in $list"; exit 1; }

# The row a program has in the table: its fields as the record has them, a
# bar escaped so that it stays in its cell.
row_of() {  # NAME
  local line keys
  line=$(listed_field "$list" "$1" gallery) keys=$(listed_field "$list" "$1" keys)
  printf '| `%s` | %s | %s |\n' "$1" "${line//|/\\|}" "${keys//|/\\|}"
}

# The rows of the first table under the heading, but its header and rule.
rows=$(awk '/^## The programs$/ { inside = 1; next }
            inside && /^\|/ { table = 1; if (/^\| `/) print; next }
            table || (inside && /^## /) { exit }' "$readme")
[ -n "$rows" ] || fail "$readme has no table of programs under \"## The programs\""
name_of() { sed -n 's/^| `\([^`]*\)` |.*/\1/p' <<<"$1"; }

previous=""
for program in $programs; do
  want=$(row_of "$program")
  have=$(grep -F "| \`$program\` |" <<<"$rows")
  if [ -z "$have" ]; then
    place="as the first row"
    [ -n "$previous" ] && place="after the row of $previous"
    fail "the table of programs in $readme has no row for $program (its record: cmake/Programs.cmake);" \
      "add this line $place:"
    echo "$want"
  elif [ "$have" != "$want" ]; then
    fail "the row of $program in $readme is not its record's; make it this line:"
    echo "$want"
  fi
  previous=$program
done
while IFS= read -r row; do
  [ -n "$row" ] || continue
  name=$(name_of "$row")
  grep -qx "$name" <<<"$programs" ||
    fail "the table of programs in $readme names $name, which is no program of $list: remove its row"
done <<<"$rows"
# The order: the programs that have rows, as the list has them.
shown=$(while IFS= read -r row; do name_of "$row"; done <<<"$rows")
order=$(grep -xF "$programs" <<<"$shown")
[ "$order" = "$(grep -xF "$shown" <<<"$programs")" ] ||
  fail "the rows of the table of programs are not in the records' order: $(echo $programs)"

# Counts: a number (a word up to twenty, or digits), up to three words that
# are not "of", "the" and the like, then "programs".
count=$(listed_programs "$list" demo | wc -l)
words=(zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen
       sixteen seventeen eighteen nineteen twenty)
number_of() {  # WORD or digits: its value, or nothing
  local word=${1,,}
  [[ $word =~ ^[0-9]+$ ]] && { echo "$word"; return; }
  for i in "${!words[@]}"; do [ "${words[$i]}" = "$word" ] && echo "$i"; done
}
alternatives=$(printf '%s|' "${words[@]}")
alternatives=${alternatives%|}
counts=0
for file in "$readme" "$docs"/*.md; do
  while IFS= read -r hit; do
    where=${hit%%:*} phrase=${hit#*:}
    grep -qiwE "of|the|a|an|and|or|in|its|their|to|for|with|by|from" <<<"${phrase% *}" && continue
    value=$(number_of "${phrase%% *}")
    counts=$((counts + 1))
    right=${words[$count]:-$count}
    [[ ${phrase%% *} =~ ^[0-9]+$ ]] && right=$count
    [ "$value" = "$count" ] ||
      fail "$file line $where says \"$phrase\"; the records (cmake/Programs.cmake) hold $count programs:" \
        "write $right there"
  done < <(grep -noiE "\b($alternatives|[0-9]+)( [a-z-]+){0,3} programs\b" "$file")
done
[ "$counts" -gt 0 ] || fail "no count of programs found in $readme"

# The pages of docs/ and the links of the README.
for page in "$docs"/*.md; do
  grep -qF "](docs/$(basename "$page"))" "$readme" || fail "$readme does not link to docs/$(basename "$page")"
done
for file in "$readme" "$docs"/*.md; do
  for target in $(grep -o '](\([a-z]\)[^)#]*' "$file" | cut -c3- | sort -u); do
    [[ $target == *://* ]] && continue
    [ -e "$(dirname "$file")/$target" ] || fail "$file links to $target, which does not exist"
  done
done

[ "$status" -eq 0 ] && echo "readme programs test passed ($count programs, $counts counts of them)"
exit "$status"
