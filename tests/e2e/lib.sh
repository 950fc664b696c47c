# Shared helpers of the end-to-end tests: a private Xvfb, the real program, xdotool, screenshots.
# Each test sources this file, calls start_xvfb DEPTH, runs the program, and leaves through cleanup.
set -u

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-e2e.XXXXXX")
XVFB_PID=""
APP_PID=""

cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    [ -n "${E2E_KEEP:-}" ] || rm -rf "$E2E_TMP"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Where the 800 x 600 picture lies on the screen: scale and the top left corner of the picture.
PIC_SCALE=1
PIC_X0=0
PIC_Y0=0

# start_xvfb DEPTH [WIDTHxHEIGHT]: a server on a display number it picks itself; exports DISPLAY.
# Xvfb chooses the number (-displayfd), so tests running side by side never share a server.
start_xvfb() {
    local depth=$1 size=${2:-800x600} i n=""
    read -r PIC_SCALE PIC_X0 PIC_Y0 <<<"$(python3 -c '
import sys
w, h = map(int, sys.argv[1].split("x"))
s = min(w / 800, h / 600)
print(s, (w - round(800 * s)) // 2, (h - round(600 * s)) // 2)' "$size")"
    Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp -noreset \
        3>"$E2E_TMP/display" >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for i in $(seq 1 200); do
        n=$(tr -dc 0-9 <"$E2E_TMP/display")
        if [ -n "$n" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
            export DISPLAY=":$n"
            return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    fail "no Xvfb could be started"
}

# start_app BINARY: runs the program with SDL's disk audio into $E2E_TMP/audio.raw, paced near real
# time (23 ms per 1024-frame buffer; with no delay the driver writes hundreds of MB a second).
start_app() {
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/audio.raw" SDL_DISKAUDIODELAY=23 \
        "$1" >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
}

# wait_for_window: until the program's window is mapped (10 s at most).
wait_for_window() {
    local i
    for i in $(seq 1 200); do
        if xdotool search --name QUILLMERE >/dev/null 2>&1; then
            return 0
        fi
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended before its window appeared"
        sleep 0.05
    done
    fail "no window appeared"
}

# key NAME...: each key pressed and held for a moment, as a user types it (the program polls keys
# once a frame, and a tap shorter than a frame is not a new press).
key() {
    local k
    for k in "$@"; do
        xdotool keydown "$k"
        sleep 0.1
        xdotool keyup "$k"
        sleep 0.05
    done
}

# click X Y: the left button pressed and released there, held like a user's click.
click() {
    xdotool mousemove "$1" "$2"
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.05
}

# wait_exit SECONDS: waits for the program to end; sets EXIT_STATUS (or "timeout").
EXIT_STATUS=""
wait_exit() {
    local limit=$1 i
    for i in $(seq 1 $((limit * 20))); do
        if ! kill -0 "$APP_PID" 2>/dev/null; then
            wait "$APP_PID"
            EXIT_STATUS=$?
            APP_PID=""
            return 0
        fi
        sleep 0.05
    done
    EXIT_STATUS="timeout"
}

# screenshot NAME: the whole screen as $E2E_TMP/NAME.png; prints the path.
screenshot() {
    local out="$E2E_TMP/$1.png"
    import -window root "$out" 2>/dev/null || fail "screenshot failed"
    echo "$out"
}

# pixel FILE X Y: the pixel as RRGGBB (hex, upper case).
pixel() {
    convert "$1" -depth 8 -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6
}

# wait_error_box SECONDS: until the program's "Error" box is up.
wait_error_box() {
    local i
    for i in $(seq 1 $(($1 * 20))); do
        xwininfo -root -children 2>/dev/null | grep -qF '"Error"' && return 0
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended before its Error box"
        sleep 0.05
    done
    fail "no Error box appeared"
}

# return_closes_error_box SECONDS: a reader reads the box and presses Return; the box is gone
# within SECONDS, and the program carries on.
return_closes_error_box() {
    local i
    sleep 0.3 # a reader reads the box before pressing Return
    key Return
    for i in $(seq 1 $(($1 * 20))); do
        if ! xwininfo -root -children 2>/dev/null | grep -qF '"Error"'; then
            kill -0 "$APP_PID" 2>/dev/null || fail "the program ended when the box was closed"
            return 0
        fi
        sleep 0.05
    done
    fail "Return did not close the Error box"
}

# screen_x X, screen_y Y: the screen column (row) at the centre of picture column X (row Y).
# awk computes in doubles as Python would, at a hundredth of a Python start's cost: the waits below
# call these several times a poll, and on two cores the polls' own processor time slows the program.
screen_x() { awk -v o="$PIC_X0" -v s="$PIC_SCALE" -v p="$1" 'BEGIN { print o + int((p + 0.5) * s) }'; }
screen_y() { awk -v o="$PIC_Y0" -v s="$PIC_SCALE" -v p="$1" 'BEGIN { print o + int((p + 0.5) * s) }'; }

# picture_pixel FILE X Y: the screen pixel at the centre of picture pixel X, Y, as RRGGBB.
picture_pixel() {
    pixel "$1" "$(screen_x "$2")" "$(screen_y "$3")"
}

# picture_pixels FILE X Y [X Y ...]: picture_pixel of each point, space-separated, from one read of
# the file.
picture_pixels() {
    local file=$1 format="" at
    shift
    at=$(awk -v ox="$PIC_X0" -v oy="$PIC_Y0" -v s="$PIC_SCALE" 'BEGIN {
        for (i = 1; i < ARGC; i += 2)
            printf "%d,%d ", ox + int((ARGV[i] + 0.5) * s), oy + int((ARGV[i + 1] + 0.5) * s) }' "$@")
    for at in $at; do format="$format%[hex:p{$at}] "; done
    convert "$file" -depth 8 -format "$format" info: 2>/dev/null | awk '{
        for (i = 1; i <= NF; i++) printf "%s%s", (i > 1 ? " " : ""), substr($i, 1, 6); print "" }'
}

# distinct_colours FILE: how many different colours the picture holds.
distinct_colours() {
    convert "$1" -format "%k" info: 2>/dev/null
}

# intro_showing FILE: the intro's backdrop shows at the left edge: row 0 black, row 1 blue 150 and
# row 50 blue 3 (as near as a 16-bit screen keeps them).
intro_showing() {
    local row0 row1 row50
    read -r row0 row1 row50 <<<"$(picture_pixels "$1" 1 0 1 1 1 50)"
    [ "$row0" = "000000" ] || return 1
    [ "${row1:0:4}" = "0000" ] && [ $((16#${row1:4:2})) -ge 140 ] && [ $((16#${row1:4:2})) -le 150 ] &&
        [ "${row50:0:4}" = "0000" ] && [ $((16#${row50:4:2})) -le 8 ]
}

# wait_for_intro: until the intro loop runs, after the release wait and the opening static (15 s at most).
wait_for_intro() {
    local i shot
    for i in $(seq 1 75); do
        shot=$(screenshot wait_intro)
        intro_showing "$shot" && return 0
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended in the intro"
        sleep 0.2
    done
    fail "the intro loop never showed"
}

# viewer_showing: the viewer's screen is up (the closing static is over): the skin's top left
# corner shows the same colour in three screenshots in a row, which the static's random bands
# never do.
wait_for_viewer() {
    local i shot corner last="" same=0
    for i in $(seq 1 100); do
        shot=$(screenshot wait_viewer)
        corner=$(picture_pixels "$shot" 5 5 400 5)
        if [ "$corner" = "$last" ] && ! intro_showing "$shot"; then
            same=$((same + 1))
            [ "$same" -ge 2 ] && return 0
        else
            same=0
        fi
        last=$corner
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended on its way to the viewer"
        sleep 0.1
    done
    fail "the viewer never showed"
}

# leave_intro: Escape ends the intro; returns once its closing static is over and the viewer shows.
leave_intro() {
    local i j shot
    for i in $(seq 1 5); do
        key Escape
        for j in $(seq 1 10); do
            shot=$(screenshot leave_intro)
            if ! intro_showing "$shot"; then
                wait_for_viewer
                return 0
            fi
            sleep 0.05
        done
    done
    fail "Escape did not end the intro"
}

# open_credits_page BEFORE: clicks the articles menu's left row 2 (the credits page) and waits
# until the page panel differs from the screenshot BEFORE and the blind is done (two shots in a
# row agree on the panel); sets AFTER to the last screenshot.
AFTER=""
open_credits_page() {
    local before=$1 prev=$1 i changed moving
    click 260 78
    panel_diff() { compare -metric AE -extract 748x378+20+192 "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
    for i in $(seq 1 100); do
        AFTER=$(screenshot "credits$i")
        changed=$(panel_diff "$before" "$AFTER")
        moving=$(panel_diff "$prev" "$AFTER")
        [ "${changed%.*}" -gt 2000 ] && [ "${moving%.*}" -lt 500 ] && return 0
        prev=$AFTER
        sleep 0.1
    done
    fail "the page panel did not change after the click ($changed pixels)"
}

# f2_switches_skin SHOT: F2 changes the skin's corner pixel from the one in SHOT.
f2_switches_skin() {
    local grunge_corner carbon_corner i
    grunge_corner=$(pixel "$1" 5 5)
    key F2
    for i in $(seq 1 50); do
        carbon_corner=$(pixel "$(screenshot carbon)" 5 5)
        [ "$grunge_corner" != "$carbon_corner" ] && return 0
        sleep 0.1
    done
    fail "F2 did not switch the skin"
}
