// The song compiler: source faults it reports, and how it lays steps, orders and waves out.
#include "tune_files.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A valid tune to vary: one instrument, one pattern of 16 rows on each voice.
std::string tune(const std::string& extra, const std::string& song = "song \"S\" speed=6 v1 p v2 p v3 p") {
    return "title \"T\"\ninstrument i ad=09 sr=00 wave 41\npattern p @i C-4:16\n" + extra + "\n" + song +
           "\n";
}

// The bytes after `label` in the compiler's assembler text.
std::vector<int> bytesOf(const std::string& dataAsm, const std::string& label) {
    // Gathers the .byte lines that directly follow the label and stops at the first other line, so
    // a table spread over several lines comes back whole. A label that is not found gives an empty
    // vector.
    std::istringstream in(dataAsm);
    std::string line;
    std::vector<int> out;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == label) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        if (line.rfind("        .byte ", 0) != 0) break;
        std::istringstream values(line.substr(14));
        std::string v;
        // Values are read as hex. Without a `$`, find returns npos and npos + 1 wraps to 0, so the
        // whole text is parsed, still as hex.
        while (std::getline(values, v, ','))
            out.push_back(std::stoi(v.substr(v.find('$') + 1), nullptr, 16));
    }
    return out;
}

// A fault as the tool shows it, for a source named t.sng.
std::string shown(toolio::Diagnostic fault) {
    fault.file = "t.sng";
    return toolio::format(fault);
}

bool build(const std::string& text, sidc::Compiled& out, std::string& error) {
    sidc::SongFile file;
    toolio::Diagnostic fault;
    // Compiling starts only after a good parse, so `fault` tells of the stage that failed first.
    const bool ok = sidc::parseSource(text, file, fault) && sidc::compile(file, out, fault);
    error = ok ? std::string() : shown(fault);
    return ok;
}

TEST(SidCompiler, ReportsFaultsWithTheirLine) {
    const struct {
        std::string source, message;
    } cases[] = {
        {tune("bogus 1"), "t.sng:4: unknown statement: bogus"},
        {tune("pattern q @nope C-4"), "t.sng:4: unknown instrument nope"},
        {tune("pattern q @i H-4"), "t.sng:4: not a note or step: H-4"},
        {tune("pattern q @i C-4 ] "), "t.sng:4: ] without ["},
        {tune("pattern q @i [ C-4"), "t.sng:4: [ without ]"},
        {tune("pattern q @i ^4 r"), "t.sng:4: a glide must lead into a note"},
        {tune("instrument j wave 41 | 41 | 41"), "t.sng:4: two loop marks in a wave"},
        {tune("instrument j ad=100 wave 41"), "t.sng:4: ad out of range: 100"},
        {tune("instrument j wave 41:+70"), "t.sng:4: wave note offset out of range: +70"},
        {tune("instrument j pspeed=4 pmin=800 pmax=400 wave 41"), "t.sng:4: pmin must be below pmax"},
        {tune("filter f cut=80 min=90 max=a0"), "t.sng:4: filter cut outside min..max"},
        {tune("filter f min=a0 max=90"), "t.sng:4: filter min above max"},
        {tune("title \"" + std::string(33, 'x') + "\""), "t.sng:4: title is longer than 32 bytes"},
        {tune("title \"open"), "t.sng:4: unterminated text"},
        {tune("start 2"), "t.sng:4: start song beyond the last song"},
        {tune("", "song \"S\" v1 p v2 p"), "t.sng:5: song \"S\" has no v3"},
        {tune("", "song \"S\" v1 p v2 q v3 p"), "t.sng:5: unknown pattern q"},
        {tune("", "song \"S\" p"), "t.sng:5: expected v1, v2 or v3 before p"},
        {tune("", "song \"S\" v1 p | v2 p v3 p |"), "t.sng:5: loop mark after the last item"},
        {"  pattern p\n", "t.sng:1: continuation line without a statement"},
    };
    for (const auto& c : cases) {
        sidc::SongFile file;
        toolio::Diagnostic fault;
        // Only the parser runs here, so it must find these faults by itself, references to unknown
        // patterns and songs included.
        EXPECT_FALSE(sidc::parseSource(c.source, file, fault)) << c.message;
        EXPECT_EQ(shown(fault), c.message);
    }
}

