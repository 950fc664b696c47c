#!/usr/bin/env bash
# Packs the release archives into OUTPUT_DIR beside the Linux one (linux.sh) and writes
# SHA256SUMS over the four. Writes only its own files there: anything else in the folder stays.
#
# Usage: dist.sh SOURCE_DIR OUTPUT_DIR WINDOWS_EXE WEB_DIR SITE_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
out=$2
exe=$3
web=$4
site=$5
version=$(head -n1 "$src/VERSION")
pack() { python3 "$src/cmake/dist/pack.py" "$@"; }
die() { echo "dist: $*" >&2; exit 1; }

linux="quillmere-$version-linux-x86_64.tar.gz"
windows="quillmere-$version-windows-x86_64.zip"
browser="quillmere-$version-web.zip"
export="quillmere-$version-site.zip"

# The sums describe this run's archives only: the old file goes first, so a failed run leaves none.
rm -f "$out/SHA256SUMS"

[ -f "$out/$linux" ] || die "$out/$linux is missing (cmake/dist/linux.sh makes it)"
[ -f "$exe" ] || die "$exe is missing (make windows makes it)"
[ -f "$web/.quillmere-web" ] || die "$web holds no browser edition (make web makes it)"
[ -f "$site/index.html" ] || die "$site holds no exported site (make export makes it)"

pack "$out/$windows" "${windows%.zip}" "quillmere.exe=$exe" "README.txt=$src/cmake/dist/README-windows.txt"

# The files the web build lists as its own (the page, its scripts and module, each with its
# precompressed forms), nothing else of the folder.
web_files=()
while IFS= read -r f; do
  case "$f" in "" | */* | .*) die "$web/.quillmere-web lists '$f', not a file of the folder" ;; esac
  [ -f "$web/$f" ] || die "$web/$f is missing (make web makes it)"
  web_files+=("$f=$web/$f")
done <"$web/.quillmere-web"
[ ${#web_files[@]} -gt 0 ] || die "$web/.quillmere-web lists no files"
pack "$out/$browser" "${browser%.zip}" "${web_files[@]}" "README.txt=$src/cmake/dist/README-web.txt"

pack "$out/$export" "${export%.zip}" ".=$site" "README.txt=$src/cmake/dist/README-site.txt"

(cd "$out" && sha256sum "$linux" "$windows" "$browser" "$export" >SHA256SUMS.part &&
  sha256sum --quiet -c SHA256SUMS.part && mv -f SHA256SUMS.part SHA256SUMS)
echo "dist: $out holds $linux, $windows, $browser, $export and SHA256SUMS"
