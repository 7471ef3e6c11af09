#!/usr/bin/env bash
# Proves that every package is the same bytes from every build of one
# source: builds the five packages (the amd64 and arm64 .deb, the MSI, the
# Windows zip, the web zip) a second time, by the same commands, in a copy
# of this tree's tracked files that differs from this build in its path,
# time, time zone, locale, umask, job count and user, and compares each pair
# byte for byte. A difference fails, shown by diffoscope (the .deb and the
# zips) or msidiff (the MSI). No package may hold the build path of either
# build, in any of its unpacked files, the MSI's cabinet included.
# The first build is this tree's, made by the stages that make the packages;
# its commands run again here, which costs nothing when it is up to date.
# It installs nothing but tools, and builds no test.
# Usage: scripts/check-reproducible.sh   (as root, to build as another user)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages diffoscope-minimal msitools unzip
scripts/ensure-locales de_DE.UTF-8
jobs=$(scripts/jobs)
version=$(sed -n 's/^project(Pirwen VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The packages, by their path inside a tree.
packages=(build-deb/pirwen_${version}-1_amd64.deb build-deb-arm64/pirwen_${version}-1_arm64.deb
          build-win/dist/Pirwen-${version}-x64.msi build-win/dist/Pirwen-${version}-win64.zip
          build-web/dist/Pirwen-${version}-web.zip)
# The commands that make them, as the README gives them (run in a tree's root).
build_all() {
  scripts/build-package.sh >/dev/null
  scripts/build-package.sh arm64 >/dev/null
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target pirwen-dist -j "$1" >/dev/null
  cmake --preset web >/dev/null
  cmake --build --preset web --target pirwen-site -j "$1" >/dev/null
}

work=$(mktemp -d /tmp/pirwen-reproducible.XXXXXX)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "reproducible: $*" >&2; exit 1; }

echo "First build: $PWD, $(date -u '+%Y-%m-%d %H:%M:%S') UTC, TZ=${TZ:-(unset)}, LANG=${LANG:-(unset)}," \
     "umask $(umask), $jobs jobs, user $(id -un) ($(id -u))"
build_all "$jobs"

# The second tree: a longer path, and tracked files only, as a clone has.
second=$work/second/a-longer-path-than-the-first
mkdir -p "$second"
git ls-files -z | xargs -0 tar -cf - | tar -xf - -C "$second"
second_jobs=$((jobs + 1))
second_user=()
if [ "$(id -u)" -eq 0 ]; then
  # A user of no account here: nothing of root's may reach the packages.
  chmod 0755 "$work" "$work/second"
  mkdir "$work/home"
  chown -R 4242:4242 "$second" "$work/home"
  second_user=(setpriv --reuid=4242 --regid=4242 --clear-groups)
  who="uid 4242"
else
  who="$(id -un) ($(id -u)), the same: only root can build as another user"
fi
sleep 1  # at least a second later, whatever the machine's speed
echo "Second build: $second, $(date -u '+%Y-%m-%d %H:%M:%S') UTC, TZ=Pacific/Kiritimati (UTC+14)," \
     "LANG=de_DE.UTF-8, umask 0002, $second_jobs jobs, $who"
# shellcheck disable=SC2016  # expanded by the inner shell
"${second_user[@]}" env -i PATH="$PATH" HOME="$work/home" TZ=Pacific/Kiritimati LANG=de_DE.UTF-8 \
  LC_ALL=de_DE.UTF-8 bash -c "umask 0002 && cd '$second' && $(declare -f build_all) && build_all $second_jobs" ||
  fail "the second build failed"

differ=0
for package in "${packages[@]}"; do
  first=$package other=$second/$package
  [ -f "$first" ] || fail "the first build made no $first"
  [ -f "$other" ] || fail "the second build made no $package"
  if cmp -s "$first" "$other"; then
    echo "identical: $package ($(sha256sum <"$first" | cut -c1-16)...)"
    continue
  fi
  differ=$((differ + 1))
  echo "DIFFERENT: $package" >&2
  case "$package" in
    *.msi) msidiff "$first" "$other" >&2 || true ;;
    *) diffoscope --text - --max-report-size 200000 "$first" "$other" >&2 || true ;;
  esac
done

# The build paths, in every unpacked file of every package.
for package in "${packages[@]}"; do
  unpacked=$work/unpacked/$(basename "$package")
  mkdir -p "$unpacked"
  case "$package" in
    *.deb) dpkg-deb -R "$package" "$unpacked" ;;
    *.zip) unzip -q "$package" -d "$unpacked" ;;
    *.msi) msiextract -C "$unpacked/files" "$package" >/dev/null  # the cabinet's files
           mkdir "$unpacked/tables" && msidump -t -s -d "$unpacked/tables" "$package" >/dev/null ;;
  esac
  for path in "$PWD" "$second"; do
    found=$(grep -rlaF "$path" "$unpacked" || true)
    [ -z "$found" ] || { echo "the build path $path is in $package: ${found//$unpacked\//}" >&2; differ=$((differ + 1)); }
  done
done
[ "$differ" -eq 0 ] || fail "$differ of the checks above found a difference"
echo "reproducible: all ${#packages[@]} packages are the same bytes from both builds, and hold neither build path"
