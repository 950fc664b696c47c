#!/usr/bin/env bash
# The Windows edition ends cleanly, with status 0, on Ctrl+C: typed into the terminal it was started
# from in the intro, and as SIGINT (which Wine turns into the console's Ctrl+C event) in the viewer.
# Double-clicked, it leaves the console that was opened for it: no console window stays behind
# the picture.
source "$(dirname "$0")/lib.sh"
exe=$1

start_xvfb 24
for place in intro viewer; do
    if [ "$place" = intro ]; then
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/audio.raw" \
            python3 "$(dirname "$0")/in_terminal.py" "$WINE" "$exe" >"$E2E_TMP/app.log" 2>&1 &
        APP_PID=$!
    else
        start_wine_app "$exe"
    fi
    wait_for_window
    wait_for_intro
    [ "$place" = viewer ] && leave_intro
    kill -INT "$APP_PID"
    wait_exit 20
    [ "$EXIT_STATUS" = "0" ] || fail "Ctrl+C in the $place: exit status $EXIT_STATUS, expected 0"
done

# Explorer starts a console program on a new console of its own, with the program the only process
# on it, as start does. The console and its window are made before the program runs, so by the
# time the intro shows its window would long be up.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/audio.raw" \
    "$WINE" start /wait /unix "$exe" >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
wait_for_window
wait_for_intro
gone=""
# Its console host ends once the program has left; 10 s allow for a loaded machine.
for i in $(seq 1 200); do
    xdotool search --onlyvisible --class conhost.exe >/dev/null 2>&1 || { gone=1; break; }
    sleep 0.05
done
[ -n "$gone" ] || fail "double-clicked, a console window stays behind the picture"
# The keys reach the program (a console window would have taken the focus).
key Escape
for i in $(seq 1 40); do
    intro_showing "$(screenshot double_clicked)" || break
    [ "$i" -lt 40 ] || fail "double-clicked, Escape did not end the intro"
    sleep 0.05
done
echo "Windows signals e2e passed"
