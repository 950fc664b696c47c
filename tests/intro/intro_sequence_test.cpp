// The whole intro on the headless platform: release wait, static, the intro loop, exit and hand-over.
#include "app/app.h"
#include "content/issue_content.h"
#include "intro/big_font.h"
#include "intro/intro.h"
#include "intro/sid_player.h"
#include "intro/sid_tunes.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using platform::Key;

// What a presented frame shows.
enum class Look { Black, Static10, Static2, OverStatic, Intro, Other };

const char* name(Look l) {
    switch (l) {
    case Look::Black: return "black";
    case Look::Static10: return "coarse static";
    case Look::Static2: return "fine static";
    case Look::OverStatic: return "intro over static";
    case Look::Intro: return "intro";
    case Look::Other: return "other";
    }
    return "?";
}

bool rowUniform(const uint32_t* p, int y) {
    for (int x = 1; x < 800; ++x)
        if (p[y * 800 + x] != p[y * 800]) return false;
    return true;
}

// Rows y0..y1 uniform and equal within bands of h rows.
bool banded(const uint32_t* p, int y0, int y1, int h) {
    for (int y = y0; y <= y1; ++y) {
        if (!rowUniform(p, y)) return false;
        if (y % h != 0 && p[y * 800] != p[(y - 1) * 800]) return false;
    }
    return true;
}

uint32_t backgroundRow(int y) { return y >= 1 && y <= 50 ? static_cast<uint32_t>(150 - 3 * (y - 1)) : 0u; }

Look classify(const uint32_t* p) {
    bool black = true;
    for (int i = 0; i < 800 * 600 && black; ++i)
        black = p[i] == 0;
    if (black) return Look::Black;
    if (banded(p, 0, 599, 10)) return Look::Static10;
    if (banded(p, 0, 599, 2)) return Look::Static2;
    // Nothing of the intro's effects reaches rows 0..20, so there the background shows.
    bool background = true;
    for (int y = 0; y <= 20 && background; ++y)
        background = rowUniform(p, y) && p[y * 800] == backgroundRow(y);
    if (background) return Look::Intro;
    if (banded(p, 0, 20, 2)) return Look::OverStatic; // the opening static ends with fine bands
    return Look::Other;
}

struct LookRun {
    Look look;
    int first;
    int count;
};

class IntroSequence : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::reset();
        headless::setFrameLimit(3000);
        headless::setKeepLastFrame(false);
        headless::setFrameHook([this](int frame, const uint32_t* p) {
            looks.resize(static_cast<size_t>(frame) + 1, Look::Other);
            looks[static_cast<size_t>(frame)] = classify(p);
            clocks.resize(static_cast<size_t>(frame) + 1);
            clocks[static_cast<size_t>(frame)] = headless::virtualClock();
            if (onFrame) onFrame(frame, p);
        });
    }
    std::vector<LookRun> runs() const {
        std::vector<LookRun> out;
        for (size_t i = 0; i < looks.size(); ++i) {
            if (out.empty() || out.back().look != looks[i]) out.push_back({looks[i], static_cast<int>(i), 0});
            ++out.back().count;
        }
        return out;
    }
    std::string describe() const {
        std::string s;
        for (const LookRun& r : runs())
            s += std::string(name(r.look)) + " x" + std::to_string(r.count) + ", ";
        return s;
    }
    int firstFrame(Look l, int from = 0) const {
        for (size_t i = static_cast<size_t>(from); i < looks.size(); ++i)
            if (looks[i] == l) return static_cast<int>(i);
        return -1;
    }
    Look at(int frame) const {
        return frame >= 0 && frame < static_cast<int>(looks.size()) ? looks[static_cast<size_t>(frame)]
                                                                    : Look::Other;
    }

    std::vector<Look> looks;
    std::vector<double> clocks;
    std::function<void(int, const uint32_t*)> onFrame;
};

// At 16 ms per frame (15 ms present, 1 ms sleep) a 0.5 s burst of static is 32 frames.
constexpr int BurstFrames = 32;

