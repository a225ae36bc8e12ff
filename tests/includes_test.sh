#!/usr/bin/env bash
# Reads the includes of the sources: the shared run path (platform/host/run/)
# names no concrete host (the window, the page, the headless host, the
# recording) and no part built on it; no program folder includes the host.
# Usage: includes_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
failures=0

# Prints each include of the files under FOLDER that matches PATTERN, as file:line: text.
includes_matching() {
  local folder="$1" pattern="$2"
  grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($pattern)" "$folder" \
    --include='*.h' --include='*.cpp' --include='*.inc' || true
}

check() {
  local rule="$1" found="$2"
  if [ -n "$found" ]; then
    echo "FAIL: $rule:"
    echo "$found"
    failures=$((failures + 1))
  else
    echo "ok: $rule"
  fi
}

check "the run path includes no concrete host" \
  "$(includes_matching platform/host/run \
       'platform/host/(window|web|headless|desktop)/|platform/host/formats/recording_host\.h|SDL')"

for folder in common pagelib pagedemo pictures tiles maze primitives; do
  check "$folder/ includes nothing of the host" "$(includes_matching "$folder" 'platform/host/')"
done

[ "$failures" = 0 ] || exit 1
