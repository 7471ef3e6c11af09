#!/usr/bin/env bash
# The real program with the real screen reader: Orca, speaking through
# speech-dispatcher, on a private display and accessibility bus, with a
# preferences folder of its own (key echo off). What Orca spoke is read from
# its debug log. Keys are reached by Tab and pressed by Space, as a blind
# user does.
# Usage: orca_e2e.sh PATH_TO_PIRWEN
set -Eeuo pipefail
source "$(dirname "$0")/orca_session.sh"

cp "$1" "$work/pirwen"
"$work/pirwen" 2>>"$work/stderr" &
pid=$!
wait_until 20 top_level_window "$pid" || fail "no top-level window"
window=$(top_level_window "$pid")
at=$(mark)
xdotool windowactivate "$window"
frame_spoken() { grep -qxF "Pirwen frame." <<<"$(spoken_since "$at")"; }
wait_until 20 frame_spoken || fail "the window's activation was not spoken"

# The keys' and the display's names in tab order; the focus starts on "one".
ORDER=(one two three four five six seven eight nine zero "decimal point" equals divide multiply subtract add
       display clear reciprocal square "square root" percent "plus or minus")
current=0

focus seven; press 7
focus divide; press "divided by"
focus two; press 2
focus equals; press 3.5 2
display_reads 3.5
focus clear; press blank
focus one; press " 1"   # a number typed shows its sign's place
display_reads 1
focus clear; press blank
focus one; press " 1"
focus divide; press "divided by"
focus seven; press 7
focus equals; press 0.142857142857143 2
display_reads 0.142857142857143
focus add; press plus

# 1 / 0 =: the error box speaks its message once.
focus clear; press blank
focus one; press " 1"
focus divide; press "divided by"
focus zero; press 0
focus equals
message="Floating point division by zero."
press_for_box "$message"
[ "$(spoken_since "$box_at" | grep -oF "$message" | wc -l)" -eq 1 ] ||
  fail "the error was spoken as: $(spoken_since "$box_at" | tr '\n' '|')"
at=$(mark)
xdotool key Return
wait_until 10 sh -c "[ \"\$(xdotool getactivewindow)\" = $window ]" || fail "the box did not close"
back_on_equals() { grep -qxF "equals push button." <<<"$(spoken_since "$at")"; }
wait_until 10 back_on_equals || fail "the focus's return to '=' was not spoken: $(spoken_since "$at" | tr '\n' '|')"

# The menu command is spoken as "Close", and closes the program. One tap of
# Alt opens the menu bar. On a busy machine the toolkit holds each key until
# Orca has seen it (it logs keyEventError when Orca answers late), so the
# wait is long.
sleep 0.5
at=$(mark)
close_spoken() { grep -q "^Close" <<<"$(spoken_since "$at")"; }
xdotool key alt
wait_until 20 close_spoken || fail "the menu command was spoken as: $(spoken_since "$at" | tr '\n' '|')"
xdotool key Return
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until 20 ended || fail "the menu command did not end the program"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after the menu command"
echo "Orca end-to-end: 1 passed, 0 failed"
