#!/bin/bash
# scripts/web's server on a port in use: PORT=N names one port, and a busy or
# bad N ends it with status 2 and one line saying why; without PORT a busy
# 8000 is said in one line and the next free port serves the site.
# Usage: web_port_test.sh (the server part only: scripts/web --no-build on a small site)
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
holder=""
server=""
cleanup() {
  for pid in $server $holder; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "web port test FAILED: $*" >&2; exit 1; }

mkdir -p "$work/web/site"
echo "the site" >"$work/web/site/index.html"
export WEB_BUILD_DIR="$work/web"

# hold PORT: listens on PORT of 127.0.0.1 (0: any free one) until the test ends; $held is the port.
hold() {
  rm -f "$work/held"
  python3 -c 'import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen()
open(sys.argv[2], "w").write(str(s.getsockname()[1]))
time.sleep(600)' "$1" "$work/held.new" 2>/dev/null &
  holder="$holder $!"
  for _ in $(seq 100); do
    [ -s "$work/held.new" ] && { held=$(cat "$work/held.new"); rm -f "$work/held.new"; return 0; }
    kill -0 "$!" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

hold 0 || fail "could not hold a port"
busy=$held
for port in "$busy" abc 70000 0; do
  PORT=$port "$root/scripts/web" --no-build >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 2 ] || fail "PORT=$port: status $status, not 2 ($(cat "$work/err"))"
  [ "$(wc -l <"$work/err")" = 1 ] && [ ! -s "$work/out" ] || fail "PORT=$port: not one line: $(cat "$work/out" "$work/err")"
  grep -q "$port" "$work/err" || fail "PORT=$port: the line does not name the port: $(cat "$work/err")"
  echo "  PORT=$port: status 2, \"$(cat "$work/err")\""
done

# Without PORT: 8000 in use (held here, unless something else holds it already).
hold 8000 || echo "  port 8000 is in use already"
env -u PORT "$root/scripts/web" --no-build >"$work/out" 2>"$work/err" &
server=$!
address=""
for _ in $(seq 100); do
  address=$(sed -n 's|^The collection is at \(http://127.0.0.1:[0-9]*/\) .*|\1|p' "$work/out")
  [ -n "$address" ] && break
  kill -0 "$server" 2>/dev/null || fail "the server ended: $(cat "$work/out" "$work/err")"
  sleep 0.1
done
[ -n "$address" ] || fail "no address within 10 s: $(cat "$work/out" "$work/err")"
port=${address##*:}
port=${port%/}
[ "$port" -gt 8000 ] || fail "it serves on port $port, which was in use"
grep -qx "Port 8000 is in use; serving on port $port, the next free one." "$work/out" ||
  fail "no line saying 8000 is in use: $(cat "$work/out")"
page=""
for _ in $(seq 50); do
  page=$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1]).read().decode(), end="")' \
         "${address}index.html" 2>/dev/null) && break
  sleep 0.1
done
[ "$page" = "the site" ] || fail "$address does not serve the site"
echo "  without PORT, 8000 in use: \"$(head -n 1 "$work/out")\" and the site served at $address"
echo "web port test passed"
