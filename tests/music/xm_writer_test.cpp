// The XM writer: files that libxmp reads back field for field, packed cells, and refused input.
#include "xm_writer.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

// Builds a small module in memory, turns it into bytes with xm::write and lets libxmp load them,
// so the writer is checked by an independent reader and not against itself. The module built here
// is shared: two tests read its header, patterns, instruments and samples back through the Loaded
// wrapper, and the refusal test damages a fresh copy in one place per case. It must therefore stay
// valid, and changing a value means changing the expectations that repeat it. Cell packing is
// checked apart from this, byte by byte, on patterns of a single cell.
xm::Module twoChannelModule() {
    xm::Module m;
    m.name = "writer fixture";
    m.channels = 2;
    m.ticksPerRow = 3;
    m.bpm = 96;
    m.linearFrequencies = true;
    // Order and pattern numbers differ on purpose: order 0 plays pattern 1 and order 1 plays
    // pattern 0, so mixing up the two shows in the read-back.
    m.orders = {1, 0, 1};
    m.restartPosition = 1;
    m.patterns.emplace_back(4, 2);
    m.patterns.emplace_back(16, 2);
    m.patterns[0].at(0, 0) = {49, 1, 0x40, 0x0C, 0x20}; // every field set: stored unpacked
    m.patterns[0].at(2, 1) = {xm::KeyOff, 0, 0, 0, 0};
    // Note 1 here and note 96 below are the lowest and highest pitches; 97 is the key-off.
    m.patterns[1].at(5, 1) = {1, 2, 0, 0, 0};
    m.patterns[1].at(15, 0) = {96, 0, 0, 0x0F, 0x04};

    xm::Instrument lead;
    lead.name = "lead";
    xm::Sample s8;
    s8.name = "square";
    // Samples are stored as differences. The step from -128 to 127 is 255, which wraps to -1 in a
    // byte and must wrap back on reading.
    s8.frames = {-128, 127, 0, -1, 5, 100};
    s8.loop = xm::LoopType::Forward;
    s8.loopStart = 2;
    // The loop covers frames 2 to 4, leaving frame 5 outside it; a length of 5 would reach 7, past
    // the six frames.
    s8.loopLength = 3;
    s8.volume = 48;
    s8.panning = 32;
    s8.finetune = -16;
    s8.relativeNote = 12;
    xm::Sample s16;
    s16.name = "saw";
    s16.sixteenBit = true;
    // The first step is 65535, which wraps to -1 in 16 bits. The odd count of 7 frames makes 14
    // bytes, so a mix-up of frames and bytes would show.
    s16.frames = {-32768, 32767, 0, -1, 1234, -4321, 7};
    s16.loop = xm::LoopType::PingPong;
    s16.loopStart = 1;
    s16.loopLength = 6;
    lead.samples = {s8, s16};
    // Keys count from 0 and notes from 1, so notes 49 to 96 play the second sample and the lower
    // ones keep the first.
    for (int k = 48; k < 96; ++k)
        lead.keymap[static_cast<size_t>(k)] = 1;
    lead.volumeEnvelope.enabled = true;
    lead.volumeEnvelope.points = {{0, 64}, {10, 32}, {40, 0}};
    lead.volumeEnvelope.sustain = true;
    // An index into the points, here the one at tick 10 with value 32.
    lead.volumeEnvelope.sustainPoint = 1;
    lead.fadeout = 0x200;
    lead.vibratoDepth = 4;
    lead.vibratoRate = 8;

    xm::Instrument empty;
    empty.name = "no samples";
    // The instrument without samples has to stay last, because a test below looks for its header
    // in the final 29 bytes of the file.
    m.instruments = {lead, empty};
    return m;
}

// Owns a libxmp context and the module loaded into it. When loading fails mod stays null, so a
// test must assert on it before it reads anything through it.
struct Loaded {
    xmp_context ctx = xmp_create_context();
    xmp_module* mod = nullptr;
    explicit Loaded(const std::vector<uint8_t>& bytes) {
        if (xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())) == 0) {
            xmp_module_info info;
            xmp_get_module_info(ctx, &info);
            // The module belongs to the context, so this pointer is valid until the destructor
            // releases it.
            mod = info.mod;
        }
    }
    ~Loaded() {
        if (mod) xmp_release_module(ctx);
        xmp_free_context(ctx);
    }
    // Goes from the order to its pattern, from there to the track of the channel, and then to the
    // row. With orders {1, 0, 1}, event(1, 2, 1) reads row 2 of channel 1 in pattern 0. Nothing is
    // range-checked.
    const xmp_event& event(int order, int row, int channel) const {
        const xmp_pattern* p = mod->xxp[mod->xxo[order]];
        return mod->xxt[p->index[channel]]->event[row];
    }
};

