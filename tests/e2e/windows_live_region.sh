#!/usr/bin/env bash
# Runs the live-region check (tests/win/live_region_test.cpp) under Wine in a
# fresh prefix whose session has a display: Wine's windows need one, and the
# session that wineboot leaves has none.
# Usage: windows_live_region.sh PATH_TO_LIVE_REGION_TEST PATH_TO_PIRWEN
set -Eeuo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/x11-session.sh"
source "$root/scripts/wine-prefix.sh"
test_program=$(realpath "$1") program=$(realpath "$2")

work=$(mktemp -d)
exec 3>&2  # the reports reach the log even from a step whose output is discarded
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&3' ERR
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; stop_private_display; rm -rf "$work"' EXIT
start_private_display
new_wine_prefix "$work/prefix" >/dev/null 2>&1
restart_wine_session  # on this display
"$WINE" "$test_program" "Z:$program" || {
  status=$?
  echo "FAIL: live_region_test.exe exited with $status" >&2
  exit "$status"
}
