#!/usr/bin/env bash
# Builds the site's tune player: tune_player.cpp with the browser edition's SID emulation and
# libxmp (the emcc-built libraries of cmake/web/build-libs.sh), as one audio worklet script with the
# WebAssembly inside it (a worklet can fetch nothing of its own).
#
# Usage: build.sh SOURCE_DIR OUT.js
set -euo pipefail
src=$(cd "$1" && pwd)
out=$2
here="$src/tools/webexport/player"
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs" # emcc's optimiser needs Debian's acorn
libs=$("$src/cmake/web/build-libs.sh")
# Built again only when a source or the libraries changed.
key=$(cat "$here/tune_player.cpp" "$here/worklet.js" "$src/src/intro/sid_engine_sidplay2.cpp" \
  "$src/src/intro/sid_player_engine.h" "$src/src/intro/sid_player.h" "$src/src/platform/web/web_compat.h" \
  "$0" | sha256sum | cut -c1-16)-$(basename "$libs")
if [ -f "$out" ] && [ "$(cat "$out.key" 2>/dev/null)" = "$key" ]; then exit 0; fi
tmp="$out.tmp.js"
emcc -O2 -std=c++20 -DHAVE_UNIX -include "$src/src/platform/web/web_compat.h" -I "$src/src" -isystem "$libs/include" \
  "$here/tune_player.cpp" "$src/src/intro/sid_engine_sidplay2.cpp" \
  "$libs/lib/libxmp.a" "$libs/lib/libsidplay2.a" "$libs/lib/sidplay/builders/libresid-builder.a" \
  "$libs/lib/libresidc.a" \
  -sMODULARIZE=1 -sEXPORT_NAME=QuillmereTunePlayer -sSINGLE_FILE=1 -sENVIRONMENT=shell \
  -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0 -sEXIT_RUNTIME=0 \
  -sEXPORTED_FUNCTIONS=_tuneBuffer,_tuneLoad,_tuneRender,_tuneStop,_malloc \
  --extern-post-js "$here/worklet.js" -o "$tmp"
mv -f "$tmp" "$out"
echo "$key" >"$out.key"
