#!/usr/bin/env bash
# The real program in a real X server, from a folder named by the byte 0xFF
# and started from elsewhere with options that Qt would act on: it comes up
# three quarters of the screen in size, centred; the first Enter and Space
# click nothing; Alt with a letter types nothing in the prompt; the entry
# added lands in quibo.vmb beside the program; a drag on its background moves
# it by the pointer's travel; its minimise button makes it iconic; and Alt+Q
# ends it with exit status 0. Then, with the phone book cut short, the
# console window shows the fatal error and the pause, and Enter ends the
# program with status 1; with an empty file, the error box comes up and the
# program ends with status 0.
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

# The program's folder has a name that is no UTF-8. The program is started
# from another folder, so its phone book can only land beside it by its own
# path; its standard output is a file, as from a desktop it is no terminal.
folder="$work/"$'\xff'
mkdir "$folder" "$work/elsewhere"
cp "$program" "$folder/quibo"
book="$folder/quibo.vmb"
export QT_QPA_PLATFORM=xcb
[ -n "$suppressions" ] && export LSAN_OPTIONS="suppressions=$suppressions"
start() {
  (cd "$work/elsewhere" && exec "$folder/quibo" "$@") >"$work/out.txt" 2>"$work/quibo.log" &
  quibo_pid=$!
}
exited() { ! kill -0 "$quibo_pid" 2>/dev/null; }
# Waits for the program to end and checks its exit status.
ends_with() {
  wait_for 150 exited || fail "quibo did not end"
  local status=0
  wait "$quibo_pid" || status=$?
  quibo_pid=""
  [ "$status" -eq "$1" ] || { cat "$work/quibo.log" >&2; fail "exit status $status, expected $1"; }
}
visible() { xdotool search --onlyvisible --name "$1" | head -n 1; }
shown() { [ -n "$(visible "$1")" ]; }

start -qwindowgeometry 200x100+5+5 -reverse -style windows
window=""
find_window() { window=$(visible '^quibo phonebook utility$'); [ -n "$window" ]; }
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

# There is no window manager here to iconify the window, so it stays
# viewable; what the X server does hold is the program's word to any window
# manager: the window's WM_HINTS turn to the iconic state.
iconic() { xprop -id "$window" WM_HINTS | grep -q "Iconic State"; }

# The user's first keys. Keys are handled in order, so once the prompt that
# Alt+A opens is up, Enter and Space have been handled too.
xdotool key Return space alt+a
wait_for 100 shown '^prompt$' || fail "Alt+A did not open the prompt"
! iconic || fail "the first Enter or Space minimised the window"

# Alt+P types nothing in either field of the prompt, which has no mnemonics.
xdotool type An
xdotool key alt+p
xdotool type n
xdotool key Tab
xdotool type 1
xdotool key alt+p Return
wait_for 100 eval '! shown "^prompt$"' || fail "the prompt did not close"
# The focus is back on the list: Enter clicks nothing there either. Alt+U
# asks its question once Enter has been handled; Escape answers No.
xdotool key Return alt+u
wait_for 100 shown '^purge$' || fail "Alt+U did not ask to purge"
! shown '^prompt$' || fail "Enter after the prompt opened it again"
xdotool key Escape
wait_for 100 eval '! shown "^purge$"' || fail "the purge question did not close"
! iconic || fail "Enter after the prompt minimised the window"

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

# The minimise button.
client_w=$((expected_w - 2 * border))
xdotool mousemove $((moved_x + border + client_w - 5)) $((moved_y + border + 5)) click 1
wait_for 50 iconic || fail "the minimise button did not make the window iconic: $(xprop -id "$window" WM_HINTS)"
wait_for 10 window_at "$moved_x" "$moved_y" || fail "minimising moved the window to ($X, $Y)"

xdotool key alt+q
ends_with 0
[ ! -s "$work/out.txt" ] || fail "standard output got: $(cat "$work/out.txt")"

# The phone book is beside the program and holds "Ann" and "1" exactly: the
# encoded texts, a sequence tag, the length and each code plus 9.
[ -f "$book" ] || fail "no quibo.vmb beside the program: $(ls -A "$folder")"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "files in the working folder: $(ls -A "$work/elsewhere")"
bytes=$(od -An -tx1 -v "$book" | tr -d ' \n')
[[ $bytes == *fe034a7777* ]] || fail "the name is not \"Ann\": $bytes"
[[ $bytes == *fe013a* ]] || fail "the number is not \"1\": $bytes"

# Cut short, as a copy broken off can leave it: the header, the directory
# and the table's blocks are left, the record is not.
truncate -s 449 "$book"
start
console=""
find_console() { console=$(visible 'quibo$'); [ -n "$console" ]; }
wait_for 300 find_console || { cat "$work/quibo.log" >&2; fail "the console window did not appear"; }
expected="$work/expected.txt"
printf 'Fatal Database Error: seek to position 4294967295 failed!\n\n\n\nPress Enter...\n' >"$expected"
wait_for 50 cmp -s "$expected" "$work/out.txt" || fail "standard output got: $(od -c "$work/out.txt")"
# What the console shows, selected with the mouse as a user would copy it.
console_shows() {
  eval "$(xdotool getwindowgeometry --shell "$console")"
  xdotool mousemove $((X + 3)) $((Y + 3)) mousedown 1 mousemove $((X + WIDTH - 20)) $((Y + HEIGHT - 20)) mouseup 1
  timeout 5 xclip -o -selection primary >"$work/console.txt" && cmp -s "$expected" "$work/console.txt"
}
wait_for 50 console_shows || fail "the console shows: $(od -c "$work/console.txt")"
# Other keys leave the pause; Enter ends it.
xdotool key x space
sleep 2
! exited || fail "the program ended before Enter"
xdotool key Return
ends_with 1

# An empty file: the error box, whose OK ends the run with status 0.
: >"$book"
start
wait_for 300 shown '^Error$' || { cat "$work/quibo.log" >&2; fail "no error box for an empty file"; }
xdotool key Return
ends_with 0

echo "quibo came up ${expected_w}x${expected_h} at ($expected_x, $expected_y) despite Qt's options," \
  "ignored Enter, Space and Alt+P, kept its entry beside itself in a folder named by 0xFF," \
  "was dragged, made iconic and ended with status 0; showed a fatal error in its console until" \
  "Enter (status 1), and an empty file in the error box (status 0)"
