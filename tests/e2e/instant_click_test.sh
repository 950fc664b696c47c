#!/usr/bin/env bash
# An instant click (press and release with no pause, as xdotool's click and tap-to-click touchpads
# send it) leaves the intro: the press is seen although it is released before the next frame.
source "$(dirname "$0")/lib.sh"
app=$1

start_xvfb 24
start_app "$app"
wait_for_window
wait_for_intro
xdotool mousemove "$(screen_x 400)" "$(screen_y 300)"
sleep 0.1
intro_showing "$(screenshot before)" || fail "the intro is gone before the click"
xdotool click 1
left=""
for i in $(seq 1 60); do
    if ! intro_showing "$(screenshot after)"; then
        left=1
        break
    fi
    sleep 0.05
done
[ -n "$left" ] || fail "one instant click did not end the intro"
wait_for_viewer
key Escape
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after Escape, expected 0"
echo "instant click e2e passed"
