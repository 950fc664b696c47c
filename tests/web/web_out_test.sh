#!/usr/bin/env bash
# The browser edition's build writes into a folder of the reader's choosing without touching what
# else is there: a foreign file survives two builds, a file the build wrote once and no longer writes
# is removed, and the source tree is refused.
# Usage: web_out_test.sh SOURCE_DIR NATIVE_BUILD_DIR WEB_BUILD_DIR
set -euo pipefail
src=$1
host=$2
tree=$3
dir=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-webout.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "a reader's notes" >"$dir/notes.txt"
mkdir "$dir/photos" && echo jpeg >"$dir/photos/a.jpg"
echo "old" >"$dir/index.html.old"
"$src/cmake/web/build.sh" "$src" "$host" "$tree" "$dir" ship >/dev/null
[ -f "$dir/index.wasm" ] && [ -f "$dir/index.wasm.br" ] || fail "the build wrote no page"
# A file that an earlier build wrote and this one no longer does.
echo stale >"$dir/stale.js"
echo stale.js >>"$dir/.quillmere-web"
"$src/cmake/web/build.sh" "$src" "$host" "$tree" "$dir" ship >/dev/null
[ "$(cat "$dir/notes.txt")" = "a reader's notes" ] || fail "the foreign file notes.txt was changed or removed"
[ -f "$dir/photos/a.jpg" ] && [ -f "$dir/index.html.old" ] || fail "foreign files were removed"
[ ! -e "$dir/stale.js" ] || fail "a file the build no longer writes was left behind"
[ -f "$dir/index.html" ] || fail "the page went missing"

# The source tree (or a folder above it) is never an output folder.
if "$src/cmake/web/build.sh" "$src" "$host" "$tree" "$src" ship >/dev/null 2>&1; then
  fail "the source tree was taken as the output folder"
fi
[ ! -e "$src/index.wasm" ] || fail "the build wrote into the source tree"
echo "web output folder test passed"
