#!/bin/sh
# The gallery in a real window under its own virtual X server: Up Up chooses
# probe (the list wraps round), Enter starts it in a window of its own, a key
# ends it, the gallery shows the same choice again, and Escape ends the
# gallery with exit status 0. The window's picture is compared, outside the
# animated preview, with headless runs of the same keys.
# Usage: gallery_window_test.sh PATH/TO/gallery
set -u
gallery=$1
for tool in Xvfb xdotool import convert compare; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "gallery window test skipped: $tool is missing (apt-get install xvfb xdotool imagemagick)"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=
gallery_pid=
cleanup() {
  # Only what this test started; the gallery is ended by its own key unless the test failed.
  if [ -n "$gallery_pid" ] && kill -0 "$gallery_pid" 2>/dev/null; then kill "$gallery_pid"; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "gallery window test FAILED: $*"
  [ -f "$work/window.png" ] && cp "$work/window.png" /tmp/gallery_window_test_last.png 2>/dev/null &&
    echo "last screenshot: /tmp/gallery_window_test_last.png"
  for file in "$work"/gallery.err "$work"/xvfb.err; do
    [ -s "$file" ] && { echo "--- $file"; cat "$file"; }
  done
  exit 1
}
# Runs "$@" until it succeeds, every 0.1 s for at most $1 tenths of a second.
poll() {
  tries=$1
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# The preview box animates; the rest of the picture is compared.
mask_preview() {  # in out
  convert "$1" -fill black -draw "rectangle 304,40 623,239" "$2"
}
# The last picture a headless run with the keys "$2" shows, masked, as $1.png.
reference() {
  rm -f "$work"/frame-*.png
  "$gallery" --headless --keys "$2" --record "$work/$1.gif" 2>>"$work/gallery.err" ||
    fail "headless run with keys '$2' failed"
  convert "$work/$1.gif" -coalesce "$work/frame-%04d.png" || fail "cannot read $1.gif"
  mask_preview "$(ls "$work"/frame-*.png | tail -n 1)" "$work/$1.png"
}
reference start "wait:1"
reference probe_chosen "up up"

# The X server picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
poll 100 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY

# In a sanitizer build the display's own libraries leave allocations at exit
# that are none of the program's (see tests/window_test.sh).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS
"$gallery" --window --scale 1 >"$work/gallery.out" 2>"$work/gallery.err" &
gallery_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^gallery$' | head -n 1)
[ -n "$window" ] || fail "no gallery window appeared"

# Whether the window shows the reference picture $1 (outside the preview; a
# tolerance of a few steps per colour for the 16-bit to 24-bit expansion).
shows() {
  import -window "$window" "$work/window.png" 2>/dev/null || return 1
  mask_preview "$work/window.png" "$work/window-masked.png" 2>/dev/null || return 1
  compare -metric AE -fuzz 3% "$work/window-masked.png" "$work/$1.png" null: 2>/dev/null
}
# Keys are typed only once the picture is up, so that none goes to a window not yet listening.
poll 200 shows start || fail "the gallery window does not show the headless start picture"
xdotool windowfocus --sync "$window" || fail "cannot focus the gallery window"
xdotool key Up Up || fail "xdotool key failed"
poll 200 shows probe_chosen || fail "Up Up did not choose probe as the headless run did"

xdotool key Return || fail "xdotool key Return failed"
probe=$(timeout 30 xdotool search --sync --onlyvisible --name '^probe$' | head -n 1)
[ -n "$probe" ] || fail "Enter did not start probe"
# probe prints its line and waits for a key: type one once its picture is up.
probe_picture() {
  import -window "$probe" "$work/probe.png" 2>/dev/null || return 1
  [ "$(convert "$work/probe.png" -format '%[fx:maxima]' info: 2>/dev/null)" != "0" ]
}
poll 200 probe_picture || fail "the probe window never showed a picture"
xdotool windowfocus --sync "$probe" || fail "cannot focus the probe window"
xdotool key space || fail "xdotool key space failed"
probe_gone() { ! xdotool search --name '^probe$' >/dev/null 2>&1; }
poll 200 probe_gone || fail "probe did not end at a key"

# Back in the gallery: probe still chosen, no status line (probe ended well).
poll 200 shows probe_chosen || fail "after probe the gallery does not show probe chosen"
xdotool windowfocus --sync "$window" || fail "cannot focus the gallery window again"
xdotool key Escape || fail "xdotool key Escape failed"
gallery_ended() { ! kill -0 "$gallery_pid" 2>/dev/null; }
poll 200 gallery_ended || fail "the gallery did not end after Esc"
wait "$gallery_pid"
status=$?
gallery_pid=
[ "$status" -eq 0 ] || fail "the gallery ended with status $status"
[ -s "$work/gallery.err" ] && fail "the gallery or probe wrote on standard error"
echo "gallery window test passed on $DISPLAY: Up Up chose probe, Enter started it, a key ended it, Esc ended the gallery"
exit 0
