# Helpers for driving Pirwen on a private X display; sourced by ./run,
# ./test, the end-to-end scripts in tests/e2e, the minimal-system check and
# the start-up benchmark. Every wait polls a condition.

X11_TOOLS=(xvfb icewm xdotool xclip wmctrl x11-utils)

# wait_until TIMEOUT_SECONDS COMMAND...: polls COMMAND until it succeeds.
wait_until() {
  local timeout=$1; shift
  local deadline=$((SECONDS + timeout))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}

# start_private_display: starts Xvfb on a free display and exports DISPLAY.
# -noreset keeps the server from resetting when the readiness probe, its
# first client, disconnects; a reset then could refuse the window manager.
# A display is free when it has neither a lock file nor a socket; the server
# must then answer, else another display is tried (a stale lock of a dead
# server can make a started server quit at once).
start_private_display() {
  local attempt number
  for attempt in 1 2 3 4 5 6 7 8; do
    number=$((100 + RANDOM % 800))
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$number"
    if wait_until 10 sh -c "kill -0 $XVFB_PID && xprop -root _NET_SUPPORTED"; then
      return 0
    fi
    kill "$XVFB_PID" 2>/dev/null || true
  done
  echo "could not start Xvfb" >&2
  return 1
}

# start_window_manager: icewm, with its taskbar; waits until it manages the screen.
start_window_manager() {
  icewm >"${WM_LOG:-/dev/null}" 2>&1 &
  WM_PID=$!
  wait_until 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    { echo "the window manager did not start on $DISPLAY" >&2; return 1; }
}

stop_private_display() {
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
}

# top_level_window PID: the managed top-level window of the process (the one
# the window manager gave a WM_STATE), printed as an id.
top_level_window() {
  local w
  for w in $(xdotool search --pid "$1" 2>/dev/null); do
    if xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'window state'; then
      echo "$w"
      return 0
    fi
  done
  return 1
}

# window_state WINDOW: Normal, Iconic or Withdrawn.
window_state() {
  xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'
}

# text_property WINDOW NAME: the value of a text property, without quotes.
text_property() {
  xprop -id "$1" "$2" 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p'
}

# start_accessibility_bus DIR: a private D-Bus session with the accessibility
# bus, switched on as a screen reader switches it on; exports
# DBUS_SESSION_BUS_ADDRESS. DIR keeps its process ids and log.
start_accessibility_bus() {
  A11Y_DIR=$1
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$A11Y_DIR/dbus.pid")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$A11Y_DIR/atspi.log" 2>&1 &
  ATSPI_PID=$!
  wait_until 20 dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress ||
    return 1
  dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
}
stop_accessibility_bus() {
  local p
  for p in "${ATSPI_PID:-}" "$(cat "${A11Y_DIR:-/nonexistent}/dbus.pid" 2>/dev/null)"; do
    [ -z "$p" ] || kill "$p" 2>/dev/null || true
  done
}

# The window manager's managed windows; a window's _NET_WM_NAME; the managed
# windows that make a taskbar entry (without the skip-taskbar state).
client_windows() { xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr ',' ' '; }
window_name() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p'; }
taskbar_windows() {
  local w
  for w in $(client_windows); do
    xprop -id "$w" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SKIP_TASKBAR || echo "$w"
  done
}

# only_taskbar_window: the one window that makes a taskbar entry; fails
# while there is none or more than one.
only_taskbar_window() {
  local windows
  windows=$(taskbar_windows)
  [ -n "$windows" ] && [ "$(wc -w <<<"$windows")" -eq 1 ] && echo "$windows"
}

# horizontal_edge WINDOW: where a window shows its first horizontal line of
# one colour over 150 px, other than its most common colour and white (the
# sunken edge of a wide text field), as "X Y" relative to the window.
horizontal_edge() {
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" -depth 8 txt:- 2>/dev/null | awk -F'[:,() ]+' '
    NR > 1 { colour[NR] = $3 "," $4 "," $5; x[NR] = $1; y[NR] = $2; count[colour[NR]]++ }
    END {
      for (c in count) if (count[c] > most) { most = count[c]; background = c }
      for (i = 2; i <= NR; i++) {
        if (y[i] != row) { row = y[i]; run = 0; previous = "" }
        run = (colour[i] == previous && colour[i] != background && colour[i] != "255,255,255") ? run + 1 : 1
        previous = colour[i]
        if (run == 150) { print x[i] - 149, y[i]; exit }
      }
    }'
}

# client_origin WINDOW LEFT TOP: where on screen the client area of WINDOW
# begins, as "X Y", from its wide text field whose sunken edge is drawn at
# client (LEFT, TOP); fails while no such edge shows.
client_origin() {
  local X Y WIDTH HEIGHT SCREEN edge_x edge_y
  read -r edge_x edge_y < <(horizontal_edge "$1")
  [ -n "${edge_y:-}" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$((X + edge_x - $2)) $((Y + edge_y - $3))"
}

# click_below_menu_bar WINDOW CLIENT_HEIGHT LEFT TOP WIDTH HEIGHT: clicks the
# middle of a rectangle given in the coordinates of the window's area below
# its menu bar, which is CLIENT_HEIGHT high.
click_below_menu_bar() {
  local window=$1 client_height=$2 X Y WIDTH HEIGHT SCREEN WINDOW
  shift 2
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local menubar=$((HEIGHT - client_height))
  xdotool mousemove --sync $((X + $1 + $3 / 2)) $((Y + menubar + $2 + $4 / 2)) click 1
}
