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

src_version() { dpkg-query -W -f='${source:Version}' "$1"; }
sdl_version=$(src_version libsdl2-dev)
xmp_version=$(src_version libxmp-dev)
cc_version=$(gcc -dumpfullversion)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/quillmere/linux-libs"
prefix="$cache/gcc-$cc_version/libsdl2-$sdl_version+libxmp-$xmp_version"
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

log() { echo "linux-libs: $*" >&2; }

# A private apt configuration with deb-src entries for the suites the machine installs from (its
# -dev packages may come from bookworm-updates or the security suite), same mirrors and keyrings.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" "$cache/sources"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  sed 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/wanted.sources"
else
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    >"$apt_dir/wanted.sources"
fi
# Other sources than last time: their index must be fetched again.
if ! cmp -s "$apt_dir/wanted.sources" "$apt_dir/sources.list.d/debian.sources"; then
  mv -f "$apt_dir/wanted.sources" "$apt_dir/sources.list.d/debian.sources"
  rm -f "$apt_dir/lists/.updated"
fi
: >"$apt_dir/empty.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/empty.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=$(id -un)")

# Fetches a source package (apt checks every file against the signed source index) and unpacks
# it with Debian's patches applied; dpkg-source checks each tarball against the .dsc again, so a
# damaged file in the cache is refused, dropped and fetched once more rather than built.
fetch() { # package version
  log "fetching $1 $2 from Debian's source packages"
  if [ ! -f "$apt_dir/lists/.updated" ]; then
    apt-get -qq "${apt_opts[@]}" update >&2
    touch "$apt_dir/lists/.updated"
  fi
  (cd "$cache/sources" && apt-get -qq "${apt_opts[@]}" source --download-only "$1=$2" >&2)
}
unpack() { # package version destination
  local dsc="$cache/sources/${1}_${2#*:}.dsc" try
  for try in 1 2; do
    [ -f "$dsc" ] || fetch "$1" "$2"
    rm -rf "$3"
    if dpkg-source --require-strong-checksums -x "$dsc" "$3" >"$3.log" 2>&1; then return 0; fi
    log "the cached sources of $1 $2 do not match their .dsc:"
    grep -i "error" "$3.log" >&2 || cat "$3.log" >&2
    rm -f "$cache/sources/${1}_"*
  done
  log "could not unpack $1 $2"
  exit 1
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
