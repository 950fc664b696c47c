#!/usr/bin/env bash
# Writes what the export tests read into OUT: the site (site/), the page text the issue holds
# (expected.json) and the viewer's frame of every page (viewer-pageNN.png). The music page's tune
# player is built here, in the test, so that building the program never needs emcc.
# usage: prepare.sh OUT WEBEXPORT PYTHON MAKE_FONT EXPECTED_TEXT PAGEPNG SOURCE_DIR TUNES_WORKLET_JS
set -euo pipefail
out="$1" webexport="$2" python="$3" make_font="$4" expected_text="$5" pagepng="$6" src="$7" worklet="$8"

rm -rf "$out/site" "$out/cells"
mkdir -p "$out/site"
"$webexport" "$out/site" "$out/cells"
for style in bold thin; do
  "$python" "$make_font" "$out/cells/quillmere-$style.cells" "$out/site/fonts/quillmere-$style.woff2"
  "$python" "$make_font" "$out/cells/quillmere-$style.cells" "$out/site/fonts/quillmere-$style-joined.woff2" --join
done
"$src/tools/webexport/player/build.sh" "$src" "$worklet"
cp "$src/tools/webexport/player/page.js" "$out/site/quillmere-player.js"
cp "$worklet" "$out/site/quillmere-tunes.js"
"$expected_text" > "$out/expected.json"
pages=$(find "$out/site" -maxdepth 1 -name 'page*.html' | wc -l)
for page in $(seq -w 1 "$pages"); do "$pagepng" "$((10#$page))" "$out/viewer-page$page.png"; done