TEST(SidCompiler, RefusesWhatTheDriverCannotPlay) {
    // The rest of each tune is kept valid so that one fault remains. At speed 2, q*8 makes 16 rows
    // or 32 frames, as long as p, which leaves just the 2-frame step to refuse. G-7 is note 91; 5
    // more is 96, one past B-7.
    const struct {
        std::string source, message;
    } cases[] = {
        {tune("pattern q C-4:16", "song \"S\" v1 p v2 p v3 q"),
         "t.sng:4: pattern q: a note before any instrument"},
        {tune("pattern q @i C-4:1 C-4:1", "song \"S\" speed=2 v1 p v2 p v3 q*8"),
         "t.sng:4: pattern q: a step of 2 frames; the driver needs at least 3"},
        {tune("pattern q @i C-4:8", "song \"S\" v1 p v2 p v3 q"),
         "t.sng:5: song \"S\": voice 3 loops at frame 0 and ends at 48, voice 1 at 0 and 96"},
        {tune("pattern q @i C-4:8", "song \"S\" v1 p v2 p v3 q | q"),
         "t.sng:5: song \"S\": voice 3 loops at frame 48 and ends at 96, voice 1 at 0 and 96"},
        {tune("pattern q @i G-7:16", "song \"S\" v1 p v2 p v3 t+5 q"),
         "t.sng:5: song \"S\": pattern q transposed by 5 leaves the note range"},
    };
    for (const auto& c : cases) {
        sidc::Compiled out;
        std::string error;
        EXPECT_FALSE(build(c.source, out, error)) << c.message;
        EXPECT_EQ(error, c.message);
    }
}

TEST(SidCompiler, LongStepsBecomeANoteAndTiesWithNoPieceBelowThreeFrames) {
    sidc::Compiled out;
    std::string error;
    // A length byte is 0xc0 plus the frames less one: 63 frames give 0xfe, and 64 would give 0xff,
    // which ends the pattern. Longer steps are therefore split, with 0x61 tying on each further
    // piece. 0x80 selects instrument 0.
    ASSERT_TRUE(build(tune("pattern q @i D-4:8 E-4:8", "song \"S\" speed=8 v1 p v2 q v3 p"), out, error))
        << error;
    // p: 128 frames = 63 + 62 + 3 (63 + 63 + 2 would leave a piece too short).
    EXPECT_EQ(bytesOf(out.dataAsm, "pattern0"),
              (std::vector<int>{0x80, 0xfe, 48, 0xfd, 0x61, 0xc2, 0x61, 0xff}));
    // q: two notes of 64 frames, each 61 + 3; the length byte only where it changes.
    EXPECT_EQ(bytesOf(out.dataAsm, "pattern1"),
              (std::vector<int>{0x80, 0xc0 + 61 - 1, 50, 0xc0 + 3 - 1, 0x61, 0xc0 + 61 - 1, 52, 0xc0 + 3 - 1,
                                0x61, 0xff}));
}

TEST(SidCompiler, SwingGivesEachRowPhaseItsOwnPatternLayout) {
    sidc::Compiled out;
    std::string error;
    // Three rows of swing 7,5: starting on an even row 7+5+7, on an odd row 5+7+5.
    ASSERT_TRUE(build("instrument i wave 41\npattern t @i C-4 D-4 E-4\npattern u @i C-4:6\n"
                      "song \"S\" speed=7,5 v1 t t v2 u v3 u",
                      out, error))
        << error;
    // Pattern t is three rows long, so its second use begins on row 3, an odd one, and needs its
    // own layout. Pattern u begins on row 0 in both voices and shares one, which makes 3.
    EXPECT_EQ(out.patternVariants, 3u);
    EXPECT_EQ(bytesOf(out.dataAsm, "pattern0"), (std::vector<int>{0x80, 0xc6, 48, 0xc4, 50, 0xc6, 52, 0xff}));
    EXPECT_EQ(bytesOf(out.dataAsm, "pattern1"), (std::vector<int>{0x80, 0xc4, 48, 0xc6, 50, 0xc4, 52, 0xff}));
    EXPECT_EQ(out.timing[0].totalFrames, 36);
}

TEST(SidCompiler, OrderListsRestateTheTransposeWhereTheyLoop) {
    sidc::Compiled out;
    std::string error;
    // A second pass of voice 1 arrives with +7 still set, so the loop must open with a transpose
    // byte or its first pattern would sound seven semitones high. The byte is 0xa0 plus the
    // semitones.
    ASSERT_TRUE(build(tune("", "song \"S\" v1 t+5 p | t0 p t+7 p v2 p | p*2 v3 p | p p"), out, error))
        << error;
    // t+5 p, then the loop: t0 (restated even though it is 0) p t+7 p, back to byte 2.
    EXPECT_EQ(bytesOf(out.dataAsm, "order0"), (std::vector<int>{0xa5, 0, 0xa0, 0, 0xa7, 0, 0xfe, 2}));
    // Voice 3 names no transpose, yet 0xa0 opens its loop too, and the jump goes to that byte, not
    // to the pattern after it.
    EXPECT_EQ(bytesOf(out.dataAsm, "order2"), (std::vector<int>{0, 0xa0, 0, 0, 0xfe, 1}));
    // p lasts 16 rows of 6 frames, 96. Each voice plays it once before the loop mark and twice
    // after it: 3 * 96 = 288.
    EXPECT_EQ(out.timing[0].framesToLoop, 96);
    EXPECT_EQ(out.timing[0].totalFrames, 288);
}

