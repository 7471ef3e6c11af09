#!/usr/bin/env bash
# Proves the README's set-up on a fresh Debian 12: builds a minimal system
# (mmdebstrap's minbase variant from this machine's apt sources, in either
# form, scripts/bookworm-sources.py; without recommends, so that nothing the
# project needs is there yet), clones the project's committed HEAD into it
# and runs there, as a newcomer would with no display, every command line of
# the README's "Building from source" as written, each of which must succeed:
#   ./run and ./run web must install what they need, build, and leave their
#   screenshots; the install into /usr/local and its removal must leave
#   /usr/local as it was; the plain cmake lines get only the packages the
#   README names beside them.
# Then the .deb and the web zip built there are compared with this
# machine's, where the toolchains' versions agree.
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
scripts/ensure-packages mmdebstrap git file python3
sources=$(python3 scripts/bookworm-sources.py)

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
  bookworm "$system" - <<<"$sources"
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
    LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive ${PIRWEN_JOBS:+PIRWEN_JOBS=$PIRWEN_JOBS} ${NODE_EXTRA_CA_CERTS:+NODE_EXTRA_CA_CERTS=$NODE_EXTRA_CA_CERTS} \
    bash -c "cd /root/pirwen && $1"
}

is_png() { file -b "$1" 2>/dev/null | grep -q '^PNG image data'; }

# The command lines of the README's "Building from source", as written, in
# their order: a "# packages: ..." line installs what the lines after it
# need, as the README tells a reader to. Lines that need another
# architecture's system (arm64) are left to the arm64 stage.
readme_commands() {
  awk '/^## Building from source/ { on = 1; next } /^## / { on = 0 } on' README.md | awk '
    /^```sh/ { block = 1; packages = ""; next }
    /^```/ { block = 0; next }
    block && /^# packages:/ { sub(/^# packages: */, ""); packages = $0; next }
    block && /^[^ #]/ { line = $0; sub(/  +#.*$/, "", line); printf "%s\037%s\n", packages, line }'
}
# /usr/local as a listing of paths, kinds and modes, to compare before the
# install and after the removal.
usr_local() { inside "find /usr/local -printf '%p %y %m\n' | sort"; }

ran=0
while IFS=$'\037' read -r packages line; do  # a unit separator between the two
  case "$line" in *arm64*) echo "skipped here: $line"; continue ;; esac
  if [ -n "$packages" ]; then
    inside "apt-get install -y -qq --no-install-recommends $packages" >"$system/tmp/apt.log" 2>&1 ||
      fail "installing the README's packages ($packages): $(tail -5 "$system/tmp/apt.log")"
  fi
  case "$line" in "cmake --install "*) usr_local >"$system/tmp/usr-local.before" ;; esac
  step=$SECONDS
  log=$system/tmp/command-$ran.log
  inside "$line" </dev/null >"$log" 2>&1 || fail "$line: $(tail -15 "$log")"
  echo "$line: exit code 0 ($((SECONDS - step)) s)"
  case "$line" in
    ./run) is_png "$system/root/pirwen/build-run/pirwen-window.png" || fail "./run left no screenshot: $(tail -5 "$log")" ;;
    "./run web") is_png "$system/root/pirwen/build-web-run/pirwen-page.png" ||
      fail "./run web left no screenshot: $(tail -5 "$log")" ;;
    "cmake --build build-run --target uninstall")
      diff "$system/tmp/usr-local.before" <(usr_local) >"$system/tmp/usr-local.diff" ||
        fail "/usr/local after the removal is not as before the install: $(cat "$system/tmp/usr-local.diff")"
      echo "  /usr/local is as it was before the install" ;;
  esac
  ran=$((ran + 1))
done < <(readme_commands)
[ "$ran" -ge 8 ] || fail "only $ran command lines found in the README's \"Building from source\""
[ -s "$system/tmp/usr-local.before" ] || fail "the README installs nothing with cmake --install"
mkdir -p build-fresh
cp "$system/root/pirwen/build-run/pirwen-window.png" "$system/root/pirwen/build-web-run/pirwen-page.png" build-fresh/
echo "Both screenshots are in build-fresh/"

# The packages the README's commands made there, against this machine's
# from the same commit. Another toolchain version is a reason for other
# bytes, not a fault: the bytes must agree only where every version does.
compare_with_host() {  # FOLDER FILE: the package's path inside a tree, and its name
  local ours=$1/$2 theirs=$system/root/pirwen/$1/$2 versions
  [ -f "$theirs" ] || fail "the README's commands made no $1/$2"
  local same=yes
  cmp -s "$ours" "$theirs" || same=no
  if ! versions=$(diff "$1/TOOLCHAIN" "$system/root/pirwen/$1/TOOLCHAIN"); then
    echo "$2: the toolchains differ (< this machine, > the fresh system), so the bytes may:"
    grep '^[<>]' <<<"$versions" | sed 's/^/  /'
    echo "  the same bytes all the same: $same"
  elif [ "$same" = yes ]; then
    echo "$2: the same bytes as this machine's ($(cut -c1-16 <<<"$(sha256sum <"$ours")")...), the same toolchain"
  else
    diffoscope --text - --max-report-size 100000 "$ours" "$theirs" >&2 || true
    fail "$2 differs from this machine's, with the same toolchain"
  fi
}
if git diff --quiet HEAD; then
  scripts/ensure-packages diffoscope-minimal emscripten node-acorn
  deb=$(scripts/build-package.sh)  # nothing to do after the package stage
  cmake --preset web >/dev/null && cmake --build --preset web --target pirwen-site >/dev/null
  compare_with_host "$(dirname "$deb")" "$(basename "$deb")"
  compare_with_host build-web/dist "$(basename build-web/dist/Pirwen-*-web.zip)"
else
  echo "The packages are not compared with this machine's: its tree has changes that are not committed"
fi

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
