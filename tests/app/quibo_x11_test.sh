#!/usr/bin/env bash
# The real program in a real X server: it comes up three quarters of the
# screen in size, centred; a drag on its background moves it by the pointer's
# travel; its minimise button makes it iconic; and
# Alt+Q ends it with exit status 0.
# Usage: quibo_x11_test.sh path/to/quibo [lsan-suppressions]
set -euo pipefail

program=$1
suppressions=${2:-}
screen_w=1024
screen_h=768

work=$(mktemp -d)
xvfb_pid=""
quibo_pid=""
cleanup() {
  [ -n "$quibo_pid" ] && kill "$quibo_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tries=$1; shift
  for ((i = 0; i < tries; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# A free display: the first number without a lock file.
display=""
for n in $(seq 90 190); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display"

Xvfb "$display" -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
wait_for 100 xdotool getdisplaygeometry || fail "Xvfb did not start"

# The program runs from its own folder, so its phone book lands there.
cp "$program" "$work/quibo"
export QT_QPA_PLATFORM=xcb
[ -n "$suppressions" ] && export LSAN_OPTIONS="suppressions=$suppressions"
(cd "$work" && exec ./quibo) >"$work/quibo.log" 2>&1 &
quibo_pid=$!

window=""
find_window() { window=$(xdotool search --onlyvisible --name '^quibo phonebook utility$' | head -n 1); [ -n "$window" ]; }
wait_for 300 find_window || { cat "$work/quibo.log" >&2; fail "the main window did not appear"; }

geometry=$(xdotool getwindowgeometry --shell "$window")
eval "$geometry"
expected_w=$((screen_w * 3 / 4))
expected_h=$((screen_h * 3 / 4))
[ "$WIDTH" -eq "$expected_w" ] && [ "$HEIGHT" -eq "$expected_h" ] ||
  fail "window is ${WIDTH}x${HEIGHT}, expected ${expected_w}x${expected_h}"
expected_x=$((screen_w / 2 - expected_w / 2))
expected_y=$((screen_h / 2 - expected_h / 2))
[ "$X" -eq "$expected_x" ] && [ "$Y" -eq "$expected_y" ] ||
  fail "window is at ($X, $Y), expected ($expected_x, $expected_y)"

# The window's top-left corner on the screen.
window_at() { eval "$(xdotool getwindowgeometry --shell "$window")"; [ "$X" -eq "$1" ] && [ "$Y" -eq "$2" ]; }
border=1

# A drag on the background, between the row of buttons and the list.
start_x=$((expected_x + border + 200))
start_y=$((expected_y + border + 55))
travel_x=-70
travel_y=45
xdotool mousemove "$start_x" "$start_y"
xdotool mousedown 1
xdotool mousemove $((start_x + 20)) $((start_y + 10))
xdotool mousemove $((start_x + travel_x)) $((start_y + travel_y))
xdotool mouseup 1
moved_x=$((expected_x + travel_x))
moved_y=$((expected_y + travel_y))
wait_for 50 window_at "$moved_x" "$moved_y" ||
  fail "after the drag the window is at ($X, $Y), expected ($moved_x, $moved_y)"
[ "$WIDTH" -eq "$expected_w" ] && [ "$HEIGHT" -eq "$expected_h" ] ||
  fail "the drag resized the window to ${WIDTH}x${HEIGHT}"

# The minimise button. There is no window manager here to iconify the window,
# so it stays viewable; what the X server does hold is the program's word to
# any window manager: the window's WM_HINTS turn to the iconic state.
iconic() { xprop -id "$window" WM_HINTS | grep -q "Iconic State"; }
! iconic || fail "the window is iconic before the minimise button was clicked"
client_w=$((expected_w - 2 * border))
xdotool mousemove $((moved_x + border + client_w - 5)) $((moved_y + border + 5)) click 1
wait_for 50 iconic || fail "the minimise button did not make the window iconic: $(xprop -id "$window" WM_HINTS)"
wait_for 10 window_at "$moved_x" "$moved_y" || fail "minimising moved the window to ($X, $Y)"

xdotool key alt+q
exited() { ! kill -0 "$quibo_pid" 2>/dev/null; }
wait_for 150 exited || fail "quibo did not end after Alt+Q"
status=0
wait "$quibo_pid" || status=$?
quibo_pid=""
cat "$work/quibo.log"
[ "$status" -eq 0 ] || fail "exit status $status"
echo "quibo came up ${expected_w}x${expected_h} at ($expected_x, $expected_y), was dragged to ($moved_x, $moved_y), made iconic and ended with status 0"
