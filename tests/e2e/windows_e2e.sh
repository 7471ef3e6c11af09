#!/usr/bin/env bash
# The real Pirwen.exe under Wine, on a private X display under icewm: the
# minimized start as one taskbar entry, the window at its place, keys from the
# keyboard, the error box, the maximized start, the separator of the locale,
# and every way of ending, the log-off included.
# Usage: WINEPREFIX=... windows_e2e.sh PATH_TO_Pirwen.exe PATH_TO_system_metrics.exe
#   (see scripts/wine-prefix.sh)
set -Eeuo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/x11-session.sh"
[ -n "${WINEPREFIX:-}" ] || { echo "FAIL: WINEPREFIX is not set" >&2; exit 1; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

work=$(mktemp -d)
fail() {
  echo "FAIL: $*" >&2
  [ -n "${PIRWEN_E2E_SHOT:-}" ] && import -window root "$PIRWEN_E2E_SHOT" 2>/dev/null
  [ -s "$work/wm.log" ] && sed 's/^/window manager: /' "$work/wm.log" >&2
  [ -s "$work/stderr" ] && grep -v fixme "$work/stderr" | sed 's/^/program: /' >&2
  exit 1
}
trap 'fail "line $LINENO: $BASH_COMMAND"' ERR
# Ends this prefix's Wine session, and with it every program the test started.
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; stop_private_display; rm -rf "$work"' EXIT
start_private_display
WM_LOG=$work/wm.log start_window_manager

source "$root/scripts/wine-prefix.sh"
restart_wine_session  # on this display

metrics=$(realpath "$2")
# A copy, not a link: the title follows the real file's name.
cp "$1" "$work/my.tool.exe"
cd "$work"

# launch [ENV=VALUE...]: starts the copy and waits for its taskbar entry.
launch() {
  env "$@" "$WINE" my.tool.exe 2>>"$work/stderr" &
  pid=$!
  wait_until 60 only_taskbar_window || fail "no taskbar entry: $(taskbar_windows)"
  app=$(only_taskbar_window)
}
# expect_exit CODE WHEN: waits, up to 60 s, for the program to end with CODE.
expect_exit() {
  local status=0
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  wait_until 60 ended || fail "the program did not end $2"
  wait "$pid" || status=$?
  [ "$status" -eq "$1" ] || fail "exit code $status $2"
}
window_named() {
  local w
  for w in $(client_windows); do [ "$(window_name "$w")" = "$1" ] && { echo "$w"; return 0; }; done
  return 1
}
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$(($1))" ]; }
# show: activates the taskbar entry and waits until the main window has the keyboard.
show() {
  xdotool windowactivate "$app"
  wait_until 20 window_named Pirwen || fail "no main window after activation"
  main=$(window_named Pirwen)
  wait_until 20 is_active "$main" || fail "the main window is not active"
}
# press N KEY: KEY N times; the keys are reached through the tab order:
# 1 2 3 4 5 6 7 8 9 0 . = / * - + display clear 1/x x2 x½ % ±
press() { xdotool key --delay 20 --repeat "$1" "$2"; }
clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
# display_is TEXT: from the focused control at tab position FROM, into the
# display (position 16) and its text copied.
display_is() {
  press $((16 - $2)) Tab
  xdotool key ctrl+c
  wait_until 10 clipboard_is "$1" || fail "display shows '$(xclip -o -selection clipboard 2>/dev/null)', not $1"
}

# --- Start: one iconic entry titled "my"; activation shows "Pirwen" at its place.
launch WINEDEBUG=trace+msgbox
[ "$(window_name "$app")" = my ] || fail "taskbar entry titled '$(window_name "$app")'"
[ "$(window_state "$app")" = Iconic ] || fail "not started minimized: $(window_state "$app")"
show
eval "$(xdotool getwindowgeometry --shell "$main")"
# The window's outer corner is at (337, 164); its client area lies inside the
# frame and caption, which the window manager draws.
[ "$X" -ge 337 ] && [ "$X" -le 347 ] && [ "$Y" -ge 164 ] && [ "$Y" -le 200 ] || fail "main window at $X,$Y"
[ "$(taskbar_windows)" = "$app" ] || fail "taskbar entries after activation: $(taskbar_windows)"

# --- 1 2 + 3 = shows 15: the focus starts on "1"; Enter and Space press the
# focused key, Right moves to the next one; a character typed on a key and
# Escape press nothing (either would spoil the sum).
xdotool key x
xdotool key Escape
xdotool key Return          # 1
xdotool key Right Return    # 2
press 14 Tab; xdotool key Return     # +
press 13 shift+Tab; xdotool key space   # 3
press 9 Tab; xdotool key Return      # =
display_is 15 11

# --- 5 / 0 = brings up the box; Return closes it.
xdotool key 5               # typed into the display, all of whose text was selected
press 4 shift+Tab; xdotool key Return   # /
press 3 shift+Tab; xdotool key Return   # 0
press 2 Tab; xdotool key Return         # =
box_up() {
  local w
  for w in $(client_windows); do [ "$w" != "$app" ] && [ "$(window_name "$w")" = my ] && { echo "$w"; return 0; }; done
  return 1
}
wait_until 20 box_up || fail "no error box titled 'my'"
box=$(box_up)
wait_until 20 is_active "$box" || fail "the error box is not active"
grep -q "MSGBOX_OnInit L\"Floating point division by zero.\"" "$work/stderr" || fail "box text: $(grep MSGBOX "$work/stderr")"
# The stop icon: red in the box's picture.
red=$(import -window "$box" -depth 8 txt:- 2>/dev/null |
  awk -F'[(),]' 'NR > 1 && $2 > 180 && $3 < 90 && $4 < 90 {n++} END {print n + 0}')
[ "$red" -gt 40 ] || fail "no stop icon in the box ($red red pixels)"
[ "$(taskbar_windows)" = "$app" ] || fail "taskbar entries while the box is up: $(taskbar_windows)"
# While the box is up, the taskbar entry's Close and a click on the main
# window's "1" change nothing: the box stays up and active, the program runs.
wmctrl -i -c "$app"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --sync $((X + 32)) $((Y + 19 + 145)) click 1   # "1", below the 19-px menu bar
box_stays() { box_up >/dev/null && is_active "$box" && kill -0 "$pid"; }
for _ in 1 2 3 4 5; do box_stays || fail "the box did not stay up, active, with the program running"; sleep 0.2; done
xdotool key Return
box_gone() { ! box_up; }
wait_until 20 box_gone || fail "the box was not closed by Return"
wait_until 20 is_active "$main" || fail "the main window is not active again"
display_is 0 11             # the focus is back on "=", the display unchanged

# --- 3,000 letters pasted into the display, then "±": the box shows the
# message's start and end, fits the screen and is painted.
a() { head -c "$1" /dev/zero | tr '\0' a; }  # N letters
a 3000 | xclip -loops 1 -selection clipboard
xdotool key ctrl+a ctrl+v  # the focus is on the display
press 6 Tab; xdotool key Return         # ±
wait_until 20 box_up || fail "no error box for the long message"
box=$(box_up)
wait_until 20 is_active "$box" || fail "the long message's box is not active"
# The start and the end around an ellipsis, a break opportunity in each long
# run (Wine's trace writes U+2026 and U+200B as \2026 and \200b).
shortened="'$(a 59)\\200b$(a 60) \\2026 $(a 60)\\200b$(a 22)' is not a valid floating point value."
grep -qF "MSGBOX_OnInit L\"$shortened\"" "$work/stderr" ||
  fail "long box text: $(grep MSGBOX "$work/stderr" | tail -1 | cut -c1-400)"
eval "$(xdotool getdisplaygeometry --shell)"
read -r X Y W H < <(xwininfo -id "$box" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
  /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + W)) -le "$WIDTH" ] && [ $((Y + H)) -le "$HEIGHT" ] ||
  fail "the long message's box at $X,$Y, $W x $H, on a $WIDTH x $HEIGHT screen"
