#!/usr/bin/python3
"""Brings sidplay-libs' reSID 0.16 to the level of the desktop's reSIDfp (libsidplayfp 2.4, 6581,
default filter curve), in two places of the chip's output path:

- The filter's output joins the mixer at reSIDfp's gain. In reSIDfp a voice routed through the
  filter (noise through the fully open low-pass, no resonance) comes out 2.45 to 2.75 dB below the
  same voice routed past it (full, half and quarter sustain), and the filter's pass band rises with
  the resonance, by 1.3 to 1.4 dB from RES 0 to 15 (FC 640 and 896), as tests/web/sid_level_fit.cpp
  measures them; in reSID 0.16 the filtered and the direct voice are equal at every resonance, so
  tunes that filter much played louder than the rest, and the more so the less resonance they
  used. Taken as -2.6 dB at RES 0, 0.093 dB more each step.
- The output is scaled to the desktop's level before reSID clips it to 16 bits. reSID comes out
  about 5.5 dB louder than reSIDfp, and a loud tune through the resonant filter ran past 16 bits:
  scaling after the clip kept its flat tops. OUTPUT_LEVEL (in 1/4096) puts the twelve tunes
  together between the desktop's full-band level and its level above 20 Hz (the browser -0.2 and
  +0.4 dB: reSIDfp passes more of the chip's sub-audible DC drift, through its 1.2 Hz high-pass
  where reSID has 16 Hz).

The cutoff curve is not changed here: the engine hands the builder its own (sid_engine_sidplay2.cpp).

Usage: resid-level.py SIDPLAY_LIBS_SOURCE_DIR   (changes the tree in place, once)"""
import os
import sys

FILTER_GAIN_DB = -2.6    # at RES 0
FILTER_GAIN_STEP_DB = 0.093 # each RES step
OUTPUT_LEVEL = 2211      # 1/4096: -5.4 dB

# In 1/256, by RES.
gains = [round(256 * 10 ** ((FILTER_GAIN_DB + FILTER_GAIN_STEP_DB * res) / 20)) for res in range(16)]

tree = sys.argv[1]
resid = os.path.join(tree, "resid")
sid_cc = os.path.join(resid, "sid.cc")
filter_h = os.path.join(resid, "filter.h")

f = open(filter_h).read()
if "filter_gain" in f:
    sys.exit(0)
mix = "  return (Vnf + Vf + mixer_DC)*static_cast<sound_sample>(vol);\n"
if f.count(mix) != 1:
    sys.exit("resid-level.py: the filter's mixer is not as expected")
f = f.replace(mix, """  // The filter's output at reSIDfp's gain for the resonance; |Vf| stays far below 2^23.
  return (Vnf + (Vf*filter_gain[res] >> 8) + mixer_DC)*static_cast<sound_sample>(vol);
""")
opening = "RESID_NAMESPACE_START\n"
if f.count(opening) != 1:
    sys.exit("resid-level.py: filter.h is not as expected")
f = f.replace(opening, opening + """
// reSIDfp's gain of the filtered voices against the direct ones, by RES, in 1/256 (resid-level.py).
static const int filter_gain[16] = {%s};
""" % ", ".join(str(g) for g in gains), 1)

c = open(sid_cc).read()
scale = "  int sample = extfilt.output()/((4095*255 >> 7)*3*15*2/range);\n"
if c.count(scale) != 2:
    sys.exit("resid-level.py: the output scaling is not as expected")
c = c.replace(scale, """  // At the desktop's level (OUTPUT_LEVEL/4096) before the clip below.
  int sample = static_cast<int>(static_cast<long long>(extfilt.output())*%d >> 12)
    /((4095*255 >> 7)*3*15*2/range);
""" % OUTPUT_LEVEL)

open(filter_h, "w").write(f)
open(sid_cc, "w").write(c)
