#!/usr/bin/env bash
# The real present path: the program itself under Xvfb at 800x600 and 1920x1080 (SDL's dummy
# audio), measured from outside. CPU share is the process's CPU time over wall time across 5 s;
# frame time is the mean interval between changes of the picture's middle column; peak RSS is VmHWM; the first
# frame is the time from launch until the screen's centre turns black.
set -u
app=${1:?usage: present_bench.sh PROGRAM}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/lib.sh"

# The two probes read the screen through tests/e2e/xserver.py.
export PYTHONPATH="$here/../tests/e2e${PYTHONPATH:+:$PYTHONPATH}"

# measure PID SECONDS: "cpu% frame-ms" over the span, frames counted as changes of the screen
# column through the picture's middle.
measure() {
    python3 - "$1" "$2" "$(screen_x 400)" "$PIC_Y0" "$(python3 -c "print(round(600 * $PIC_SCALE))")" <<'PY'
import sys, time
from xserver import grab
pid, span, col, y0, height = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
def strip():
    return grab(col, y0, 1, height)
def cpu():
    f = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(f[11]) + int(f[12])) / 100.0
c0, t0 = cpu(), time.monotonic()
last, changes = strip(), 0
while time.monotonic() - t0 < span:
    now = strip()
    if now != last:
        changes += 1
        last = now
    time.sleep(0.002)
wall = time.monotonic() - t0
print("%.1f %.1f" % (100.0 * (cpu() - c0) / wall, 1000.0 * wall / max(changes, 1)))
PY
}

# first_frame PID START_NS: milliseconds until the centre of the white root turns black.
first_frame() {
    python3 - "$2" "$3" "$4" <<'PY'
import sys, time
from xserver import grab
start, cx, cy = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
while time.time_ns() - start < 10e9:
    px = grab(cx, cy, 1, 1)
    if px[:3] == b"\0\0\0":
        print("%.0f" % ((time.time_ns() - start) / 1e6))
        break
    time.sleep(0.001)
PY
}

report() { # LABEL VALUE UNIT TARGET-OP TARGET
    local verdict
    verdict=$(python3 -c "print('met' if $2 $4 $5 else 'MISSED')")
    printf "  %-22s %8s %-3s  target %s %s %s: %s\n" "$1" "$2" "$3" "$4" "$5" "$3" "$verdict"
}

echo "Real present path under Xvfb (24-bit), the program with SDL's dummy audio"
for size in 800x600 1920x1080; do
    # A white root, so the first frame (black) shows against it.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -wr -nolisten tcp -noreset 3>"$E2E_TMP/display" >/dev/null 2>&1 &
    XVFB_PID=$!
    for i in $(seq 1 200); do
        n=$(tr -dc 0-9 <"$E2E_TMP/display")
        [ -n "$n" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
        sleep 0.05
    done
    export DISPLAY=":$n"
    read -r PIC_SCALE PIC_X0 PIC_Y0 <<<"$(python3 -c '
import sys
w, h = map(int, sys.argv[1].split("x"))
s = min(w / 800, h / 600)
print(s, (w - round(800 * s)) // 2, (h - round(600 * s)) // 2)' "$size")"
    w=${size%x*} h=${size#*x}
    start=$(date +%s%N)
    SDL_AUDIODRIVER=dummy "$app" >/dev/null 2>&1 &
    APP_PID=$!
    first=$(first_frame "$APP_PID" "$start" $((w / 2)) $((h / 2)))
    wait_for_intro
    sleep 1
    read -r intro_cpu intro_frame <<<"$(measure "$APP_PID" 5)"
    leave_intro
    sleep 1
    read -r idle_cpu idle_frame <<<"$(measure "$APP_PID" 5)"
    rss=$(awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$APP_PID/status")
    kill -TERM "$APP_PID"
    wait "$APP_PID" 2>/dev/null
    APP_PID=""
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
    echo "$size:"
    report "idle viewer CPU" "$idle_cpu" "%" "<=" 10
    printf "  %-22s %8s ms\n" "idle viewer frame" "$idle_frame"
    report "intro CPU" "$intro_cpu" "%" "<=" 25
    printf "  %-22s %8s ms\n" "intro frame" "$intro_frame"
    report "peak RSS" "$rss" "MB" "<" 64
    report "first frame" "${first:-10000}" "ms" "<" 250
done
