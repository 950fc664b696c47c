// Serialises an xm::Module into the bytes of an XM 1.04 file.
#include "xm_writer.h"

#include <stdexcept>

namespace xm {
namespace {

// Turns a module into one byte vector in two stages: checkModule rejects out-of-range fields by
// throwing, then write appends the header, order table, patterns and instruments in file order.
// Out is the shared little-endian appender, and it refers to the same vector that write returns,
// so appends through it and direct inserts stay in sequence. The writing helpers narrow values
// with plain casts and do no range checks of their own, so the checks have to run first.
struct Out {
    std::vector<uint8_t>& bytes;
    void u8(unsigned v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Fills exactly width bytes, padding with zeros and dropping any excess. The checkName limits
    // match the widths used here, so names from a checked module are not cut.
    void text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i)
            u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
};

void require(bool ok, const std::string& what) {
    if (!ok) throw std::invalid_argument("xm::write: " + what);
}

void checkName(const std::string& s, size_t width, const std::string& what) {
    require(s.size() <= width, what + " longer than " + std::to_string(width) + " characters");
}

// Point count, values and order are checked even for a disabled envelope, because its points are
// still written to the file.
void checkEnvelope(const Envelope& e, const std::string& what) {
    require(e.points.size() <= 12, what + " has more than 12 points");
    if (e.enabled) require(e.points.size() >= 2, what + " enabled with fewer than 2 points");
    for (size_t i = 0; i < e.points.size(); ++i) {
        require(e.points[i].value <= 64, what + " point value above 64");
        // Ticks must rise strictly: 0, 10, 10 fails at the third point.
        if (i > 0) require(e.points[i].tick > e.points[i - 1].tick, what + " point ticks not increasing");
    }
    const size_t n = e.points.size();
    // With no points n is 0, so turning on sustain or loop for an empty envelope throws.
    if (e.sustain) require(e.sustainPoint < n, what + " sustain point outside the points");
    if (e.loop) require(e.loopStart <= e.loopEnd && e.loopEnd < n, what + " loop outside the points");
}

void checkModule(const Module& m) {
    checkName(m.name, 20, "module name");
    checkName(m.trackerName, 20, "tracker name");
    require(m.channels >= 1 && m.channels <= 32, "channel count outside 1..32");
    require(m.ticksPerRow >= 1 && m.ticksPerRow <= 31, "ticks per row outside 1..31");
    require(m.bpm >= 32 && m.bpm <= 255, "BPM outside 32..255");
    require(!m.orders.empty() && m.orders.size() <= 256, "order list length outside 1..256");
    require(!m.patterns.empty() && m.patterns.size() <= 256, "pattern count outside 1..256");
    // The sign is tested before the cast, which would otherwise turn a negative position into a
    // huge index.
    require(m.restartPosition >= 0 && static_cast<size_t>(m.restartPosition) < m.orders.size(),
            "restart position outside the order list");
    for (uint8_t o : m.orders)
        require(o < m.patterns.size(), "order names a missing pattern");
    for (size_t p = 0; p < m.patterns.size(); ++p) {
        const Pattern& pat = m.patterns[p];
        const std::string what = "pattern " + std::to_string(p);
        require(pat.rows >= 1 && pat.rows <= 256, what + " row count outside 1..256");
        require(pat.channels == m.channels, what + " channel count differs from the module's");
        // Rows and channels are already bounded here, so the product is at most 256 * 32 = 8192
        // and cannot overflow an int.
        require(pat.cells.size() == static_cast<size_t>(pat.rows * pat.channels), what + " cell count");
        for (const Cell& c : pat.cells) {
            // Keeping notes at 97 or below also leaves bit 7 clear, which packPattern relies on
            // when it stores a full cell without a mask byte.
            require(c.note <= KeyOff, what + " note above 97");
            // Instrument numbers are 1-based and 0 means none, so a number equal to the instrument
            // count is valid.
            require(c.instrument <= m.instruments.size(), what + " names a missing instrument");
            require(c.effect <= 35, what + " effect above 35");
        }
    }
    require(m.instruments.size() <= 128, "more than 128 instruments");
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        const Instrument& ins = m.instruments[i];
        const std::string what = "instrument " + std::to_string(i + 1);
        checkName(ins.name, 22, what + " name");
        require(ins.samples.size() <= 16, what + " has more than 16 samples");
        // The default keymap is all zeros, which would fail against an empty sample list, so
        // instruments without samples skip this test. Their keymap is not written either.
        for (uint8_t k : ins.keymap)
            require(ins.samples.empty() || k < ins.samples.size(), what + " keymap names a missing sample");
        checkEnvelope(ins.volumeEnvelope, what + " volume envelope");
        checkEnvelope(ins.panningEnvelope, what + " panning envelope");
        require(ins.vibratoType <= 3, what + " vibrato type above 3");
        require(ins.vibratoDepth <= 15, what + " vibrato depth above 15");
        require(ins.vibratoRate <= 63, what + " vibrato rate above 63");
        require(ins.fadeout <= 0xFFF, what + " fadeout above 0xFFF");
        for (size_t s = 0; s < ins.samples.size(); ++s) {
            const Sample& smp = ins.samples[s];
            const std::string sw = what + " sample " + std::to_string(s);
            checkName(smp.name, 22, sw + " name");
            require(smp.volume <= 64, sw + " volume above 64");
            // The limit is in bytes, not frames, because the sample header stores a 32-bit byte
            // length.
            require(smp.frames.size() * (smp.sixteenBit ? 2u : 1u) <= 0xFFFFFFFFu, sw + " longer than 4 GiB");
            if (!smp.sixteenBit)
                for (int16_t v : smp.frames)
                    require(v >= -128 && v <= 127, sw + " 8-bit value outside -128..127");
            if (smp.loop != LoopType::None) {
                // The loop type is merged into the sample's flag byte, so any other enum value
                // would set unrelated bits there.
                require(smp.loop == LoopType::Forward || smp.loop == LoopType::PingPong, sw + " loop type");
                require(smp.loopLength > 0, sw + " loop of length 0");
                // The sum is widened to 64 bits because in 32 bits a start of 0xFFFFFFFF plus a
                // length of 2 would wrap to 1 and pass.
                require(static_cast<uint64_t>(smp.loopStart) + smp.loopLength <= smp.frames.size(),
                        sw + " loop beyond the sample end");
            }
        }
    }
}

// All 12 slots are written, 48 bytes per envelope, with unused ones as zeros; the real point count
// is stored separately in the instrument header.
void writeEnvelopePoints(Out& out, const Envelope& e) {
    for (size_t i = 0; i < 12; ++i) {
        const EnvelopePoint p = i < e.points.size() ? e.points[i] : EnvelopePoint{};
        out.u16(p.tick);
        out.u16(p.value);
    }
}

unsigned envelopeFlags(const Envelope& e) {
    return (e.enabled ? 1u : 0u) | (e.sustain ? 2u : 0u) | (e.loop ? 4u : 0u);
}

void writeInstrument(Out& out, const Instrument& ins) {
    if (ins.samples.empty()) {
        // Without samples the header ends after the sample count.
        out.u32(29);
        out.text(ins.name, 22);
        out.u8(0);
        out.u16(0);
        return;
    }
    // 263 = 29 bytes up to the sample count + 4 for the sample header size + 96 keymap + 96
    // envelope points + 14 single-byte fields + 2 fadeout + 22 reserved. Adding or removing a
    // field here means changing this number.
    out.u32(263);
    out.text(ins.name, 22);
    out.u8(0);
    out.u16(static_cast<unsigned>(ins.samples.size()));
    // Size of each sample header below: three 4-byte fields, six single bytes and the 22-byte
    // name.
    out.u32(40);
    for (uint8_t k : ins.keymap)
        out.u8(k);
    writeEnvelopePoints(out, ins.volumeEnvelope);
    writeEnvelopePoints(out, ins.panningEnvelope);
    out.u8(static_cast<unsigned>(ins.volumeEnvelope.points.size()));
    out.u8(static_cast<unsigned>(ins.panningEnvelope.points.size()));
    out.u8(ins.volumeEnvelope.sustainPoint);
    out.u8(ins.volumeEnvelope.loopStart);
    out.u8(ins.volumeEnvelope.loopEnd);
    out.u8(ins.panningEnvelope.sustainPoint);
    out.u8(ins.panningEnvelope.loopStart);
    out.u8(ins.panningEnvelope.loopEnd);
    out.u8(envelopeFlags(ins.volumeEnvelope));
    out.u8(envelopeFlags(ins.panningEnvelope));
    out.u8(ins.vibratoType);
    out.u8(ins.vibratoSweep);
    out.u8(ins.vibratoDepth);
    out.u8(ins.vibratoRate);
    out.u16(ins.fadeout);
    out.zeros(22);

    for (const Sample& s : ins.samples) {
        const uint32_t width = s.sixteenBit ? 2 : 1;
        const bool looped = s.loop != LoopType::None;
        out.u32(static_cast<uint32_t>(s.frames.size()) * width);
        // Frames become bytes here: a 16-bit loop start of 100 is stored as 200. Unlooped samples
        // store zeros, as their loop fields were not checked.
        out.u32(looped ? s.loopStart * width : 0);
        out.u32(looped ? s.loopLength * width : 0);
        out.u8(s.volume);
        out.u8(static_cast<uint8_t>(s.finetune));
        // Low bits hold the loop type and 0x10 marks 16-bit data, so a 16-bit ping-pong sample
        // gives 0x12.
        out.u8(static_cast<unsigned>(s.loop) | (s.sixteenBit ? 0x10u : 0u));
        out.u8(s.panning);
        out.u8(static_cast<uint8_t>(s.relativeNote));
        out.u8(0); // delta-coded PCM
        out.text(s.name, 22);
    }
    // Sample data follows all sample headers, each sample stored as differences of neighbours.
    for (const Sample& s : ins.samples) {
        // Each sample starts again from 0, so its first delta is the first value itself.
        int previous = 0;
        for (int16_t v : s.frames) {
            // Differences wrap to the sample width. For 8-bit values 100 then -100, the second
            // delta is -200, stored as 56; a reader adding it to 100 gets 156, which is -100 as a
            // signed byte.
            const unsigned delta = static_cast<unsigned>(v - previous);
            if (s.sixteenBit)
                out.u16(delta & 0xFFFF);
            else
                out.u8(delta & 0xFF);
            previous = v;
        }
    }
}

} // namespace