TEST(XmWriter, LibxmpReadsBackHeaderOrdersAndPatterns) {
    const std::vector<uint8_t> bytes = xm::write(twoChannelModule());
    // The 17 characters of the signature and the 14 of the name make 31; the name field is 20
    // bytes long, which puts the next marker at 17 + 20 = 37.
    ASSERT_EQ(0, std::memcmp(bytes.data(), "Extended Module: writer fixture", 31));
    EXPECT_EQ(0x1A, bytes[37]);
    EXPECT_EQ(0x04, bytes[58]); // version 1.04, little-endian
    EXPECT_EQ(0x01, bytes[59]);

    Loaded x(bytes);
    ASSERT_NE(nullptr, x.mod);
    EXPECT_STREQ("writer fixture", x.mod->name);
    EXPECT_EQ(2, x.mod->chn);
    EXPECT_EQ(3, x.mod->spd);
    EXPECT_EQ(96, x.mod->bpm);
    EXPECT_EQ(3, x.mod->len);
    EXPECT_EQ(1, x.mod->rst);
    EXPECT_LE(2, x.mod->pat); // libxmp may add a blank pattern of its own
    EXPECT_EQ(2, x.mod->ins);
    EXPECT_EQ(1, x.mod->xxo[0]);
    EXPECT_EQ(0, x.mod->xxo[1]);
    // Indexed by pattern number, not by order.
    EXPECT_EQ(16, x.mod->xxp[1]->rows);
    EXPECT_EQ(4, x.mod->xxp[0]->rows);

    // libxmp numbers notes an octave above XM and has its own key-off value.
    const xmp_event& full = x.event(1, 0, 0);
    EXPECT_EQ(49 + 12, full.note);
    EXPECT_EQ(1, full.ins);
    EXPECT_EQ(0x0C, full.fxt);
    EXPECT_EQ(0x20, full.fxp);
    EXPECT_EQ(XMP_KEY_OFF, x.event(1, 2, 1).note);
    // An empty cell must stay 0 and not be moved up an octave to 12.
    EXPECT_EQ(0, x.event(1, 1, 0).note);
    EXPECT_EQ(1 + 12, x.event(0, 5, 1).note);
    EXPECT_EQ(2, x.event(0, 5, 1).ins);
    EXPECT_EQ(96 + 12, x.event(0, 15, 0).note);
    EXPECT_EQ(0x0F, x.event(0, 15, 0).fxt);
}

TEST(XmWriter, LibxmpReadsBackInstrumentsAndDeltaCodedSamples) {
    const xm::Module m = twoChannelModule();
    Loaded x(xm::write(m));
    ASSERT_NE(nullptr, x.mod);
    const xmp_instrument& lead = x.mod->xxi[0];
    EXPECT_STREQ("lead", lead.name);
    ASSERT_EQ(2, lead.nsm);
    EXPECT_EQ(0x200 * 2, lead.rls); // libxmp keeps fadeout and depth in its own scales
    EXPECT_EQ(3, lead.aei.npt);
    EXPECT_TRUE(lead.aei.flg & XMP_ENVELOPE_ON);
    EXPECT_TRUE(lead.aei.flg & XMP_ENVELOPE_SUS);
    EXPECT_EQ(1, lead.aei.sus);
    // Envelope data is a flat list of tick and value pairs, so point 1 sits at indices 2 and 3.
    EXPECT_EQ(10, lead.aei.data[2]);
    EXPECT_EQ(32, lead.aei.data[3]);
    EXPECT_EQ(48, lead.sub[0].vol);
    EXPECT_EQ(32, lead.sub[0].pan);
    EXPECT_EQ(12, lead.sub[0].xpo);
    EXPECT_EQ(-16, lead.sub[0].fin);
    EXPECT_EQ(4 * 4, lead.sub[0].vde);
    // The keymap is shifted by the same octave as the notes: keys 47 and 48, either side of the
    // split, appear at 59 and 60.
    EXPECT_EQ(0, lead.map[47 + 12].ins);
    EXPECT_EQ(1, lead.map[48 + 12].ins);
    EXPECT_EQ(0, x.mod->xxi[1].nsm);
    // An instrument without samples is the short 29-byte header, last in the file.
    const std::vector<uint8_t> bytes = xm::write(m);
    const uint8_t* tail = bytes.data() + bytes.size() - 29;
    EXPECT_EQ(29, tail[0]);
    // Eleven bytes take in the zero after the name, so leftover characters behind it would fail.
    EXPECT_EQ(0, std::memcmp(tail + 4, "no samples\0", 11));
    EXPECT_EQ(0, tail[27] | tail[28]);

    const xmp_sample& s8 = x.mod->xxs[lead.sub[0].sid];
    EXPECT_STREQ("square", s8.name);
    EXPECT_EQ(6, s8.len);
    EXPECT_EQ(2, s8.lps);
    // The loop end is exclusive: start 2 plus length 3.
    EXPECT_EQ(5, s8.lpe);
    EXPECT_TRUE(s8.flg & XMP_SAMPLE_LOOP);
    EXPECT_FALSE(s8.flg & (XMP_SAMPLE_16BIT | XMP_SAMPLE_LOOP_BIDIR));
    // Past a loop end libxmp keeps a copy of the loop start for its interpolation.
    for (int i = 0; i < s8.lpe; ++i)
        EXPECT_EQ(m.instruments[0].samples[0].frames[static_cast<size_t>(i)], static_cast<int8_t>(s8.data[i]))
            << i;

    const xmp_sample& s16 = x.mod->xxs[lead.sub[1].sid];
    EXPECT_EQ(7, s16.len);
    EXPECT_EQ(1, s16.lps);
    EXPECT_EQ(7, s16.lpe);
    EXPECT_TRUE(s16.flg & XMP_SAMPLE_16BIT);
    EXPECT_TRUE(s16.flg & XMP_SAMPLE_LOOP_BIDIR);
    const int16_t* d16 = reinterpret_cast<const int16_t*>(s16.data);
    // This loop ends at the last frame, so the full sample can be compared, unlike the 8-bit one
    // above.
    for (size_t i = 0; i < m.instruments[0].samples[1].frames.size(); ++i)
        EXPECT_EQ(m.instruments[0].samples[1].frames[i], d16[i]) << i;
}

