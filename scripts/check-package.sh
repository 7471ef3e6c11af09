#!/usr/bin/env bash
# Builds the Debian package (scripts/build-package.sh) and checks it: the
# desktop entry, the AppStream data, the file list, the dependencies, what
# the metadata names, lintian. It installs nothing: the install check runs
# in a throwaway system (scripts/check-package-minimal.sh), so that a Pirwen
# already installed here is never replaced or removed.
# Usage: scripts/check-package.sh [arm64]   (arm64: the cross-built arm64 package)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages desktop-file-utils appstream lintian file

arch=${1:-$(dpkg --print-architecture)}
deb=$(scripts/build-package.sh "$@")
build=$(dirname "$deb")
echo "Built $deb"

fail() { echo "package check failed: $*" >&2; exit 1; }

# The packaged build holds no floating-point instruction in its own objects.
objdump=objdump
[ "$arch" = arm64 ] && objdump=aarch64-linux-gnu-objdump
python3 tests/check_fp_instructions.py "$objdump" "$build" || fail "floating-point instructions in the build"

desktop-file-validate packaging/org.pirwen.Pirwen.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net packaging/org.pirwen.Pirwen.metainfo.xml || fail "appstreamcli validate"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/Pirwen ./usr/bin/pirwen ./usr/bin/pirwen-keys \
    ./usr/share/applications/org.pirwen.Pirwen.desktop \
    ./usr/share/metainfo/org.pirwen.Pirwen.metainfo.xml \
    ./usr/share/icons/hicolor/32x32/apps/org.pirwen.Pirwen.png \
    ./usr/share/icons/hicolor/64x64/apps/org.pirwen.Pirwen.png \
    ./usr/share/icons/hicolor/scalable/apps/org.pirwen.Pirwen.svg \
    ./usr/share/man/man1/pirwen-keys.1.gz ./usr/share/man/man1/Pirwen.1.gz ./usr/share/man/man1/pirwen.1.gz \
    ./usr/share/doc/pirwen/copyright ./usr/share/doc/pirwen/changelog.Debian.gz; do
  grep -qxF "$path" <<<"$contents" || fail "$path is not in the package"
done
[ "$(dpkg-deb --field "$deb" Architecture)" = "$arch" ] || fail "the control file says $(dpkg-deb --field "$deb" Architecture)"
file -L "$build/ui/Pirwen" | grep -q "$([ "$arch" = arm64 ] && echo aarch64 || echo x86-64)" || fail "the program is not built for $arch"
depends=$(dpkg-deb --field "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || fail "no Qt dependency from dpkg-shlibdeps"
for font in fonts-liberation fonts-dejavu-core; do  # the window's faces
  grep -qw "$font" <<<"$depends" || fail "$font is not a dependency: $depends"
done

# What the desktop entry and the metainfo name is what the package installs.
dpkg-deb --contents "$deb" | awk '{print $6}' >"$build/files"
python3 scripts/check-metadata.py "$build/files" packaging/org.pirwen.Pirwen.desktop \
  packaging/org.pirwen.Pirwen.metainfo.xml || fail "the metadata names files the package does not install"

# Errors and warnings fail, but for the warnings that docs/packaging.md names and
# explains.
explained=(initial-upload-closes-no-bugs)
for tag in "${explained[@]}"; do grep -q "$tag" docs/packaging.md || fail "docs/packaging.md does not explain $tag"; done
lintian --fail-on error,warning --suppress-tags "$(IFS=,; echo "${explained[*]}")" "$deb" ||
  fail "lintian reports errors or warnings"

echo "package: $deb checked"