TEST_F(IntroSequence, RunsThroughItsStagesInOrder) {
    headless::keyTap(200, Key::Escape);
    headless::signalQuit(420); // a few frames into the viewer
    ASSERT_EQ(runQuillmere(), 0);

    const std::vector<LookRun> r = runs();
    ASSERT_GE(r.size(), 10u) << describe();
    const Look expected[] = {Look::Black,    Look::Static10, Look::Static2,  Look::OverStatic, Look::Intro,
                             Look::Static10, Look::Static2,  Look::Static10, Look::Static2};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(r[i].look, expected[i]) << describe();
    // Opening 10, 10, 2; hand-over 10, 10, 2, 10, 2, 2.
    const int bursts[] = {0, 2, 1, 0, 0, 2, 1, 1, 2};
    for (size_t i = 1; i < std::size(bursts); ++i) {
        if (!bursts[i]) continue;
        EXPECT_NEAR(r[i].count, bursts[i] * BurstFrames, 2) << "run " << i << ": " << describe();
    }
    EXPECT_EQ(r[3].count, 1) << "one intro frame over the static";

    // Escape at frame 200 ends the intro at the next exit test: frame 201 is already static.
    EXPECT_EQ(at(200), Look::Intro);
    EXPECT_EQ(at(201), Look::Static10);
    // Three seconds of closing static, then the viewer.
    const int handOverStart = 201, viewerStart = r[9].first;
    EXPECT_NEAR(clocks[static_cast<size_t>(viewerStart)] - clocks[static_cast<size_t>(handOverStart)], 3.0,
                0.1);
}

// Escape or the left button held down when the program starts.
class HeldAtStart : public IntroSequence, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldAtStart, KeepsTheScreenBlackUntilReleased) {
    const bool useEscape = GetParam();
    if (useEscape) {
        headless::keyHeldAtStart(Key::Escape);
        headless::keyUp(40, Key::Escape);
    } else {
        headless::leftHeldAtStart();
        headless::leftUp(40);
    }
    headless::keyTap(250, Key::Escape);
    headless::signalQuit(255);
    ASSERT_EQ(runQuillmere(), 0);
    for (int f = 0; f <= 40; ++f)
        ASSERT_EQ(at(f), Look::Black) << "frame " << f;
    const int staticStart = firstFrame(Look::Static10);
    EXPECT_GE(staticStart, 41);
    EXPECT_LE(staticStart, 43);
    // The held press does not end the intro: it runs until the new press at frame 250.
    const int introStart = firstFrame(Look::Intro);
    ASSERT_GT(introStart, 0) << describe();
    for (int f = introStart; f <= 250; ++f)
        ASSERT_EQ(at(f), Look::Intro) << "frame " << f;
    EXPECT_EQ(at(251), Look::Static10);
}

INSTANTIATE_TEST_SUITE_P(EscapeOrButton, HeldAtStart, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Escape") : std::string("LeftButton");
                         });

TEST_F(IntroSequence, ClickEndsTheIntroIfStillDownAtTheNextExitTest) {
    // Down during frame 300's present, up during frame 301's: the exit test in between sees it.
    headless::click(300, 400, 300, 1);
    headless::signalQuit(305);
    ASSERT_EQ(runQuillmere(), 0);
    for (int f = firstFrame(Look::Intro); f <= 300; ++f)
        ASSERT_EQ(at(f), Look::Intro) << "frame " << f;
    EXPECT_EQ(at(301), Look::Static10);
}

TEST_F(IntroSequence, EscapeTappedDuringTheStaticIsNotAnEdgeLater) {
    headless::keyTap(50, Key::Escape);
    headless::keyTap(400, Key::Escape);
    headless::signalQuit(405);
    ASSERT_EQ(runQuillmere(), 0);
    const int introStart = firstFrame(Look::Intro);
    ASSERT_GT(introStart, 50);
    for (int f = introStart; f <= 400; ++f)
        ASSERT_EQ(at(f), Look::Intro) << "frame " << f;
}

