#!/usr/bin/env bash
# Another window over the idle viewer and then gone: the part it covered shows the page again at
# once, although nothing changed there since (at 1920 x 1080 the program sends the server only the
# rows that changed).
source "$(dirname "$0")/lib.sh"
app=$1

start_xvfb 24 1920x1080
start_app "$app"
wait_for_window
source "$(dirname "$0")/to_viewer.sh"

# A plain window of an odd colour over the page's body text, taken away when told on its input.
mkfifo "$E2E_TMP/cover"
PYTHONPATH="$(dirname "$0")" python3 -c '
import sys, xserver
win = xserver.cover(710, 620, 500, 200, 0x13F7A1)
sys.stdin.readline()
xserver.uncover(win)' <"$E2E_TMP/cover" >"$E2E_TMP/cover.log" 2>&1 &
COVER_PID=$!
exec 4>"$E2E_TMP/cover"

# cover_pixels FILE: how many pixels of the covered region show the cover's colour.
cover_pixels() {
    convert "$1" -crop 500x200+710+620 +repage -fill black +opaque "#13F7A1" -fill white -opaque "#13F7A1" \
        -format "%[fx:round(mean*w*h)]" info:
}

covered=""
for i in $(seq 1 40); do
    shot=$(screenshot covered)
    [ "$(cover_pixels "$shot")" -eq 100000 ] && { covered=1; break; }
    sleep 0.05
done
[ -n "$covered" ] || fail "the covering window never showed"

echo gone >&4
exec 4>&-
wait "$COVER_PID"
shown=""
for i in $(seq 1 20); do
    shot=$(screenshot uncovered)
    left=$(cover_pixels "$shot")
    [ "$left" -eq 0 ] && { shown=1; break; }
    sleep 0.1
done
[ -n "$shown" ] || fail "$left pixels still show the window that covered the page"

key Escape
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after Escape, expected 0"
echo "expose e2e passed"
