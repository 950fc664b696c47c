#!/usr/bin/env bash
# Writes what the export tests read into OUT: the site (site/), the page text the issue holds
# (expected.json) and the viewer's frame of page 11 (viewer-page11.png).
# usage: prepare.sh OUT WEBEXPORT PYTHON MAKE_FONT EXPECTED_TEXT PAGEPNG
set -euo pipefail
out="$1" webexport="$2" python="$3" make_font="$4" expected_text="$5" pagepng="$6"

rm -rf "$out/site" "$out/cells"
mkdir -p "$out/site"
"$webexport" "$out/site" "$out/cells"
for style in bold thin; do
  "$python" "$make_font" "$out/cells/quillmere-$style.cells" "$out/site/fonts/quillmere-$style.woff2"
done
"$expected_text" > "$out/expected.json"
"$pagepng" 11 "$out/viewer-page11.png"
