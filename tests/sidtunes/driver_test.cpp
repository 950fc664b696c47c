// The 6510 music driver, heard through its SID registers: fixture tunes assembled with the real
// driver and run in the library's emulated machine, one register snapshot per 50 Hz frame.
#include "tune_files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using sidcheck::RegisterFrame;

// Voice 1 of every fixture counts frames: a silent note whose pulse width grows by one each frame.
// The driver writes voice 1 first, so the last snapshot that shows a count has all of that
// frame's writes and none of the next one's. The voice under test is voice 2.
const std::string Tick = "instrument tick ad=00 sr=00 pulse=000 pspeed=1 pmin=000 pmax=fff wave 40\n";

// `pattern` on voice 2 lasting `rows` rows at speed 6, voice 3 resting, voice 1 counting.
std::string solo(const std::string& instruments, const std::string& pattern, int rows,
                 const std::string& order = "p") {
    // The compiler refuses voices that loop at different frames, so `order` must play exactly
    // `rows` rows. When the song loops, the counting note starts over, so tests ask for fewer than
    // rows * 6 frames, such as 35 of the 36 in six rows.
    const std::string r = std::to_string(rows);
    return "title \"Fixture\"\n" + Tick + instruments + "\npattern p " + pattern + "\npattern q r:" + r +
           "\npattern t @tick C-4:" + r + "\nsong \"S\" speed=6 v1 t v2 " + order + " v3 q\n";
}

// The registers after each of the first `frames` play calls. Snapshots come three times a frame;
// the last one showing a count is the one after that frame's play call has finished writing.
std::vector<RegisterFrame> run(const std::string& source, int frames, unsigned song = 1) {
    std::string error;
    const auto sid = tunetest::buildFixture(source, error);
    EXPECT_FALSE(sid.empty()) << error;
    if (sid.empty()) return {};
    const auto snaps = sidcheck::registerSnapshots(sid.data(), sid.size(), song,
                                                   static_cast<size_t>(frames + 2) * sidcheck::FrameSamples,
                                                   sidcheck::FrameSamples / 3);
    std::vector<RegisterFrame> out(static_cast<size_t>(frames));
    std::vector<bool> seen(static_cast<size_t>(frames), false);
    for (const RegisterFrame& f : snaps) {
        // The count is voice 1's 12-bit pulse width: the low byte in register 2, the top four bits
        // in the low half of register 3.
        const int count = f.regs[2] | ((f.regs[3] & 0x0f) << 8);
        if (count < 1 || count > frames) continue;
        // Snapshots are in time order, so a later one with the same count replaces the earlier,
        // and the last one wins.
        out[static_cast<size_t>(count - 1)] = f;
        seen[static_cast<size_t>(count - 1)] = true;
    }
    // A frame without a snapshot would keep its default entry and be taken for real registers.
    for (int i = 0; i < frames; ++i)
        EXPECT_TRUE(seen[static_cast<size_t>(i)]) << "no snapshot of frame " << i;
    return out;
}

constexpr int V = 1;    // the voice under test
// A SID voice has seven registers. From R, 2 and 3 hold the pulse width, 5 attack and decay, 6
// sustain and release.
constexpr size_t R = 7; // its first register

// Frames where the tested voice's gate opens.
std::vector<size_t> onsets(const std::vector<RegisterFrame>& f) {
    std::vector<size_t> out;
    // A gate already open in frame 0 counts as an onset. Notes that are tied or glided into give
    // none, because the gate stays open.
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i].gate(V) && (i == 0 || !f[i - 1].gate(V))) out.push_back(i);
    return out;
}

