#!/usr/bin/env bash
# Sharp scaling at 1920 x 1080 (scale 1.8): every source column shows on two screen columns, or on
# two and one mixed with its neighbour, never on one alone; the same for rows; the picture is
# centred between black bars. Both present paths: the window surface with the program's own
# scaler, and SDL's renderer with its render target (asked for by name).
source "$(dirname "$0")/lib.sh"
probe=${QUILL_PRESENT_PROBE:?the present probe}

# check FILE: prints what is wrong, nothing when the scaling is sharp.
check() {
    convert "$1" -depth 8 gray:- | python3 -c '
import sys
W, H = 1920, 1080
img = sys.stdin.buffer.read()
x0, y0, pw, ph = 240, 0, 1440, 1080
def line(values, count, what):
    # Pure runs (within a tenth of black or white) alternate; what lies between is mixed.
    runs, mixed_before, i, problems = [], [], 0, []
    pending = 0
    while i < len(values):
        v = values[i]
        if v <= 25 or v >= 230:
            j = i
            while j < len(values) and (values[j] <= 25) == (v <= 25) and (values[j] <= 25 or values[j] >= 230):
                j += 1
            runs.append([j - i, pending, 0])
            if len(runs) > 1:
                runs[-2][2] = pending
            pending = 0
            i = j
        else:
            pending += 1
            i += 1
    if len(runs) != count:
        return ["%s: %d pure runs, expected %d" % (what, len(runs), count)]
    for n, (length, before, after) in enumerate(runs):
        total = length + before + after
        if not (2 <= total <= 3) or length > 2:
            problems.append("%s %d: %d pure + %d mixed" % (what, n, length, before + after))
    return problems[:5]
row = [img[(y0 + 150 * 9 // 5) * W + x] for x in range(x0, x0 + pw)]
col = [img[y * W + x0 + 720] for y in range(y0 + 540, y0 + ph)]
problems = line(row, 800, "column") + line(col, 300, "row")
bars = [img[y * W + x] for y in (10, 500, 1070) for x in list(range(0, x0)) + list(range(x0 + pw, W))]
if max(bars) > 0:
    problems.append("the bars are not black")
print("\n".join(problems))
'
}

start_xvfb 24 1920x1080
for path in surface renderer; do
    if [ "$path" = renderer ]; then
        SDL_RENDER_DRIVER=opengl "$probe" >"$E2E_TMP/probe.log" 2>&1 &
    else
        "$probe" >"$E2E_TMP/probe.log" 2>&1 &
    fi
    APP_PID=$!
    wait_for_window
    problems="(no picture)"
    for i in $(seq 1 40); do
        shot=$(screenshot "$path")
        problems=$(check "$shot")
        [ -z "$problems" ] && break
        sleep 0.1
    done
    [ -z "$problems" ] || fail "$path path: $problems"
    kill -TERM "$APP_PID"
    wait_exit 5
    [ "$EXIT_STATUS" = "0" ] || fail "$path path: probe ended with $EXIT_STATUS"
    echo "$path path: sharp"
done
echo "sharp scaling e2e passed"
