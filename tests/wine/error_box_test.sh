#!/usr/bin/env bash
# The Windows edition's "Error" box is a Windows message box (no sound device opens, so the SID
# player reports it), its text also on stderr: Ctrl+C while it is up ends the program through its
# clean shutdown with status 0; in a second run Return closes it and the program carries on.
source "$(dirname "$0")/lib.sh"
exe=$1

# wait_box: until the Error box is up (20 s at most).
wait_box() {
    local i
    for i in $(seq 1 400); do
        xwininfo -root -children 2>/dev/null | grep -qF '"Error"' && return 0
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended before its Error box"
        sleep 0.05
    done
    fail "no Error box appeared"
}
start_box_run() {
    SDL_AUDIODRIVER=no-such-driver "$WINE" "$exe" >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
    wait_for_window
    wait_box
}

start_xvfb 24
start_box_run
grep -q "^Error: " "$E2E_TMP/app.log" || fail "the box's text is not on stderr: $(cat "$E2E_TMP/app.log")"
kill -INT "$APP_PID"
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "Ctrl+C with the box up: status $EXIT_STATUS, expected 0"

start_box_run
sleep 0.3 # a reader reads the box before pressing Return
key Return
closed=""
for i in $(seq 1 100); do
    xwininfo -root -children 2>/dev/null | grep -qF '"Error"' || { closed=1; break; }
    sleep 0.05
done
[ -n "$closed" ] || fail "Return did not close the Error box"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended when the box was closed"
kill -INT "$APP_PID"
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "Ctrl+C after the box: status $EXIT_STATUS, expected 0"
echo "Windows error box e2e passed"
