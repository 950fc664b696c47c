#!/usr/bin/env bash
# The viewer under X with real input: a click on a menu entry opens its page, F2 switches to the
# Carbon skin, Escape ends with status 0.
source "$(dirname "$0")/lib.sh"
app=$1

start_xvfb 24
start_app "$app"
wait_for_window
source "$(dirname "$0")/to_viewer.sh"

before=$(screenshot editorial)
# Articles menu, left row 2: the credits page; the blind takes 150 frames.
open_credits_page "$before"
f2_switches_skin "$AFTER"

key Escape
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after Escape, expected 0"
echo "viewer e2e passed"