TEST(SidDriver, NewNotesReleaseTwoFramesEarlyAndHardRestartZeroesTheEnvelope) {
    const auto f = run(solo("instrument h ad=0a sr=a9 hr wave 41\ninstrument s ad=0b sr=c9 wave 41",
                            "@h C-4 D-4 @s E-4 F-4 r:2", 6),
                       35);
    const auto on = onsets(f);
    ASSERT_EQ(on.size(), 4u);
    // Of a note's 6 frames the gate is open for 4 and closed for 2, so on[k] - 3 is the last open
    // frame before the next onset.
    for (size_t k = 1; k < on.size(); ++k) {
        EXPECT_EQ(on[k] - on[k - 1], 6u) << "one row of 6 frames";
        EXPECT_FALSE(f[on[k] - 1].gate(V));
        EXPECT_FALSE(f[on[k] - 2].gate(V));
        EXPECT_TRUE(f[on[k] - 3].gate(V));
    }
    // The coming note's instrument decides what happens in the gap. D-4 is played by h, which has
    // `hr`, so both envelope registers go to zero; E-4 is played by s, which has not, so h's
    // values stay until the gate opens. The first note has no gap before it, hence the null.
    const uint8_t* before[4] = {nullptr, f[on[1] - 1].regs.data(), f[on[2] - 1].regs.data(),
                                f[on[3] - 1].regs.data()};
    EXPECT_EQ(before[1][R + 5], 0x00) << "hard restart before D-4";
    EXPECT_EQ(before[1][R + 6], 0x00);
    EXPECT_EQ(before[2][R + 5], 0x0a) << "E-4's instrument has none: the old envelope releases";
    EXPECT_EQ(before[2][R + 6], 0xa9);
    EXPECT_EQ(before[3][R + 5], 0x0b);
    EXPECT_EQ(f[on[1]].regs[R + 5], 0x0a) << "the envelope is back when the gate opens";
    EXPECT_EQ(f[on[1]].regs[R + 6], 0xa9);
    EXPECT_EQ(f[on[2]].regs[R + 5], 0x0b);
    for (size_t i = on[3] + 6; i < f.size(); ++i)
        EXPECT_FALSE(f[i].gate(V)) << "the rest holds the gate closed, frame " << i;
    EXPECT_EQ(f[on[0]].frequency(V), sidc::noteFrequency(48));
    EXPECT_EQ(f[on[3]].frequency(V), sidc::noteFrequency(53));
}

TEST(SidDriver, TiesHoldTheNoteWithoutAGap) {
    const auto f = run(solo("instrument h ad=0a sr=a9 hr wave 41", "@h C-4 ~ ~ D-4 r:2", 6), 35);
    const auto on = onsets(f);
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[1] - on[0], 18u);
    // The check ends two frames short of D-4, where the early release for that note begins.
    for (size_t i = on[0]; i < on[1] - 2; ++i)
        EXPECT_TRUE(f[i].gate(V)) << i;
}

TEST(SidDriver, GlideSlidesLegatoToTheNewNoteAndStopsThere) {
    const auto f = run(solo("instrument g ad=09 sr=f9 wave 41", "@g C-4:2 ^40 G-4:6", 8), 47);
    const auto on = onsets(f);
    ASSERT_EQ(on.size(), 1u) << "the gate stays open into the glided note";
    const uint16_t from = sidc::noteFrequency(48), to = sidc::noteFrequency(55);
    // The glide begins with G-4's row, two rows of 6 frames after the onset. As the search starts
    // at frame 12 or later, 0 can stand for not yet arrived.
    size_t start = on[0] + 12, arrive = 0;
    EXPECT_EQ(f[start - 1].frequency(V), from);
    for (size_t i = start; i < f.size(); ++i) {
        // ^40 moves at most 160 frequency units a frame. C-4 to G-4 is about 2220 units, so the
        // slide takes about 14 frames. A negative step would mean that it overshot and came back.
        const int step = f[i].frequency(V) - f[i - 1].frequency(V);
        EXPECT_GE(step, 0) << i;
        EXPECT_LE(step, 160) << i;
        if (!arrive && f[i].frequency(V) == to) arrive = i;
    }
    ASSERT_NE(arrive, 0u) << "reaches G-4";
    EXPECT_NEAR(static_cast<double>(arrive - start), (to - from) / 160.0, 1.5);
    EXPECT_EQ(f.back().frequency(V), to);
}

