#!/usr/bin/env bash
# Builds the browser edition's two libraries with emcc from Debian's source packages, once per
# version, into a cache outside the clone; prints the prefix they are installed in.
#
# libxmp comes from its source package; libsidplay2, reSID and the reSID builder from the original
# tarball of sidplay-libs (its Debian patch tarball is not served). One header of libsidplay2 needs
# a fix before clang takes it (see fix_smartptr), and the builder samples through reSID's
# resampling filter (resid-resample.py).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

xmp_version=4.5.0
sidplay_version=2.1.1
em_version=$(emcc -dumpversion)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/quillmere/web-libs"
# "resample": the reSID builder patched to sample through reSID's resampling filter.
prefix="$cache/emcc-$em_version/libxmp-$xmp_version+sidplay-libs-$sidplay_version+resample"
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs" # emcc's optimiser needs Debian's acorn
jobs="${JOBS:-$(nproc)}"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9 # two builds at once wait for each other instead of sharing a half-built prefix
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "web-libs: $*" >&2; }

# A private apt configuration with a deb-src entry for the mirror and keyring the machine uses.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/sources"
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)
mirror="${mirror:-http://deb.debian.org/debian}"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main" \
  >"$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=$(id -un)")

# The SHA-256 that a .dsc's Checksums-Sha256 field gives for one of its files.
dsc_sha256() { # dsc file
  awk -v name="$2" '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && $3 == name { print $1 }' "$1"
}

# Checks a cached original tarball against the checksum its .dsc names; a mismatch (a truncated or
# altered file) is removed and refused.
check_tarball() { # dsc tarball
  local want got
  want=$(dsc_sha256 "$cache/sources/$1" "$2")
  [ -n "$want" ] || { log "$1 names no SHA-256 for $2"; return 1; }
  got=$(sha256sum "$cache/sources/$2" | cut -d' ' -f1)
  if [ "$got" != "$want" ]; then
    log "$2 does not match the checksum in $1 (got $got, want $want); removed"
    rm -f "$cache/sources/$2"
    return 1
  fi
}

# Downloads one file that apt names with its SHA-256 (taken from the signed source index) and keeps
# it only when it matches.
download() { # url name sha256
  local tmp="$cache/sources/.$2.part"
  curl -fsSL --retry 2 -o "$tmp" "$1" || { log "could not download $1"; rm -f "$tmp"; return 1; }
  if [ "$(sha256sum "$tmp" | cut -d' ' -f1)" != "$3" ]; then
    log "$2 does not match the signed source index; not kept"
    rm -f "$tmp"
    return 1
  fi
  mv -f "$tmp" "$cache/sources/$2"
}

# The package's .dsc and original tarball, each checked: the .dsc against the signed index that apt
# verified, the tarball against the .dsc. Only those two are fetched (the patch tarball of
# sidplay-libs is not served, and is not needed).
fetch() { # package dsc orig-tarball
  if [ -f "$cache/sources/$2" ] && [ -f "$cache/sources/$3" ] && check_tarball "$2" "$3"; then return; fi
  log "fetching $1 from Debian's source packages"
  if [ ! -f "$apt_dir/lists/.updated" ]; then
    apt-get -qq "${apt_opts[@]}" update >&2
    touch "$apt_dir/lists/.updated"
  fi
  local uris url name size hash
  uris=$(apt-get -qq "${apt_opts[@]}" --print-uris source "$1")
  for name in "$2" "$3"; do
    read -r url _ size hash < <(awk -v name="$name" '$2 == name' <<<"$uris")
    [ -n "${url:-}" ] && [ "${hash%%:*}" = SHA256 ] || { log "apt names no SHA-256 source file $name"; exit 1; }
    download "${url//\'/}" "$name" "${hash#SHA256:}" || exit 1
  done
  check_tarball "$2" "$3" || exit 1
}

fetch libxmp "libxmp_$xmp_version-2.dsc" "libxmp_$xmp_version.orig.tar.gz"
fetch sidplay-libs "sidplay-libs_$sidplay_version-15.dsc" "sidplay-libs_$sidplay_version.orig.tar.gz"

work="$cache/work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"

log "building libxmp $xmp_version"
tar xzf "$cache/sources/libxmp_$xmp_version.orig.tar.gz" -C "$work"
(
  cd "$work/libxmp-$xmp_version"
  emconfigure ./configure --host=i686-pc-linux-gnu --disable-shared --enable-static --prefix="$prefix" \
    CFLAGS="-O2" >configure.log 2>&1 || { tail -20 configure.log >&2; exit 1; }
  emmake make -j"$jobs" >make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
  emmake make install >>make.log 2>&1
)
# xmp.h includes emscripten.h inside its extern "C" block, which C++ refuses (templates): spell out
# the one attribute it wanted from there.
sed -i 's|^# include <emscripten.h>$||; s|EMSCRIPTEN_KEEPALIVE|__attribute__((used))|' "$prefix/include/xmp.h"

# SmartPtr_sidtt::setBuffer uses members of its dependent base class without this->, which clang
# rejects: qualify them.
fix_smartptr() {
  python3 - "$1" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path).read()
start = text.index("void setBuffer(T* buffer, ulint_smartpt bufferLen)")
end = text.index("};", start)
body = text[start:end]
for member in ("pBufCurrent", "bufBegin", "bufEnd", "bufLen", "status"):
    body = re.sub(r"(?<![\w>.])" + member + r"\b", "this->" + member, body)
open(path, "w").write(text[:start] + body + text[end:])
PY
}

log "building libsidplay2 with reSID $sidplay_version"
tar xzf "$cache/sources/sidplay-libs_$sidplay_version.orig.tar.gz" -C "$work"
(
  cd "$work/sidplay-libs-$sidplay_version"
  fix_smartptr libsidplay/include/sidplay/SmartPtr.h
  /usr/bin/python3 "$here/resid-resample.py" .
  emconfigure ./configure --host=i686-pc-linux-gnu --disable-shared --enable-static --prefix="$prefix" \
    CXXFLAGS="-O2 -std=c++98 -Wno-register -Wno-narrowing -Wno-c++11-narrowing" >configure.log 2>&1 ||
    { tail -20 configure.log >&2; exit 1; }
  # libsidutils is not needed (and its SidUsage.h does not compile with clang).
  for dir in resid libsidplay builders/resid-builder; do
    emmake make -C "$dir" -j"$jobs" >>make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
    emmake make -C "$dir" install >>make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
  done
  cp resid/.libs/libresidc.a "$prefix/lib/" # a library of the tree only, not installed by its makefile
)

rm -rf "$work"
touch "$prefix/.complete"
log "installed into $prefix"
echo "$prefix"
