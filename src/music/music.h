// The viewer's XM music: the embedded tune table, tune switching, mute and the channel count.
//
// Everything here runs on the main thread. The button step calls startTune, muteOn and muteOff; the
// analyzer reads musicState.channelCount; start-up calls initMusic.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int TuneCount = 4;

struct EmbeddedTune {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

struct MusicState {
    int currentTune = 1;           // 1..4, the tune started last
    int32_t channelCount = 0;      // the player's channelCount after the last startTune
    EmbeddedTune tunes[TuneCount]; // tune n at index n - 1
};

extern MusicState musicState;

// Start-up: records where the four modules lie and their byte lengths, and resets the state
// (tune 1, no channels, the player holding nothing).
void initMusic();

// The bytes of tune n (1..4).
const EmbeddedTune& embeddedTune(int n);

// Switches the player to tune n (1..4) from its beginning: stop, release, load, play, take the
// channel count. Numbers outside 1..4 are ignored.
void startTune(int n);

// MUTE clicked while not selected: the player stops. The MUTE button keeps the muted state.
void muteOn();
// MUTE clicked while selected: the current tune starts again from its first order and row.
void muteOff();

// End of the viewer: stop, then release the player.
void stopMusic();
