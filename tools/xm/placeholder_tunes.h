// Four small stand-in modules for the viewer's tunes, built with the XM writer.
#pragma once

#include "xm_writer.h"

namespace xm {

// Tune n (1..4): 20 channels at 3 ticks per row and 96 BPM for tune 1, 4 channels at 6 / 125 for the
// others; a looped square lead, a sine bass and a noise drum playing notes across the analyzer's range.
Module placeholderTune(int n);

} // namespace xm
