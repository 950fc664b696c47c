// The tune table, the tune switch, the random first tune and the function keys of the intro.
#include "display/display_window.h"
#include "intro/sid_player.h"
#include "intro/sid_tunes.h"
#include "platform/headless/headless.h"
#include "sid_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

#include <set>
#include <span>

namespace {

using platform::Key;

// Scheduled keys change the key state only when a frame is presented, so the tests pair frame()
// with pollSidTuneKeys(). SetUp resets the platform before opening the display, which makes the
// first present frame 0 of the key schedule.
class SidTunes : public ::testing::Test {
  protected:
    void SetUp() override {
        initSidPlayer();
        headless::reset();
        initSidTunes();
        // A fatal failure in SetUp skips the test body, so no frame is presented without a window.
        ASSERT_EQ(displayOpen("test", 800, 600), 1);
    }
    void TearDown() override {
        initSidPlayer();
        displayClose();
    }
    // One present: delivers the key events scheduled for this frame.
    static void frame() {
        // The buffer must match the size given to displayOpen. It is static because its 1,920,000
        // bytes are much for a stack.
        static uint32_t black[800 * 600] = {};
        displayPresent(black);
    }
    // One intro frame as far as the tunes are concerned.
    static void introFrame() {
        // Polling comes before presenting, so a key delivered by one call is acted on in the next.
        pollSidTuneKeys();
        frame();
    }
    // This relies on F1 to F12 having consecutive values: fKey(4) is F1 + 3.
    static Key fKey(int k) { return static_cast<Key>(static_cast<int>(Key::F1) + k - 1); }
    static int openStreams() {
        int open = 0;
        for (int id = 0; id < headless::streamsOpened(); ++id)
            open += headless::streamOpen(id);
        return open;
    }
};

TEST_F(SidTunes, TableHoldsTheEmbeddedFilesWithTheirLengths) {
    EXPECT_EQ(sidTunes.currentSidTune, 1);
    for (int n = 1; n <= SidTuneCount; ++n) {
        const auto file = sidtest::committedTune(n);
        ASSERT_FALSE(file.empty()) << n;
        // Lengths are asserted first because the comparison below reads file.size() bytes from the
        // table without a bound of its own.
        ASSERT_EQ(sidTunes.table.lengths[n], static_cast<int32_t>(file.size())) << n;
        EXPECT_TRUE(std::equal(file.begin(), file.end(), sidTunes.table.bytes[n])) << n;
    }
}

TEST_F(SidTunes, EveryTuneIsAPsidVersion2FileAsThePlayerExpects) {
    struct Songs {
        // Entry 0 is filler, so that the index is the tune number. Tune 10 alone starts elsewhere
        // than song 1: it has five songs and names the third.
        int songs, startSong;
    } const expected[SidTuneCount + 1] = {{0, 0}, {2, 1}, {1, 1}, {1, 1}, {2, 1}, {1, 1}, {1, 1},
                                          {1, 1}, {6, 1}, {2, 1}, {5, 3}, {3, 1}, {2, 1}};
    for (int n = 1; n <= SidTuneCount; ++n) {
        auto h = psid::readPsidHeader(std::span<const uint8_t>(
            sidTunes.table.bytes[n], static_cast<size_t>(sidTunes.table.lengths[n])));
        // The assertion ends the test before an empty result is dereferenced.
        ASSERT_TRUE(h) << n;
        EXPECT_EQ(sidTunes.table.bytes[n][0], 'P') << n;
        EXPECT_EQ(h->version, 2) << n;
        EXPECT_EQ(h->dataOffset, 0x7C) << n;
        // In a PSID file a load address of 0 means that the data itself begins with the address.
        EXPECT_EQ(h->loadAddress, 0) << n;
        EXPECT_NE(h->initAddress, 0) << n;
        // A play address other than 0 gives the host a routine to call; with 0 the tune would have
        // to install its own interrupt.
        EXPECT_NE(h->playAddress, 0) << n;
        // A clear speed bit means the song is driven by the vertical blank, and 0 says so for all
        // songs of the file.
        EXPECT_EQ(h->speed, 0u) << n;
        EXPECT_EQ(h->songs, expected[n].songs) << n;
        EXPECT_EQ(h->startSong, expected[n].startSong) << n;
    }
}

TEST_F(SidTunes, SelectStopsThenStartsTheTuneWithoutStoringIt) {
    selectSidTune(6);
    ASSERT_EQ(headless::streamsOpened(), 1);
    EXPECT_EQ(headless::streamRate(0), 44100);
    EXPECT_TRUE(headless::pullAudio(0, 882)) << "resumed";
    // The choice and the record of it are separate steps: selectSidTune leaves the number alone,
    // so here it still reads 1 while tune 6 plays.
    EXPECT_EQ(sidTunes.currentSidTune, 1) << "the caller stores the number";

    selectSidTune(8);
    EXPECT_FALSE(headless::streamOpen(0));
    EXPECT_TRUE(headless::streamOpen(1));

    // The values lie just below, just above and well outside 1 to 12. The first of them has tune 8
    // to stop, the others meet silence.
    for (int outside : {0, 13, -1}) {
        selectSidTune(outside);
        EXPECT_EQ(openStreams(), 0) << outside << " only stops";
    }
    EXPECT_EQ(headless::streamsOpened(), 2);
    EXPECT_TRUE(headless::messageBoxes().empty());
}

TEST(SidFirstTune, FormulaFloorsAndClamps) {
    // The formula is floor(r x 12) + 1, held within 1 and 12. So 0.5 gives 7, 1.0 gives 13 and is
    // cut to 12, and -0.25 gives -2 and is raised to 1. The values 1e-9 below a twelfth check that
    // the step falls exactly there.
    const struct {
        double r;
        int tune;
    } cases[] = {
        {0.0, 1},          {1.0 / 12.0 - 1e-9, 1},  {1.0 / 12.0, 2}, {0.5, 7},  {11.0 / 12.0 - 1e-9, 11},
        {11.0 / 12.0, 12}, {32767.0 / 32768.0, 12}, {1.0, 12},       {1.5, 12}, {-0.25, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstSidTuneFor(c.r), c.tune) << c.r;
}

TEST_F(SidTunes, FirstTuneIsSeededFromTheClockAndPlays) {
    // Moving the clock first makes the seed depend on it. Nothing that moves the clock may come
    // between reading it below and startFirstSidTune(), or the expected tune would come from
    // another seed.
    platform::sleepMs(4321);
    const double now = platform::clockSeconds();
    platform::seedRandom(now);
    // Tune floor(r x 12) + 1 for the first draw r after seeding with the clock.
    const int expected = static_cast<int>(std::floor(platform::randomUnit() * 12.0)) + 1;
    platform::seedRandom(99.0); // whatever was seeded before does not matter

    startFirstSidTune();
    EXPECT_EQ(sidTunes.currentSidTune, expected);
    ASSERT_EQ(headless::streamsOpened(), 1);
    EXPECT_TRUE(headless::pullAudio(0, 882));
}

TEST_F(SidTunes, FirstTuneIsAlwaysOneOfTwelveAndAnyCanComeFirst) {
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        // Steps of 37 to 47 ms give each round a new clock reading and so a new seed.
        platform::sleepMs(37 + i % 11);
        // An armed failure is used up by one open, so it is set again in each round.
        headless::failAudioOpen("muted"); // the choice is what matters here, not the sound
        startFirstSidTune();
        ASSERT_GE(sidTunes.currentSidTune, 1);
        ASSERT_LE(sidTunes.currentSidTune, 12);
        seen.insert(sidTunes.currentSidTune);
    }
    // With the range checked in the loop, twelve different values mean that each tune came first
    // at least once.
    EXPECT_EQ(seen.size(), 12u);
}

TEST_F(SidTunes, FunctionKeySelectsItsTuneOnceAndNotAgainWhilePlaying) {
    headless::keyTap(0, Key::F5);
    // The second press reaches the poll in the third round, when tune 5 is already the current
    // one.
    headless::keyTap(2, Key::F5);
    for (int i = 0; i < 4; ++i) {
        frame();
        pollSidTuneKeys();
        EXPECT_EQ(sidTunes.currentSidTune, 5) << "frame " << i;
    }
    EXPECT_EQ(headless::streamsOpened(), 1) << "the second press does not restart the tune";
    EXPECT_TRUE(headless::streamOpen(0));
}

TEST_F(SidTunes, TwoKeysInOneFrameLeaveTheHigherOnePlaying) {
    // F7 is scheduled before F3, yet 3 starts first: the poll goes through the keys in ascending
    // order, whatever the order of the presses.
    headless::keyTap(0, Key::F7);
    headless::keyTap(0, Key::F3);
    frame();
    pollSidTuneKeys();
    EXPECT_EQ(sidTunes.currentSidTune, 7);
    EXPECT_EQ(headless::streamsOpened(), 2) << "3, then 7";
    EXPECT_EQ(openStreams(), 1);
    EXPECT_TRUE(headless::streamOpen(1));
}

TEST_F(SidTunes, HeldKeySelectsOnce) {
    // The key stays down over six polls, but only the change from up to down counts.
    headless::keyDown(0, Key::F9);
    for (int i = 0; i < 6; ++i) {
        frame();
        pollSidTuneKeys();
    }
    EXPECT_EQ(sidTunes.currentSidTune, 9);
    EXPECT_EQ(headless::streamsOpened(), 1);
}

TEST_F(SidTunes, TapBetweenTwoFramesIsNotSeen) {
    // One present delivers both events, so the key is up again when the poll looks. keyTap differs
    // in that its key is still down at that poll.
    headless::keyDown(0, Key::F2);
    headless::keyUp(0, Key::F2);
    frame();
    pollSidTuneKeys();
    EXPECT_EQ(sidTunes.currentSidTune, 1);
    EXPECT_EQ(headless::streamsOpened(), 0);
}

TEST_F(SidTunes, KeyOfThePlayingTuneStillConsumesItsEdge) {
    headless::keyTap(0, Key::F4);
    // F4 is pressed again in the same frame as F12, so a single poll meets the playing tune's key
    // and a new one.
    headless::keyDown(2, Key::F4);
    headless::keyDown(2, Key::F12);
    introFrame(); // polls before any press; its present delivers F4
    introFrame(); // F4 starts tune 4
    EXPECT_EQ(sidTunes.currentSidTune, 4);
    introFrame(); // its present delivers F4 and F12 again
    introFrame(); // F4 is the playing tune; F12 switches
    EXPECT_EQ(sidTunes.currentSidTune, 12);
    // Bit 0x8000 says the key is down; the lowest bit would say it was pressed since the last
    // query. Had the poll passed over F4 because tune 4 was playing, that bit would still be set.
    // The query clears it too, so it can be asked once.
    EXPECT_EQ(platform::asyncKeyState(fKey(4)), 0x8000) << "F4's edge was taken by the poll";
    EXPECT_EQ(headless::streamsOpened(), 2);
}

} // namespace
