#!/usr/bin/env bash
# The window out of sight, at 1280x720 (the program's own scaler): unmapped (as a minimised window
# is), the frame loop still keeps to its pace, a small share of a core and wake-ups near the frame
# rate, not a thousand a second; mapped again, the page is back.
source "$(dirname "$0")/lib.sh"
app=$1

start_xvfb 24 1280x720
start_app "$app"
wait_for_window
source "$(dirname "$0")/to_viewer.sh"
win=$(xdotool search --name QUILLMERE | head -1)
# The pointer out of the way, over the right bar. The page's text holds still, unlike the ticker, the
# level meters and the coloured rules.
xdotool mousemove 1279 360
text=$(python3 -c "s, x, y = $PIC_SCALE, $PIC_X0, $PIC_Y0
print('%dx%d+%d+%d' % (round(700 * s), round(185 * s), x + round(30 * s), y + round(200 * s)))")
text_diff() { compare -metric AE -extract "$text" "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
# until_text_is SHOT: polls (5 s at most) until the page's text matches SHOT; DIFF holds the last count.
DIFF=""
until_text_is() {
    local i
    for i in $(seq 1 50); do
        DIFF=$(text_diff "$1" "$(screenshot now)")
        [ "$DIFF" = "0" ] && return 0
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
        sleep 0.1
    done
    return 1
}
page=$(screenshot page)
until_text_is "$page" || fail "the page's text does not hold still ($DIFF pixels change)"

map_state() { xwininfo -id "$win" 2>/dev/null | sed -n 's/.*Map State: *//p'; }
xdotool windowunmap "$win"
for i in $(seq 1 100); do
    [ "$(map_state)" = "IsUnMapped" ] && break
    sleep 0.05
done
[ "$(map_state)" = "IsUnMapped" ] || fail "the window did not unmap"

# CPU ticks of the whole process and wake-ups of its main thread, over a 3 s span.
ticks() { sed 's/.*) //' "/proc/$APP_PID/stat" | awk '{print $12 + $13}'; }
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$APP_PID/task/$APP_PID/status"; }
hz=$(getconf CLK_TCK)
t0=$(date +%s%N)
c0=$(ticks)
w0=$(wakeups)
while [ $((($(date +%s%N) - t0) / 1000000)) -lt 3000 ]; do
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while its window was unmapped"
    sleep 0.1
done
c1=$(ticks)
w1=$(wakeups)
wall_ms=$((($(date +%s%N) - t0) / 1000000))
share=$(((c1 - c0) * 100000 / hz / wall_ms))
rate=$(((w1 - w0) * 1000 / wall_ms))
echo "unmapped: ${share}% of a core, the main thread woke ${rate} times a second"
[ "$share" -lt 15 ] || fail "the unmapped window's loop takes ${share}% of a core (a paced one a few)"
[ "$rate" -lt 300 ] || fail "the unmapped window's loop wakes ${rate} times a second (paced: near 120)"

xdotool windowmap "$win"
until_text_is "$page" || fail "mapped again, $DIFF pixels of the page's text differ from before"

kill -TERM "$APP_PID"
wait_exit 5
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after SIGTERM, expected 0"
echo "hidden window e2e passed"
