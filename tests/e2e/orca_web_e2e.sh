#!/usr/bin/env bash
# The web page with the real screen reader: Orca and Debian's Chromium
# (with its renderer's accessibility on) on a private display, the site
# served from its unpacked zip on 127.0.0.1. What Orca spoke is read from
# its debug log. Keys are reached by Tab and Shift+Tab and pressed by Space,
# as a blind user does.
# Usage: orca_web_e2e.sh PATH_TO_Pirwen-<version>-web.zip
set -Eeuo pipefail
# Orca reads a page aloud when it has loaded ("say all"), moving its caret,
# from which Tab would then start; the page's own focus is what this test
# follows.
export ORCA_SETTINGS='"sayAllOnLoad": false, "caretNavigationEnabled": false, "structuralNavigationEnabled": false'
source "$(dirname "$0")/orca_session.sh"

python3 -m zipfile -e "$1" "$work/site"
node "$root/scripts/serve-site.mjs" "$work/site" 0 >"$work/server.out" 2>>"$work/stderr" &
server=$!
trap 'kill "$server" 2>/dev/null; cleanup' EXIT
wait_until 20 grep -q http "$work/server.out" || fail "the server did not start"
at=$(mark)
/usr/lib/chromium/chromium --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --force-renderer-accessibility --user-data-dir="$work/profile" \
  --window-size=400,500 "$(head -1 "$work/server.out")" >/dev/null 2>>"$work/stderr" &
pid=$!
loaded() { grep -qxF "Finished loading Pirwen." <<<"$(spoken_since "$at")"; }
wait_until 60 loaded || fail "the page's loading was not spoken: $(spoken_since "$at" | tr '\n' '|')"
sleep 1  # the rest of the page's presentation

# The controls' names in tab order; the focus starts on "1".
ORDER=(1 2 3 4 5 6 7 8 9 0 "decimal point" equals divide multiply subtract add display clear
       "1/x, reciprocal" "x2, square" "x½, square root" percent "plus or minus")
current=0
FOCUS_NO_WRAP=1
DISPLAY_ROLE=entry

press 1
focus 8; press 18
focus divide; press "divided by"
focus display; xdotool type 4; sleep 0.5
focus "x2, square"; press 16
focus "plus or minus"; press -16

# The error box speaks its message, and the focus goes back to the key.
# (Orca 43 presents a page's alert dialog three times within a tenth of a
# second, each presentation cutting the one before short; the desktop
# window's box is spoken once.)
focus divide; press "divided by"
focus display; xdotool type 0; sleep 0.5
focus equals
press_for_box "Floating point division by zero."
at=$(mark)
xdotool key Return
sleep 1
# Orca does not speak the focus's return to "=" (Chromium moves it back to
# the element it left); that it is there shows in the Tabs to "clear", which
# count from "=". Nothing is spoken again from behind the box.
[ -z "$(spoken_since "$at")" ] || fail "after the box: $(spoken_since "$at" | tr '\n' '|')"

# The same words twice are spoken twice.
focus clear; press blank; press blank
echo "Orca and Chromium end-to-end: 1 passed, 0 failed"
