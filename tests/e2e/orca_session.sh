# The real screen reader for an end-to-end test, sourced by the test: Orca,
# speaking through speech-dispatcher, on a private display and accessibility
# bus, with a preferences folder of its own (key echo off). What Orca spoke
# is read from its debug log. The test sets pid to the program it starts,
# and ORDER to the names of the controls in tab order for focus.
# Orca exits when it finds another Orca of the same user (pgrep), and the
# user's own may be speaking beside this test. So the test runs in a process
# namespace of its own, where no process of the user's is visible and from
# which none is touched; when it ends, every process it started ends with it.
# Two runs of this test take turns, by a lock that flock holds for the run
# (and that no process the run starts inherits). The lock lives in /dev/shm,
# which a run inside the fresh-system chroot shares with the host's.
if [ -z "${PIRWEN_ORCA_LOCK:-}" ]; then
  export PIRWEN_ORCA_LOCK=/dev/shm/pirwen-orca-test-$(id -u).lock
  if [ "$(id -u)" -eq 0 ]; then
    # Root's own /proc, mounted by hand: unshare --mount-proc would first
    # make / private, which fails in a chroot, where / is no mount point.
    # Made a slave first, so that the new /proc reaches no other namespace.
    exec flock -o -w 900 "$PIRWEN_ORCA_LOCK" unshare --pid --fork --mount --propagation unchanged \
      bash -c 'mount --make-rslave /proc && mount -t proc proc /proc && exec bash "$@"' bash "$0" "$@"
  fi
  exec flock -o -w 900 "$PIRWEN_ORCA_LOCK" unshare --user --map-current-user --pid --fork --mount-proc bash "$0" "$@"
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/x11-session.sh"

