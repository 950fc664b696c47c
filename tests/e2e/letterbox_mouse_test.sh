#!/usr/bin/env bash
# A screen that is not 4:3 (1280 x 720: the picture 960 wide between two 160-pixel bars): the
# pointer over the left bar is drawn at the picture's left edge; a press over either bar does
# nothing (the right one would otherwise grab the scrollbar at the picture's edge), while the same
# drag on the scrollbar itself scrolls the page.
source "$(dirname "$0")/lib.sh"
app=$1

start_xvfb 24 1280x720
start_app "$app"
wait_for_window
source "$(dirname "$0")/to_viewer.sh"

# edge FILE: the picture's left edge around the pointer's row; panel_changed A B: pixels of the
# page's white body text (no colour cycling there) that differ.
edge() { convert "$1" -crop 24x24+158+350 +repage rgb:- | sha1sum | cut -c1-40; }
panel_changed() { compare -metric AE -extract 860x180+190+500 "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# wait_pointer X Y NAME: moves the pointer and polls until the edge region shows the move.
shot_at() {
    xdotool mousemove "$1" "$2"
    local i prev="" now shot
    for i in $(seq 1 40); do
        shot=$(screenshot "$3")
        now=$(edge "$shot")
        [ "$now" = "$prev" ] && break
        prev=$now
        sleep 0.05
    done
    echo "$shot"
}

away=$(shot_at 640 360 away)
on_edge=$(shot_at 161 360 on_edge)
in_bar=$(shot_at 40 360 in_bar)
[ "$(edge "$away")" != "$(edge "$on_edge")" ] || fail "no pointer drawn at the picture's left edge"
[ "$(edge "$in_bar")" = "$(edge "$on_edge")" ] || fail "the pointer over the left bar is not at the left edge"

# A drag that starts in the left bar scrolls nothing.
before=$(screenshot before_drag)
xdotool mousedown 1
xdotool mousemove 40 400
sleep 0.1
xdotool mousemove 40 700
sleep 0.2
xdotool mouseup 1
sleep 0.3
after=$(screenshot after_left_drag)
changed=$(panel_changed "$before" "$after")
[ "${changed%.*}" -lt 2000 ] || fail "a drag in the left bar scrolled the page ($changed pixels changed)"

# drag X NAME: a drag down from row 360 to 700 in screen column X, then a screenshot.
drag() {
    xdotool mousemove "$1" 360
    sleep 0.2
    xdotool mousedown 1
    xdotool mousemove "$1" 400
    sleep 0.1
    xdotool mousemove "$1" 700
    sleep 0.2
    xdotool mouseup 1
    sleep 0.3
}

# The same drag in the right bar scrolls nothing either.
drag 1250
after_right=$(screenshot after_right_drag)
changed=$(panel_changed "$after" "$after_right")
[ "${changed%.*}" -lt 2000 ] || fail "a drag in the right bar scrolled the page ($changed pixels changed)"

# On the scrollbar itself (picture column 789, screen column 1107) the drag scrolls.
drag 1107
scrolled=""
for i in $(seq 1 20); do
    shot=$(screenshot after_bar_drag)
    changed=$(panel_changed "$after_right" "$shot")
    if [ "${changed%.*}" -ge 2000 ]; then scrolled=1; break; fi
    sleep 0.1
done
[ -n "$scrolled" ] || fail "a drag on the scrollbar did not scroll the page"

key Escape
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after Escape, expected 0"
echo "letterbox mouse e2e passed"
