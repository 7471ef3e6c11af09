#!/usr/bin/env bash
# The real program on a private X display under a window manager with a
# taskbar: minimized start, taskbar text, the focus ring, keys, the spoken
# result, the error box and its taskbar entries, closing.
# Usage: window_e2e.sh PATH_TO_PIRWEN
set -Eeuo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/x11-session.sh"

work=$(mktemp -d)
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/wm.log" ] && sed 's/^/window manager: /' "$work/wm.log" >&2
  [ -s "$work/stderr" ] && sed 's/^/program: /' "$work/stderr" >&2
  exit 1
}
trap 'fail "line $LINENO: $BASH_COMMAND"' ERR
trap 'kill "${listener:-}" 2>/dev/null || true; stop_accessibility_bus; stop_private_display; rm -rf "$work"' EXIT
start_private_display
WM_LOG=$work/wm.log start_window_manager

start_accessibility_bus "$work" || fail "no accessibility bus"
/usr/bin/python3 "$root/tests/e2e/atspi_listen.py" 60 blank ' 1' ' 12' plus 3 15 >"$work/spoken.log" 2>&1 &
listener=$!
wait_until 20 grep -q READY "$work/spoken.log" || fail "the accessibility listener did not start: $(cat "$work/spoken.log")"

# A copy, not a link: the title follows the real file's name.
cp "$1" "$work/my.tool"
# launch [PROGRAM]: starts the copy, or PROGRAM, and waits until its
# top-level window is managed.
launch() {
  "${1:-$work/my.tool}" 2>>"$work/stderr" &
  pid=$!
  wait_until 20 top_level_window "$pid" || fail "no top-level window"
  window=$(top_level_window "$pid")
}
# expect_exit CODE WHEN: waits for the program to end with CODE.
expect_exit() {
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq "$1" ] || fail "exit code $status $2"
}

launch

[ "$(window_state "$window")" = Iconic ] || fail "not started minimized: $(window_state "$window")"
[ "$(text_property "$window" _NET_WM_ICON_NAME)" = my ] || fail "taskbar text: $(text_property "$window" _NET_WM_ICON_NAME)"
[ "$(text_property "$window" _NET_WM_NAME)" = Pirwen ] || fail "caption: $(text_property "$window" _NET_WM_NAME)"
wait_until 10 sh -c "xprop -id $window _NET_WM_ICON | grep -q Icon" || fail "no icon: $(xprop -id $window _NET_WM_ICON | head -c 200)"

xdotool windowactivate "$window"
wait_until 20 sh -c "xprop -id $window WM_STATE | grep -q 'state: Normal'" || fail "not shown on activation"
wait_until 20 sh -c "[ \"\$(xdotool getactivewindow)\" = $window ]" || fail "not active"

# The focus ring shows on "1" from the first activation: the window looks
# exactly as it does once the focus has come back to "1" by keyboard, and
# not as it does with the focus on "2".
screenshot() { import -window "$window" rgba:- 2>/dev/null | md5sum | cut -d' ' -f1; }
looks_like() { [ "$(screenshot)" = "$1" ]; }
looks_unlike() { [ "$(screenshot)" != "$1" ]; }
# settled_look: the window's look once it is painted and settled.
settled_look() {
  local shot
  shot=$(screenshot)
  until looks_like "$shot"; do shot=$(screenshot); done
  echo "$shot"
}
at_activation=$(settled_look)
xdotool key Tab
wait_until 10 looks_unlike "$at_activation" || fail "Tab changed nothing on screen"
xdotool key shift+Tab
wait_until 10 looks_like "$at_activation" || fail "no focus ring on 1 at activation"

client_height=305  # the area below the menu bar, fixed by the window
# click LEFT TOP WIDTH HEIGHT: clicks the middle of a control given in client coordinates.
click() { click_below_menu_bar "$window" "$client_height" "$@"; }
key_clear() { click 16 89 73 33; }
key_1() { click 16 129 33 33; }
key_2() { click 56 129 33 33; }
key_3() { click 96 129 33 33; }
key_5() { click 56 169 33 33; }
key_0() { click 16 249 73 33; }
key_equals() { click 176 209 33 73; }
key_divide() { click 136 129 33 33; }
key_add() { click 136 249 33 33; }
clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }

key_clear; key_1; key_2; key_add; key_3; key_equals
click 14 36 193 32          # into the display
xdotool key ctrl+a ctrl+c
wait_until 10 clipboard_is 15 || fail "display shows '$(xclip -o -selection clipboard 2>/dev/null)', not 15"
# Every key was confirmed, in words, on the focused key: clear as "blank",
# "+" as "plus", the others by the display's text, 15 when "=" showed it.
status=0
wait "$listener" || status=$?
[ "$status" -eq 0 ] || fail "no spoken result on the focused key: $(cat "$work/spoken.log")"