# Painted: the letters are dark pixels, many rows of them.
dark=$(import -window "$box" -depth 8 txt:- 2>/dev/null |
  awk -F'[(),]' 'NR > 1 && $2 < 80 && $3 < 80 && $4 < 80 {n++} END {print n + 0}')
[ "$dark" -gt 2000 ] || fail "the long message's box is not painted ($dark dark pixels)"
${PIRWEN_E2E_BOX_SHOT:+import -window "$box" "$PIRWEN_E2E_BOX_SHOT"}
xdotool key Return
wait_until 20 box_gone || fail "the long message's box was not closed by Return"

# --- By mouse: keys clicked at the centres where they are drawn. The client
# area's place comes from the screen: the display's sunken edge is the first
# horizontal line of one colour over 150 px (no key is that wide) other than
# the background and white; it is drawn at client (14, 36).
wait_until 20 is_active "$main" || fail "the main window is not active after the long message"
locate_client() {
  local X Y WIDTH HEIGHT SCREEN
  read -r client_x client_y < <(client_origin "$main" 14 36) || return 1
  eval "$(xdotool getwindowgeometry --shell "$main")"
  window_y=$Y
}
wait_until 20 locate_client || fail "the display's edge is not on screen"
# The controls in client pixels: left, top, width, height.
declare -A at=([1]="16 129 33 33" [2]="56 129 33 33" [3]="96 129 33 33" [4]="16 169 33 33" [5]="56 169 33 33"
  [6]="96 169 33 33" [7]="16 209 33 33" [8]="56 209 33 33" [9]="96 209 33 33" [0]="16 249 73 33" [.]="96 249 33 33"
  [=]="176 209 33 73" [/]="136 129 33 33" [*]="136 169 33 33" [-]="136 209 33 33" [+]="136 249 33 33"
  [display]="14 36 193 32" [clear]="16 89 73 33" [1/x]="176 169 33 33" [x2]="176 89 33 33" [sqrt]="136 89 33 33"
  [%]="176 129 33 33" [neg]="96 89 33 33")
