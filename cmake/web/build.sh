#!/usr/bin/env bash
# Builds the browser edition: the emcc-built libraries (cached, see build-libs.sh), then the program
# in its own build tree, then the served folder with index.html, index.js and index.wasm only.
#
# Usage: build.sh SOURCE_DIR NATIVE_BUILD_DIR WEB_BUILD_DIR OUTPUT_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
host=$(cd "$2" && pwd)
tree=$3
out=$4
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs" # emcc's optimiser needs Debian's acorn
jobs="${JOBS:-$(nproc)}"

# The page compiler runs natively: the native build makes it.
cmake --build "$host" -j "$jobs" --target pagec >/dev/null

libs=$("$src/cmake/web/build-libs.sh")
if [ ! -f "$tree/CMakeCache.txt" ]; then
  emcmake cmake -S "$src" -B "$tree" -DCMAKE_BUILD_TYPE=Release \
    -DQUILL_WEB_LIBS="$libs" -DQUILL_HOST_BUILD="$host" >/dev/null
fi
cmake --build "$tree" -j "$jobs"

# Only what the page loads; copied when changed, so a server keeps serving while this runs.
mkdir -p "$out"
for f in index.html index.js index.wasm; do
  cmp -s "$tree/$f" "$out/$f" || cp "$tree/$f" "$out/$f.tmp" && mv -f "$out/$f.tmp" "$out/$f" 2>/dev/null || true
done
find "$out" -mindepth 1 -maxdepth 1 ! -name index.html ! -name index.js ! -name index.wasm -exec rm -rf {} +