std::vector<uint8_t> packPattern(const Pattern& pattern) {
    std::vector<uint8_t> bytes;
    for (const Cell& c : pattern.cells) {
        // A cell with all five fields set is stored raw, as a mask would add a sixth byte. Its
        // first byte is the note, whose clear bit 7 tells it apart from a mask.
        if (c.note && c.instrument && c.volume && c.effect && c.param) {
            bytes.insert(bytes.end(), {c.note, c.instrument, c.volume, c.effect, c.param});
            continue;
        }
        // Packed cell: a mask byte with bit 7 set, then only the fields that are non-zero.
        const uint8_t mask =
            static_cast<uint8_t>(0x80 | (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) |
                                 (c.effect ? 8 : 0) | (c.param ? 16 : 0));
        // Note 49 alone becomes 0x81, 49. An empty cell still takes one byte, 0x80, which keeps
        // the cell positions aligned. Effect 0 with parameter 0x37 becomes 0x90, 0x37, so the
        // parameter survives without its effect byte.
        bytes.push_back(mask);
        if (c.note) bytes.push_back(c.note);
        if (c.instrument) bytes.push_back(c.instrument);
        if (c.volume) bytes.push_back(c.volume);
        if (c.effect) bytes.push_back(c.effect);
        if (c.param) bytes.push_back(c.param);
    }
    return bytes;
}