TEST_F(IntroSequence, FirstFrameDrawsOverTheStaticLaterOnesOverTheBackdrop) {
    std::vector<uint32_t> previous(800 * 600), overStatic, second;
    int overStaticFrame = -1;
    onFrame = [&](int frame, const uint32_t* p) {
        if (looks[static_cast<size_t>(frame)] == Look::OverStatic && overStaticFrame < 0) {
            overStaticFrame = frame;
            overStatic.assign(p, p + 800 * 600);
        } else if (overStaticFrame >= 0 && frame == overStaticFrame + 1) {
            second.assign(p, p + 800 * 600);
        }
        if (overStaticFrame < 0) previous.assign(p, p + 800 * 600);
    };
    headless::signalQuit(150);
    ASSERT_EQ(runQuillmere(), 0);
    ASSERT_GT(overStaticFrame, 0) << describe();
    EXPECT_EQ(at(overStaticFrame - 1), Look::Static2);
    // Rows the effects do not touch still hold the last static image.
    for (int i = 0; i < 21 * 800; ++i)
        ASSERT_EQ(overStatic[i], previous[i]) << "pixel " << i;
    int changed = 0;
    for (int i = 0; i < 800 * 600; ++i)
        changed += overStatic[i] != previous[i];
    EXPECT_GT(changed, 800 * 32) << "bars, stars and title are drawn on it";

    // From the second frame on: row 0 black, rows 1..50 blue 150 down to 3, row 51 black. Columns
    // 0..3 carry no stars.
    ASSERT_FALSE(second.empty());
    for (int y = 0; y <= 51; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(second[y * 800 + x], backgroundRow(y)) << "x " << x << " y " << y;
    EXPECT_EQ(second[1 * 800], 150u);
    EXPECT_EQ(second[50 * 800], 3u);
}

TEST_F(IntroSequence, SidTunePlaysInTheIntroAndTheHandOverIsSilent) {
    struct Audio {
        bool sidOpen;
        size_t sidSamples;
        int streams;
    };
    std::vector<Audio> audio;
    onFrame = [&](int, const uint32_t*) {
        audio.push_back(
            {headless::streamOpen(0), headless::capturedAudio(0).size(), headless::streamsOpened()});
    };
    headless::keyTap(200, Key::Escape);
    headless::signalQuit(420); // a few frames into the viewer
    ASSERT_EQ(runQuillmere(), 0);
    const std::vector<LookRun> r = runs();
    ASSERT_GE(r.size(), 10u) << describe();
    const int introStart = r[3].first, handOverStart = r[5].first, viewerStart = r[9].first;
    ASSERT_EQ(handOverStart, 201);

    // No SID sound before the intro loop; the tune plays, mono at 44,100 Hz, while it runs.
    EXPECT_EQ(audio[static_cast<size_t>(introStart - 1)].streams, 0);
    EXPECT_TRUE(audio[200].sidOpen);
    EXPECT_EQ(headless::streamRate(0), 44100);
    EXPECT_EQ(headless::streamChannels(0), 1);
    const std::vector<int16_t>& sid = headless::capturedAudio(0);
    int peak = 0;
    for (int16_t v : sid)
        peak = std::max(peak, std::abs(int{v}));
    EXPECT_GT(peak, 500) << "the SID tune is audible";

    // Stopped before the first hand-over burst: not a sample more, and no other tune, until the
    // last burst is over.
    const Audio& atStop = audio[static_cast<size_t>(handOverStart)];
    EXPECT_FALSE(atStop.sidOpen);
    for (int f = handOverStart; f < viewerStart; ++f) {
        ASSERT_EQ(audio[static_cast<size_t>(f)].sidSamples, atStop.sidSamples) << "frame " << f;
        ASSERT_EQ(audio[static_cast<size_t>(f)].streams, 1) << "frame " << f;
    }
    EXPECT_EQ(audio[static_cast<size_t>(viewerStart)].streams, 2)
        << "the viewer's tune starts after the static";
    EXPECT_EQ(audio.back().sidSamples, atStop.sidSamples);
}

TEST_F(IntroSequence, FunctionKeysSwitchTunesOnlyWhileTheIntroLoopRuns) {
    std::vector<int> tune;
    onFrame = [&](int, const uint32_t*) { tune.push_back(sidTunes.currentSidTune); };
    headless::keyTap(50, Key::F3); // during the opening static: never an edge in the loop
    headless::keyTap(200, Key::F7);
    headless::keyTap(260, Key::F7); // its tune already plays: not restarted
    headless::signalQuit(280);
    ASSERT_EQ(runQuillmere(), 0);
    const int introStart = firstFrame(Look::OverStatic);
    ASSERT_GT(introStart, 50);
    const int first = tune[static_cast<size_t>(introStart)];
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 12);
    for (int f = introStart; f <= 200; ++f)
        ASSERT_EQ(tune[static_cast<size_t>(f)], first) << "frame " << f;
    // Seen by the next frame's key poll, before it draws.
    EXPECT_EQ(tune[201], 7);
    EXPECT_EQ(tune.back(), 7);
    // One stream for the first tune, and one more for tune 7 unless it came first.
    EXPECT_EQ(headless::streamsOpened(), first == 7 ? 1 : 2);
}

