// The SID tunes inside the whole program: a missing sound device, and tune keys during the intro.
#include "app/app.h"
#include "intro/sid_player.h"
#include "intro/sid_tunes.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Key;

class SidWholeProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        initSidPlayer();
        headless::reset();
        headless::setFrameLimit(3000);
    }
    void TearDown() override { initSidPlayer(); }
};

TEST_F(SidWholeProgram, SoundDeviceThatWillNotOpenIsReportedAndTheProgramCarriesOn) {
    headless::failAudioOpen("the sound card is gone");
    headless::keyTap(150, Key::Escape); // leaves the intro
    headless::keyTap(380, Key::Escape); // ends the viewer, after 3 s of static
    EXPECT_EQ(runQuillmere(), 0);

    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_EQ(headless::messageBoxes()[0], "Error: the sound card is gone");
    EXPECT_GT(headless::framesShown(), 380) << "the viewer ran until the second Escape";
    ASSERT_EQ(headless::streamsOpened(), 1) << "only the viewer's tune opened a stream";
    EXPECT_EQ(headless::streamChannels(0), 2);
    EXPECT_FALSE(sidPlayer.isOpen());
}

TEST_F(SidWholeProgram, FunctionKeysInTheIntroSwitchTunesAndTheLastOnePlaysUntilTheHandOver) {
    struct Seen {
        int tune;
        int streams;
        bool sidPlaying;
    };
    std::vector<Seen> seen;
    headless::setFrameHook([&](int, const uint32_t*) {
        seen.push_back({sidTunes.currentSidTune, headless::streamsOpened(), sidPlayer.isOpen()});
    });
    // The first tune is random; whichever it is, 6 and then 11 end up playing.
    headless::keyTap(125, Key::F6);
    headless::keyTap(150, Key::F11);
    headless::keyTap(150, Key::F3); // with F11 in the same frame: the higher one wins
    headless::keyTap(200, Key::Escape);
    headless::signalQuit(230); // during the hand-over static
    ASSERT_EQ(runQuillmere(), 0);
    ASSERT_GT(seen.size(), 220u);

    const int first = seen[124].tune;
    ASSERT_TRUE(seen[124].sidPlaying) << "the intro plays its first tune";
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 12);
    EXPECT_EQ(seen[130].tune, 6);
    EXPECT_EQ(seen[160].tune, 11);
    EXPECT_EQ(seen[199].tune, 11);
    EXPECT_TRUE(seen[199].sidPlaying);
    const int sidStarts = seen[199].streams;
    EXPECT_EQ(sidStarts, first == 6 ? 3 : 4) << "first, 6 (unless it was first), 3, 11";
    EXPECT_FALSE(seen[215].sidPlaying) << "stopped at the hand-over";
    EXPECT_TRUE(headless::messageBoxes().empty());
}

} // namespace
