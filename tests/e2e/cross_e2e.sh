#!/usr/bin/env bash
# A program built for another processor, run through its emulator on a
# private X display: it starts minimized, shows on activation, 7 / 2 = by
# mouse shows 3.5 (copied from the display), and its menu command, clicked,
# ends it with 0.
# Usage: cross_e2e.sh RUNNER PATH_TO_PIRWEN   (RUNNER: for example scripts/arm64-run)
set -Eeuo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/x11-session.sh"
runner=$1 program=$2

work=$(mktemp -d)
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/stderr" ] && sed 's/^/program: /' "$work/stderr" >&2
  exit 1
}
trap 'fail "line $LINENO: $BASH_COMMAND"' ERR
trap 'kill "${pid:-}" 2>/dev/null || true; stop_private_display; rm -rf "$work"' EXIT
start_private_display
start_window_manager

# The runner execs the emulator, which runs the program in its own process.
"$runner" "$program" 2>>"$work/stderr" &
pid=$!
wait_until 60 top_level_window "$pid" || fail "no top-level window"
window=$(top_level_window "$pid")
[ "$(window_state "$window")" = Iconic ] || fail "not started minimized: $(window_state "$window")"
xdotool windowactivate "$window"
wait_until 30 sh -c "xprop -id $window WM_STATE | grep -q 'state: Normal'" || fail "not shown on activation"
wait_until 30 sh -c "[ \"\$(xdotool getactivewindow)\" = $window ]" || fail "not active"

client_height=305  # the area below the menu bar, fixed by the window
# click LEFT TOP WIDTH HEIGHT: clicks the middle of a rectangle in client coordinates.
click() { click_below_menu_bar "$window" "$client_height" "$@"; }
clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }

click 16 209 33 33   # 7
click 136 129 33 33  # /
click 56 129 33 33   # 2
click 176 209 33 73  # =
click 14 36 193 32   # into the display
xdotool key ctrl+a ctrl+c
wait_until 20 clipboard_is 3.5 || fail "display shows '$(xclip -o -selection clipboard 2>/dev/null)', not 3.5"

# The menu command, the one item of the menu bar above the client area.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --sync $((X + 20)) $((Y + (HEIGHT - client_height) / 2)) click 1
status=0
wait_until 30 sh -c "! kill -0 $pid 2>/dev/null" || fail "the menu command did not end the program"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status after the menu command"
echo "7 / 2 = showed 3.5; the menu command ended the program with 0"
