#!/usr/bin/env bash
# Fresh runs of the real program do not repeat each other: four runs do not all open with the same
# SID tune (the seed comes from the clock as the run sees it).
source "$(dirname "$0")/lib.sh"
app=$1

# tune_digest: a digest of the first second of sound after the stream's leading silence, once
# SDL's disk audio holds that much; nothing before.
tune_digest() {
    python3 - "$E2E_TMP/audio.raw" <<'PY'
import hashlib, struct, sys
try:
    data = open(sys.argv[1], "rb").read()
except OSError:
    sys.exit(0)
n = len(data) // 2
samples = struct.unpack("<%dh" % n, data[: 2 * n])
first = next((i for i, v in enumerate(samples) if abs(v) > 64), None)
if first is not None and n - first >= 44100:
    print(hashlib.sha1(data[2 * first : 2 * (first + 44100)]).hexdigest())
PY
}

start_xvfb 24
digests=()
for run in 1 2 3 4; do
    rm -f "$E2E_TMP/audio.raw"
    start_app "$app"
    wait_for_window
    digest=""
    for i in $(seq 1 150); do
        digest=$(tune_digest)
        [ -n "$digest" ] && break
        kill -0 "$APP_PID" 2>/dev/null || fail "run $run ended in the intro"
        sleep 0.1
    done
    [ -n "$digest" ] || fail "run $run: no tune in the disk audio"
    kill -TERM "$APP_PID"
    wait_exit 5
    [ "$EXIT_STATUS" = "0" ] || fail "run $run: exit status $EXIT_STATUS after SIGTERM"
    echo "run $run: first second of the tune $digest"
    digests+=("$digest")
done
distinct=$(printf '%s\n' "${digests[@]}" | sort -u | wc -l)
[ "$distinct" -ge 2 ] || fail "four fresh runs all began with the same tune"
echo "first tune e2e passed ($distinct different openings in 4 runs)"
