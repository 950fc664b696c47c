#!/usr/bin/env bash
# The browser edition's SID emulation plays the tunes as loud as the desktop's: the RMS levels of the
# twelve tunes' first 10 s, printed side by side. The level over all twelve is within 1 dB; each
# tune within 1.5 dB (the two emulations' 6581 filters differ a little from tune to tune).
# Usage: sid_level_test.sh NATIVE_PROBE WEB_BUILD_DIR
set -euo pipefail
native=$1
tree=$2
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs" # emcc's optimiser needs Debian's acorn
cmake --build "$tree" -j "${JOBS:-4}" --target sid_level_probe_node >/dev/null
"$native" >"$tree/sid_levels_desktop.txt"
node "$tree/sid_level_probe.js" >"$tree/sid_levels_web.txt"
python3 - "$tree/sid_levels_desktop.txt" "$tree/sid_levels_web.txt" <<'PY'
import sys
desk = dict(l.split() for l in open(sys.argv[1]))
web = dict(l.split() for l in open(sys.argv[2]))
import math
worst = 0.0
print("tune  desktop dBFS  browser dBFS  difference")
for n in sorted(desk, key=int):
    d, w = float(desk[n]), float(web[n])
    worst = max(worst, abs(w - d))
    print(f"{n:>4}  {d:12.2f}  {w:12.2f}  {w - d:+10.2f}")
power = lambda levels: 10 * math.log10(sum(10 ** (float(v) / 10) for v in levels) / len(levels))
overall = power(web.values()) - power(desk.values())
print(f"all twelve: browser {overall:+.2f} dB against the desktop; largest single tune {worst:.2f} dB")
sys.exit(0 if abs(overall) <= 1.0 and worst <= 1.5 else 1)
PY
