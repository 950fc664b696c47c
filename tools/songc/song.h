// Song compiler: reads a song source (instruments, phrases, chords, patterns, order) into a Song.
//
// Source format, one statement per line; a line that starts with white space continues the one
// before it; '#' starts a comment.
//   title "Name"            channels N     speed N     bpm N     rows N (default pattern length)
//   restart N               (order position the song loops to)
//   mix P                   (percent applied to every instrument volume and set-volume cell)
//   inst N "name" model key=value ...   (see synth.h for models; common keys below; the model
//                                         "copy" with of=N reuses instrument N's sound)
//   alias name = token
//   phrase name: tokens...
//   chords name [center=note] [step=N seq=V,V,...]: chord tokens (A Am A7 Amaj7 Am7 Asus2 Asus4 Adim
//          Aadd9 A5 ..., with /B for a bass note); voices are the chord's notes nearest the center
//   pattern name [rows=N]:  lines "C: item, item ..." or "C1-C2: chords.*" for channels C..
//   order name name ...
// Tokens: head + modifiers. Heads: a note (c4, f#5, bb3), '.' or '-' (empty), '^' (key-off), an
// alias, or nothing (modifiers only). Modifiers: @N instrument (sticky), %N volume 0..64, !XYY effect
// (X = 0-9 A-Z as in the tracker, YY hex), & (effect on every row of the token), :N rows (sticky).
// A pattern item is a phrase (chords: name.V for voice V, name.root, name.arp, name.seq for the
// voices of seq= broken every step rows) with optional +N/-N transpose, >N delay in rows (the tail
// is dropped), *P volume percent, xN repeat, @N instrument. Items follow each other; a channel
// shorter than its pattern repeats from its start.
// Instrument keys: vol 0..64, pan 0..255, bits 8|16, shift (semitones the written note sounds
// away from concert pitch, c4 = middle C), at (the written note a pitched sound is made at),
// base (for unpitched sounds: the note that plays the sample at its own rate), peak 0..1,
// adsr=a_ms,d_ms,sustain,r_ms, vib=type,sweep,depth,rate, autopan=period_ms,depth (a looping
// panning envelope, depth 0..32), fadeout 0..4095, and the model's own keys (synth.h); a key no
// model knows is an error.
// Limits: channels 1..32, given before the first pattern; speed 1..31; bpm 32..255; rows, a
// pattern's rows= and a token's :N 1..256; a phrase, chords, pattern item (repeats included) or
// channel of a pattern at most 256 rows; title 20 characters, instrument names 22; instrument slots
// 1..128; at most 256 patterns and 256 orders; vib type 0..3, sweep 0..255, depth 0..15, rate
// 0..63; every note, chord voices and transposes included, c0..b7. A pattern may play only defined
// instruments. The sounds of one song together: at most 8 Mi sample frames and a making cost of
// 48 million (synth.h); the source file at most 64 MiB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace songc {

struct Cell {
    uint8_t note = 0; // 0 none, 1..96 (1 = C-0), 97 key-off
    uint8_t instrument = 0;
    uint8_t volume = 0; // volume column byte (0x10 + v sets volume v)
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct EnvelopePoint {
    uint16_t tick;
    uint16_t value; // 0..64
};

struct Instrument {
    std::string name;
    std::vector<int16_t> sample; // 8-bit data held as -128..127 when bits == 8
    int bits = 16;
    bool loop = false;
    uint32_t loopStart = 0, loopLength = 0;
    uint8_t volume = 64;
    uint8_t panning = 128;
    int8_t relativeNote = 0;
    int8_t finetune = 0;
    std::vector<EnvelopePoint> volumeEnvelope; // empty: none
    int sustainPoint = -1;
    std::vector<EnvelopePoint> panningEnvelope; // 32 = centre; looped over all its points when set
    uint16_t fadeout = 0;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct Pattern {
    std::string name;
    int line = 0; // of its source
    int rows = 64;
    std::vector<Cell> cells; // rows x channels, row-major
};

struct Song {
    std::string title;
    int channels = 4;
    int speed = 6;
    int bpm = 125;
    int restart = 0;
    std::vector<int> orders; // pattern indices
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments; // slot n at index n - 1; unused slots are empty
};

// Throws toolio::DiagnosticError (the line, no file) on any error in the source.
Song compileSong(const std::string& source);

// Relative note and finetune that make a sample holding toneHz at rate sound written note + shift at
// concert pitch (c4 = 261.63 Hz).
void tuneSample(double rate, double toneHz, double shift, int8_t* relativeNote, int8_t* finetune);

} // namespace songc
