#!/usr/bin/env bash
# The Windows edition ends cleanly, with status 0, on Ctrl+C (Wine turns SIGINT into the console's
# Ctrl+C event) in the intro and in the viewer.
source "$(dirname "$0")/lib.sh"
exe=$1

start_xvfb 24
for place in intro viewer; do
    start_wine_app "$exe"
    wait_for_window
    wait_for_intro
    [ "$place" = viewer ] && leave_intro
    kill -INT "$APP_PID"
    wait_exit 20
    [ "$EXIT_STATUS" = "0" ] || fail "Ctrl+C in the $place: exit status $EXIT_STATUS, expected 0"
done
echo "Windows signals e2e passed"
