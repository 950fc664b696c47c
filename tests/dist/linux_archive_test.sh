#!/usr/bin/env bash
# The Linux release as a reader meets it: unpacked into an empty folder, it needs nothing but
# glibc, the C++ runtime and X11, maps no SDL2, libxmp or libsidplayfp of the system, and runs
# under Xvfb through the intro to the viewer and out with status 0.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
archive=$1
[ -f "$archive" ] || fail "no archive $archive"

dir="$E2E_TMP/unpacked"
mkdir "$dir"
tar xzf "$archive" -C "$dir" || fail "the archive does not unpack"
top=$(basename "$archive" .tar.gz)
[ "$(cd "$dir" && find . -mindepth 1 | sort | tr '\n' ' ')" = "./$top ./$top/README.txt ./$top/quillmere " ] ||
    fail "the archive holds: $(cd "$dir" && find . -mindepth 1 | sort | tr '\n' ' ')"
program="$dir/$top/quillmere"
[ -x "$program" ] || fail "the program is not executable"
grep -q "F1 .. F12" "$dir/$top/README.txt" || fail "the README lists no keys"

# What the program asks for itself: glibc, the C++ runtime and libX11 only.
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "readelf shows no NEEDED entries"
for lib in $needed; do
    case $lib in
    libc.so.* | libm.so.* | libdl.so.* | libpthread.so.* | librt.so.* | ld-linux-x86-64.so.*) ;;
    libstdc++.so.* | libgcc_s.so.*) ;;
    libX11.so.*) ;;
    *) fail "the program needs $lib" ;;
    esac
done
# What ldd lists besides: only what the X11 libraries pull in themselves.
x11_deps=$(ldd "$(ldconfig -p | sed -n 's/.*libX11.so.6 (libc6,x86-64) => //p' | head -n1)" | awk '{print $1}')
ldd "$program" >"$E2E_TMP/ldd.txt" || fail "ldd failed"
grep -q "not found" "$E2E_TMP/ldd.txt" && fail "ldd: $(grep 'not found' "$E2E_TMP/ldd.txt")"
for lib in $(awk '{print $1}' "$E2E_TMP/ldd.txt"); do
    case $lib in
    linux-vdso.so.* | /lib64/ld-linux-x86-64.so.* | libc.so.* | libm.so.* | libdl.so.* | libpthread.so.* | librt.so.*) ;;
    libstdc++.so.* | libgcc_s.so.* | libX11.so.*) ;;
    *) grep -qxF "$lib" <<<"$x11_deps" || fail "ldd lists $lib" ;;
    esac
done

start_xvfb 24
# From its own folder, as a reader starts it, with no library path of the build's.
cd "$dir/$top" || fail "no folder"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/audio.raw" SDL_DISKAUDIODELAY=23 \
    env -u LD_LIBRARY_PATH ./quillmere >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
wait_for_window
source "$here/../e2e/to_viewer.sh"

# Running, it has none of the three libraries' shared objects mapped: they are inside it.
maps=$(cat "/proc/$APP_PID/maps") || fail "no memory map of the program"
for lib in libSDL2 libxmp libsidplayfp libgcrypt; do
    grep -q "/$lib[-.]" <<<"$maps" && fail "the program mapped the system's $lib"
done
[ -s "$E2E_TMP/audio.raw" ] || fail "no sound was played"

key Escape
wait_exit 10
[ "$EXIT_STATUS" = "0" ] || fail "Escape in the viewer ended with status $EXIT_STATUS, not 0"
echo "PASS: the unpacked Linux release runs to the viewer and out with status 0"
