#!/usr/bin/env bash
# Proves the README's set-up on a fresh Debian 12: builds a minimal system
# (mmdebstrap's minbase variant from this machine's apt sources, without
# recommends, so that nothing the project needs is there yet), clones the
# project's committed HEAD into it and runs the README's commands there as a
# newcomer would, with no display:
#   ./run        must install what it needs, build, and leave the window's screenshot;
#   ./run web    must do the same for the page and leave the page's screenshot.
# With --full it then runs ./test there too, every stage but fresh_system
# (this check itself), or the stages named after it, and prints how long it
# took. Whatever was mounted and built is removed afterwards, also after a
# failure.
# Usage: scripts/check-fresh-system.sh [--full [STAGE...]]   (as root)
set -euo pipefail
cd "$(dirname "$0")/.."
full=
case "${1:-}" in
  "") ;;
  --full) full=1; shift ;;
  *) echo "usage: $0 [--full [STAGE...]]" >&2; exit 2 ;;
esac
stages="$*"
[ "$(id -u)" -eq 0 ] || { echo "$0 needs root: it builds and enters a chroot" >&2; exit 2; }
scripts/ensure-packages mmdebstrap git file

system=$(mktemp -d /tmp/pirwen-fresh.XXXXXX)
mounted=()
cleanup() {
  # Processes still running inside the system (none should be): ended by
  # process id, found by their root directory.
  local link pid m
  for link in /proc/[0-9]*/root; do
    [ "$(readlink "$link" 2>/dev/null)" = "$system" ] || continue
    pid=${link#/proc/}
    kill -KILL "${pid%/root}" 2>/dev/null || true
  done
  for ((m = ${#mounted[@]} - 1; m >= 0; m--)); do umount -R -l "${mounted[m]}" 2>/dev/null || true; done
  rm -rf --one-file-system "$system"
}
trap cleanup EXIT
fail() { echo "fresh system check failed: $*" >&2; exit 1; }

start=$SECONDS
echo "Building a minimal Debian 12 system in $system"
mmdebstrap --quiet --variant=minbase --mode=root --aptopt='APT::Install-Recommends "false"' \
  bookworm "$system" /etc/apt/sources.list.d/debian.sources
# This machine's network: its name servers (mmdebstrap leaves neither them
# nor the package lists), and the certificate authorities it trusts, where a
# proxy on the way signs the registries' certificates.
cp /etc/resolv.conf "$system/etc/resolv.conf"
if [ -d /usr/local/share/ca-certificates ]; then
  mkdir -p "$system/usr/local/share/ca-certificates"
  cp -a /usr/local/share/ca-certificates/. "$system/usr/local/share/ca-certificates/"
fi
if [ -f /etc/ssl/certs/ca-certificates.crt ]; then
  mkdir -p "$system/etc/ssl/certs"
  cp /etc/ssl/certs/ca-certificates.crt "$system/etc/ssl/certs/"
fi
for dir in proc sys dev; do
  mount --rbind "/$dir" "$system/$dir" && mount --make-rslave "$system/$dir" && mounted+=("$system/$dir")
done
mkdir -p "$system/root/pirwen"
git clone --quiet "$PWD" "$system/root/pirwen"
echo "System ready in $((SECONDS - start)) s; cloned $(git -C "$system/root/pirwen" log -1 --format='%h %s' | cut -c1-72)"

# A newcomer's shell: root, no display, a UTF-8 locale, the project's folder.
inside() {
  chroot "$system" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 TERM=dumb ${NODE_EXTRA_CA_CERTS:+NODE_EXTRA_CA_CERTS=$NODE_EXTRA_CA_CERTS} \
    bash -c "cd /root/pirwen && $1"
}

is_png() { file -b "$1" 2>/dev/null | grep -q '^PNG image data'; }

step=$SECONDS
inside ./run >"$system/tmp/run.log" 2>&1 || fail "./run: $(tail -15 "$system/tmp/run.log")"
is_png "$system/root/pirwen/build-run/pirwen-window.png" || fail "./run left no screenshot: $(tail -5 "$system/tmp/run.log")"
echo "./run: built and started the window, screenshot saved ($((SECONDS - step)) s)"

step=$SECONDS
inside "./run web" >"$system/tmp/run-web.log" 2>&1 || fail "./run web: $(tail -15 "$system/tmp/run-web.log")"
is_png "$system/root/pirwen/build-web-run/pirwen-page.png" ||
  fail "./run web left no screenshot: $(tail -5 "$system/tmp/run-web.log")"
echo "./run web: built and served the page, screenshot saved ($((SECONDS - step)) s)"
mkdir -p build-fresh
cp "$system/root/pirwen/build-run/pirwen-window.png" "$system/root/pirwen/build-web-run/pirwen-page.png" build-fresh/
echo "Both screenshots are in build-fresh/"

if [ -n "$full" ]; then
  step=$SECONDS
  status=0
  # Every stage but this one, which would build a system inside the system.
  inside "./test ${stages:-\$(./test --list | grep -vx fresh_system)}" >"$system/tmp/test.log" 2>&1 || status=$?
  grep -E '^=== stage (passed|failed)|^stages:' "$system/tmp/test.log" || true
  echo "./test in the fresh system: exit code $status, $((SECONDS - step)) s"
  if [ "$status" -ne 0 ]; then
    cp "$system/tmp/test.log" /tmp/pirwen-fresh-test.log
    fail "./test failed; its log is in /tmp/pirwen-fresh-test.log"
  fi
fi
echo "fresh Debian 12: the README's commands work ($((SECONDS - start)) s in all)"
