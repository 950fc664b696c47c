// Builds FastTracker 2 extended modules (XM 1.04) in memory: header, orders, packed patterns,
// instruments with envelopes and delta-coded 8- or 16-bit samples.
//
// Use: fill an xm::Module and call xm::write. Numbering follows the file format:
//  - notes 0 = none, 1..96 = C-0..B-7, 97 = key-off (xm::KeyOff);
//  - Cell::instrument 0 = none, 1..instruments.size() selects Module::instruments[i - 1];
//  - Instrument::keymap[note - 1] is the 0-based index into Instrument::samples for that note;
//  - Cell::volume is the raw volume column byte (0 = none, 0x10..0x50 = set volume 0..64, ...);
//  - Cell::effect / Cell::param are the raw effect number (0..35) and its parameter;
//  - sample loop start and length count sample frames, not bytes; the writer converts them.
// write() checks every limit of the format and throws std::invalid_argument naming the field
// that is out of range; it never produces a file that a player would have to repair.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace xm {

constexpr uint8_t KeyOff = 97;

struct Cell {
    uint8_t note = 0;
    uint8_t instrument = 0;
    uint8_t volume = 0;
    uint8_t effect = 0;
    uint8_t param = 0;
};

// rows x channels cells, row-major. Build with Pattern(rows, channels), then at(row, channel).
struct Pattern {
    int rows = 64;
    int channels = 0;
    std::vector<Cell> cells;

    Pattern() = default;
    Pattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount),
          cells(static_cast<size_t>(rowCount) * static_cast<size_t>(channelCount)) {}
    Cell& at(int row, int channel) { return cells.at(static_cast<size_t>(row * channels + channel)); }
    const Cell& at(int row, int channel) const {
        return cells.at(static_cast<size_t>(row * channels + channel));
    }
};

struct EnvelopePoint {
    uint16_t tick = 0;  // x: ticks from the note start, increasing from point to point
    uint16_t value = 0; // y: 0..64
};

struct Envelope {
    bool enabled = false;
    std::vector<EnvelopePoint> points; // at most 12; 2 or more when enabled
    bool sustain = false;
    uint8_t sustainPoint = 0;
    bool loop = false;
    uint8_t loopStart = 0;
    uint8_t loopEnd = 0;
};

enum class LoopType : uint8_t { None = 0, Forward = 1, PingPong = 2 };

struct Sample {
    std::string name; // at most 22 characters
    bool sixteenBit = false;
    // One value per sample frame; for 8-bit samples each value must lie in -128..127.
    std::vector<int16_t> frames;
    LoopType loop = LoopType::None;
    uint32_t loopStart = 0;  // frames
    uint32_t loopLength = 0; // frames; start + length within the sample when looping
    uint8_t volume = 64;     // 0..64
    uint8_t panning = 128;   // 0 = left .. 255 = right
    int8_t finetune = 0;     // -128..127, 1/128 semitone
    int8_t relativeNote = 0; // semitones from C-4 playing the sample at 8363 Hz
};

struct Instrument {
    std::string name; // at most 22 characters
    std::array<uint8_t, 96> keymap{};
    Envelope volumeEnvelope;
    Envelope panningEnvelope;
    uint8_t vibratoType = 0; // 0 sine, 1 square, 2 ramp down, 3 ramp up
    uint8_t vibratoSweep = 0;
    uint8_t vibratoDepth = 0;    // 0..15
    uint8_t vibratoRate = 0;     // 0..63
    uint16_t fadeout = 0;        // 0..0xFFF
    std::vector<Sample> samples; // at most 16
};

struct Module {
    std::string name;                         // at most 20 characters
    std::string trackerName = "QUILLMERE XM"; // at most 20 characters
    int channels = 4;                         // 1..32
    int ticksPerRow = 6;                      // 1..31
    int bpm = 125;                            // 32..255
    bool linearFrequencies = true;
    std::vector<uint8_t> orders;         // 1..256 entries, each a pattern index
    int restartPosition = 0;             // index into orders
    std::vector<Pattern> patterns;       // 1..256, each with channels == Module::channels, 1..256 rows
    std::vector<Instrument> instruments; // 0..128
};

// The complete file. Throws std::invalid_argument when a field is outside the format's limits.
std::vector<uint8_t> write(const Module& module);

// The packed form of one pattern's cells, as stored in the file (exposed for tests).
std::vector<uint8_t> packPattern(const Pattern& pattern);

} // namespace xm
