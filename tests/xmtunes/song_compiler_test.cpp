// The song compiler: notation (lengths, sticky instruments, aliases, effects), chords, pattern layout
// and the errors it reports.
#include "song.h"
#include "to_xm.h"
#include "tool_io.h"
#include "tune_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using songc::Cell;

// Two channels, 8-row patterns and two cheap instruments (one at volume 40).
const std::string Head = "title \"t\"\nchannels 2\nrows 8\n"
                         "inst 1 \"sq\" lead wave=square\n"
                         "inst 2 \"soft\" lead wave=sine vol=40\n";

songc::Song compile(const std::string& body) { return songc::compileSong(Head + body); }

// Cells lie row after row, one per channel: with two channels, row 5 of channel 0 is index 10.
// Positions count from 0, while the song text numbers channels from 1. The result refers into s,
// which must outlive it.
const Cell& cell(const songc::Song& s, int pattern, int row, int channel) {
    return s.patterns.at(size_t(pattern)).cells.at(size_t(row * s.channels + channel));
}

// The tokens fill the eight rows: c4 takes rows 0 and 1, d4 inherits length 2 for rows 2 and 3,
// ^:1 is row 4, e4 inherits length 1 for row 5, and .:2 takes the rest. d4 names no instrument and
// still gets 1.
TEST(SongCompiler, LengthsAndInstrumentsAreStickyAndEffectsLandWhereAsked) {
    songc::Song s = compile("phrase p: c4@1:2 d4 ^:1 e4@2%20!A04& .:2\n"
                            "pattern A:\n  1: p\norder A\n");
    // Notes count from 1 at c0, twelve to the octave, so c4 is 4 * 12 + 1 = 49; 97 is the XM
    // key-off. The volume column holds 0x10 plus the volume, and 0 sets nothing. Effects are hex,
    // so A04 is effect 10 with parameter 4.
    struct Expect {
        int row, note, instrument, volume, effect, param;
    } rows[] = {
        {0, 49, 1, 0, 0, 0}, {1, 0, 0, 0, 0, 0},           {2, 51, 1, 0, 0, 0}, {3, 0, 0, 0, 0, 0},
        {4, 97, 0, 0, 0, 0}, {5, 53, 2, 0x10 + 20, 10, 4}, {6, 0, 0, 0, 0, 0},  {7, 0, 0, 0, 0, 0},
    };
    for (const Expect& e : rows) {
        const Cell& c = cell(s, 0, e.row, 0);
        EXPECT_EQ(c.note, e.note) << "row " << e.row;
        EXPECT_EQ(c.instrument, e.instrument) << "row " << e.row;
        EXPECT_EQ(c.volume, e.volume) << "row " << e.row;
        EXPECT_EQ(c.effect, e.effect) << "row " << e.row;
        EXPECT_EQ(c.param, e.param) << "row " << e.row;
    }
    // '&' with a one-row token touches only that row; with a longer one every row of it.
    songc::Song t = compile("phrase p: c4@1:4!447& .:4!A01\npattern A:\n  1: p\norder A\n");
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(cell(t, 0, r, 0).param, 0x47) << r;
    EXPECT_EQ(cell(t, 0, 4, 0).effect, 10);
    EXPECT_EQ(cell(t, 0, 5, 0).effect, 0);
}

// A # joined to a note letter is a sharp, and one after a space starts a comment. If the comment
// were read as notes, its c4 would push the later ones down. The indented line continues the
// phrase to eight rows.
TEST(SongCompiler, NotesSharpsFlatsCommentsAndContinuationLines) {
    songc::Song s = compile("alias hit = c#4@2%30\n"
                            "phrase p: f#5@1 bb3 # a comment with c4 in it\n"
                            "   hit hit%50 a#6 c0 b7 .\n"
                            "pattern A:\n  1: p\norder A\n");
    // In bb3 the first b is the note and the second the flat: 3 * 12 + 10 + 1 = 47. c0 gives 1 and
    // b7 gives 96.
    const int notes[] = {67, 47, 50, 50, 83, 1, 96, 0};
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(cell(s, 0, r, 0).note, notes[r]) << r;
    EXPECT_EQ(cell(s, 0, 2, 0).volume, 0x10 + 30);
    EXPECT_EQ(cell(s, 0, 3, 0).volume, 0x10 + 50) << "the token's own modifiers win over the alias";
    EXPECT_EQ(cell(s, 0, 4, 0).instrument, 2) << "the alias's instrument stays selected";
}

