#!/usr/bin/env bash
# Installs the Debian package into a minimal Debian 12 system built here
# (mmdebstrap's minbase variant from this machine's apt sources, in either
# form, scripts/bookworm-sources.py; without recommends), so that only what
# the package declares arrives, and checks
# there: "Arial Narrow" is matched to Liberation Sans Narrow; the window
# starts, and the running process has the Liberation Sans Narrow, Liberation
# Sans and DejaVu Sans files mapped; pirwen-keys 2 x2 prints 4; a purge
# leaves no file of the package behind.
# This is the package's install check: the package goes only into the
# throwaway system, never onto this machine.
# Usage: scripts/check-package-minimal.sh [arm64]   (as root; builds the package first)
#   arm64: the arm64 package in an arm64 system, which runs under QEMU: the
#   kernel's binfmt_misc runs its programs through qemu-aarch64-static, and
#   is registered for the run if it is not already.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/x11-session.sh
arch=${1:-$(dpkg --print-architecture)}
[ "$(id -u)" -eq 0 ] || { echo "$0 needs root to build and enter the system it installs into; nothing was installed" >&2; exit 2; }
scripts/ensure-packages mmdebstrap python3 "${X11_TOOLS[@]}"
[ "$arch" = "$(dpkg --print-architecture)" ] || scripts/ensure-packages qemu-user-static arch-test
deb=$(scripts/build-package.sh "$@")
sources=$(python3 scripts/bookworm-sources.py)

system=$(mktemp -d /tmp/pirwen-minimal.XXXXXX)
mounted=()
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  stop_private_display
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
  rm -rf "$system"
  [ -z "${registered:-}" ] || echo -1 >"$registered"
}
trap cleanup EXIT
fail() { echo "minimal system check failed: $*" >&2; exit 1; }

binfmt=/proc/sys/fs/binfmt_misc
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  # Foreign programs inside the system: QEMU through binfmt_misc, with the
  # interpreter opened at registration (flag F), so that it works in the chroot.
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" || fail "binfmt_misc cannot be mounted"
  if [ ! -e "$binfmt/qemu-aarch64" ]; then
    cat /usr/lib/binfmt.d/qemu-aarch64.conf >"$binfmt/register" || fail "qemu-aarch64 cannot be registered"
    registered=$binfmt/qemu-aarch64
  fi
fi

echo "Building a minimal Debian 12 system for $arch in $system"
mmdebstrap --quiet --variant=minbase --mode=root --architectures="$arch" \
  --aptopt='APT::Install-Recommends "false"' bookworm "$system" - <<<"$sources"
mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
mount -t proc proc "$system/proc" && mounted+=("$system/proc")
mount --bind /dev "$system/dev" && mounted+=("$system/dev")
mkdir -p "$system/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$system/tmp/.X11-unix" && mounted+=("$system/tmp/.X11-unix")
inside() { chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

cp "$deb" "$system/tmp/pirwen.deb"
before=$(inside dpkg-query -W -f '${Package}\n' | sort)
cp /etc/resolv.conf "$system/etc/resolv.conf"  # mmdebstrap leaves neither it nor the package lists
inside apt-get update -qq >"$system/tmp/apt.log" 2>&1 || fail "apt-get update: $(tail -5 "$system/tmp/apt.log")"
inside apt-get install -y -qq /tmp/pirwen.deb >"$system/tmp/apt.log" 2>&1 ||
  fail "apt-get install: $(tail -5 "$system/tmp/apt.log")"
installed=$(comm -13 <(echo "$before") <(inside dpkg-query -W -f '${Package}\n' | sort) | tr '\n' ' ')
echo "Installed with pirwen: $installed"
files=$(inside dpkg -L pirwen | while read -r f; do [ -d "$system$f" ] || echo "$f"; done)

narrow=$(inside fc-match "Arial Narrow")
echo "fc-match \"Arial Narrow\": $narrow"
grep -q '^LiberationSansNarrow-Regular.ttf: "Liberation Sans Narrow"' <<<"$narrow" || fail "Arial Narrow is $narrow"

result=$(inside pirwen-keys 2 x2)
[ "$result" = 4 ] || fail "pirwen-keys 2 x2 printed '$result'"
echo "pirwen-keys 2 x2: $result"

# The window, shown on a private display of this machine's, whose socket the
# minimal system shares: every face it draws with is mapped into it.
start_private_display
start_window_manager
chroot "$system" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" /usr/bin/Pirwen &
pid=$!
wait_until 60 top_level_window "$pid" || fail "no window"
window=$(top_level_window "$pid")
xdotool windowactivate "$window"
wait_until 20 sh -c "xprop -id $window WM_STATE | grep -q 'state: Normal'" || fail "not shown on activation"
mapped_all() {
  local face
  for face in LiberationSansNarrow-Regular.ttf LiberationSans-Regular.ttf DejaVuSans.ttf; do
    grep -q "/$face\$" "/proc/$pid/maps" || return 1
  done
}
wait_until 20 mapped_all || fail "fonts mapped: $(grep -o '/usr/share/fonts/.*' "/proc/$pid/maps" | sort -u | tr '\n' ' ')"
echo "Mapped by the running window: $(grep -o '/usr/share/fonts/.*' "/proc/$pid/maps" | sort -u | tr '\n' ' ')"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"

inside apt-get purge -y -qq pirwen >"$system/tmp/apt.log" 2>&1 || fail "apt-get purge: $(tail -5 "$system/tmp/apt.log")"
left=$(for f in $files; do [ -e "$system$f" ] || [ -L "$system$f" ] && echo "$f"; done || true)
[ -z "$left" ] || fail "left behind by the purge: $left"
echo "minimal $arch system: installed, checked and purged; no file of the package is left"
