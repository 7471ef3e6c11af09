#!/usr/bin/env bash
# The Windows program at 144 dpi, under Wine in a fresh prefix of this test's
# own whose LogPixels is 144, on a private X display under icewm. There "0"
# measures 20 px in the window's own font, and the layout follows it: every
# edge times 20/13, each font's points times 20/13 rendered at 144 dpi, and
# scroll bars from the start, as the window keeps its outer size. Judged from
# the screen: where the display is drawn, where the keys answer clicks, how
# tall the display's digits are, and that the window scrolls.
# Usage: windows_dpi_e2e.sh PATH_TO_Pirwen.exe
set -Eeuo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/x11-session.sh"
source "$root/scripts/wine-prefix.sh"
program=$(realpath "$1")

work=$(mktemp -d)
fail() {
  echo "FAIL: $*" >&2
  [ -n "${PIRWEN_E2E_SHOT:-}" ] && import -window root "$PIRWEN_E2E_SHOT" 2>/dev/null
  exit 1
}
trap 'fail "line $LINENO: $BASH_COMMAND"' ERR
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; stop_private_display; rm -rf "$work"' EXIT
start_private_display
start_window_manager
new_wine_prefix "$work/prefix" >/dev/null 2>&1
"$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
"$WINE" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
  /t REG_DWORD /d 144 /f >/dev/null 2>&1
restart_wine_session  # on this display, with the new dpi

"$WINE" "$program" 2>/dev/null &
pid=$!
wait_until 60 only_taskbar_window || fail "no taskbar entry"
app=$(only_taskbar_window)
xdotool windowactivate "$app"
# The main window: "Pirwen", as the application window (the taskbar entry) is.
main_window() {
  local w
  for w in $(client_windows); do [ "$w" != "$app" ] && [ "$(window_name "$w")" = Pirwen ] && echo "$w"; done
  return 0
}
has_main_window() { [ -n "$(main_window)" ]; }
wait_until 30 has_main_window || fail "no main window after activation"
main=$(main_window)

# The client area's place, from the display's sunken edge (horizontal_edge).
# At 144 dpi the display's left and top edges are at client (22, 55).
locate_client() {
  local X Y WIDTH HEIGHT SCREEN
  read -r client_x client_y < <(client_origin "$main" 22 55) || return 1
  eval "$(xdotool getwindowgeometry --shell "$main")"
  right=$((X + WIDTH))
}
wait_until 20 locate_client || fail "the display's edge is not on screen"

# The keys answer at their scaled places (left, top, width, height):
# "1" (25, 198, 50, 51), "2" (86, 198, 51, 51), "±" (148, 137, 50, 51).
click() { xdotool mousemove --sync $((client_x + $1 + $3 / 2)) $((client_y + $2 + $4 / 2)) click 1; }
click 25 198 50 51
click 86 198 51 51
click 148 137 50 51
clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
click 22 55 100 20          # into the display
xdotool key End shift+Home ctrl+c
wait_until 10 clipboard_is -12 || fail "1 2 ± clicked at their scaled places shows '$(xclip -o -selection clipboard || true)'"

# The display's font is 25 pt at 144 dpi, 50 px: its "-12", no longer
# selected, stands about 35 px tall (at 96 dpi, unscaled, about 15).
xdotool key End
ink=$(import -window root -depth 8 -crop "180x60+$((client_x + 26))+$((client_y + 58))" txt:- 2>/dev/null | awk -F'[:,() ]+' '
  NR > 1 && $3 < 100 && $4 < 100 && $5 < 100 { dark[$2]++ }
  END { for (y in dark) if (dark[y] >= 3) { if (top == "" || y + 0 < top) top = y + 0; if (y + 0 > bottom) bottom = y + 0 }
        print (top == "" ? 0 : bottom - top + 1) }')  # rows with 3 or more dark pixels: not the caret
[ "$ink" -ge 30 ] && [ "$ink" -le 42 ] || fail "the display's digits are $ink px tall"
echo "the display's digits: $ink px"

# The controls' extent (322 x 434) exceeds the unchanged outer size: the
# vertical bar is there from the start, and paging down moves the display up.
xdotool mousemove --sync $((right - 8)) $((client_y + 150)) click 1
moved() { locate_client && [ "$client_y" -lt "$1" ]; }
before=$client_y
wait_until 10 moved "$before" || { ! locate_client || fail "paging down did not scroll the window"; }

xdotool key alt+F4
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until 60 ended || fail "the program did not end on Alt+F4"
echo "windows 144-dpi end-to-end: 1 passed, 0 failed"
