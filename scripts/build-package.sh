#!/usr/bin/env bash
# Builds the Debian package with Debian's hardening flags, with
# SHA256SUMS and TOOLCHAIN beside it (scripts/write-sums), and prints its
# path on standard output; the build's own output goes to standard error. Installs
# nothing but the build tools.
# Usage: scripts/build-package.sh [arm64]   (arm64: cross-built in build-deb-arm64)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages g++ cmake ninja-build qt6-base-dev libxcb1-dev dpkg-dev file >&2

arch=${1:-$(dpkg --print-architecture)}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cross=()
if [ "$arch" = "$(dpkg --print-architecture)" ]; then
  build=build-deb
else
  [ "$arch" = arm64 ] || { echo "no cross build for $arch" >&2; exit 2; }
  scripts/ensure-architecture arm64 >&2
  scripts/ensure-packages g++-aarch64-linux-gnu qt6-base-dev:arm64 >&2
  build=build-deb-arm64
  cross=(-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake)
  export DEB_HOST_ARCH=arm64  # dpkg-buildflags and dpkg-shlibdeps for the package's architecture
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DPIRWEN_BUILD_TESTS=OFF \
  "${cross[@]}" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "$(scripts/jobs)" >&2
rm -f "$build"/pirwen_*.deb
# The package's modes are the install rules', whatever the caller's umask.
(umask 022 && cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/pirwen_*.deb)
scripts/write-sums "$([ "$arch" = arm64 ] && echo deb-arm64 || echo deb)" "$deb"
echo "$deb"