# click NAME...: each control clicked at the centre where it is drawn.
click() {
  local name left top width height
  for name in "$@"; do
    read -r left top width height <<<"${at[$name]}"
    xdotool mousemove --sync $((client_x + left + width / 2)) $((client_y + top + height / 2)) click 1
  done
}
# shows TEXT: the display, clicked and copied, holds TEXT.
shows() {
  printf 'none' | xclip -selection clipboard
  click display
  xdotool key End shift+Home ctrl+c
  wait_until 10 clipboard_is "$1" || fail "by mouse: the display shows '$(xclip -o -selection clipboard 2>/dev/null || true)', not '$1'"
}
click clear 1 2 + 3 =
shows 15
# Every other key, each result as the reference model gives it.
click clear 7 8 9 . 4 5 6 neg;  shows -789.456
click neg - 0 . 4 5 6 =;  shows 789
click x2;                 shows 622521
click sqrt;               shows 789
click 1/x;                shows 0.00126742712294043
click %;                  shows 1.26742712294043E-5
click '*' 6 =;            shows 7.60456273764258E-5
click clear;              shows ' '

# --- The menu command, clicked, ends the program with 0.
xdotool mousemove --sync $((client_x + 12)) $(((window_y + client_y) / 2)) click 1
expect_exit 0 "after the menu command"

# --- The taskbar entry's Close ends it with 0, also before the window was ever shown.
launch
wmctrl -i -c "$app"
expect_exit 0 "after the taskbar entry's Close"

# --- Alt+F4 ends it with 0.
launch
show
xdotool key alt+F4
expect_exit 0 "after Alt+F4"

