// Shared helpers of the SID tests: a tune whose songs differ in pitch, a direct library render,
// a pitch estimate and the committed tune files.
#pragma once

#include "intro/sid_player.h"
#include "psid_builder.h"

#include <sidplayfp/SidConfig.h>
#include <sidplayfp/SidInfo.h>
#include <sidplayfp/SidTune.h>
#include <sidplayfp/builders/residfp.h>
#include <sidplayfp/sidplayfp.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace sidtest {

// Song k holds one triangle tone: 440 Hz, 880 Hz, 1760 Hz. The file names song 3 as its start song.
inline std::vector<uint8_t> pitchTune() {
    // Loads at $1000. init: TAX; LDA lo,X; STA $D400; LDA hi,X; STA $D401; LDA #$0F; STA $D418;
    // LDA #$F0; STA $D406; LDA #$11; STA $D404; RTS. play ($101D): RTS.
    const std::vector<uint8_t> code = {
        0xAA, 0xBD, 0x20, 0x10, 0x8D, 0x00, 0xD4, 0xBD, 0x24, 0x10, 0x8D, 0x01, 0xD4, 0xA9, 0x0F, 0x8D, 0x18,
        0xD4, 0xA9, 0xF0, 0x8D, 0x06, 0xD4, 0xA9, 0x11, 0x8D, 0x04, 0xD4, 0x60, 0x60, 0x00, 0x00, 0x45, 0x8A,
        0x12, 0x00,             // frequency low bytes: 0x1D45, 0x3A8A,
                                // 0x7512 (PAL clock)
        0x1D, 0x3A, 0x75, 0x00, // frequency high bytes
    };
    psid::PsidFields f;
    f.initAddress = 0x1000;
    f.playAddress = 0x101D;
    f.songs = 3;
    f.startSong = 3;
    f.name = "Pitch fixture";
    toolio::Diagnostic error;
    return psid::buildPsid(f, 0x1000, code, error);
}
constexpr double PitchOfSong[4] = {0.0, 440.0, 880.0, 1760.0};

// What the player must produce: the same machine settings, rendered straight from the library.
// song is the library's number (1 = first; 0 = the file's start song). The settings are written
// out here rather than taken from sid_emulation.h, so a change to the shared set-up shows as a
// difference instead of moving both sides at once.
inline std::vector<int16_t> directRender(const uint8_t* image, size_t length, unsigned song, size_t samples) {
    awaitSidMachineSetUp();
    sidplayfp machine;
    ReSIDfpBuilder sids("direct");
    sids.create(machine.info().maxsids());
    SidConfig config = machine.config();
    config.frequency = 44100;
    config.playback = SidConfig::MONO;
    config.defaultC64Model = SidConfig::PAL;
    config.forceC64Model = true;
    config.defaultSidModel = SidConfig::MOS6581;
    config.forceSidModel = true;
    config.samplingMethod = SidConfig::RESAMPLE_INTERPOLATE;
    config.powerOnDelay = 0;
    config.sidEmulation = &sids;
    std::vector<int16_t> out(samples, 0);
    if (!machine.config(config)) return {};
    SidTune tune(image, static_cast<uint_least32_t>(length));
    if (!tune.getStatus()) return {};
    tune.selectSong(song);
    if (!machine.load(&tune)) return {};
    if (machine.play(out.data(), static_cast<uint_least32_t>(samples)) != samples) return {};
    return out;
}

// Rising crossings of the mean per second.
inline double pitchOf(const int16_t* samples, size_t count, int rate = 44100) {
    double mean = 0.0;
    for (size_t i = 0; i < count; ++i)
        mean += samples[i];
    mean /= static_cast<double>(count);
    int crossings = 0;
    for (size_t i = 1; i < count; ++i)
        if (samples[i - 1] < mean && samples[i] >= mean) ++crossings;
    return crossings * static_cast<double>(rate) / static_cast<double>(count);
}

inline std::vector<uint8_t> committedTune(int n) {
    char name[64];
    std::snprintf(name, sizeof name, "/assets/sid/tune%02d.sid", n);
    std::ifstream in(std::string(QUILL_SOURCE_DIR) + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace sidtest
