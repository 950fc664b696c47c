// The one set-up of the emulated machine: a PAL C64 with one 6581, mono 44,100 Hz output.
//
// The intro's player and the tune tools (their render checks) both take it from here, so what the
// tools measure is what the intro plays.
#pragma once

#include <sidplayfp/SidConfig.h>

namespace sidemu {

constexpr uint_least32_t SampleRate = 44100;
// The tunes write one SID; the library's three would triple the set-up for nothing.
constexpr unsigned SidCount = 1;

// Fills config (a copy of the machine's own) for the magazine's machine, with sids as its SID
// emulation. A fixed power-on delay makes the same tune start the same way every time.
inline void configure(SidConfig& config, sidbuilder* sids) {
    config.frequency = SampleRate;
    config.playback = SidConfig::MONO;
    config.defaultC64Model = SidConfig::PAL;
    config.forceC64Model = true;
    config.defaultSidModel = SidConfig::MOS6581;
    config.forceSidModel = true;
    config.samplingMethod = SidConfig::RESAMPLE_INTERPOLATE;
    config.powerOnDelay = 0;
    config.sidEmulation = sids;
}

} // namespace sidemu
