# Cross-builds for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu,
# against the arm64 libraries of Debian's multiarch (qt6-base-dev:arm64 and
# friends in /usr/lib/aarch64-linux-gnu). Qt's build tools stay the host's.
# Programs run through scripts/arm64-run (QEMU user-mode emulation).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/arm64-run)
set(QT_HOST_PATH /usr CACHE PATH "Qt's host tools")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Qt's host tools' CMake files")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
