#!/usr/bin/env bash
# Builds the Windows edition's libraries with MinGW-w64 (posix threads) from Debian's source
# packages, once per version, into a cache outside the clone; prints the prefix they are installed in.
#
# SDL2 and libxmp come from their source packages; libsidplay2, reSID and the reSID builder from
# the original tarball of sidplay-libs, patched as for the browser edition (the same engine, the
# same sampling and level: ../web/resid-resample.py, ../web/resid-level.py). All are static archives.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

sdl_version=2.26.5
xmp_version=4.5.0
sidplay_version=2.1.1
host=x86_64-w64-mingw32
cc=$host-gcc-posix
cxx=$host-g++-posix
cc_version=$($cc -dumpversion)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/quillmere/windows-libs"
prefix="$cache/mingw-gcc-$cc_version/sdl2-$sdl_version+libxmp-$xmp_version+sidplay-libs-$sidplay_version+resample+level2"
jobs="${JOBS:-$(nproc)}"

log_name=windows-libs
. "$here/../deb-sources.sh"
cached_or_lock
deb_sources_init

fetch libsdl2 "$sdl_version+dfsg-1" "libsdl2_$sdl_version+dfsg.orig.tar.gz"
fetch libxmp "$xmp_version-2" "libxmp_$xmp_version.orig.tar.gz"
fetch sidplay-libs "$sidplay_version-15" "sidplay-libs_$sidplay_version.orig.tar.gz"

work="$cache/work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"

# configure_make DIR [configure arguments...]: configure for Windows, build and install into prefix.
configure_make() {
  local dir=$1
  shift
  (
    cd "$dir"
    ./configure --host=$host --disable-shared --enable-static --prefix="$prefix" "$@" \
      >configure.log 2>&1 || { tail -20 configure.log >&2; exit 1; }
    make -j"$jobs" >make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
    make install >>make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
  )
}

log "building SDL2 $sdl_version"
mkdir -p "$work/sdl2"
tar xzf "$cache/sources/libsdl2_$sdl_version+dfsg.orig.tar.gz" -C "$work/sdl2" --strip-components=1
configure_make "$work/sdl2" CC=$cc CFLAGS="-O2"

log "building libxmp $xmp_version"
tar xzf "$cache/sources/libxmp_$xmp_version.orig.tar.gz" -C "$work"
configure_make "$work/libxmp-$xmp_version" CC=$cc CFLAGS="-O2"

log "building libsidplay2 with reSID $sidplay_version"
tar xzf "$cache/sources/sidplay-libs_$sidplay_version.orig.tar.gz" -C "$work"
(
  cd "$work/sidplay-libs-$sidplay_version"
  fix_smartptr libsidplay/include/sidplay/SmartPtr.h
  /usr/bin/python3 "$here/../web/resid-resample.py" .
  /usr/bin/python3 "$here/../web/resid-level.py" .
  # The reSID builder calls strlen and strcpy without including their header.
  sed -i '1i #include <cstring>' builders/resid-builder/src/resid.cpp builders/resid-builder/src/resid-builder.cpp
  ./configure --host=$host --disable-shared --enable-static --prefix="$prefix" CXX=$cxx CC=$cc \
    CXXFLAGS="-O2 -std=c++98 -fpermissive -Wno-narrowing" >configure.log 2>&1 ||
    { tail -20 configure.log >&2; exit 1; }
  install_sidplay_parts
)

rm -rf "$work"
touch "$prefix/.complete"
log "installed into $prefix"
echo "$prefix"
