#!/usr/bin/env bash
# The viewer plays XM tune 1: SDL's disk audio receives non-silent 16-bit stereo at 44,100 Hz.
source "$(dirname "$0")/lib.sh"
app=$1

start_xvfb 24
start_app "$app"
wait_for_window
wait_for_intro
leave_intro
# The viewer's tune needs a moment of its own before the next Escape: a second of stereo sound
# in the disk audio (the viewer's stream starts a file of its own).
for i in $(seq 1 100); do
    [ "$(stat -c %s "$E2E_TMP/audio.raw" 2>/dev/null || echo 0)" -ge $((44100 * 4)) ] && break
    sleep 0.1
done
key Escape
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS, expected 0"

raw="$E2E_TMP/audio.raw"
[ -s "$raw" ] || fail "no audio was written"
bytes=$(stat -c %s "$raw")
# Half a second of stereo 16-bit sound at least (the run lasts about two).
[ "$bytes" -ge $((44100 * 2)) ] || fail "only $bytes bytes of audio"
[ $((bytes % 4)) -eq 0 ] || fail "$bytes bytes is not whole stereo 16-bit frames"
# Loudest sample on each side, over the first ten seconds of sound.
read -r left right < <(head -c $((44100 * 4 * 10)) "$raw" | od -An -v -t d2 -w4 |
    awk '{ l = $1 < 0 ? -$1 : $1; r = $2 < 0 ? -$2 : $2; if (l > ml) ml = l; if (r > mr) mr = r }
         END { print ml + 0, mr + 0 }')
[ "$left" -gt 500 ] || fail "left channel silent (peak $left)"
[ "$right" -gt 500 ] || fail "right channel silent (peak $right)"
echo "music e2e passed (peaks $left / $right, $bytes bytes)"
