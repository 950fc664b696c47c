# Shared by the Windows edition's end-to-end tests: the desktop tests' helpers (a private Xvfb,
# xdotool, screenshots), with the program run by Wine in the prepared prefix.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || fail "Wine is missing (tools/install-deps.sh installs wine64)"
prepared=$("$(dirname "${BASH_SOURCE[0]}")/../../cmake/windows/wine-prefix.sh") || fail "no Wine prefix"
# A copy of the prepared prefix (hard links: Wine replaces the files it writes), so each test has
# its own Wine server and nothing of a run reaches the cache.
cp -al "$prepared" "$E2E_TMP/prefix" || fail "cannot copy the Wine prefix"
export WINEPREFIX="$E2E_TMP/prefix" WINEDEBUG=-all
wine_cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
    "$(dirname "$WINE")/wineserver" -k 2>/dev/null
    cleanup
}
trap wine_cleanup EXIT

# start_wine_app EXE: as start_app, under Wine. SDL's disk driver on Windows reads its file name and
# its delay into one buffer, so the delay is left at its default (one buffer's time, 23 ms here).
start_wine_app() {
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/audio.raw" "$WINE" "$1" >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
}

# audio_peak: the largest sample of the newest ten seconds of disk audio.
audio_peak() {
    tail -c $((44100 * 2 * 10)) "$E2E_TMP/audio.raw" | od -An -v -t d2 -w2 |
        awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
}
