#!/usr/bin/env bash
# Builds the Windows edition: the MinGW-built libraries (cached, see build-libs.sh), then the
# program in its own build tree, which holds quillmere.exe.
#
# Usage: build.sh SOURCE_DIR NATIVE_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
host=$(cd "$2" && pwd)
tree=$3
jobs="${JOBS:-$(nproc)}"

# The page compiler runs natively: the native build makes it.
cmake --build "$host" -j "$jobs" --target pagec >/dev/null

libs=$("$src/cmake/windows/build-libs.sh")
# Configured every time: a new library prefix (other versions) must reach a tree made before it.
cmake -S "$src" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$src/cmake/windows/mingw-w64.cmake" \
  -DQUILL_WINDOWS_LIBS="$libs" -DQUILL_HOST_BUILD="$host" >/dev/null
cmake --build "$tree" -j "$jobs"
