// Builds the stand-in tunes: short synthetic instruments and a few generated patterns.
#include "placeholder_tunes.h"

#include <cmath>

namespace xm {
namespace {

Instrument squareLead() {
    Instrument ins;
    ins.name = "square lead";
    Sample s;
    s.name = "square";
    for (int i = 0; i < 64; ++i)
        s.frames.push_back(static_cast<int16_t>(i < 32 ? 60 : -60));
    s.loop = LoopType::Forward;
    s.loopLength = 64;
    s.volume = 40;
    s.panning = 88;
    s.relativeNote = 12; // a 64-frame period at 8363 Hz is C-3
    ins.samples = {s};
    ins.volumeEnvelope.enabled = true;
    ins.volumeEnvelope.points = {{0, 64}, {8, 40}, {40, 24}};
    ins.volumeEnvelope.sustain = true;
    ins.volumeEnvelope.sustainPoint = 2;
    ins.fadeout = 0x400;
    return ins;
}

Instrument sineBass() {
    Instrument ins;
    ins.name = "sine bass";
    Sample s;
    s.name = "sine";
    s.sixteenBit = true;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 128; ++i)
        s.frames.push_back(static_cast<int16_t>(std::lround(20000.0 * std::sin(2.0 * pi * i / 128.0))));
    s.loop = LoopType::Forward;
    s.loopLength = 128;
    s.volume = 56;
    s.relativeNote = 24; // a 128-frame period at 8363 Hz is C-2
    ins.samples = {s};
    ins.fadeout = 0x300;
    return ins;
}

Instrument noiseDrum() {
    Instrument ins;
    ins.name = "noise drum";
    Sample s;
    s.name = "noise";
    uint32_t seed = 0x1234567u;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int noise = static_cast<int>((seed >> 16) & 0xFF) - 128;
        s.frames.push_back(static_cast<int16_t>(noise * (3000 - i) / 3000));
    }
    s.volume = 48;
    s.panning = 168;
    ins.samples = {s};
    return ins;
}

// A four-channel pattern of 32 rows: drum on 0, bass on 1, lead on 2, an echo of the lead on 3.
// A volume column value other than 0 softens every note of the group.
void writeVoices(Pattern& p, int firstChannel, int variant, int tune, uint8_t volume = 0) {
    static const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    for (int row = 0; row < p.rows; ++row) {
        if (row % 8 == 0 || row % 8 == 5) p.at(row, firstChannel) = {49, 3, 0, 0, 0};
        if (row % 4 == 0) {
            const int bass = 37 + scale[(row / 4 + variant) % 4] + tune;
            p.at(row, firstChannel + 1) = {static_cast<uint8_t>(bass), 2, 0, 0, 0};
        }
        if (row % 2 == 0) {
            const int step = (row * 3 + variant * 5 + tune) % 8;
            const uint8_t lead = static_cast<uint8_t>(55 + scale[step] + (variant % 2) * 5);
            p.at(row, firstChannel + 2) = {lead, 1, 0, 0, 0};
            if (row >= 2) p.at(row, firstChannel + 3) = {static_cast<uint8_t>(lead + 12), 1, 0x28, 0, 0};
        }
        if (row % 16 == 14) p.at(row, firstChannel + 2) = {KeyOff, 0, 0, 0, 0};
        for (int c = firstChannel; volume && c < firstChannel + 4; ++c) {
            Cell& cell = p.at(row, c);
            if (cell.note && cell.note != KeyOff && (!cell.volume || cell.volume > volume))
                cell.volume = volume;
        }
    }
}

} // namespace

Module placeholderTune(int n) {
    Module m;
    m.name = "quillmere stand-in " + std::to_string(n);
    m.channels = n == 1 ? 20 : 4;
    m.ticksPerRow = n == 1 ? 3 : 6;
    m.bpm = n == 1 ? 96 : 125;
    m.instruments = {squareLead(), sineBass(), noiseDrum()};
    const int patterns = 2 + n % 3;
    for (int v = 0; v < patterns; ++v) {
        Pattern p(32, m.channels);
        // Tune 1 doubles its voices on further channel groups, the way a wide song does; all of them
        // softer, so that twelve voices do not clip.
        writeVoices(p, 0, v, n, n == 1 ? 0x10 + 36 : 0);
        for (int group = 1; n == 1 && group < 3; ++group)
            writeVoices(p, group * 4, v + group, n + 7 * group, 0x10 + 20);
        m.patterns.push_back(p);
    }
    for (int o = 0; o < 2 * patterns; ++o)
        m.orders.push_back(static_cast<uint8_t>(o % patterns));
    return m;
}

} // namespace xm
