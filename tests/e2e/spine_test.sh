#!/usr/bin/env bash
# The real program opens full screen under X, presents, and ends with status 0 on Escape; without a
# usable display it ends at once with status 255.
source "$(dirname "$0")/lib.sh"
app=$1

# No usable display: an unknown driver, and no DISPLAY at all.
for mode in driver nodisplay; do
    start=$(date +%s%N)
    if [ "$mode" = driver ]; then
        env SDL_VIDEODRIVER=no-such-driver SDL_AUDIODRIVER=dummy "$app" >"$E2E_TMP/nodisplay.log" 2>&1
    else
        env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$app" >"$E2E_TMP/nodisplay.log" 2>&1
    fi
    rc=$?
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    [ "$rc" -eq 255 ] || fail "$mode: exit status $rc, expected 255"
    [ "$elapsed_ms" -lt 1000 ] || fail "$mode: took $elapsed_ms ms"
    grep -q . "$E2E_TMP/nodisplay.log" || fail "$mode: no reason printed"
done

start_xvfb 24
start_app "$app"
wait_for_window
source "$(dirname "$0")/to_viewer.sh"
shot=$(screenshot running)
[ "$(identify -format '%wx%h' "$shot")" = "800x600" ] || fail "screen is not 800x600"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended by itself"
key Escape
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after Escape, expected 0"
echo "spine e2e passed"
