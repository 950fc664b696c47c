// The intro's twelve SID tunes: table, tune switch, random first tune and the function keys.
#include "intro/sid_tunes.h"

#include "intro/sid_player.h"
#include "platform/platform.h"

#include <cmath>

// Holds the embedded tune files and decides which one plays. initSidTunes turns the linker symbols
// into pointers and lengths in sidTunes.table, and selectSidTune hands one entry to sidPlayer. The
// random first pick and the key poll both go through selectSidTune and then store the number
// themselves, so initSidTunes has to run before either.
#define QUILL_SID_TUNE(n)                                                                                    \
    extern "C" const unsigned char sid_tune_##n[];                                                           \
    extern "C" const unsigned char sid_tune_##n##_end[];
// Two digits matter: the macro pastes the argument into the symbol names, so 01 gives sid_tune_01
// and sid_tune_01_end.
QUILL_SID_TUNE(01)
QUILL_SID_TUNE(02)
QUILL_SID_TUNE(03)
QUILL_SID_TUNE(04)
QUILL_SID_TUNE(05)
QUILL_SID_TUNE(06)
QUILL_SID_TUNE(07)
QUILL_SID_TUNE(08)
QUILL_SID_TUNE(09)
QUILL_SID_TUNE(10)
QUILL_SID_TUNE(11)
QUILL_SID_TUNE(12)
#undef QUILL_SID_TUNE

SidTuneState sidTunes;

namespace {

struct EmbeddedTune {
    const unsigned char* first;
    const unsigned char* end;
};

// Entry 0 is a placeholder, so a tune's number is its index.
const EmbeddedTune EmbeddedTunes[SidTuneCount + 1] = {
    {nullptr, nullptr},
    {sid_tune_01, sid_tune_01_end},
    {sid_tune_02, sid_tune_02_end},
    {sid_tune_03, sid_tune_03_end},
    {sid_tune_04, sid_tune_04_end},
    {sid_tune_05, sid_tune_05_end},
    {sid_tune_06, sid_tune_06_end},
    {sid_tune_07, sid_tune_07_end},
    {sid_tune_08, sid_tune_08_end},
    {sid_tune_09, sid_tune_09_end},
    {sid_tune_10, sid_tune_10_end},
    {sid_tune_11, sid_tune_11_end},
    {sid_tune_12, sid_tune_12_end},
};

} // namespace

void initSidTunes() {
    sidTunes = SidTuneState{};
    for (int n = 1; n <= SidTuneCount; ++n) {
        sidTunes.table.bytes[n] = EmbeddedTunes[n].first;
        sidTunes.table.lengths[n] = static_cast<int32_t>(EmbeddedTunes[n].end - EmbeddedTunes[n].first);
    }
    sidTunes.currentSidTune = 1;
}

// The stop comes before the range check, so an out-of-range number leaves silence.
void selectSidTune(int n) {
    sidPlayer.stop();
    if (n < 1 || n > SidTuneCount) return;
    sidPlayer.start(sidTunes.table.bytes[n], static_cast<size_t>(sidTunes.table.lengths[n]), 0);
    sidPlayer.resume();
}

// For example, 0.5 gives 7 and 0.99 gives 12; 1.0 would give 13 and is clamped to 12.
int firstSidTuneFor(double r) {
    double n = std::floor(r * 12.0) + 1.0;
    if (n < 1.0) n = 1.0;
    if (n > 12.0) n = 12.0;
    return static_cast<int>(n);
}

void startFirstSidTune() {
    platform::seedRandom(platform::clockSeconds());
    int n = firstSidTuneFor(platform::randomUnit());
    selectSidTune(n);
    sidTunes.currentSidTune = n;
}

void pollSidTuneKeys() {
    for (int k = 1; k <= SidTuneCount; ++k) {
        // Relies on the F-key values being consecutive.
        auto key = static_cast<platform::Key>(static_cast<int>(platform::Key::F1) + k - 1);
        // Query first: the query consumes the edge even when the tune already plays.
        bool edge = platform::keyEdge(key);
        if (edge && sidTunes.currentSidTune != k) {
            selectSidTune(k);
            sidTunes.currentSidTune = k;
        }
    }
}
