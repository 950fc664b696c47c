#!/usr/bin/python3
"""Brings sidplay-libs' reSID 0.16 to the level of the desktop's reSIDfp (libsidplayfp 2.4, 6581,
default filter curve), in two places of the chip's output path:

- The filter's output joins the mixer at reSIDfp's gain. In reSIDfp a voice routed through the
  filter (noise through the fully open low-pass, no resonance) comes out 2.45 to 2.8 dB below the
  same voice routed past it (full, half and quarter sustain); in reSID 0.16 the two are equal, so
  tunes that filter much played louder than the rest. Taken as -2.6 dB: 190/256.
- The output is scaled to the desktop's level before reSID clips it to 16 bits. reSID comes out
  about 5 dB louder than reSIDfp, and a loud tune through the resonant filter ran past 16 bits:
  scaling after the clip kept its flat tops. OUTPUT_LEVEL is in 1/4096.

The cutoff curve is not changed here: the engine hands the builder its own (sid_engine_sidplay2.cpp).

Usage: resid-level.py SIDPLAY_LIBS_SOURCE_DIR   (changes the tree in place, once)"""
import os
import sys

FILTER_GAIN = 190   # 1/256: -2.6 dB
OUTPUT_LEVEL = 2360 # 1/4096: -4.8 dB

tree = sys.argv[1]
resid = os.path.join(tree, "resid")
sid_cc = os.path.join(resid, "sid.cc")
filter_h = os.path.join(resid, "filter.h")

f = open(filter_h).read()
if "FILTER_GAIN" in f:
    sys.exit(0)
mix = "  return (Vnf + Vf + mixer_DC)*static_cast<sound_sample>(vol);\n"
if f.count(mix) != 1:
    sys.exit("resid-level.py: the filter's mixer is not as expected")
f = f.replace(mix, """  // The filter's output at reSIDfp's gain (FILTER_GAIN/256); |Vf| stays far below 2^23.
  return (Vnf + (Vf*%d >> 8) + mixer_DC)*static_cast<sound_sample>(vol);
""" % FILTER_GAIN)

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
