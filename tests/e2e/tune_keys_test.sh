#!/usr/bin/env bash
# F3 and then F7 pressed 10 ms apart in the real program's intro: no stall swallows the second
# press, and tune 7 is what plays afterwards (found by its opening in SDL's disk audio).
source "$(dirname "$0")/lib.sh"
app=$1
probe=${QUILL_SID_PROBE:?the tune probe}
tunes=${QUILL_SID_TUNES:?the tunes folder}

"$probe" "$tunes/tune03.sid" 10 >"$E2E_TMP/tune3.raw" || fail "no render of tune 3"
"$probe" "$tunes/tune07.sid" 10 >"$E2E_TMP/tune7.raw" || fail "no render of tune 7"

# last_start: which of tunes 3 and 7 begins last in the disk audio (a tune begins at the start of
# a device buffer of 2048 frames), and where; nothing when neither is there.
last_start() {
    python3 - "$E2E_TMP/audio.raw" "$E2E_TMP/tune3.raw" "$E2E_TMP/tune7.raw" <<'PY'
import struct, sys
def load(path):
    data = open(path, "rb").read()
    return struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
heard = load(sys.argv[1])
refs = {3: load(sys.argv[2]), 7: load(sys.argv[3])}
found = None
for at in range(0, len(heard) - 8820, 2048):
    for tune, ref in refs.items():
        window = heard[at : at + 8820]
        # The library dithers, so a start matches within a few steps, not bit for bit.
        if sum(abs(a - b) for a, b in zip(window, ref)) < 8 * 8820 and any(ref):
            found = (tune, at)
if found:
    print(found[0], found[1])
PY
}

start_xvfb 24
start_app "$app"
wait_for_window
wait_for_intro
xdotool keydown F3
sleep 0.01
xdotool keydown F7
sleep 0.2
xdotool keyup F3 keyup F7

result=""
for i in $(seq 1 60); do
    result=$(last_start)
    # Tune 7 found, and half a second of audio after it to be sure nothing followed.
    if [ "${result%% *}" = "7" ]; then
        size=$(($(stat -c %s "$E2E_TMP/audio.raw") / 2))
        [ "$size" -gt $((${result##* } + 8820 + 22050)) ] && break
    fi
    sleep 0.1
done
echo "last tune start in the audio: ${result:-none}"
[ "${result%% *}" = "7" ] || fail "tune 7 is not what plays after F3 and F7 (last start: ${result:-none})"
[ "$(last_start)" = "$result" ] || fail "another tune began after tune 7"
kill -TERM "$APP_PID"
wait_exit 5
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after SIGTERM, expected 0"
echo "tune keys e2e passed"
