#!/usr/bin/env bash
# Builds static SDL2 and libxmp for the Linux release from Debian's source packages, once per
# version, into a cache outside the clone; prints the prefix they are installed in.
#
# The versions are those of the installed -dev packages, so the program compiled against their
# headers links against the same code. Debian's own libSDL2.a links ALSA, PulseAudio, Wayland and
# DRM directly, and libxmp-dev ships no archive at all; this SDL2 loads its backends at run time
# instead, so a reader's machine needs only glibc and X11. libsidplayfp-dev does ship
# libsidplayfp.a (its libgcrypt and libgpg-error archives come with their -dev packages).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

src_version() { dpkg-query -W -f='${source:Version}' "$1"; }
sdl_version=$(src_version libsdl2-dev)
xmp_version=$(src_version libxmp-dev)
cc_version=$(gcc -dumpfullversion)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/quillmere/linux-libs"
prefix="$cache/gcc-$cc_version/libsdl2-$sdl_version+libxmp-$xmp_version"
jobs="${JOBS:-$(nproc)}"

log_name=linux-libs
. "$here/../deb-sources.sh"
cached_or_lock
deb_sources_init

# Every file of each .dsc: Debian's patches are applied, as in the -dev packages' own build.
fetch libsdl2 "$sdl_version"
fetch libxmp "$xmp_version"
unpack() { # package version destination
  dpkg-source --require-strong-checksums -x "$cache/sources/${1}_${2#*:}.dsc" "$3" >"$3.log" 2>&1 ||
    { cat "$3.log" >&2; log "could not unpack $1 $2"; exit 1; }
}

work="$cache/work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"

log "building SDL2 $sdl_version"
unpack libsdl2 "$sdl_version" "$work/sdl2"
(
  cd "$work/sdl2"
  # X11 video only (the program reads the X key map itself); ALSA, PulseAudio, PipeWire and the
  # X libraries are opened at run time, so a machine without one of them still starts.
  ./configure --disable-shared --enable-static --prefix="$prefix" --enable-video-x11 \
    --enable-x11-shared --enable-alsa-shared --enable-pulseaudio-shared --enable-pipewire-shared \
    --enable-sndio-shared --enable-jack-shared --enable-libsamplerate-shared \
    --disable-video-wayland --disable-video-kmsdrm --disable-video-vulkan --disable-libudev \
    --disable-dbus --disable-ibus --disable-fcitx --disable-esd --disable-nas --disable-arts \
    --disable-rpath CFLAGS="-O2" >configure.log 2>&1 || { tail -20 configure.log >&2; exit 1; }
  make -j"$jobs" >make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
  make install >>make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
  # configure drops a backend quietly when its headers are missing: a release without X11 or
  # without sound is refused here instead.
  for want in VIDEO_DRIVER_X11_DYNAMIC AUDIO_DRIVER_ALSA_DYNAMIC AUDIO_DRIVER_PULSEAUDIO_DYNAMIC; do
    grep -q "^#define SDL_$want " "$prefix/include/SDL2/SDL_config.h" ||
      { log "SDL2 was configured without $want (see $work/sdl2/configure.log)"; exit 1; }
  done
)

log "building libxmp $xmp_version"
unpack libxmp "$xmp_version" "$work/xmp"
(
  cd "$work/xmp"
  ./configure --disable-shared --enable-static --prefix="$prefix" CFLAGS="-O2" >configure.log 2>&1 ||
    { tail -20 configure.log >&2; exit 1; }
  make -j"$jobs" >make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
  make install >>make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
)

rm -rf "$work"
touch "$prefix/.complete"
log "installed into $prefix"
echo "$prefix"
