#!/usr/bin/env bash
# The browser edition's SID emulation plays the tunes as loud as the desktop's: the RMS levels of the
# twelve tunes' first 10 s, printed side by side, each within 1 dB, and the level over all twelve
# within 1 dB. The browser's engine must not clip a loud tune that the desktop's plays whole: its
# SID volume scales the output linearly, so the swing of the loud fixture at volume 15 stands
# 20 log10(15/7) dB above the one at volume 7 (within 0.5 dB), as it does only when nothing clips.
# Usage: sid_level_test.sh NATIVE_PROBE WEB_BUILD_DIR
set -euo pipefail
native=$1
tree=$2
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs" # emcc's optimiser needs Debian's acorn
cmake --build "$tree" -j "${JOBS:-4}" --target sid_level_probe_node >/dev/null
"$native" >"$tree/sid_levels_desktop.txt"
node "$tree/sid_level_probe.js" >"$tree/sid_levels_web.txt"
python3 - "$tree/sid_levels_desktop.txt" "$tree/sid_levels_web.txt" <<'PY'
import math
import sys

def read(path):
    return {f[0]: (float(f[1]), float(f[2]), int(f[3])) for f in (l.split() for l in open(path))}

desk, web = read(sys.argv[1]), read(sys.argv[2])
# The browser's difference before its emulation was matched to the desktop's (reSID's own cutoff
# curve and filter gain, one gain after the clip), for comparison only.
before = {"1": 0.07, "2": 0.82, "3": -1.11, "4": 0.23, "5": 1.35, "6": -0.39,
          "7": 0.10, "8": -0.28, "9": 0.39, "10": -0.44, "11": -0.12, "12": 0.09}
tunes = [str(n) for n in range(1, 13)]
ok = True
print("tune  desktop dBFS  browser dBFS  difference  (before)  above 20 Hz")
worst = 0.0
for n in tunes:
    d, w = desk[n], web[n]
    diff = w[0] - d[0]
    worst = max(worst, abs(diff))
    flag = "" if abs(diff) <= 1.0 else "  > 1 dB"
    print(f"{n:>4}  {d[0]:12.2f}  {w[0]:12.2f}  {diff:+10.2f}  {before[n]:+8.2f}  {w[1] - d[1]:+11.2f}{flag}")
    ok = ok and abs(diff) <= 1.0
power = lambda levels: 10 * math.log10(sum(10 ** (v / 10) for v in levels) / len(levels))
overall = power([web[n][0] for n in tunes]) - power([desk[n][0] for n in tunes])
audible = power([web[n][1] for n in tunes]) - power([desk[n][1] for n in tunes])
print(f"all twelve: browser {overall:+.2f} dB against the desktop ({audible:+.2f} dB above 20 Hz); "
      f"largest single tune {worst:.2f} dB")
ok = ok and abs(overall) <= 1.0

linear = 20 * math.log10(15 / 7)
for name, levels in (("desktop", desk), ("browser", web)):
    loud, soft = levels["loud15"], levels["loud7"]
    print(f"loud fixture, {name}: {loud[0]:.2f} dBFS, swing {loud[2]} at volume 15, {soft[2]} at volume 7")
rise = 20 * math.log10(web["loud15"][2] / web["loud7"][2])
print(f"browser swing from volume 7 to 15: {rise:+.2f} dB (unclipped: {linear:+.2f} dB)")
ok = ok and abs(rise - linear) <= 0.5
sys.exit(0 if ok else 1)
PY
