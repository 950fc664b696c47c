#!/usr/bin/env bash
# Another window over the idle viewer and then gone: the part it covered shows the page again at
# once, although nothing changed there since (at 1920 x 1080 the program sends the server only the
# rows that changed); and so it does when the covering window had the focus, so that the program is
# inactive and presents nothing.
source "$(dirname "$0")/lib.sh"
app=$1

start_xvfb 24 1920x1080
start_app "$app"
wait_for_window
source "$(dirname "$0")/to_viewer.sh"

# cover: a plain window of an odd colour over the page's body text, until uncover; its id in COVER_WIN.
cover() {
    rm -f "$E2E_TMP/cover" "$E2E_TMP/cover.log"
    mkfifo "$E2E_TMP/cover"
    PYTHONPATH="$(dirname "$0")" python3 -c '
import sys, xserver
win = xserver.cover(710, 620, 500, 200, 0x13F7A1)
print(win, flush=True)
sys.stdin.readline()
xserver.uncover(win)' <"$E2E_TMP/cover" >"$E2E_TMP/cover.log" 2>&1 &
    COVER_PID=$!
    exec 4>"$E2E_TMP/cover"
    local i shot
    for i in $(seq 1 40); do
        shot=$(screenshot covered)
        if [ "$(cover_pixels "$shot")" -eq 100000 ]; then
            COVER_WIN=$(head -1 "$E2E_TMP/cover.log")
            return 0
        fi
        sleep 0.05
    done
    fail "the covering window never showed"
}

uncover() {
    echo gone >&4
    exec 4>&-
    wait "$COVER_PID"
}

# cover_pixels FILE: how many pixels of the covered region show the cover's colour.
cover_pixels() {
    convert "$1" -crop 500x200+710+620 +repage -fill black +opaque "#13F7A1" -fill white -opaque "#13F7A1" \
        -format "%[fx:round(mean*w*h)]" info:
}

# expect_page_back WHAT: polls until no pixel of the cover's colour is left.
expect_page_back() {
    local i shot left
    for i in $(seq 1 20); do
        shot=$(screenshot uncovered)
        left=$(cover_pixels "$shot")
        [ "$left" -eq 0 ] && return 0
        sleep 0.1
    done
    fail "$1: $left pixels still show the window that covered the page"
}

cover
uncover
expect_page_back "active"

# The covering window takes the focus: the program goes inactive, and its picture holds still.
app_window=$(xdotool search --name QUILLMERE | head -1)
cover
xdotool windowfocus "$COVER_WIN"
still=""
for i in $(seq 1 40); do
    a=$(screenshot still_a)
    sleep 0.1
    b=$(screenshot still_b)
    [ "$(compare -metric AE "$a" "$b" null: 2>&1 | cut -d' ' -f1)" = "0" ] && { still=1; break; }
done
[ -n "$still" ] || fail "the picture kept moving after the program lost the focus"
uncover
expect_page_back "inactive"

xdotool windowfocus "$app_window"
sleep 0.2
key Escape
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after Escape, expected 0"
echo "expose e2e passed"
