#!/usr/bin/env bash
# The real program's intro: backdrop, raster bars, stars, title and scroller on the screen, the SID
# tune in SDL's disk audio; Escape goes on to the viewer and a second Escape ends with status 0.
source "$(dirname "$0")/lib.sh"
app=$1

start_xvfb 24
start_app "$app"
wait_for_window
wait_for_intro
# Count what the picture holds, region by region, until the scroller's letters have come in
# (its 66 leading spaces take some 5 s to pass).
count_intro() {
    convert "$1" -crop "$(python3 -c "print('%dx%d+%d+%d' % (round(800 * $PIC_SCALE), round(600 * $PIC_SCALE), $PIC_X0, $PIC_Y0))")" \
        -resize 800x600! rgb:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
def px(x, y):
    i = 3 * (y * 800 + x)
    return data[i], data[i + 1], data[i + 2]
bars = sum(1 for y in range(275, 600) if px(2, y)[0] == 0 and px(2, y)[1] == 0 and px(2, y)[2] > 0)
stars = sum(1 for y in range(21, 494) for x in range(5, 798) if px(x, y) == (0x99, 0x99, 0x99))
def lettering(y0, y1):
    n = 0
    for y in range(y0, y1):
        for x in range(0, 800, 2):
            r, g, b = px(x, y)
            n += r != g or (r, g, b) == (255, 255, 255)
    return n
title = lettering(93, 137)  # the first title lines lie above the scroller wave
scroller = lettering(137, 516)
reflection = lettering(516, 599)
print(bars, stars, title, scroller, reflection)
'
}
for i in $(seq 1 100); do
    shot=$(screenshot intro)
    intro_showing "$shot" || fail "the intro is gone before Escape"
    read -r bars stars title scroller reflection <<<"$(count_intro "$shot")"
    # The bars swing and the reflection dips below the screen's edge: wait for a frame with all.
    [ "$bars" -ge 32 ] && [ "$scroller" -ge 500 ] && [ "$reflection" -ge 100 ] && break
    sleep 0.2
done
echo "intro screen: bar rows $bars, star pixels $stars, title $title, scroller $scroller, reflection $reflection"
[ "$bars" -ge 32 ] || fail "no raster bars at the left edge ($bars rows)"
[ "$stars" -ge 20 ] || fail "no bright stars ($stars pixels)"
[ "$title" -ge 500 ] || fail "no title lettering ($title)"
[ "$scroller" -ge 500 ] || fail "no scroller lettering ($scroller)"
[ "$reflection" -ge 100 ] || fail "no scroller reflection ($reflection)"

# The SID tune goes to SDL's disk audio while the intro runs: mono 16-bit, and not silent.
raw="$E2E_TMP/audio.raw"
[ -s "$raw" ] || fail "the intro wrote no audio"
bytes=$(stat -c %s "$raw")
[ "$bytes" -ge $((44100 * 2)) ] || fail "only $bytes bytes of intro audio"
# The newest ten seconds: with no delay the disk driver also writes long stretches of silence while
# the stream is still paused.
peak=$(tail -c $((44100 * 2 * 10)) "$raw" | od -An -v -t d2 -w2 |
    awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
[ "$peak" -gt 500 ] || fail "the intro's audio is silent (peak $peak)"
echo "intro audio: $bytes bytes, peak $peak"

leave_intro
shot=$(screenshot viewer)
intro_showing "$shot" && fail "still in the intro after Escape"
kill -0 "$APP_PID" 2>/dev/null || fail "Escape in the intro ended the program"
key Escape
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after the second Escape, expected 0"
echo "intro e2e passed"