TEST(XmWriter, PacksCellsWithAMaskOfThePresentFields) {
    // A packed cell starts with 0x80 plus one bit per non-zero field: 1 note, 2 instrument, 4
    // volume, 8 effect, 0x10 parameter. The cell {1, 2, 0x10, 0, 0x21} lacks just the effect, so
    // its mask is 0x80 + 1 + 2 + 4 + 0x10 = 0x97. A plain cell needs no mask because its first
    // byte, the note, is below 0x80.
    struct Case {
        xm::Cell cell;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{0, 0, 0, 0, 0}, {0x80}},
        {{49, 0, 0, 0, 0}, {0x81, 49}},
        {{97, 3, 0, 0, 0}, {0x83, 97, 3}},
        {{0, 0, 0x30, 0, 0}, {0x84, 0x30}},
        {{0, 0, 0, 0x0F, 0}, {0x88, 0x0F}}, // effect 0x0F with parameter 0
        {{0, 0, 0, 0, 0x37}, {0x90, 0x37}}, // arpeggio (effect 0) with a parameter
        {{1, 2, 0x10, 0, 0x21}, {0x97, 1, 2, 0x10, 0x21}},
        {{1, 2, 0x10, 3, 0x21}, {1, 2, 0x10, 3, 0x21}}, // all set: the plain form is as short
    };
    for (const Case& c : cases) {
        xm::Pattern p(1, 1);
        p.at(0, 0) = c.cell;
        EXPECT_EQ(c.bytes, xm::packPattern(p)) << int(c.cell.note) << " " << int(c.cell.param);
    }
}

TEST(XmWriter, RefusesModulesOutsideTheFormatsLimits) {
    // Many cases sit one step past a limit: order 2 with patterns 0 and 1, restart 3 with three
    // orders, note 98 after key-off 97. The envelope case sets the third tick equal to the second,
    // so equal ticks are refused too.
    const std::vector<std::pair<const char*, std::function<void(xm::Module&)>>> faults = {
        {"no orders", [](xm::Module& m) { m.orders.clear(); }},
        {"order to a missing pattern", [](xm::Module& m) { m.orders.push_back(2); }},
        {"restart beyond the orders", [](xm::Module& m) { m.restartPosition = 3; }},
        {"33 channels", [](xm::Module& m) { m.channels = 33; }},
        {"pattern of another width", [](xm::Module& m) { m.patterns[0] = xm::Pattern(4, 3); }},
        {"pattern of 0 rows", [](xm::Module& m) { m.patterns[0] = xm::Pattern(0, 2); }},
        {"note 98", [](xm::Module& m) { m.patterns[0].at(1, 1).note = 98; }},
        {"missing instrument", [](xm::Module& m) { m.patterns[0].at(1, 1).instrument = 3; }},
        {"BPM 31", [](xm::Module& m) { m.bpm = 31; }},
        {"ticks 0", [](xm::Module& m) { m.ticksPerRow = 0; }},
        {"long name", [](xm::Module& m) { m.name = "twenty-one characters"; }},
        {"8-bit value 128", [](xm::Module& m) { m.instruments[0].samples[0].frames[0] = 128; }},
        {"loop past the end", [](xm::Module& m) { m.instruments[0].samples[0].loopLength = 5; }},
        {"keymap to a missing sample", [](xm::Module& m) { m.instruments[0].keymap[3] = 2; }},
        {"envelope ticks not rising",
         [](xm::Module& m) { m.instruments[0].volumeEnvelope.points[2].tick = 10; }},
        {"sustain past the points", [](xm::Module& m) { m.instruments[0].volumeEnvelope.sustainPoint = 3; }},
        {"sample volume 65", [](xm::Module& m) { m.instruments[0].samples[1].volume = 65; }},
    };
    for (const auto& [what, breakIt] : faults) {
        // A fresh module per case, so one fault cannot hide behind another.
        xm::Module m = twoChannelModule();
        breakIt(m);
        EXPECT_THROW(xm::write(m), std::invalid_argument) << what;
    }
    // Shows that the throws above come from the damage and not from the fixture itself.
    EXPECT_NO_THROW(xm::write(twoChannelModule()));
}

} // namespace