// c.* deals the voices out to channels 1 and 2, lowest first. Voices past the end of a chord come
// round again an octave higher: voice 5 of the triad C is its voice 2, c5 (61), plus 12 = 73, and
// voice 5 of the four-note Am7 is g4 (56) plus 12 = 68.
TEST(SongCompiler, ChordVoicesCenterOnTheGivenNote) {
    songc::Song s = compile("chords c center=c5: C@1:4 Am7/G:4\n"
                            "pattern A:\n  1-2: c.*\norder A\n"
                            "pattern B:\n  1: c.root\n  2: c.arp\n"
                            "pattern V:\n  1: c.3\n  2: c.5\n");
    // C major around c5 (61): g4 c5 e5; Am7 around c5: g4 a4 c5 e5.
    EXPECT_EQ(cell(s, 0, 0, 0).note, 56);
    EXPECT_EQ(cell(s, 0, 0, 1).note, 61);
    EXPECT_EQ(cell(s, 0, 4, 0).note, 56);
    EXPECT_EQ(cell(s, 0, 4, 1).note, 58);
    EXPECT_EQ(cell(s, 1, 0, 0).note, 61) << "root";
    EXPECT_EQ(cell(s, 1, 4, 0).note, 56) << "slash bass replaces the root";
    EXPECT_EQ(cell(s, 1, 0, 1).note, 61);
    // The parameter holds two semitone offsets, 4 and 7 for a major chord. An arpeggio acts on
    // just the row that carries it, so all four rows of the chord need it.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(cell(s, 1, r, 1).param, 0x47) << "arpeggio on every row, row " << r;
    EXPECT_EQ(cell(s, 1, 4, 1).param, 0x37) << "minor third and fifth";
    EXPECT_EQ(cell(s, 2, 0, 0).note, 65) << "third voice of C";
    EXPECT_EQ(cell(s, 2, 0, 1).note, 73) << "fifth voice of a triad repeats the second an octave up";
    EXPECT_EQ(cell(s, 2, 4, 1).note, 68) << "fifth voice of Am7";
}

TEST(SongCompiler, BrokenChordsRestartOnEveryChord) {
    songc::Song s = compile("chords b center=c5 step=2 seq=1,3,4: C@1:6 Am@2:2\n"
                            "pattern A:\n  1: b.seq\norder A\n");
    // C: g4 e5 g5 on rows 0, 2, 4 (voice 4 is voice 1 an octave up); Am starts over from its voice 1, a4.
    const int notes[] = {56, 0, 65, 0, 68, 0, 58, 0};
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(cell(s, 0, r, 0).note, notes[r]) << r;
    EXPECT_EQ(cell(s, 0, 6, 0).instrument, 2);
    // This chords line has no seq=, so b.seq has no voices to step through and must be refused.
    EXPECT_THROW(compile("chords b: C@1:4\npattern A:\n  1: b.seq\norder A\n"), std::runtime_error);
}

TEST(SongCompiler, PatternItemsRepeatTransposeDelayAndScale) {
    songc::Song s = compile("phrase two: c4@1 .\nphrase soft: c4@2 d4@1%32\n"
                            "pattern A:\n  1: two +12 x2, two\n  2: soft *50 >1\norder A\n");
    // channel 1: c5 . c5 . c4 . (then the six rows repeat to fill the pattern)
    const int notes[] = {61, 0, 61, 0, 49, 0, 61, 0};
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(cell(s, 0, r, 0).note, notes[r]) << r;
    // channel 2 is delayed by one row and at half volume: instrument 2 defaults to 40. The delayed
    // phrase loses its last row rather than wrapping it to the front.
    EXPECT_EQ(cell(s, 0, 0, 1).note, 0);
    EXPECT_EQ(cell(s, 0, 1, 1).note, 49);
    // c4 sets no volume of its own, so *50 starts from the instrument's 40 and the result must be
    // written into the cell as 20.
    EXPECT_EQ(cell(s, 0, 1, 1).volume, 0x10 + 20);
    EXPECT_EQ(cell(s, 0, 2, 1).note, 0) << "the phrase repeats with its delay";
    EXPECT_EQ(cell(s, 0, 3, 1).note, 49);
    songc::Song d = compile("phrase p: c4@1 d4%32 e4\npattern A:\n  1: p >1 *50\norder A\n");
    // The delay turns the three rows into empty, c4, d4, so the note with its own volume survives.
    // There *50 scales the written 32, not the instrument's volume.
    EXPECT_EQ(cell(d, 0, 2, 0).note, 51);
    EXPECT_EQ(cell(d, 0, 2, 0).volume, 0x10 + 16);

    songc::Song t = compile("phrase two: c4@1 .\npattern A:\n  1: two @2\norder A\n");
    // The item's @2 replaces the phrase's @1 on the cell with a note. An instrument number on the
    // empty row would make a player reset the volume of the note still sounding, so row 1 must
    // stay 0.
    EXPECT_EQ(cell(t, 0, 0, 0).instrument, 2) << "an item can play its phrase on another instrument";
    EXPECT_EQ(cell(t, 0, 1, 0).instrument, 0) << "empty cells stay empty";
}

