#!/usr/bin/env bash
# Builds the Debian package with Debian's hardening flags and checks it: the
# desktop entry, the AppStream data, the file list, the dependencies, what
# the metadata names, lintian, and an install
# as root whose pirwen-keys must work; the package is removed again.
# Usage: scripts/check-package.sh [arm64]
#   arm64: cross-builds the arm64 package and checks all but the install,
#   which needs an arm64 system (scripts/check-package-minimal.sh arm64).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages dpkg-dev desktop-file-utils appstream lintian file

arch=${1:-$(dpkg --print-architecture)}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cross=()
if [ "$arch" = "$(dpkg --print-architecture)" ]; then
  build=build-deb
else
  [ "$arch" = arm64 ] || { echo "no cross build for $arch" >&2; exit 2; }
  build=build-deb-arm64
  cross=(-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake)
  export DEB_HOST_ARCH=arm64  # dpkg-buildflags and dpkg-shlibdeps for the package's architecture
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DPIRWEN_BUILD_TESTS=OFF \
  "${cross[@]}" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/pirwen_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/pirwen_*.deb)
echo "Built $deb"

fail() { echo "package check failed: $*" >&2; exit 1; }

# The packaged build computes with no x87 instruction, its core with no
# floating-point instruction at all.
if [ "$arch" = amd64 ]; then
  python3 tests/check_fp_instructions.py objdump "$build" || fail "floating-point instructions in the build"
fi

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

if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  echo "package: $deb checked (not installed: another architecture)"
  exit 0
fi
apt-get install -y -qq "./$deb" >/dev/null 2>&1 || fail "apt-get install"
trap 'apt-get remove -y -qq pirwen >/dev/null 2>&1 || true' EXIT
result=$(/usr/bin/pirwen-keys 2 x2)
[ "$result" = 4 ] || fail "the installed pirwen-keys 2 x2 printed '$result'"
echo "package: installed, 'pirwen-keys 2 x2' printed 4, removed"
