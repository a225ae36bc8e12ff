#!/bin/bash
# docs/options.md and docs/window.md against a program's --help, which is
# made from the options table: the block after the options page's marker is
# the text of --help up to the program's keys (the program's name written as
# PROGRAM), and the window page's table of its own keys is the lines of
# --help after "keys of the window", row by row. A failure prints the text
# the page should hold.
# Usage: options_page_test.sh PROGRAM DOCS
set -u
program=$1
docs=$2
status=0
fail() { echo "options page test FAILED: $*"; status=1; }
name=$(basename "$program")
help=$("$program" --help) || { fail "$name --help failed"; exit 1; }

want=$(sed -n '/^usage:/,/^keys of /p' <<<"$help" | sed '$d' | sed "s/^usage: $name /usage: PROGRAM /")
have=$(awk '/^<!-- options: / { marker = 1; next }
            marker && /^```/ { if (inside) exit; inside = 1; next }
            inside' "$docs/options.md")
[ -n "$want" ] || fail "$name --help has no options before its keys"
if [ "$have" != "$want" ]; then
  fail "the block of --help in $docs/options.md is not what --help says; it should be:"
  echo "$want"
fi

want=$(sed -n '/^keys of the window/,$p' <<<"$help" | sed '1d; s/^  //')
have=$(awk '/^## The window.s own keys/ { inside = 1; next }
            inside && /^## / { exit }
            inside && /^\| / && !/^\| key \|/' "$docs/window.md" |
       sed 's/^| \(.*\) | \(.*\) |$/\1: \2/')
[ -n "$want" ] || fail "$name --help lists no keys of the window"
if [ "$have" != "$want" ]; then
  fail "the table of the window's keys in $docs/window.md is not --help's; its rows should be:"
  sed 's/^\([^:]*\): \(.*\)$/| \1 | \2 |/' <<<"$want"
fi

[ "$status" -eq 0 ] && echo "options page test passed"
exit "$status"
