// The SID player's emulation over libsidplay2 with reSID (PAL, 6581, mono 44,100 Hz, sampled
// through reSID's resampling filter: see cmake/web/resid-resample.py), in the browser and Windows
// editions; it needs no set-up of its own before the first tune. It plays at the desktop's level:
// reSID's filter gain and output level are the library's (cmake/web/resid-level.py), its cutoff
// curve is reSIDfp's, given here.
#include "intro/sid_player.h"
#include "intro/sid_player_engine.h"

#include <sidplay/SidTune.h>
#include <sidplay/builders/resid.h>
#include <sidplay/sidplay2.h>

// The browser edition has one thread: the audio graph's fill runs between the program's yields.
// Windows has an audio thread, as the Linux desktop has.
#ifdef __EMSCRIPTEN__
const bool SidStartRendersBuffers = true;
#else
const bool SidStartRendersBuffers = false;
#endif

namespace {

// The desktop reSIDfp's 6581 cutoff for FC (the 11-bit register value), in the Hz that reSID's
// 1 MHz filter arithmetic makes at the PAL clock (measured Hz / 0.985248), as
// tests/web/sid_level_fit.cpp measures it: noise through the low-pass without resonance at full and
// half sustain, the cutoff of reSID's 2-pole response that fits reSIDfp's (geometric mean of the two
// levels). reSIDfp's cutoffs lie two to four times above reSID's own curve between FC 256 and 768,
// and have no step at 1024; reSID stops at 16 kHz, the points above only keep the curve rising.
constexpr int DesktopCutoff[][2] = {
    {0, 290},      {64, 320},     {128, 350},    {192, 410},    {256, 480},    {320, 620},    {384, 870},
    {448, 1390},   {512, 1850},   {576, 2800},   {640, 3720},   {704, 4800},   {768, 5750},   {832, 6930},
    {896, 8050},   {960, 9250},   {1024, 9420},  {1088, 10670}, {1152, 11820}, {1216, 13090}, {1280, 14180},
    {1344, 15510}, {1408, 16750}, {1472, 18190}, {2047, 30400}};

// The library's form of the curve, filled once (room for 2048 points: zero-filled storage, not
// program data).
const sid_filter_t& desktopCutoff() {
    static sid_filter_t curve;
    static const bool filled = [] {
        for (const auto& point : DesktopCutoff) {
            curve.cutoff[curve.points][0] = point[0];
            curve.cutoff[curve.points][1] = point[1];
            ++curve.points;
        }
        return true;
    }();
    (void)filled;
    return curve;
}

struct WebEngine final : SidEngine {
    sidplay2 player;
    ReSIDBuilder sids{"quillmere"};
    std::unique_ptr<SidTune> tune;

    // Empty on success, otherwise the library's reason.
    std::string open(const uint8_t* image, size_t length, int subtune) {
        sids.create(1);
        if (!sids) return sids.error();
        sids.filter(true);
        sids.filter(&desktopCutoff());
        if (!sids) return sids.error();
        sids.sampling(SidSampleRate);
        tune = std::make_unique<SidTune>(image, static_cast<uint_least32_t>(length));
        if (!*tune) return tune->getInfo().statusString;
        // The library counts songs from 1 and takes 0 as "the file's start song".
        tune->selectSong(static_cast<uint_least16_t>(subtune + 1));
        if (player.load(tune.get()) < 0) return player.error();
        sid2_config_t config = player.config();
        config.frequency = SidSampleRate;
        config.playback = sid2_mono;
        config.precision = 16;
        config.sampleFormat = SID2_LITTLE_SIGNED;
        config.clockDefault = SID2_CLOCK_PAL;
        config.clockSpeed = SID2_CLOCK_PAL;
        config.clockForced = true;
        config.sidDefault = SID2_MOS6581;
        config.sidModel = SID2_MOS6581;
        config.environment = sid2_envR;
        config.optimisation = 0;
        config.powerOnDelay = 0; // a fixed delay: the same tune starts the same way every time
        config.sidEmulation = &sids;
        if (player.config(config) < 0) return player.error();
        return {};
    }

    // The library counts in bytes.
    int render(int16_t* out, int count) override {
        const uint_least32_t bytes = static_cast<uint_least32_t>(count) * sizeof(int16_t);
        return static_cast<int>(player.play(out, bytes) / sizeof(int16_t));
    }
};

} // namespace

std::unique_ptr<SidEngine> openSidEngine(const uint8_t* image, size_t length, int subtune,
                                         std::string& error) {
    auto engine = std::make_unique<WebEngine>();
    error = engine->open(image, length, subtune);
    if (!error.empty()) return nullptr;
    return engine;
}

void beginSidMachineSetUp() {}
void awaitSidMachineSetUp() {}
