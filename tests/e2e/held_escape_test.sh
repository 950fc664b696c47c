#!/usr/bin/env bash
# Escape held down from before the program starts: the screen stays black while it is held (the
# server's key repeat is no fresh press), and after its release the intro runs.
source "$(dirname "$0")/lib.sh"
app=$1

start_xvfb 24
xdotool keydown Escape
started=$(date +%s%N)
start_app "$app"
wait_for_window
checks=0
while [ $((($(date +%s%N) - started) / 1000000)) -lt 3000 ]; do
    shot=$(screenshot held)
    [ "$(distinct_colours "$shot")" = "1" ] && [ "$(pixel "$shot" 400 300)" = "000000" ] ||
        fail "the screen is not black while Escape is held (check $checks)"
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while Escape was held"
    checks=$((checks + 1))
done
xdotool keyup Escape
[ "$checks" -ge 3 ] || fail "only $checks looks at the screen while Escape was held"
wait_for_intro
kill -TERM "$APP_PID"
wait_exit 5
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after SIGTERM, expected 0"
echo "held Escape e2e passed ($checks black screens while held)"
