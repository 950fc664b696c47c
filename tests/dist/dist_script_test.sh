#!/usr/bin/env bash
# The release packer over small stand-ins for the four editions: every archive holds its edition
# and a README under one top folder, SHA256SUMS verifies, a foreign file in the folder survives,
# only the files the web build lists go into its zip, the same inputs give the same bytes, and a
# missing edition fails with no SHA256SUMS left.
set -u
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-dist.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
version=$(head -n1 "$src/VERSION")

mkdir -p "$tmp/in/web" "$tmp/in/site/tunes" "$tmp/out"
printf 'MZ exe' >"$tmp/in/quillmere.exe"
for f in index.html index.js index.wasm index.wasm.br index.js.gz quill-audio.js; do
    echo "$f" >"$tmp/in/web/$f"
    echo "$f" >>"$tmp/in/web/.quillmere-web" # the web build's list of its own files
done
echo foreign >"$tmp/in/web/notes.txt"
echo '<!doctype html>' >"$tmp/in/site/index.html"
echo psid >"$tmp/in/site/tunes/tune01.sid"
echo mine >"$tmp/out/keep.txt"
linux="quillmere-$version-linux-x86_64.tar.gz"
python3 "$src/cmake/dist/pack.py" "$tmp/out/$linux" "${linux%.tar.gz}" "quillmere=$src/VERSION" ||
    fail "pack.py could not make a tar.gz"

run() { "$src/cmake/dist/dist.sh" "$src" "$tmp/out" "$tmp/in/quillmere.exe" "$tmp/in/web" "$tmp/in/site"; }
run >/dev/null || fail "dist.sh failed"
(cd "$tmp/out" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
[ "$(awk '{print $2}' "$tmp/out/SHA256SUMS" | sort | tr '\n' ' ')" = \
  "quillmere-$version-linux-x86_64.tar.gz quillmere-$version-site.zip quillmere-$version-web.zip quillmere-$version-windows-x86_64.zip " ] ||
    fail "SHA256SUMS lists: $(awk '{print $2}' "$tmp/out/SHA256SUMS" | tr '\n' ' ')"
[ "$(cat "$tmp/out/keep.txt")" = mine ] || fail "a foreign file in the output folder was touched"

listing() { unzip -Z1 "$tmp/out/$1" | sort | tr '\n' ' '; }
w="quillmere-$version-windows-x86_64"
[ "$(listing "$w.zip")" = "$w/README.txt $w/quillmere.exe " ] || fail "$w.zip holds: $(listing "$w.zip")"
w="quillmere-$version-web"
[ "$(listing "$w.zip")" = "$w/README.txt $w/index.html $w/index.js $w/index.js.gz $w/index.wasm $w/index.wasm.br $w/quill-audio.js " ] ||
    fail "$w.zip holds: $(listing "$w.zip")"
w="quillmere-$version-site"
[ "$(listing "$w.zip")" = "$w/README.txt $w/index.html $w/tunes/tune01.sid " ] || fail "$w.zip holds: $(listing "$w.zip")"
unzip -p "$tmp/out/$w.zip" "$w/tunes/tune01.sid" | grep -qx psid || fail "the site's files lost their bytes"

# Reproducible: a second run writes the same bytes.
cp "$tmp/out/SHA256SUMS" "$tmp/first"
run >/dev/null || fail "the second run failed"
cmp -s "$tmp/first" "$tmp/out/SHA256SUMS" || fail "the same inputs gave different archives"

# A missing edition: the run fails and leaves no checksums that would vouch for stale archives.
rm "$tmp/in/quillmere.exe"
run >/dev/null 2>"$tmp/err" && fail "dist.sh succeeded without the Windows program"
grep -q "quillmere.exe is missing" "$tmp/err" || fail "the message does not name what is missing: $(cat "$tmp/err")"
[ -e "$tmp/out/SHA256SUMS" ] && fail "SHA256SUMS was left after a failed run"
[ -z "$(find "$tmp/out" -name '*.part')" ] || fail "a half-written file was left"
echo "PASS: dist.sh packs four archives with READMEs and checksums that verify"
