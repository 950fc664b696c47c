#!/usr/bin/env bash
# Builds the Linux release archive: the program with SDL2, libxmp and libsidplayfp linked in, in a
# build tree of its own, packed with its reader's README. Prints the archive's path.
#
# Usage: linux.sh SOURCE_DIR BUILD_DIR OUTPUT_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
tree=$2
out=$3
jobs="${JOBS:-$(nproc)}"
version=$(head -n1 "$src/VERSION")

libs=$("$src/cmake/dist/build-libs.sh")
if [ ! -f "$tree/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DQUILL_TESTS=OFF \
    -DQUILL_STATIC_LIBS="$libs" >/dev/null
fi
cmake --build "$tree" -j "$jobs" --target quillmere >/dev/null

# Readers need no symbols: stripped, the program is a third of its size.
strip -o "$tree/quillmere.stripped" "$tree/quillmere"
name="quillmere-$version-linux-x86_64"
mkdir -p "$out"
python3 "$src/cmake/dist/pack.py" "$out/$name.tar.gz" "$name" \
  "quillmere=$tree/quillmere.stripped" "README.txt=$src/cmake/dist/README-linux.txt"
echo "$out/$name.tar.gz"
