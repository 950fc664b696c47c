#!/usr/bin/env bash
# The viewer under X with real input: a click on a menu entry opens its page, F2 switches to the
# Carbon skin, Escape ends with status 0.
source "$(dirname "$0")/lib.sh"
app=$1

start_xvfb 24
start_app "$app"
wait_for_window
source "$(dirname "$0")/to_viewer.sh"

sleep 0.5
before=$(screenshot editorial)
# Articles menu, left row 2: the credits page; the blind takes 150 frames.
click 260 78
sleep 4
after=$(screenshot credits)
changed=$(compare -metric AE -extract 748x378+20+192 "$before" "$after" null: 2>&1 | cut -d' ' -f1)
[ "${changed%.*}" -gt 2000 ] || fail "the page panel did not change after the click ($changed pixels)"

grunge_corner=$(pixel "$after" 5 5)
key F2
sleep 0.5
carbon=$(screenshot carbon)
carbon_corner=$(pixel "$carbon" 5 5)
[ "$grunge_corner" != "$carbon_corner" ] || fail "F2 did not switch the skin"

key Escape
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after Escape, expected 0"
echo "viewer e2e passed"