// The scroller, driven by the whole intro, with a text of its own set before the intro loop.
class IntroScroller : public IntroSequence {
  protected:
    struct Sample {
        double clock;
        int pos;
        double x;
        int lettering;
    };
    void record(const std::string& text) {
        onFrame = [this, text](int frame, const uint32_t* p) {
            if (frame == 0) {
                for (std::string& line : issueContent.introTitleLines)
                    line.clear();
                issueContent.introScrollText = text;
            }
            if (looks[static_cast<size_t>(frame)] != Look::Intro &&
                looks[static_cast<size_t>(frame)] != Look::OverStatic)
                return;
            // Lettering is coloured or white; backdrop and stars are grey or pure blue. Counted only
            // in the frames the checks look at: the first ones and those at the marker.
            int lettering = -1;
            if (samples.size() < 40 || bigFont.scrollPos == 31) {
                lettering = 0;
                for (int i = 0; i < 800 * 600; ++i) {
                    const uint32_t v = p[i];
                    lettering += ((v >> 16) & 0xFF) != ((v >> 8) & 0xFF) || v == 0xFFFFFF;
                }
            }
            samples.push_back({headless::virtualClock(), bigFont.scrollPos, bigFont.scrollX, lettering});
        };
    }
    std::vector<Sample> samples;
};

TEST_F(IntroScroller, StartsEmptyAndHoldsFourSecondsAtAMarker) {
    record(std::string(30, ' ') + "aHELLO WORLD " + std::string(30, ' '));
    headless::signalQuit(640); // the hold runs from about frame 340 to 590
    ASSERT_EQ(runQuillmere(), 0);
    ASSERT_GT(samples.size(), 500u);
    // The first frame lies over the static; then spaces only until HELLO enters at the right edge
    // (its cell starts at 31 x 32 = 992, 192 pixels or some 48 frames away).
    for (size_t i = 1; i < 40; ++i)
        EXPECT_EQ(samples[i].lettering, 0) << "intro frame " << i;
    EXPECT_EQ(samples[0].pos, 1);
    EXPECT_EQ(samples[0].x, 0.0);

    size_t holdStart = 0;
    while (holdStart < samples.size() && samples[holdStart].pos != 31)
        ++holdStart;
    ASSERT_LT(holdStart, samples.size());
    const double held = samples[holdStart].x;
    EXPECT_GE(held, -5.0);
    EXPECT_LT(held, 0.0);
    size_t holdEnd = holdStart;
    while (holdEnd + 1 < samples.size() && samples[holdEnd + 1].x == held)
        ++holdEnd;
    ASSERT_LT(holdEnd + 1, samples.size());
    EXPECT_NEAR(samples[holdEnd + 1].clock - samples[holdStart].clock, 4.0, 0.04);
    EXPECT_GT(samples[holdStart].lettering, 0) << "HELLO WORLD stands on the screen";
}

TEST_F(IntroScroller, LongFramesMoveItFivePixelsPerFrame) {
    headless::setFrameTime(0.029); // 30 ms a frame: 7.5 ticks, capped at 5 pixels
    record(std::string(200, 'X'));
    headless::signalQuit(250);
    ASSERT_EQ(runQuillmere(), 0);
    ASSERT_GT(samples.size(), 100u);
    EXPECT_EQ(samples[0].x, 0.0) << "the first frame does not move";
    for (size_t i = 2; i < samples.size(); ++i) {
        const double moved = std::fmod(samples[i - 1].x - samples[i].x + 64.0, 32.0);
        ASSERT_DOUBLE_EQ(moved, 5.0) << "frame " << i;
    }
}

TEST_F(IntroSequence, ShutdownSignalEndsEveryStageAtOnce) {
    struct Case {
        const char* stage;
        bool holdEscape;
        int escapeFrame;
        int signalFrame;
    } cases[] = {{"release wait", true, -1, 20},
                 {"opening static", false, -1, 60},
                 {"intro loop", false, -1, 150},
                 {"hand-over static", false, 120, 150}};
    for (const Case& c : cases) {
        SetUp();
        if (c.holdEscape) headless::keyHeldAtStart(Key::Escape);
        if (c.escapeFrame >= 0) headless::keyTap(c.escapeFrame, Key::Escape);
        headless::signalQuit(c.signalFrame);
        EXPECT_EQ(runQuillmere(), 0) << c.stage;
        EXPECT_EQ(headless::framesShown(), c.signalFrame + 1) << c.stage << ": " << describe();
        EXPECT_FALSE(sidPlayer.isOpen()) << c.stage;
        EXPECT_LE(headless::streamsOpened(), 1) << c.stage << ": only the SID tune, never the viewer's";
    }
}

} // namespace
