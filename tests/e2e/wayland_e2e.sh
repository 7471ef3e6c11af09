#!/usr/bin/env bash
# The real program in a Wayland session: a headless weston with XWayland,
# with the session variables that GNOME and KDE set. From outside, where the
# window lives: through XWayland when the session also offers an X server and
# no platform was chosen, natively when the user asks for Wayland or there is
# no X server. Natively, keys pressed through the accessibility bus work and
# the menu command ends the program with 0.
# Usage: wayland_e2e.sh PATH_TO_PIRWEN
set -Eeuo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/x11-session.sh"
program=$1

work=$(mktemp -d)
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/weston.log" ] && tail -20 "$work/weston.log" | sed 's/^/weston: /' >&2
  [ -s "$work/stderr" ] && { grep -v '^\[' "$work/stderr" || true; } | tail -20 | sed 's/^/program: /' >&2
  exit 1
}
trap 'fail "line $LINENO: $BASH_COMMAND"' ERR
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  [ -n "${WESTON_PID:-}" ] && kill "$WESTON_PID" 2>/dev/null || true
  stop_accessibility_bus
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
socket=wayland-pirwen
weston --backend=headless-backend.so --socket="$socket" --xwayland --idle-time=0 --log="$work/weston.log" &
WESTON_PID=$!
wait_until 30 grep -q 'xserver listening on display' "$work/weston.log" || fail "weston did not start"
xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -1)
wait_until 30 test -S "$XDG_RUNTIME_DIR/$socket" || fail "no Wayland socket"
start_accessibility_bus "$work" || fail "no accessibility bus"

gnome=(XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome DESKTOP_SESSION=gnome)
kde=(XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE XDG_SESSION_DESKTOP=KDE DESKTOP_SESSION=plasmawayland
     KDE_FULL_SESSION=true KDE_SESSION_VERSION=5)

# start ENV=VALUE...: the program in the session, with Wayland's protocol trace.
start() {
  : >"$work/stderr"
  env "$@" WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=1 "$program" 2>"$work/stderr" &
  pid=$!
}
# The program's X windows on the XWayland display.
x_windows() { DISPLAY=$xwayland xdotool search --pid "$pid" 2>/dev/null || true; }
x_class() {
  local w
  for w in $(x_windows); do DISPLAY=$xwayland xprop -id "$w" WM_CLASS 2>/dev/null; done
}
has_x_window() { x_class | grep -q '"Pirwen", "Pirwen"$'; }
has_toplevel() { grep -q 'xdg_toplevel@[0-9]*\.set_app_id("org.pirwen.Pirwen")' "$work/stderr"; }
end() {
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "$1: exit code $status after SIGTERM"
}

asked=(QT_QPA_PLATFORM=wayland DISPLAY="$xwayland")
no_x_server=()
for session in gnome kde; do
  declare -n vars=$session

  # X server offered, no platform chosen: an X window on XWayland, no Wayland surface.
  start "${vars[@]}" DISPLAY="$xwayland"
  wait_until 30 has_x_window || fail "$session, DISPLAY set: no X window with WM_CLASS Pirwen: $(x_class)"
  ! grep -q 'xdg_toplevel' "$work/stderr" || fail "$session, DISPLAY set: a Wayland toplevel"
  end "$session, DISPLAY set"

  # Wayland asked for, or no X server: an xdg_toplevel with the entry's id,
  # the minimized start requested, no X window.
  for how in asked no_x_server; do
    declare -n extra=$how
    start "${vars[@]}" "${extra[@]}"
    wait_until 30 has_toplevel || fail "$session, $how: no xdg_toplevel with app id org.pirwen.Pirwen"
    grep -q 'xdg_toplevel@[0-9]*\.set_minimized()' "$work/stderr" || fail "$session, $how: no minimized start requested"
    [ -z "$(x_windows)" ] || fail "$session, $how: an X window: $(x_class)"
    end "$session, $how"
  done
done

# Natively, keys pressed through their accessibility actions ("2" and "x2",
# named "two" and "square" for assistive technology) reach the
# display, and the menu command ends the program with 0.
start "${gnome[@]}"
wait_until 30 has_toplevel || fail "native: no xdg_toplevel"
/usr/bin/python3 "$root/tests/e2e/atspi_press.py" "$pid" two square >"$work/press.log" 2>&1 ||
  fail "native: the keys could not be pressed: $(cat "$work/press.log")"
grep -qx 'display: 4' "$work/press.log" || fail "native: 2 x2 gave $(cat "$work/press.log")"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "native: exit code $status after the menu command"
echo "wayland end-to-end: 1 passed, 0 failed"
