# Shared by the scripts that drive the page in headless Chromium
# (tests/web_test.sh, scripts/web_speed). Sourcing it makes a work folder,
# $web_work, and ends what the script started when it ends, however it ends
# (done, failed, interrupted): the site's server, then the folder. The
# browsers themselves are started and ended by tests/headless_browser.mjs.
#   serve_site DIR          serves DIR on a free port of 127.0.0.1: $site_url
#   web_node SCRIPT ARGS    runs a node script of tests/ (with its WebSocket)
web_work=$(mktemp -d)
site_server=""
web_cleanup() {
  if [ -n "$site_server" ]; then
    kill "$site_server" 2>/dev/null || true
    wait "$site_server" 2>/dev/null || true
  fi
  rm -rf "$web_work"
}
trap web_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

serve_site() {  # DIR
  python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$1" >"$web_work/server.out" 2>"$web_work/server.err" &
  site_server=$!
  local port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$web_work/server.out" | head -n 1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "the web server did not start: $(cat "$web_work/server.err")" >&2
    return 1
  fi
  site_url="http://127.0.0.1:$port"
}

web_node_flags=()
web_node() {  # SCRIPT ARGS...
  command -v node >/dev/null || { echo "no node on the path (Node.js 20.10 or later drives the browser)" >&2; return 1; }
  if [ -z "${web_node_checked:-}" ]; then
    node -e 'process.exit(typeof WebSocket === "function" ? 0 : 1)' || web_node_flags=(--experimental-websocket)
    web_node_checked=1
  fi
  local script=$1
  shift
  node --no-warnings "${web_node_flags[@]}" "$(dirname "${BASH_SOURCE[0]}")/$script" "$@"
}
