#!/usr/bin/env bash
# Builds the browser edition's two libraries with emcc from Debian's source packages, once per
# version, into a cache outside the clone; prints the prefix they are installed in.
#
# libxmp comes from its source package; libsidplay2, reSID and the reSID builder from the original
# tarball of sidplay-libs (its Debian patch tarball is not served). One header of libsidplay2 needs
# a fix before clang takes it (see fix_smartptr), the builder samples through reSID's resampling
# filter (resid-resample.py), and reSID plays at the desktop's level (resid-level.py).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

xmp_version=4.5.0
sidplay_version=2.1.1
em_version=$(emcc -dumpversion)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/quillmere/web-libs"
# "resample": the reSID builder patched to sample through reSID's resampling filter; "level2":
# reSID at the desktop's level (resid-level.py: a new key whenever its values change).
prefix="$cache/emcc-$em_version/libxmp-$xmp_version+sidplay-libs-$sidplay_version+resample+level2"
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs" # emcc's optimiser needs Debian's acorn
jobs="${JOBS:-$(nproc)}"

log_name=web-libs
. "$here/../deb-sources.sh"
cached_or_lock
deb_sources_init

fetch libxmp "$xmp_version-2" "libxmp_$xmp_version.orig.tar.gz"
fetch sidplay-libs "$sidplay_version-15" "sidplay-libs_$sidplay_version.orig.tar.gz"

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

log "building libsidplay2 with reSID $sidplay_version"
tar xzf "$cache/sources/sidplay-libs_$sidplay_version.orig.tar.gz" -C "$work"
(
  cd "$work/sidplay-libs-$sidplay_version"
  fix_smartptr libsidplay/include/sidplay/SmartPtr.h
  /usr/bin/python3 "$here/resid-resample.py" .
  /usr/bin/python3 "$here/resid-level.py" .
  emconfigure ./configure --host=i686-pc-linux-gnu --disable-shared --enable-static --prefix="$prefix" \
    CXXFLAGS="-O2 -std=c++98 -Wno-register -Wno-narrowing -Wno-c++11-narrowing" >configure.log 2>&1 ||
    { tail -20 configure.log >&2; exit 1; }
  # Without libsidutils, whose SidUsage.h does not compile with clang either.
  install_sidplay_parts emmake
)

rm -rf "$work"
touch "$prefix/.complete"
log "installed into $prefix"
echo "$prefix"
