#!/usr/bin/env bash
# The metadata check passes on the installed tree and fails on each kind of
# broken copy: an Exec or Icon that nothing installs, a metainfo <id> or
# <launchable> that is not the desktop entry's.
# Usage: metadata_test.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR=$work/install cmake --install "$1" --prefix /usr >/dev/null
(cd "$work/install" && find . -mindepth 1) >"$work/files"
check() { python3 "$root/scripts/check-metadata.py" "$work/files" "$1" "$2" 2>"$work/why"; }

desktop=$root/packaging/org.pirwen.Pirwen.desktop
metainfo=$root/packaging/org.pirwen.Pirwen.metainfo.xml
check "$desktop" "$metainfo" || { cat "$work/why" >&2; echo "FAIL: the real metadata" >&2; exit 1; }

failures=0
mkdir "$work/broken"
# broken FILE SED WHY: a copy of FILE changed by SED must fail with WHY.
broken() {
  local copy=$work/broken/$(basename "$1")
  sed "$2" "$1" >"$copy"
  local d=$desktop m=$metainfo
  [ "$1" = "$desktop" ] && d=$copy || m=$copy
  if check "$d" "$m" || ! grep -q "$3" "$work/why"; then
    echo "FAIL: '$2' on $(basename "$1") passed or gave: $(cat "$work/why")" >&2
    failures=$((failures + 1))
  fi
  rm "$copy"
}
broken "$desktop" 's/^Exec=.*/Exec=pirwen-calculator %u/' "Exec names 'pirwen-calculator'"
broken "$desktop" 's/^Icon=.*/Icon=org.pirwen.Calculator/' "Icon names 'org.pirwen.Calculator'"
broken "$desktop" 's/^Icon=.*/Icon=\/usr\/share\/pixmaps\/pirwen.png/' "Icon names '/usr/share/pixmaps/pirwen.png'"
broken "$metainfo" 's/<id>.*<\/id>/<id>org.pirwen.Calculator<\/id>/' "<id> is 'org.pirwen.Calculator'"
broken "$metainfo" 's/>org.pirwen.Pirwen.desktop</>pirwen.desktop</' "launchable is \['pirwen.desktop'\]"
[ "$failures" -eq 0 ] || exit 1
echo "metadata check: passes on the package's files, fails on 5 broken copies"
