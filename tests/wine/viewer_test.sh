#!/usr/bin/env bash
# The Windows edition under Wine, as a reader meets it: the intro shows and plays its SID tune,
# Escape leads to the viewer, whose picture is the Linux program's, F2 switches to the Carbon skin,
# a menu click opens a page, and Escape ends with status 0.
source "$(dirname "$0")/lib.sh"
exe=$1
native=$2

start_xvfb 24
# The pointer where both programs start, so their pictures can be compared whole.
xdotool mousemove 400 300

start_wine_app "$exe"
wait_for_window
wait_for_intro
for i in $(seq 1 100); do
    [ "$(stat -c %s "$E2E_TMP/audio.raw" 2>/dev/null || echo 0)" -ge $((44100 * 2)) ] && break
    sleep 0.1
done
bytes=$(stat -c %s "$E2E_TMP/audio.raw" 2>/dev/null || echo 0)
[ "$bytes" -ge $((44100 * 2)) ] || fail "only $bytes bytes of intro audio"
peak=$(audio_peak)
[ "$peak" -gt 500 ] || fail "the intro's audio is silent (peak $peak)"
echo "intro audio: $bytes bytes, peak $peak"

leave_intro
windows=$(screenshot windows)

# Articles menu, left row 2: the credits page; the blind takes 150 frames.
open_credits_page "$windows"
f2_switches_skin "$AFTER"

key Escape
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after Escape, expected 0"

# The Linux program's viewer on the same screen, started the same way.
xdotool mousemove 400 300
start_app "$native"
wait_for_window
source "$(dirname "$0")/../e2e/to_viewer.sh"
linux=$(screenshot linux)
key Escape
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "the Linux program: exit status $EXIT_STATUS"

[ "$(identify -format '%wx%h' "$windows")" = "800x600" ] || fail "screen is not 800x600"
# The same drawing code: the whole picture alike but for what moves with the clock and the notes,
# blanked in both: the two animated menu separators (rows 56-58 and 121-123, columns 144-651), the
# status line and the analyzer under them (to row 160), and the editorial's animated rule (rows
# 396-398, across the page panel).
still() {
    convert "$1" -fill black -draw "rectangle 144,56 651,58" -draw "rectangle 144,121 651,160" \
        -draw "rectangle 20,396 770,398" "$2"
}
still "$linux" "$E2E_TMP/linux_still.png"
still "$windows" "$E2E_TMP/windows_still.png"
diff=$(compare -metric AE "$E2E_TMP/linux_still.png" "$E2E_TMP/windows_still.png" null: 2>&1 | cut -d' ' -f1)
[ "${diff%.*}" -eq 0 ] || fail "the viewer's picture differs from the Linux program's in $diff pixels"

echo "Windows viewer e2e passed"
