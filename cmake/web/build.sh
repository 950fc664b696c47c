#!/usr/bin/env bash
# Builds the browser edition: the emcc-built libraries (cached, see build-libs.sh), then the program
# in its own build tree, then the served folder: the page, its scripts and module, each with a
# precompressed .gz and .br beside it.
#
# Usage: build.sh SOURCE_DIR NATIVE_BUILD_DIR WEB_BUILD_DIR OUTPUT_DIR [ship|test]
#
# The output folder may hold files of others: only the files this script wrote (listed in its
# .quillmere-web file) are ever replaced or removed there.
set -euo pipefail
src=$(cd "$1" && pwd)
host=$(cd "$2" && pwd)
tree=$3
out=$4
flavour=${5:-ship}
case "$flavour" in ship | test) ;; *) echo "build.sh: flavour is ship or test, not $flavour" >&2; exit 2 ;; esac
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs" # emcc's optimiser needs Debian's acorn
jobs="${JOBS:-$(nproc)}"

mkdir -p "$out"
out=$(cd "$out" && pwd)
# The folder is served as it is: never the source tree or a folder above it.
case "$src/" in
  "$out"/*) echo "build.sh: the output folder $out holds the source tree; choose another" >&2; exit 2 ;;
esac

# The page compiler runs natively: the native build makes it.
cmake --build "$host" -j "$jobs" --target pagec >/dev/null

libs=$("$src/cmake/web/build-libs.sh")
# Configured every time: a target added since the tree was made is otherwise unknown to it.
emcmake cmake -S "$src" -B "$tree" -DCMAKE_BUILD_TYPE=Release \
  -DQUILL_WEB_LIBS="$libs" -DQUILL_HOST_BUILD="$host" >/dev/null
cmake --build "$tree" -j "$jobs" --target "quillmere_web_$flavour"
built="$tree/$flavour"

# The page learns the module's size, for its loading progress, and the title.
/usr/bin/python3 "$src/cmake/web/fill-page.py" "$built/index.html.in" "$built/index.html" "$built/index.wasm" \
  "$tree/generated/content/issue_facts.h"
# Debian's python, which has Debian's brotli module (another python on PATH may not).
/usr/bin/python3 "$src/cmake/web/compress.py" "$built" index.html index.js index.wasm quill-audio.js quill-worklet.js

files=()
for f in index.html index.js index.wasm quill-audio.js quill-worklet.js; do files+=("$f" "$f.gz" "$f.br"); done

# Copied when changed, through a temporary beside the target, so a server keeps serving whole
# files while this runs.
manifest="$out/.quillmere-web"
for f in "${files[@]}"; do
  if ! cmp -s "$built/$f" "$out/$f"; then
    cp "$built/$f" "$out/.$f.tmp"
    mv -f "$out/.$f.tmp" "$out/$f"
  fi
done
# Files an earlier run wrote and this one did not (only plain names this script could have written).
if [ -f "$manifest" ]; then
  while IFS= read -r old; do
    case "$old" in "" | */* | .*) continue ;; esac
    keep=""
    for f in "${files[@]}"; do [ "$f" = "$old" ] && keep=1; done
    [ -n "$keep" ] || rm -f "$out/$old"
  done <"$manifest"
fi
printf '%s\n' "${files[@]}" >"$manifest.tmp"
mv -f "$manifest.tmp" "$manifest"
