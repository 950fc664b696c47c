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
click 260 78
panel_diff() { compare -metric AE -extract 748x378+20+192 "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
# Until the page has changed and the blind is done (two shots in a row agree on the panel).
prev=$before
for i in $(seq 1 100); do
    after=$(screenshot "credits$i")
    changed=$(panel_diff "$before" "$after")
    moving=$(panel_diff "$prev" "$after")
    [ "${changed%.*}" -gt 2000 ] && [ "${moving%.*}" -lt 500 ] && break
    prev=$after
    sleep 0.1
done
[ "${changed%.*}" -gt 2000 ] || fail "the page panel did not change after the click ($changed pixels)"

grunge_corner=$(pixel "$after" 5 5)
key F2
for i in $(seq 1 50); do
    carbon=$(screenshot carbon)
    carbon_corner=$(pixel "$carbon" 5 5)
    [ "$grunge_corner" != "$carbon_corner" ] && break
    sleep 0.1
done
[ "$grunge_corner" != "$carbon_corner" ] || fail "F2 did not switch the skin"

key Escape
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after Escape, expected 0"
echo "viewer e2e passed"