TEST(SidDriver, VibratoStartsAfterItsDelayAndSwingsAroundTheNote) {
    const auto f = run(solo("instrument v ad=09 sr=f9 vib=6,2,2 wave 41", "@v A-4:16", 16), 90);
    const auto on = onsets(f);
    ASSERT_EQ(on.size(), 1u);
    // The swing is measured in quarters of the semitone above the note: (7938 - 7493) >> 2 = 111.
    // Each peak lies two of them away, 222, or about half a semitone.
    const int note = sidc::noteFrequency(57), step = (sidc::noteFrequency(58) - note) >> 2;
    for (size_t i = on[0]; i < on[0] + 6; ++i)
        EXPECT_EQ(f[i].frequency(V), note) << "in the delay, frame " << i - on[0];
    int lo = note, hi = note;
    for (size_t i = on[0] + 6; i < on[0] + 80; ++i) {
        lo = std::min<int>(lo, f[i].frequency(V));
        hi = std::max<int>(hi, f[i].frequency(V));
    }
    EXPECT_EQ(hi - note, 2 * step);
    EXPECT_EQ(note - lo, 2 * step);
}

TEST(SidDriver, PulseWidthBouncesBetweenTheInstrumentsLimits) {
    const auto f = run(
        solo("instrument p ad=09 sr=f9 pulse=400 pspeed=64 pmin=300 pmax=600 wave 41", "@p C-4:16", 16), 80);
    int turnsUp = 0, turnsDown = 0;
    for (size_t i = 2; i < f.size(); ++i) {
        auto pw = [&](size_t k) { return f[k].regs[R + 2] | ((f[k].regs[R + 3] & 0x0f) << 8); };
        // The width may pass a limit by one step of 64. It takes 8 steps from 0x400 to 0x600 and
        // 12 from limit to limit, so 80 frames have room for the turns counted below.
        EXPECT_GE(pw(i), 0x300 - 64);
        EXPECT_LE(pw(i), 0x600 + 64);
        // A turn is a strict fall followed by a strict rise, or the reverse, over three frames in
        // a row; this is why the loop starts at 2.
        if (pw(i) > pw(i - 1) && pw(i - 1) < pw(i - 2)) ++turnsUp;
        if (pw(i) < pw(i - 1) && pw(i - 1) > pw(i - 2)) ++turnsDown;
    }
    EXPECT_GE(turnsUp, 2);
    EXPECT_GE(turnsDown, 2);
}

TEST(SidDriver, FilterProgramSweepsRoutesTheVoiceAndStopsOrTurnsAtItsLimit) {
    const struct {
        int speed;
        bool bounce;
    } cases[] = {{-512, false}, {-512, true}, {512, false}, {512, true}};
    // Speed is in 256ths of a step of cutoff register 0x16, so 512 moves it by 2 a frame.
    for (const auto& c : cases) {
        const std::string flt = "filter f cut=80 speed=" + std::to_string(c.speed) +
                                " min=50 max=90 res=c mode=bp" + (c.bounce ? " bounce" : "");
        const auto f = run(solo(flt + "\ninstrument i ad=09 sr=f9 filter=f wave 41", "@i C-4:16", 16), 90);
        const auto on = onsets(f);
        ASSERT_EQ(on.size(), 1u);
        const int dir = c.speed < 0 ? -1 : 1, edge = dir < 0 ? 0x50 : 0x90;
        const std::string what = std::to_string(c.speed) + (c.bounce ? " bounce" : " stop");
        EXPECT_EQ(f[on[0]].regs[0x17], 0xc2) << "resonance c, voice 2 routed";
        EXPECT_EQ(f[on[0]].regs[0x18], 0x2f) << "band pass, full volume";
        EXPECT_EQ(f[on[0] + 2].regs[0x16] - f[on[0] + 1].regs[0x16], 2 * dir)
            << what << ": two steps a frame";
        int extreme = f[on[0]].regs[0x16];
        // The furthest cutoff must equal the limit exactly; unlike the pulse width, it may not run
        // past by a step.
        for (size_t i = on[0]; i < f.size(); ++i)
            extreme =
                dir < 0 ? std::min<int>(extreme, f[i].regs[0x16]) : std::max<int>(extreme, f[i].regs[0x16]);
        EXPECT_EQ(extreme, edge) << what;
        // The program loads and takes its first step in the note's first frame.
        const size_t reached = on[0] + static_cast<size_t>(std::abs(edge - 0x80) / 2) - 1;
        EXPECT_EQ(f[reached].regs[0x16], edge) << what;
        // Ten frames on, a bouncing filter has gone back by 20, to 0x64 after falling or 0x7c
        // after rising.
        if (c.bounce)
            EXPECT_EQ(f[reached + 10].regs[0x16], edge - dir * 20) << what << ": turned back";
        else
            EXPECT_EQ(f.back().regs[0x16], edge) << what << ": stays at the limit";
    }
}