std::vector<uint8_t> write(const Module& m) {
    checkModule(m);
    std::vector<uint8_t> bytes;
    Out out{bytes};
    out.text("Extended Module: ", 17);
    out.text(m.name, 20);
    out.u8(0x1A);
    out.text(m.trackerName, 20);
    out.u16(0x0104);
    // That is 4 bytes for this field, eight 2-byte fields and the 256-byte order table.
    out.u32(276); // header size, counted from this field to the end of the order table
    out.u16(static_cast<unsigned>(m.orders.size()));
    out.u16(static_cast<unsigned>(m.restartPosition));
    out.u16(static_cast<unsigned>(m.channels));
    out.u16(static_cast<unsigned>(m.patterns.size()));
    out.u16(static_cast<unsigned>(m.instruments.size()));
    out.u16(m.linearFrequencies ? 1 : 0);
    out.u16(static_cast<unsigned>(m.ticksPerRow));
    out.u16(static_cast<unsigned>(m.bpm));
    // The table has a fixed length; the order count above tells how many entries are in use.
    for (size_t i = 0; i < 256; ++i)
        out.u8(i < m.orders.size() ? m.orders[i] : 0);

    for (const Pattern& p : m.patterns) {
        const std::vector<uint8_t> packed = packPattern(p);
        // The size field has 16 bits. A cell packs to at most 5 bytes, so the largest accepted
        // pattern needs 8192 * 5 = 40960.
        require(packed.size() <= 0xFFFF, "packed pattern larger than 65535 bytes");
        // Pattern header length: this field, the packing type byte, the row count and the packed
        // size, 4 + 1 + 2 + 2.
        out.u32(9);
        out.u8(0);
        out.u16(static_cast<unsigned>(p.rows));
        out.u16(static_cast<unsigned>(packed.size()));
        bytes.insert(bytes.end(), packed.begin(), packed.end());
    }
    for (const Instrument& ins : m.instruments)
        writeInstrument(out, ins);
    return bytes;
}

} // namespace xm
