#!/usr/bin/env bash
# The real program under X ends cleanly with status 0 on SIGTERM (and SIGINT) in the intro, in the
# viewer and in the middle of a page transition, and on SIGHUP (its terminal closed) as on SIGTERM;
# started with SIGHUP ignored (as nohup does), it outlives the hang-up. The case to run is the
# second argument: intro, viewer, transition, sigint, sighup or nohup; each runs as a test of its own.
source "$(dirname "$0")/../e2e/lib.sh"
app=$1
case_name=${2:?usage: signals_e2e.sh PROGRAM intro|viewer|transition|sigint|sighup|nohup}

# signal_and_check NAME SIGNAL: sends the signal, then the program must end within 5 s with 0.
signal_and_check() {
    kill -s "$2" "$APP_PID"
    wait_exit 5
    [ "$EXIT_STATUS" = "0" ] || fail "$1: exit status $EXIT_STATUS after SIG$2, expected 0"
    if xdotool search --name QUILLMERE >/dev/null 2>&1; then fail "$1: the window is still there"; fi
}

start_xvfb 24
if [ "$case_name" = nohup ]; then
    (trap '' HUP && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/audio.raw" SDL_DISKAUDIODELAY=23 exec "$app") \
        >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
else
    start_app "$app"
fi
wait_for_window
case "$case_name" in
intro)
    sleep 1
    signal_and_check "intro" TERM
    ;;
viewer)
    source "$(dirname "$0")/../e2e/to_viewer.sh"
    signal_and_check "viewer" TERM
    ;;
transition)
    source "$(dirname "$0")/../e2e/to_viewer.sh"
    click 716 99 # HELP: the blinds close over the page for about a second
    signal_and_check "page transition" TERM
    ;;
sigint)
    source "$(dirname "$0")/../e2e/to_viewer.sh"
    signal_and_check "viewer, SIGINT" INT
    ;;
sighup)
    source "$(dirname "$0")/../e2e/to_viewer.sh"
    signal_and_check "viewer, SIGHUP" HUP
    ;;
nohup)
    sleep 1
    kill -s HUP "$APP_PID"
    wait_exit 2
    [ "$EXIT_STATUS" = "timeout" ] || fail "started with SIGHUP ignored, the hang-up ended it with status $EXIT_STATUS"
    signal_and_check "intro, after an ignored SIGHUP" TERM
    ;;
*) fail "unknown case $case_name" ;;
esac
echo "signals e2e ($case_name) passed"
