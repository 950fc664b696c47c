#!/usr/bin/env bash
# The Windows edition's "Error" box is a Windows message box (no sound device opens, so the SID
# player reports it), its text also on stderr: Ctrl+C while it is up ends the program through its
# clean shutdown with status 0; in a second run Return closes it and the program carries on.
source "$(dirname "$0")/lib.sh"
exe=$1

start_box_run() {
    SDL_AUDIODRIVER=no-such-driver "$WINE" "$exe" >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
    wait_for_window
    wait_error_box 20
}

start_xvfb 24
start_box_run
grep -q "^Error: " "$E2E_TMP/app.log" || fail "the box's text is not on stderr: $(cat "$E2E_TMP/app.log")"
kill -INT "$APP_PID"
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "Ctrl+C with the box up: status $EXIT_STATUS, expected 0"

start_box_run
return_closes_error_box 5
kill -INT "$APP_PID"
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "Ctrl+C after the box: status $EXIT_STATUS, expected 0"
echo "Windows error box e2e passed"