# --- Scroll bars. With a client area of 133 x 164 inside both bars (reached
# by width first, by height first, or both at once), scrolled
# fully right and down, the controls' extent (209 x 282) ends at the client
# area's corner, whichever bar came first: the point 5 px from the left, 24 px
# above the bottom is on "0" (on "8" if the vertical range stops short), and
# the point 96 px from the left there lies between "+" and "=" (on "+" if the
# horizontal range stops short).
read -r bar_width bar_height < <("$WINE" "$metrics" 2>/dev/null | tr -d '\r')
for first in width height both; do
  launch
  show
  wait_until 20 locate_client || fail "the display's edge is not on screen"
  menu=$((client_y - window_y))
  width=$((133 + bar_width)) height=$((menu + 164 + bar_height))
  eval "$(xdotool getwindowgeometry --shell "$main" | sed 's/^/old_/')"
  sized() { eval "$(xdotool getwindowgeometry --shell "$main")"; [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]; }
  if [ "$first" = width ]; then
    xdotool windowsize "$main" "$width" "$old_HEIGHT"; wait_until 20 sized "$width" "$old_HEIGHT" || fail "not resized"
  elif [ "$first" = height ]; then
    xdotool windowsize "$main" "$old_WIDTH" "$height"; wait_until 20 sized "$old_WIDTH" "$height" || fail "not resized"
  fi
  xdotool windowsize "$main" "$width" "$height"
  wait_until 20 sized "$width" "$height" || fail "not resized to $width x $height"
  # Page down, then right, in the bars' tracks. (A pointer already in place
  # would keep "mousemove --sync" waiting: it moves once, then clicks.)
  xdotool mousemove --sync $((client_x + 133 + bar_width / 2)) $((client_y + 164 - bar_height - 4)) \
    click --repeat 10 --delay 50 1
  xdotool mousemove --sync $((client_x + 133 - bar_width - 4)) $((client_y + 164 + bar_height / 2)) \
    click --repeat 10 --delay 50 1
  xdotool key Return        # "1", which has the focus
  xdotool mousemove --sync $((client_x + 5)) $((client_y + 140)) click 1
  xdotool mousemove --sync $((client_x + 96)) $((client_y + 140)) click 1
  display_is 10 9 || fail "$first first: the display after 1 and the two clicks"
  xdotool key alt+F4
  expect_exit 0 "after the scroll bars' run"
done

# --- An ordinary start (start.exe asks for SW_SHOWNORMAL, as Explorer does)
# keeps the stored state: one iconic taskbar entry, no window shown.
"$WINE" start /wait my.tool.exe 2>>"$work/stderr" &
pid=$!
wait_until 60 only_taskbar_window || fail "no taskbar entry at an ordinary start: $(taskbar_windows)"
app=$(only_taskbar_window)
[ "$(window_state "$app")" = Iconic ] || fail "an ordinary start is not minimized: $(window_state "$app")"
! window_named Pirwen >/dev/null || fail "an ordinary start showed the main window"
wmctrl -i -c "$app"
expect_exit 0 "after an ordinary start"

# --- A start with the request to show maximized shows the window maximized at once.
"$WINE" start /wait /max my.tool.exe 2>>"$work/stderr" &
pid=$!
wait_until 30 window_named Pirwen || fail "no window at a maximized start"
main=$(window_named Pirwen)
wait_until 10 sh -c "xprop -id $main _NET_WM_STATE | grep -q MAXIMIZED_HORZ" ||
  fail "not maximized: $(xprop -id "$main" _NET_WM_STATE)"
wait_until 20 is_active "$main" || fail "the maximized window is not active"
xdotool key alt+F4
expect_exit 0 "after a maximized start"

# --- The locale's separator: 1 / 4 = shows 0,25 under LC_ALL=de_DE.UTF-8.
launch LC_ALL=de_DE.UTF-8
show
xdotool key Return          # 1
press 12 Tab; xdotool key Return     # /
press 9 shift+Tab; xdotool key Return   # 4
press 8 Tab; xdotool key Return      # =
display_is 0,25 11
xdotool key F10 Return      # the menu command, by keyboard
expect_exit 0 "after the locale's run, by the menu command"

# --- Where Wine's locales differ (LANG=en_US.UTF-8 LC_CTYPE=de_DE.UTF-8: the
# thread's and the user's locale are English, the system's German), the
# separator at start-up is the thread locale's: 1 / 4 = shows 0.25.
launch -u LC_ALL -u LC_MESSAGES -u LC_NUMERIC LANG=en_US.UTF-8 LC_CTYPE=de_DE.UTF-8
show
xdotool key Return          # 1
press 12 Tab; xdotool key Return     # /
press 9 shift+Tab; xdotool key Return   # 4
press 8 Tab; xdotool key Return      # =
display_is 0.25 11
xdotool key alt+F4
expect_exit 0 "after the run with differing locales"

# --- Log-off: the program ends through its own end-of-session path. wineboot
# ends any process that is still running with exit code 0 as well, so its
# trace must not show that it had to.
launch
show
WINEDEBUG=trace+wineboot "$WINE" wineboot --end-session >"$work/wineboot.log" 2>&1 || fail "wineboot --end-session failed"
expect_exit 0 "after the end of the session"
if grep -E "(terminating|killing) process" "$work/wineboot.log" >&2; then
  fail "wineboot had to end the program"
fi
echo "windows end-to-end: 1 passed, 0 failed"
