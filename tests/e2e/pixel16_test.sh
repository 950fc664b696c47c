#!/usr/bin/env bash
# On a 16-bit X screen with SDL's software renderer the program writes RGB565 itself: the screenshot
# holds the colours of the same viewer frame on a 24-bit screen, truncated to 5-6-5 bits.
source "$(dirname "$0")/lib.sh"
app=$1

stop_xvfb() {
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
}

# viewer_shots OUT...: starts the program, waits for the viewer, takes one screenshot per name
# (0.7 s apart) and ends the program with Escape.
viewer_shots() {
    start_app "$app"
    wait_for_window
    source "$(dirname "$0")/to_viewer.sh"
    xdotool mousemove 792 592
    sleep 1
    local name
    for name in "$@"; do
        cp "$(screenshot shot)" "$E2E_TMP/$name.png"
        sleep 0.7
    done
    key Escape
    wait_exit 20
    [ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after Escape, expected 0"
}

# The reference: the frame as it is, on a 24-bit screen (two shots to tell the animated pixels).
start_xvfb 24
viewer_shots ref1 ref2
stop_xvfb

# The default present path: on a screen without direct rendering, the window surface itself.
start_xvfb 16
[ "$(xdpyinfo | awk '/depth of root window/ { print $5 }')" = "16" ] || fail "the screen is not 16 bits deep"
viewer_shots deep16

# Per pixel: static (the two references agree), and whether the 16-bit shot keeps the top 5, 6 and 5
# bits of the reference's red, green and blue.
rgb() { convert "$1" -depth 8 rgb:- | od -An -v -tu1 -w3; }
read -r static mismatched colours < <(
    paste -d' ' <(rgb "$E2E_TMP/ref1.png") <(rgb "$E2E_TMP/ref2.png") <(rgb "$E2E_TMP/deep16.png") |
        awk '$1 == $4 && $2 == $5 && $3 == $6 {
                 static++
                 seen[$1 " " $2 " " $3] = 1
                 if (int($1 / 8) != int($7 / 8) || int($2 / 4) != int($8 / 4) || int($3 / 8) != int($9 / 8))
                     bad++
             }
             END { n = 0; for (c in seen) n++; print static + 0, bad + 0, n }')
echo "static pixels $static, of them not the 565 truncation $mismatched; $colours colours"
[ "$static" -gt 240000 ] || fail "only $static of 480000 pixels are still between two shots"
[ "$colours" -gt 200 ] || fail "only $colours colours on screen: nothing to tell the layouts apart"
# Animation that happened to match in both references is the only allowance.
[ "$mismatched" -lt $((static / 100)) ] || fail "$mismatched static pixels are not the 565 truncation"

# The frame reaches the screen through the program's own 5-6-5 converter, not through SDL's.
if command -v gdb >/dev/null; then
    SDL_AUDIODRIVER=dummy timeout 60 gdb -batch -ex 'break convertRgb565' -ex run -ex kill "$app" \
        >"$E2E_TMP/gdb.log" 2>&1 </dev/null
    if grep -qi "ptrace" "$E2E_TMP/gdb.log"; then
        echo "gdb may not trace here: the converter check is skipped"
    else
        grep -q "hit Breakpoint 1, .*convertRgb565" "$E2E_TMP/gdb.log" ||
            fail "the 16-bit screen did not go through convertRgb565: $(tail -3 "$E2E_TMP/gdb.log")"
    fi
else
    echo "gdb not installed: the converter check is skipped"
fi
echo "16-bit e2e passed"
