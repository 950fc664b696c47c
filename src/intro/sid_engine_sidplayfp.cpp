// The SID player's emulation on the Linux desktop: libsidplayfp with reSIDfp, set up as the tune tools
// set it up (sid_emulation.h), and the library's one-time tables built on a thread of their own.
#include "intro/sid_emulation.h"
#include "intro/sid_player.h"
#include "intro/sid_player_engine.h"

#include <sidplayfp/SidConfig.h>
#include <sidplayfp/SidInfo.h>
#include <sidplayfp/SidTune.h>
#include <sidplayfp/builders/residfp.h>
#include <sidplayfp/sidplayfp.h>

#include <cstring>
#include <thread>
#include <vector>

// The audio thread renders: start only makes the machine.
const bool SidStartRendersBuffers = false;

namespace {

// A fresh machine costs well under a millisecond once the library's one-time tables exist (see
// beginSidMachineSetUp).
struct DesktopEngine final : SidEngine {
    sidplayfp player;
    ReSIDfpBuilder sids{"quillmere"};
    std::unique_ptr<SidTune> tune;

    // Empty on success, otherwise the library's reason.
    std::string open(const uint8_t* image, size_t length, int subtune) {
        sids.create(sidemu::SidCount);
        if (!sids.getStatus()) return sids.error();
        SidConfig config = player.config();
        sidemu::configure(config, &sids);
        if (!player.config(config)) return player.error();
        tune = std::make_unique<SidTune>(image, static_cast<uint_least32_t>(length));
        if (!tune->getStatus()) return tune->statusString();
        // The library counts songs from 1 and takes 0 as "the file's start song".
        tune->selectSong(static_cast<unsigned>(subtune) + 1);
        if (!player.load(tune.get())) return player.error();
        return {};
    }

    int render(int16_t* out, int count) override {
        return static_cast<int>(player.play(out, static_cast<uint_least32_t>(count)));
    }
};

} // namespace

std::unique_ptr<SidEngine> openSidEngine(const uint8_t* image, size_t length, int subtune,
                                         std::string& error) {
    auto engine = std::make_unique<DesktopEngine>();
    error = engine->open(image, length, subtune);
    if (!error.empty()) return nullptr;
    return engine;
}

namespace {

// A PSID version 2 file whose init and play routines are a single RTS at $1000.
std::vector<uint8_t> idleTune() {
    // The library reads the C64 data a word at a time: the RTS is followed by padding.
    std::vector<uint8_t> f(0x7C + 2 + 16, 0);
    std::memcpy(f.data(), "PSID", 4);
    f[5] = 2;       // version
    f[7] = 0x7C;    // data offset
    f[10] = 0x10;   // init $1000
    f[12] = 0x10;   // play $1000
    f[15] = 1;      // songs
    f[17] = 1;      // start song
    f[0x7D] = 0x10; // load address $1000, low byte first
    f[0x7E] = 0x60; // RTS
    return f;
}

std::thread machineSetUp;

// Joins the set-up at exit, should the program end before its first tune.
struct SetUpJoin {
    ~SetUpJoin() { awaitSidMachineSetUp(); }
} setUpJoin;

} // namespace

void beginSidMachineSetUp() {
    if (machineSetUp.joinable()) return;
    // The library's SID model tables take about half a second the first time a SID is made;
    // making one machine (and loading a tune that only returns) builds them.
    machineSetUp = std::thread([] {
        const std::vector<uint8_t> idle = idleTune();
        std::string ignored;
        openSidEngine(idle.data(), idle.size(), 0, ignored);
    });
}

void awaitSidMachineSetUp() {
    if (machineSetUp.joinable()) machineSetUp.join();
}