TEST(SidCompiler, WaveRowsEndInAJumpToTheLoopOrToTheLastRow) {
    sidc::Compiled out;
    std::string error;
    ASSERT_TRUE(build("instrument a wave 81:C-6 41:-2*2 40\ninstrument b wave 11 | 21:+12 21\n"
                      "pattern p @a C-4:16 @b C-4:16\nsong \"S\" v1 p v2 p v3 p",
                      out, error))
        << error;
    EXPECT_EQ(bytesOf(out.dataAsm, "wtWave"),
              (std::vector<int>{0x81, 0x41, 0x41, 0x40, 0xff, 0x11, 0x21, 0x21, 0xff}));
    // 0x80 marks a fixed note, here C-6 or 72. Offsets are held in seven bits, so -2 becomes 0x7e.
    // Beside each 0xff stands the row to jump to, counted from the start of the shared table: 3 is
    // the last row of a, which has no loop mark, and 6 is the row after the mark in b, which
    // starts at 5.
    EXPECT_EQ(bytesOf(out.dataAsm, "wtNote"), (std::vector<int>{0x80 | 72, 0x7e, 0x7e, 0, 3, 0, 12, 0, 6}));
    EXPECT_EQ(bytesOf(out.dataAsm, "insWave"), (std::vector<int>{0, 5}));
}

TEST(SidCompiler, NoteFrequenciesFollowTheEqualTemperedScaleOnThePalClock) {
    EXPECT_EQ(sidc::noteFrequency(57), 7493) << "A-4, 440 Hz";
    // Whole numbers can miss an exact doubling by one. The loop ends at note 93, clear of note 95,
    // whose held value is no longer twice that of the octave below.
    for (int n = 0; n + 12 < 94; ++n)
        EXPECT_NEAR(sidc::noteFrequency(n + 12), 2.0 * sidc::noteFrequency(n), 1.0) << n;
    EXPECT_EQ(sidc::noteFrequency(95), 65535) << "B-7 lies above the chip's range and is held at the top";
}

TEST(SidCompiler, InstrumentsCanStartFromAnotherAndTheFileNamesItsSongs) {
    sidc::SongFile file;
    toolio::Diagnostic error;
    ASSERT_TRUE(sidc::parseSource(
        "title \"T\"\nauthor \"A\"\nstart 2\nfilter f cut=40 speed=-300 res=c mode=lp+hp bounce\n"
        "instrument a ad=12 sr=34 pulse=456 pspeed=-7 pmin=100 pmax=900 vib=3,2,1 hr filter=f"
        " wave 41\ninstrument b like a route wave 21\n"
        "pattern p @a C-4 @b C#4 Db4 ~ r\nsong \"S\" v1 p v2 p v3 p\nsong \"U\" v1 p v2 p v3 p",
        file, error))
        << error;
    EXPECT_EQ(file.author, "A");
    EXPECT_EQ(file.startSong, 2);
    ASSERT_EQ(file.filters.size(), 1u);
    // Low pass is 0x10 and high pass 0x40, as in the SID's mode and volume register.
    EXPECT_EQ(file.filters[0].mode, 0x50);
    EXPECT_EQ(file.filters[0].speed, -300);
    EXPECT_TRUE(file.filters[0].bounce);
    ASSERT_EQ(file.instruments.size(), 2u);
    const sidc::Instrument& b = file.instruments[1];
    // b states none of these values itself; they come through `like a`. Its own wave takes the
    // place of a's first row, 41.
    EXPECT_EQ(b.ad, 0x12);
    EXPECT_EQ(b.pulse, 0x456);
    EXPECT_EQ(b.pulseSpeed, -7);
    EXPECT_EQ(b.vibSpeed, 1);
    EXPECT_TRUE(b.hardRestart);
    EXPECT_TRUE(b.route);
    EXPECT_EQ(b.filter, 0) << "route keeps the filter settings as they are";
    // Filters are numbered from 1, since 0 stands for no filter program.
    EXPECT_EQ(file.instruments[0].filter, 1);
    EXPECT_EQ(b.wave[0].wave, 0x21);
    const auto& steps = file.patterns[0].steps;
    // `@a` and `@b` are not steps: they set the instrument of the note that follows, and -1 marks
    // a note that names none.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[1].note, 49);
    EXPECT_EQ(steps[2].note, 49);
    EXPECT_EQ(steps[1].instrument, 1);
    EXPECT_EQ(steps[2].instrument, -1);
    EXPECT_EQ(steps[3].kind, sidc::Step::Tie);
    EXPECT_EQ(steps[4].kind, sidc::Step::Rest);
}

} // namespace