TEST(SidDriver, VoiceRoutedBeforeAnyProgramLoadsIsStillHeard) {
    const auto f = run(solo("instrument i ad=09 sr=f9 route wave 41", "@i C-4:16", 16), 20);
    EXPECT_EQ(f[5].regs[0x17] & 2, 2) << "routed";
    // 0x70 covers low, band and high pass. With none of them set, a voice routed to the filter
    // would be silent.
    EXPECT_NE(f[5].regs[0x18] & 0x70, 0) << "a filter mode is on";
    EXPECT_GE(f[5].regs[0x16], 0xf0) << "and open";
}

TEST(SidDriver, WaveRowsArpeggiateTheTransposedNoteButFixedNotesStayPut) {
    const auto f = run(
        solo("instrument a ad=09 sr=f9 wave | 41 41:4 41:7\ninstrument d ad=09 sr=f9 wave 81:C-6 | 41:C-3",
             "@a C-4:8 @d C-4:8", 16, "t+2 p"),
        95);
    const auto on = onsets(f);
    ASSERT_EQ(on.size(), 2u);
    // The transpose lifts C-4 from 48 to 50, and the row offsets 0, 4 and 7 are added to that. One
    // wave row is played a frame, so the chord comes round every three.
    const uint16_t chord[3] = {sidc::noteFrequency(50), sidc::noteFrequency(54), sidc::noteFrequency(57)};
    for (size_t i = on[0]; i < on[0] + 30; ++i) {
        EXPECT_EQ(f[i].frequency(V), chord[(i - on[0]) % 3]) << "D major, frame " << i - on[0];
        EXPECT_EQ(f[i].control(V), 0x41);
    }
    // C-6 is 72 and would be 74 if the transpose reached it.
    EXPECT_EQ(f[on[1]].frequency(V), sidc::noteFrequency(72));
    EXPECT_EQ(f[on[1]].control(V), 0x81) << "noise first";
    for (size_t i = on[1] + 1; i < on[1] + 20; ++i)
        EXPECT_EQ(f[i].frequency(V), sidc::noteFrequency(36)) << "then C-3 held, untransposed";
}

TEST(SidDriver, OrderListLoopComesBackWithItsOwnTranspose) {
    // The counting note is tied across the loop so that the count goes on.
    const std::string source = "title \"Fixture\"\n" + Tick +
                               "instrument i ad=09 sr=f9 wave 41\npattern p @i C-4:4\npattern q r:4\n"
                               "pattern t @tick C-4:4\npattern u ~:8\n"
                               "song \"S\" v1 t | u v2 t+5 p | t0 p t+7 p v3 q | q q\n";
    // p lasts 4 * 6 = 24 frames, so this covers the entry before the loop and three passes of the
    // two inside it.
    const auto f = run(source, 24 * 7);
    const auto on = onsets(f);
    ASSERT_GE(on.size(), 7u);
    // C-4 is 48, so the entry gives 53 and the loop 48 and 55 in turn. If +7 were carried over
    // into the next pass, its 48 would come out as 55.
    const int expected[7] = {53, 48, 55, 48, 55, 48, 55};
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ(f[on[k]].frequency(V), sidc::noteFrequency(expected[k])) << "note " << k;
}

TEST(SidDriver, InitTakesTheSongNumberInTheAccumulator) {
    const std::string source =
        Tick + "instrument i ad=09 sr=f9 wave 41\npattern a @i C-4:16\npattern b @i E-5:16\n"
               "pattern t @tick C-4:16\nsong \"One\" v1 t v2 a v3 a\nsong \"Two\" v1 t v2 b v3 a\n";
    // The songs differ only in voice 2, C-4 against E-5 or note 64, so that voice tells which one
    // was started.
    const auto one = run(source, 20, 1), two = run(source, 20, 2);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(one[5].frequency(1), sidc::noteFrequency(48));
    EXPECT_EQ(two[5].frequency(1), sidc::noteFrequency(64));
    EXPECT_EQ(two[5].frequency(2), sidc::noteFrequency(48));
}

} // namespace
