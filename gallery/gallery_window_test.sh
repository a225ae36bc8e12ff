#!/bin/sh
# The gallery in a real window under its own virtual X server: Up Up chooses
# probe (the list wraps round), Enter starts it in a window of its own, a key
# ends it, the gallery shows the same choice again; under a window manager,
# after Alt+Enter (the gallery on the full screen) Enter starts probe on the
# full screen; and Escape
# ends the gallery with exit status 0. The window's picture is compared,
# outside the animated preview, with headless runs of the same keys.
# Usage: gallery_window_test.sh PATH/TO/gallery
set -u
gallery=$1
test_name="gallery window test"
. "$(dirname "$0")/../tests/x_session.sh"
need_tools Xvfb xdotool import convert compare openbox xprop
on_failure() {
  [ -f "$work/window.png" ] && cp "$work/window.png" /tmp/gallery_window_test_last.png 2>/dev/null &&
    echo "last screenshot: /tmp/gallery_window_test_last.png"
}

# The preview box animates; the rest of the picture is compared.
mask_preview() {  # in out
  convert "$1" -fill black -draw "rectangle 304,40 623,279" "$2"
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

start_xvfb

# In a sanitizer build the display's own libraries leave allocations at exit
# that are none of the program's (see tests/window_test.sh).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS
"$gallery" --window --scale 1 >"$work/gallery.out" 2>"$work/gallery.err" &
program_pid=$!
window=$(find_window --name "$(titled gallery)")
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
probe=$(find_window --name "$(titled probe)")
[ -n "$probe" ] || fail "Enter did not start probe"
# probe prints its line and waits for a key: type one once its picture is up.
probe_picture() {
  import -window "$probe" "$work/probe.png" 2>/dev/null || return 1
  [ "$(convert "$work/probe.png" -format '%[fx:maxima]' info: 2>/dev/null)" != "0" ]
}
poll 200 probe_picture || fail "the probe window never showed a picture"
xdotool windowfocus --sync "$probe" || fail "cannot focus the probe window"
xdotool key space || fail "xdotool key space failed"
probe_gone() { ! xdotool search --name "$(titled probe)" >/dev/null 2>&1; }
poll 200 probe_gone || fail "probe did not end at a key"

# Back in the gallery: probe still chosen, no status line (probe ended well).
poll 200 shows probe_chosen || fail "after probe the gallery does not show probe chosen"
xdotool windowfocus --sync "$window" || fail "cannot focus the gallery window again"

# Under a window manager (which makes the full screen of a window): after
# Alt+Enter the gallery fills the screen, and probe started now is told to
# open so.
openbox --sm-disable >"$work/openbox.out" 2>"$work/openbox.log" &
wm_pid=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 100 wm_running || fail "openbox did not start"
xdotool windowfocus --sync "$window" && xdotool key alt+Return || fail "cannot type Alt+Enter into the gallery"
on_full_screen() { xdotool getwindowgeometry "$window" 2>/dev/null | grep -q 'Geometry: 1024x768'; }
poll 100 on_full_screen || fail "Alt+Enter did not put the gallery on the full screen"
xdotool key Return || fail "xdotool key Return failed"
probe=$(find_window --name "$(titled probe)")
[ -n "$probe" ] || fail "Enter did not start probe from the full screen"
probe_arguments=$(ps -o args= --ppid "$program_pid")
case "$probe_arguments" in
  *"probe --fullscreen --scale 1") ;;
  *) fail "probe started from the full screen with '$probe_arguments', not --fullscreen" ;;
esac
# A window made full screen is made again once it gets its renderer: the one
# that shows the picture is the one to type into.
probe_picture_now() {
  probe=$(xdotool search --onlyvisible --name "$(titled probe)" 2>/dev/null | head -n 1)
  [ -n "$probe" ] && probe_picture
}
poll 200 probe_picture_now || fail "the probe window never showed a picture on the full screen"
xdotool windowfocus --sync "$probe" || fail "cannot focus the probe window"
xdotool key space || fail "xdotool key space failed"
# The gallery is back once it has waited for probe (keys typed before are dropped).
gallery_alone() { [ -z "$(ps -o pid= --ppid "$program_pid")" ]; }
poll 200 gallery_alone || fail "probe on the full screen did not end at a key"
xdotool windowfocus --sync "$window" || fail "cannot focus the gallery window again"
xdotool key Escape || fail "xdotool key Escape failed"
expect_clean_end "the gallery (or probe)" "$work/gallery.err"
kill "$wm_pid" 2>/dev/null
wait "$wm_pid" 2>/dev/null
echo "gallery window test passed on $DISPLAY: Up Up chose probe, Enter started it, a key ended it," \
  "from the full screen Enter started it on the full screen, Esc ended the gallery"
exit 0