work=$(mktemp -d)
log=$work/orca.log
fail() {
  echo "FAIL: $*" >&2
  [ -n "${PIRWEN_ORCA_KEEP:-}" ] && keep_evidence
  [ -s "$log" ] && { grep -a "SPEECH OUTPUT" "$log" || true; } | tail -30 | sed 's/^/orca: /' >&2
  [ -s "$work/stderr" ] && sed 's/^/program: /' "$work/stderr" >&2
  exit 1
}
# Only the script's own shell fails the run: a command that fails inside a
# command substitution (xdotool finding no window yet) is an answer there.
trap '[ "$BASHPID" = "$$" ] && fail "line $LINENO: $BASH_COMMAND"' ERR
# keep_evidence: for a failing run, Orca's whole log, a screenshot and the
# program's accessible tree with its focus go to the folder PIRWEN_ORCA_KEEP
# names.
keep_evidence() {
  local dir
  dir=$(mktemp -d "$PIRWEN_ORCA_KEEP/run.XXXX") || return 0
  cp "$log" "$work/stderr" "$dir/" 2>/dev/null
  import -window root "$dir/screen.png" 2>/dev/null
  [ -n "${pid:-}" ] && timeout 20 /usr/bin/python3 - "$pid" >"$dir/tree.txt" 2>&1 <<'EOF'
import sys
import pyatspi
marked = (pyatspi.STATE_FOCUSED, pyatspi.STATE_SELECTED, pyatspi.STATE_ACTIVE)
def walk(node, depth):
    states = [pyatspi.stateToString(s) for s in node.getState().getStates() if s in marked]
    print("  " * depth + f"{node.getRoleName()} '{node.name}' {' '.join(states)}")
    for child in node:
        if child is not None:
            walk(child, depth + 1)
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.get_process_id() == int(sys.argv[1]):
        walk(app, 0)
EOF
  echo "evidence kept in $dir" >&2
}
cleanup() {
  trap - ERR
  set +e
  local p
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  # Orca first, so that it does not start speech-dispatcher again.
  [ -n "${orca:-}" ] && kill "$orca" 2>/dev/null && wait_until 10 sh -c "! kill -0 $orca 2>/dev/null"
  for p in $(cat "$work"/runtime/speech-dispatcher/pid/*.pid 2>/dev/null); do kill "$p" 2>/dev/null; done
  stop_accessibility_bus
  stop_private_display
  rm -rf "$work"
}
trap cleanup EXIT
start_private_display
start_window_manager
start_accessibility_bus "$work" || fail "no accessibility bus"
# Orca's settings and speech-dispatcher's socket in the test's own folders.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME/orca" && mkdir -m 0700 "$XDG_RUNTIME_DIR"
# ORCA_SETTINGS adds members to both, as JSON ("\"sayAllOnLoad\": false").
extra=${ORCA_SETTINGS:+, $ORCA_SETTINGS}
cat >"$HOME/orca/user-settings.conf" <<EOF
{"general": {"enableKeyEcho": false$extra}, "pronunciations": {}, "keybindings": {},
 "profiles": {"default": {"profile": ["Default", "default"], "enableKeyEcho": false$extra,
                          "pronunciations": {}, "keybindings": {}}}}
EOF
# Speech through espeak-ng into ALSA's null device: the machine may have no
# sound card, and speech-dispatcher refuses to start without audio.
mkdir -p "$HOME/.config/speech-dispatcher"
cat >"$HOME/.config/speech-dispatcher/speechd.conf" <<'EOF'
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
EOF
speech-dispatcher --spawn >"$work/speechd.out" 2>&1 || fail "speech-dispatcher did not start"
# Orca writes its log through a block buffer, so the last utterance could sit
# unwritten until more output comes; this runs the installed Orca with its
# log file line-buffered.
/usr/bin/python3 - -u "$HOME/orca" --debug-file "$log" >"$work/orca.out" 2>&1 <<'EOF' &
import builtins, sys
log, plain_open = sys.argv[sys.argv.index("--debug-file") + 1], builtins.open
def open(file, mode="r", buffering=-1, *args, **kwargs):
    return plain_open(file, mode, 1 if file == log else buffering, *args, **kwargs)
builtins.open = open
sys.argv[0] = "/usr/bin/orca"
exec(compile(plain_open(sys.argv[0]).read(), sys.argv[0], "exec"))
EOF
orca=$!

# spoken_since LINE: what Orca spoke after line LINE of its log, one utterance a line.
spoken_since() { tail -n "+$(($1 + 1))" "$log" | sed -n "s/^[0-9:.]* - SPEECH OUTPUT: '\(.*\)'\[\?{.*\$/\1/p"; }
# spoken_at LINE: the time of the first utterance after LINE, in seconds of the day.
spoken_at() {
  tail -n "+$(($1 + 1))" "$log" | awk -F' - ' '/SPEECH OUTPUT/ && !found { split($1, t, ":"); print t[1] * 3600 + t[2] * 60 + t[3]; found = 1 }'
}
now() { date +%H:%M:%S.%N | awk -F: '{ print $1 * 3600 + $2 * 60 + $3 }'; }
mark() { wc -l <"$log"; }
speaks() { [ -n "$(spoken_since "$1")" ]; }
wait_until 60 grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$log" || fail "Orca did not start: $(tail -5 "$work/orca.out")"

# focus NAME: Tabs forward to NAME and waits until Orca speaks it as the
# focused object (the display by its role, DISPLAY_ROLE, "text" unless set);
# what it spoke then is left in $focus_spoken. ORDER names the controls in
# tab order, and current is the index of the focused one. Tab goes around
# the end; with FOCUS_NO_WRAP set (a page, where Tab leaves at the end),
# an earlier control is reached by Shift+Tab.
# One Tab at a time: each waits until Orca has spoken the control it
# reached. The toolkit holds a key until Orca has seen it, and on a busy
# machine a second key sent meanwhile went to the control the first had
# already left, so the focus fell one short.
arrived() {  # NAME LINE: Orca spoke NAME's focus after line LINE of its log
  if [ "$1" = display ]; then  # its role, and in a page with its text in the same utterance
    grep -qE "^display ${DISPLAY_ROLE:-text}(\.| .* selected\.)\$" <<<"$(spoken_since "$2")"
  else
    grep -qxF "$1 push button." <<<"$(spoken_since "$2")"
  fi
}
focus() {
  local target i step=1 key=Tab next at
  for i in "${!ORDER[@]}"; do [ "${ORDER[$i]}" = "$1" ] && target=$i; done
  [ "$target" -ne "$current" ] || fail "focus $1: the focus is there already"
  if [ -n "${FOCUS_NO_WRAP:-}" ] && [ "$target" -lt "$current" ]; then step=-1 key=shift+Tab; fi
  while [ "$current" -ne "$target" ]; do
    next=$(((current + step + ${#ORDER[@]}) % ${#ORDER[@]}))
    at=$(mark)
    xdotool key "$key"
    wait_until 10 arrived "${ORDER[$next]}" "$at" ||
      fail "no focus on ${ORDER[$next]} (on the way to $1): $(spoken_since "$at" | tr '\n' '|')"
    current=$next
  done
  sleep 0.3  # the rest of the object's presentation
  focus_spoken=$(spoken_since "$at")
}
# press EXPECTED [QUIET]: presses the focused key by Space; the first
# utterance after it must be EXPECTED, within a second, and with no key
# pressed after it, nothing else may be spoken for QUIET seconds (1 unless
# given): no repetition, nothing that cuts it short.
press() {
  local at pressed first said
  at=$(mark)
  pressed=$(now)
  xdotool key space
  wait_until 10 speaks "$at" || fail "nothing spoken after the key for '$1'"
  first=$(spoken_at "$at")
  said=$(spoken_since "$at" | sed -n 1p)
  [ "$said" = "$1" ] || fail "spoken after the key: '$said', not '$1'"
  awk -v a="$pressed" -v b="$first" 'BEGIN { exit !(b - a <= 1.0) }' ||
    fail "'$1' spoken $(awk -v a="$pressed" -v b="$first" 'BEGIN { print b - a }') s after the key"
  sleep "${2:-1}"
  said=$(spoken_since "$at")
  [ "$said" = "$1" ] || fail "after the key for '$1' Orca spoke: $(tr '\n' '|' <<<"$said")"
}
# display_reads TEXT: Tab onto the display speaks its whole text (the place
# of a sign, a leading space, is not spoken).
display_reads() {
  local at said
  focus display
  sed 's/^ *//' <<<"$focus_spoken" | grep -qxF -e "$1 selected." -e "$1" -e "display ${DISPLAY_ROLE:-text} $1 selected." ||
    fail "display '$1' read as: $(tr '\n' '|' <<<"$focus_spoken")"
  # With the caret after the last digit, Orca's "say current line" (keypad 8).
  xdotool key End
  sleep 0.5
  at=$(mark)
  xdotool key KP_Up
  wait_until 10 speaks "$at" || fail "saying the display's line spoke nothing"
  sleep 0.3
  said=$(spoken_since "$at")
  sed 's/^ *//' <<<"$said" | grep -qxF "$1" || fail "display '$1' said as a line: $(tr '\n' '|' <<<"$said")"
}
# press_for_box MESSAGE: presses the focused key by Space and waits until
# Orca speaks MESSAGE, the error box's; box_at is the log's line before it.
press_for_box() {
  box_at=$(mark)
  xdotool key space
  wait_until 10 sh -c "tail -n +$((box_at + 1)) '$log' | grep -qF '$1'" || fail "the error '$1' was not spoken"
  sleep 2
}
