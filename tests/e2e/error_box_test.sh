#!/usr/bin/env bash
# The real "Error" box (no sound device opens, so the SID player reports it): SIGTERM, and then
# SIGINT in a second run, while the box is up end the program through its clean shutdown at once,
# with status 0. The box's text also goes to stderr. With no window manager to give it the focus,
# Return closes the box, and the program carries on.
source "$(dirname "$0")/lib.sh"
app=$1

start_xvfb 24
for sig in TERM INT; do
    SDL_AUDIODRIVER=no-such-driver "$app" >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
    wait_for_window
    wait_error_box 10
    grep -q "^Error: " "$E2E_TMP/app.log" || fail "the box's text is not on stderr: $(cat "$E2E_TMP/app.log"; xwininfo -root -children)"
    sent=$(date +%s%N)
    kill -"$sig" "$APP_PID"
    # A box that held the program would never let it end: ten seconds tell that apart from a
    # loaded machine's slow exit.
    wait_exit 10
    took=$((($(date +%s%N) - sent) / 1000000))
    [ "$EXIT_STATUS" = "0" ] || fail "SIG$sig with the box up: status $EXIT_STATUS after $took ms, expected 0"
    echo "SIG$sig with the box up: status 0 after $took ms"
    for i in $(seq 1 100); do
        xwininfo -root -children 2>/dev/null | grep -qF '"Error"' || break
        sleep 0.02
    done
done

SDL_AUDIODRIVER=no-such-driver "$app" >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
wait_for_window
wait_error_box 10
return_closes_error_box 2 # with no window manager to give the box the focus
kill -TERM "$APP_PID"
wait_exit 5
[ "$EXIT_STATUS" = "0" ] || fail "SIGTERM after the box was closed: status $EXIT_STATUS, expected 0"
echo "error box e2e passed"
