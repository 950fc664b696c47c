#!/usr/bin/env bash
# The real program where no display can be opened: exit status 255 (-1) at once, without hanging.
set -u
prog="$1"
# Under AddressSanitizer the desktop libraries' own allocations are not counted as our leaks.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/system_libs.supp"
check() {
    local what="$1"
    shift
    local status=0
    timeout 10 "$@" "$prog" >/dev/null 2>"$stderr_file" || status=$?
    if [ "$status" -ne 255 ]; then
        echo "$what: exit status $status, expected 255"
        cat "$stderr_file"
        exit 1
    fi
    if ! grep -q "quillmere: " "$stderr_file"; then
        echo "$what: no reason given on stderr"
        exit 1
    fi
}
stderr_file=$(mktemp)
trap 'rm -f "$stderr_file"' EXIT
check "no display at all" env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
check "a display that is not there" env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9876
check "a video driver that does not exist" env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=nonesuch
echo "ok"
