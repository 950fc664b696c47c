#!/usr/bin/env bash
# The real present path: the program itself under Xvfb at 800x600, 1920x1080 and 3840x2160 (SDL's
# dummy audio), and beside it the floor (bench/floor_program.cpp: a still picture at 60 Hz through
# the window surface), measured from outside in one run. CPU share is the process's CPU time over wall time across 5 s;
# frame time is the mean interval between changes of the picture's middle column; peak RSS is VmHWM; the first
# frame is the time from launch until the screen's centre turns black.
set -u
app=${1:?usage: present_bench.sh PROGRAM [FLOOR]}
floor=${2:-$(dirname "$app")/bench/floor_program}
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
last, changes, seen = strip(), 0, 0.0
while time.monotonic() - t0 < span:
    now = strip()
    if now != last:
        # A frame's bands reach the screen one request after another: a grab between two of them
        # sees the frame half shown, and the rest of it is no new frame.
        t = time.monotonic()
        if t - seen > 0.006:
            changes += 1
        seen, last = t, now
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


# start_screen SIZE: a private Xvfb of that size (24-bit, white root) and the picture's place on it.
start_screen() {
    Xvfb -displayfd 3 -screen 0 "${1}x24" -wr -nolisten tcp -noreset 3>"$E2E_TMP/display" >/dev/null 2>&1 &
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
print(s, (w - round(800 * s)) // 2, (h - round(600 * s)) // 2)' "$1")"
}

stop_screen() {
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
}

# end_app: SIGTERM and wait.
end_app() {
    kill -TERM "$APP_PID"
    wait "$APP_PID" 2>/dev/null
    APP_PID=""
}

peak_rss() { awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
# rss_split PID: what is resident now, in MB: "ANON SHMEM FILE" (heap and static data; the window
# surface shared with the X server; the program's and its libraries' file pages).
rss_split() {
    awk '/^RssAnon/ { a = $2 } /^RssShmem/ { s = $2 } /^RssFile/ { f = $2 }
         END { printf "%.1f %.1f %.1f", a / 1024, s / 1024, f / 1024 }' "/proc/$1/status"
}

# run_program SIZE: the program through its intro into the idle viewer; sets FIRST, INTRO_CPU,
# INTRO_FRAME, IDLE_CPU, IDLE_FRAME and RSS.
run_program() {
    local w=${1%x*} h=${1#*x} start
    start_screen "$1"
    start=$(date +%s%N)
    SDL_AUDIODRIVER=dummy "$app" >/dev/null 2>&1 &
    APP_PID=$!
    FIRST=$(first_frame "$APP_PID" "$start" $((w / 2)) $((h / 2)))
    wait_for_intro
    sleep 1
    read -r INTRO_CPU INTRO_FRAME <<<"$(measure "$APP_PID" 5)"
    leave_intro
    sleep 1
    read -r IDLE_CPU IDLE_FRAME <<<"$(measure "$APP_PID" 5)"
    RSS=$(peak_rss "$APP_PID")
    read -r RSS_ANON RSS_SHM RSS_FILE <<<"$(rss_split "$APP_PID")"
    end_app
    stop_screen
}

# run_floor SIZE: the floor program for 5 s; sets FLOOR_CPU and FLOOR_RSS.
run_floor() {
    start_screen "$1"
    "$floor" >/dev/null 2>&1 &
    APP_PID=$!
    sleep 1
    read -r FLOOR_CPU _ <<<"$(measure "$APP_PID" 5)"
    FLOOR_RSS=$(peak_rss "$APP_PID")
    read -r FLOOR_ANON FLOOR_SHM FLOOR_FILE <<<"$(rss_split "$APP_PID")"
    end_app
    stop_screen
}

ratio() { python3 -c "print('%.2f' % ($1 / max($2, 0.05)))"; }
# per_frame CPU% FRAME-MS: processor milliseconds per shown frame, so a run that drops frames on a
# loaded machine does not look cheaper.
per_frame() { python3 -c "print('%.2f' % ($1 / 100.0 * $2))"; }

echo "Real present path under Xvfb (24-bit), SDL's dummy audio; CPU is the program's own (not the X server's)"
[ -x "$floor" ] || fail "no floor program at $floor"
run_floor 1920x1080
floor_cpu=$FLOOR_CPU floor_rss=$FLOOR_RSS
for size in 800x600 1920x1080 3840x2160; do
    run_program "$size"
    echo "$size:"
    printf "  %-22s %8s %%   frame %s ms\n" "intro CPU" "$INTRO_CPU" "$INTRO_FRAME"
    printf "  %-22s %8s %%   frame %s ms\n" "idle viewer CPU" "$IDLE_CPU" "$IDLE_FRAME"
    printf "  %-22s %8s MB   idle viewer: %s heap and data, %s window surface, %s files\n" "peak RSS" "$RSS" \
        "$RSS_ANON" "$RSS_SHM" "$RSS_FILE"
    report "first frame" "${FIRST:-10000}" "ms" "<" 250
    case $size in
    800x600) intro_small=$(per_frame "$INTRO_CPU" "$INTRO_FRAME") ;;
    1920x1080) idle_hd=$IDLE_CPU rss_hd=$RSS shm_hd=$RSS_SHM ;;
    3840x2160) intro_4k=$(per_frame "$INTRO_CPU" "$INTRO_FRAME") rss_4k=$RSS ;;
    esac
done
echo "floor (still picture at 60 Hz, window surface) at 1920x1080: CPU $floor_cpu %, peak RSS $floor_rss MB" \
    "($FLOOR_ANON heap and data, $FLOOR_SHM window surface, $FLOOR_FILE files)"
echo "Against the floor and across sizes, same run:"
report "idle viewer / floor, 1080p" "$(ratio "$idle_hd" "$floor_cpu")" "x" "<=" 3
echo "  intro, processor time per frame: $intro_small ms at 800x600, $intro_4k ms at 3840x2160"
report "intro 4K / intro 800x600" "$(ratio "$intro_4k" "$intro_small")" "x" "<=" 1.5
report "RSS 1080p over the floor" "$(python3 -c "print('%.1f' % ($rss_hd - $floor_rss))")" "MB" "<=" 16
# Two parts of that are not the program's to cut: the SID library's tables (measured by bench_memory,
# the headless program, before and after the library's set-up) and the scaled picture's larger
# share of the window surface.
memory_bench=$(dirname "$app")/bench/bench_memory
if [ -x "$memory_bench" ]; then
    sid_tables=$("$memory_bench" | sed -n 's/.*set-up adds \([0-9.]*\) MB.*/\1/p')
    echo "    of which the SID library's filter tables ${sid_tables:-?} MB (bench_memory)," \
        "the window surface $(python3 -c "print('%.1f' % ($shm_hd - $FLOOR_SHM))") MB"
fi
report "peak RSS at 4K" "$rss_4k" "MB" "<" 64
