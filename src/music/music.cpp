// Tune selection and mute over the module player.
#include "music/music.h"

#include "music/module_player.h"

// Connects the four embedded modules to modulePlayer and mirrors the player's state in musicState.
// initMusic has to fill the table before startTune looks a tune up. Mute only stops the player and
// keeps the module loaded, whereas stopMusic also releases it.
extern "C" const unsigned char quill_xm_tune1[], quill_xm_tune1_end[];
extern "C" const unsigned char quill_xm_tune2[], quill_xm_tune2_end[];
extern "C" const unsigned char quill_xm_tune3[], quill_xm_tune3_end[];
extern "C" const unsigned char quill_xm_tune4[], quill_xm_tune4_end[];

MusicState musicState;

void initMusic() {
    initModulePlayer();
    musicState = MusicState{};
    const unsigned char* const starts[TuneCount] = {quill_xm_tune1, quill_xm_tune2, quill_xm_tune3,
                                                    quill_xm_tune4};
    const unsigned char* const ends[TuneCount] = {quill_xm_tune1_end, quill_xm_tune2_end, quill_xm_tune3_end,
                                                  quill_xm_tune4_end};
    for (int i = 0; i < TuneCount; ++i)
        musicState.tunes[i] = EmbeddedTune{starts[i], static_cast<size_t>(ends[i] - starts[i])};
}

// Does no range check: n must be 1 to 4, as startTune ensures before calling.
const EmbeddedTune& embeddedTune(int n) { return musicState.tunes[n - 1]; }

// If the load fails, play finds no module and returns false; currentTune still becomes n and
// channelCount becomes 0.
void startTune(int n) {
    if (n < 1 || n > TuneCount) return;
    modulePlayer.stop();
    modulePlayer.release();
    const EmbeddedTune& tune = embeddedTune(n);
    modulePlayer.loadFromMemory(tune.bytes, tune.size);
    // libxmp holds its own copy now: the compiled-in bytes (1.6 MB for tune 1) are read again only
    // when the tune is chosen anew.
    platform::forgetCompiledInBytes(tune.bytes, tune.size);
    modulePlayer.play();
    musicState.currentTune = n;
    musicState.channelCount = modulePlayer.channelCount();
}

void muteOn() { modulePlayer.stop(); }

// Needs no reload, as the module survived muteOn; after stopMusic it has nothing to start.
void muteOff() { modulePlayer.play(); }

void stopMusic() {
    modulePlayer.stop();
    modulePlayer.release();
}