// slots 31 pads the list with empty entries, so instrument n sits at index n - 1 even when lower
// numbers are undefined. Order lines add up: A B, then B, give 0, 1, 1.
TEST(SongCompiler, OrderRestartSlotsAndAdsrEnvelope) {
    songc::Song s = songc::compileSong("title \"t\"\nchannels 1\nbpm 125\nslots 31\nrestart 1\n"
                                       "inst 3 \"pad\" lead wave=saw adsr=100,200,32,400\n"
                                       "phrase p: c4@3\npattern A:\n  1: p\npattern B rows=16:\n  1: p\n"
                                       "order A B\norder B\n");
    EXPECT_EQ(s.instruments.size(), 31u);
    EXPECT_TRUE(s.instruments[0].sample.empty());
    EXPECT_EQ(s.orders, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(s.restart, 1);
    EXPECT_EQ(s.patterns[1].rows, 16);
    // 125 BPM: 50 ticks a second, so 100 ms = 5 ticks.
    const auto& env = s.instruments[2].volumeEnvelope;
    // The adsr times are durations while envelope points hold absolute ticks, so they accumulate:
    // 5 after the attack, 5 + 10 = 15 at the sustain level, 15 + 20 = 35 at silence. The size is
    // asserted because the lines below index all four points.
    ASSERT_EQ(env.size(), 4u);
    EXPECT_EQ(env[0].value, 0);
    EXPECT_EQ(env[1].tick, 5);
    EXPECT_EQ(env[1].value, 64);
    EXPECT_EQ(env[2].tick, 15);
    EXPECT_EQ(env[2].value, 32);
    EXPECT_EQ(env[3].tick, 35);
    EXPECT_EQ(env[3].value, 0);
    EXPECT_EQ(s.instruments[2].sustainPoint, 2);
}

// mix has to reach both instrument volumes and set-volume cells, because such a cell overrides the
// instrument's volume. Scaling one of them alone would change the balance between notes with and
// without a written volume.
TEST(SongCompiler, InstrumentCopiesMixBaseAndAutopan) {
    songc::Song s = songc::compileSong("title \"t\"\nchannels 1\nbpm 125\nmix 50\n"
                                       "inst 1 \"hit\" hat len=0.05\n"
                                       "inst 2 \"low hit\" hat len=0.05 base=c3\n"
                                       "inst 3 \"echo\" copy of=1 vol=20 pan=200 autopan=1000,16\n"
                                       "phrase p: c4@1%40 c4@3\npattern A rows=2:\n  1: p\norder A\n");
    const auto& hit = s.instruments[0];
    const auto& low = s.instruments[1];
    const auto& echo = s.instruments[2];
    EXPECT_EQ(echo.sample, hit.sample) << "a copy plays the same sound";
    EXPECT_EQ(echo.panning, 200);
    EXPECT_EQ(hit.volume, 32) << "mix 50 halves instrument volumes";
    EXPECT_EQ(echo.volume, 10);
    EXPECT_EQ(cell(s, 0, 0, 0).volume, 0x10 + 20) << "and set-volume cells";
    // base=c3: an octave lower written note plays the sample at its own rate.
    double pitch = hit.relativeNote + hit.finetune / 128.0,
           lowPitch = low.relativeNote + low.finetune / 128.0;
    // The two fields make one pitch in semitones, finetune counting in 1/128. Their sum is
    // compared because different splits can give the same pitch; the tolerance is one finetune
    // step.
    EXPECT_NEAR(lowPitch - pitch, 12, 1.0 / 128);
    // 1000 ms at 125 BPM = 50 ticks: centre, one side, the other, centre, looped.
    ASSERT_EQ(echo.panningEnvelope.size(), 4u);
    // A quarter of 50 ticks is 12.5, stored as 12. Pan values run from 0 to 64 around 32, so a
    // depth of 16 swings between 16 and 48. The last point at tick 50 makes one loop last the full
    // 1000 ms.
    EXPECT_EQ(echo.panningEnvelope[1].tick, 12);
    EXPECT_EQ(echo.panningEnvelope[1].value, 16);
    EXPECT_EQ(echo.panningEnvelope[2].value, 48);
    EXPECT_EQ(echo.panningEnvelope[3].tick, 50);
    EXPECT_TRUE(hit.panningEnvelope.empty());
}

TEST(SongCompiler, SoundsMadeHigherAreTunedDownToTheSamePitch) {
    songc::Song s = songc::compileSong("title \"t\"\nchannels 1\n"
                                       "inst 1 \"low\" lead wave=sine\ninst 2 \"high\" lead wave=sine at=c6\n"
                                       "phrase p: c4@1\npattern A:\n  1: p\norder A\n");
    const auto& low = s.instruments[0];
    const auto& high = s.instruments[1];
    EXPECT_NEAR(double(low.loopLength) / high.loopLength, 4.0, 0.05) << "one cycle, two octaves up";
    // Whatever pitch the data holds, written c4 must sound the same: the tuning makes up for it.
    double lowHz = 44100.0 / low.loopLength, highHz = 44100.0 / high.loopLength;
    // Each loop holds one cycle, so rate over loop length is the pitch in the data; the 44100 used
    // for both cancels out of the ratio. The tuning then shifts that pitch, 12 semitones to a
    // doubling.
    double lowPlay = std::pow(2.0, (low.relativeNote + low.finetune / 128.0) / 12) * lowHz;
    double highPlay = std::pow(2.0, (high.relativeNote + high.finetune / 128.0) / 12) * highHz;
    // An octave is 1200 cents and a finetune step about 0.78 cent, so the limit of 1 leaves room
    // for rounding and little else.
    EXPECT_NEAR(1200 * std::log2(highPlay / lowPlay), 0, 1.0);
}

TEST(SongCompiler, ReportsErrorsWithTheirLine) {
    struct Bad {
        std::string body, message;
    } cases[] = {
        {"phrase p: c4\npattern A:\n  1: p\norder A\n", "t.song:6: note before any @instrument"},
        {"phrase p: h4@1\n", "t.song:6: not a note or alias: h4"},
        {"phrase p: c4@1%65\n", "volume above 64"},
        {"phrase p: c4@1!c00\n", "bad effect"},
        {"phrase p: c4@1:0\n", "length must be 1..256"},
        {"chords c: Cm13@1:4\n", "unknown chord Cm13"},
        {"phrase p: c4@1:9\npattern A:\n  1: p\n", "t.song:7: channel 1 of pattern A is longer"},
        {"pattern A:\n  1: nothing\n", "unknown phrase nothing"},
        {"pattern A:\n  3: p\n", "channel must be"},
        {"phrase p: c4@1\npattern A:\n  1: p +48\n", "transposed note out of range"},
        {"order X\n", "unknown pattern X"},
        {"phrase p: c4@1\npattern A:\n  1: p\n", "no order list"},
        {"phrase p: c4@1\npattern A:\n  1: p\norder A\nrestart 1\n", "restart is past the order list"},
        {"inst 4 \"x\" organ\n", "t.song:6: unknown instrument model organ"},
        {"inst 4 \"x\" lead cutoff=high\n", "cutoff is not a number"},
        {"tempo 3\n", "unknown statement tempo"},
        {"inst 4 \"x\" copy of=9\n", "t.song:6: copy of an instrument not defined before"},
        {"inst 4 \"x\" lead shift=48 at=b7\n", "tone too high"},
        {"alias z = y\nalias y = z%20\nphrase p: z\n", "t.song:8: alias refers to itself"},
        {"inst 4 \"x\" hat autopan=100,40\n", "autopan depth"},
        {"inst 4 \"x\" hat base=h2\n", "base must be a note"},
    };
    for (const Bad& b : cases) {
        try {
            compile(b.body);
            ADD_FAILURE() << "accepted: " << b.body;
        } catch (const toolio::DiagnosticError& e) {
            // The compiler receives text without a file name, so the test sets one on a copy of
            // the diagnostic; the caught object is const. This puts t.song in front of the line
            // number.
            toolio::Diagnostic shown = e.diagnostic;
            shown.file = "t.song";
            EXPECT_THAT(toolio::format(shown), ::testing::HasSubstr(b.message)) << b.body;
        }
    }
}

// The XM header has 20 bytes for the module name and the long title is 27 characters. It must be
// refused rather than cut short.
TEST(SongCompiler, TitleMustFitTheModuleHeader) {
    std::string body = "phrase p: c4@1\npattern A:\n  1: p\norder A\n";
    EXPECT_NO_THROW(songc::compileToXm(Head + body));
    std::string longTitle = "title \"A title far too long for it\"\n" + Head.substr(Head.find('\n') + 1);
    EXPECT_THROW(songc::compileToXm(longTitle + body), std::runtime_error);
}

// Instruments 2 and 3 are defined and slots is 4, so entries 0 and 3 must exist without a sample
// for instrument numbers in cells to keep their meaning. restart 1 needs a second order entry,
// hence A A.
TEST(SongCompiler, ModuleCarriesLoopsEnvelopesWidthsAndEmptySlots) {
    xm::Module m = songc::toModule(songc::compileSong(
        "title \"t\"\nchannels 3\nspeed 3\nbpm 96\nrestart 1\nslots 4\n"
        "inst 2 \"pad\" lead wave=saw bits=8 adsr=10,20,30,40 autopan=500,8 vib=0,1,2,3 pan=40\n"
        "inst 3 \"hit\" hat\n"
        "phrase p: c4@2%10!A01\npattern A rows=4:\n  2: p\norder A A\n"));
    EXPECT_EQ(m.channels, 3);
    EXPECT_EQ(m.ticksPerRow, 3);
    EXPECT_EQ(m.bpm, 96);
    EXPECT_EQ(m.restartPosition, 1);
    EXPECT_EQ(m.orders, (std::vector<uint8_t>{0, 0}));
    ASSERT_EQ(m.instruments.size(), 4u);
    EXPECT_TRUE(m.instruments[0].samples.empty());
    EXPECT_TRUE(m.instruments[3].samples.empty());
    const xm::Instrument& pad = m.instruments[1];
    ASSERT_EQ(pad.samples.size(), 1u);
    EXPECT_FALSE(pad.samples[0].sixteenBit);
    EXPECT_EQ(pad.samples[0].loop, xm::LoopType::Forward);
    EXPECT_EQ(pad.samples[0].loopStart + pad.samples[0].loopLength, pad.samples[0].frames.size());
    EXPECT_EQ(pad.samples[0].panning, 40);
    EXPECT_TRUE(pad.volumeEnvelope.enabled);
    EXPECT_TRUE(pad.volumeEnvelope.sustain);
    EXPECT_EQ(pad.volumeEnvelope.sustainPoint, 2);
    EXPECT_TRUE(pad.panningEnvelope.enabled);
    EXPECT_TRUE(pad.panningEnvelope.loop);
    EXPECT_EQ(pad.panningEnvelope.loopEnd, 3);
    // The last of the four vib numbers is the rate. All four differ, so reading the wrong one
    // would show.
    EXPECT_EQ(pad.vibratoRate, 3);
    const xm::Instrument& hit = m.instruments[2];
    EXPECT_TRUE(hit.samples[0].sixteenBit);
    EXPECT_EQ(hit.samples[0].loop, xm::LoopType::None);
    EXPECT_FALSE(hit.volumeEnvelope.enabled);
    const xm::Cell& c = m.patterns[0].at(0, 1);
    EXPECT_EQ(c.note, 49);
    EXPECT_EQ(c.instrument, 2);
    EXPECT_EQ(c.volume, 0x10 + 10);
    EXPECT_EQ(c.effect, 10);
    EXPECT_EQ(c.param, 1);
}

// The measuring side: libxmp numbers notes an octave above the file, and only file notes 46..83
// count for the analyzer.
TEST(TuneCheck, CountsAnalyzerRowsInTheFilesNumbering) {
    // The notes sit at the edges of the range: 83 counts and 84 is just past it, while 45 is just
    // below 46. Widening either end by one note changes the share.
    std::string body = "phrase a: b6@1:8\nphrase b: a#6@1:2 g#3 c4 .\n"
                       "pattern A:\n  1: a\n  2: b\norder A\n";
    songc::TuneReport r = songc::checkTune(songc::compileToXm(Head + body));
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.channels, 2);
    EXPECT_DOUBLE_EQ(r.analyzerRowShare, 0.25) << "a#6 (83) and c4 (49) count, b6 (84) and g#3 (45) do not";
    // Sounding and counting are separate: channel 1 plays nothing but b6, which is out of range,
    // and must still be reported as sounded.
    EXPECT_TRUE(r.channelSounded[0]);
    EXPECT_TRUE(r.channelSounded[1]);
}

} // namespace