key_5; key_divide; key_0; key_equals
# The box: a visible window of the program, other than the main one, titled "my".
error_box() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$w" != "$window" ] && [ "$(text_property "$w" _NET_WM_NAME)" = my ] && { echo "$w"; return 0; }
  done
  return 1
}
wait_until 20 error_box || fail "no error box titled 'my'"
box=$(error_box)
wait_until 20 sh -c "[ \"\$(xdotool getactivewindow)\" = $box ]" || fail "error box not active"
# The program's taskbar entries while the box is up: its windows in the
# window manager's client list without the skip-taskbar state.
taskbar_entries() {
  local w count=0
  for w in $(xprop -root _NET_CLIENT_LIST | sed 's/.*# //; s/,/ /g'); do
    xprop -id "$w" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$" || continue
    xprop -id "$w" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SKIP_TASKBAR || count=$((count + 1))
  done
  echo "$count"
}
[ "$(taskbar_entries)" = 1 ] || fail "$(taskbar_entries) taskbar entries while the box is up"
xdotool key ctrl+c           # the box copies its whole message
wait_until 10 clipboard_is "Floating point division by zero." || fail "box text: $(xclip -o -selection clipboard)"
xdotool key Return
box_gone() { ! error_box; }
wait_until 20 box_gone || fail "box not dismissed"

wmctrl -i -c "$window"      # the window manager's close, as the close box and taskbar entry do
expect_exit 0 "after closing"

launch                      # closed from its taskbar entry before the window was ever shown
wmctrl -i -c "$window"
expect_exit 0 "after closing the minimized program"

# A tap of Alt opens the menu bar on its command, and Escape leaves it; so
# also while a screen reader's key listener answers each key late, as a busy
# one does: the toolkit then delivers copies of the keys after the real ones.
/usr/bin/python3 "$root/tests/e2e/atspi_slow_keys.py" 0.3 >"$work/keys.log" 2>&1 &
listener=$!
wait_until 20 grep -q READY "$work/keys.log" || fail "the key listener did not start: $(cat "$work/keys.log")"
launch
xdotool windowactivate "$window"
wait_until 20 sh -c "[ \"\$(xdotool getactivewindow)\" = $window ]" || fail "not active"
shot=$(settled_look)
menu_open() { /usr/bin/python3 "$root/tests/e2e/atspi_menu_focus.py" "$pid"; }
for tap in 1 2 3; do
  xdotool key alt
  wait_until 10 menu_open || fail "tap $tap of Alt did not open the menu bar"
  sleep 1.5  # the copies of the keys arrive
  menu_open || fail "the menu bar closed by itself after tap $tap of Alt"
  looks_unlike "$shot" || fail "the open menu bar does not show on screen"
  xdotool key Escape
  wait_until 10 looks_like "$shot" || fail "Escape did not leave the menu bar"
done
kill "$listener"
wmctrl -i -c "$window"
expect_exit 0 "after closing with the key listener"

# Docks match the window to its desktop entry: the class part of WM_CLASS is
# the entry's StartupWMClass, whether the program is started by its name or
# by the lower-case link. Each run ends the session by signal.
entry_class=$(sed -n 's/^StartupWMClass=//p' "$root/packaging/org.pirwen.Pirwen.desktop")
mkdir "$work/bin"
cp "$1" "$work/bin/Pirwen"
ln -s Pirwen "$work/bin/pirwen"
for name in Pirwen pirwen; do
  launch "$work/bin/$name"
  class=$(xprop -id "$window" WM_CLASS | sed -n 's/^[^=]*= "[^"]*", "\([^"]*\)"$/\1/p')
  [ -n "$entry_class" ] && [ "$class" = "$entry_class" ] ||
    fail "started as $name: WM_CLASS $(xprop -id "$window" WM_CLASS), StartupWMClass '$entry_class'"
  kill -TERM "$pid"
  expect_exit 0 "after SIGTERM"
done

# Every text query a screen reader makes of the display answers within a
# second, right; the program still ends by SIGTERM, or the test ends it.
launch
/usr/bin/python3 "$root/tests/e2e/atspi_text.py" "$pid" >"$work/text.log" 2>&1 ||
  { kill -KILL "$pid" 2>/dev/null; fail "text queries: $(tail -5 "$work/text.log")"; }
kill -TERM "$pid"
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until 10 ended || { kill -KILL "$pid"; fail "the program did not end on SIGTERM after the text queries"; }
expect_exit 0 "after the text queries"

# Without any display: the start-up failure text on stderr and exit code 1.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$work/my.tool" 2>"$work/nodisplay" || status=$?
[ "$status" -eq 1 ] || fail "exit code $status without a display"
grep -q '^Exception Exception in module my.tool at 0000000000000000\.$' "$work/nodisplay" || fail "$(cat "$work/nodisplay")"
echo "window end-to-end: 1 passed, 0 failed"
