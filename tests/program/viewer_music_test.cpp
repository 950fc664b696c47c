// The whole program on the headless platform: tune 1 sounds in the viewer, bars move, shutdown stops it.
#include "app/app.h"
#include "chrome/analyzer.h"
#include "display/skins.h"
#include "music/module_player.h"
#include "music/music.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewerMusic, TuneOneSoundsInStereoAndStopsAtShutdown) {
    headless::reset();
    headless::setFrameLimit(2000);
    headless::keyTap(150, platform::Key::Escape); // leaves the intro
    headless::keyTap(600, platform::Key::Escape); // ends the viewer
    bool barsDrawn = false;
    headless::setFrameHook([&](int, const uint32_t* pixels) {
        // A whole bar row in the Grunge colour of its screen row shows a bar the notes lifted.
        for (int y = 135; y <= 146 && !barsDrawn; ++y)
            for (int bar = 0; bar < BarCount && !barsDrawn; ++bar) {
                const int x = BarLeft + BarPitch * bar;
                bool whole = true;
                for (int i = 1; i <= 11; ++i)
                    whole = whole && pixels[y * 800 + x + i] == barColour(skinState.grunge.analyzer, y);
                barsDrawn = whole;
            }
    });
    ASSERT_EQ(0, runQuillmere());
    EXPECT_EQ(1, musicState.currentTune);
    EXPECT_EQ(20, musicState.channelCount);
    EXPECT_FALSE(modulePlayer.isPlaying());
    EXPECT_EQ(0, modulePlayer.channelCount()) << "released at shutdown";

    ASSERT_EQ(2, headless::streamsOpened()) << "the intro's SID tune, then the viewer's tune";
    const int xm = 1;
    EXPECT_FALSE(headless::streamOpen(xm));
    EXPECT_EQ(44100, headless::streamRate(xm));
    EXPECT_EQ(2, headless::streamChannels(xm));
    const std::vector<int16_t>& audio = headless::capturedAudio(xm);
    EXPECT_GT(audio.size(), 2u * 44100u); // some 250 viewer frames of 16 ms
    int left = 0, right = 0;
    for (size_t i = 0; i + 1 < audio.size(); i += 2) {
        left = std::max(left, std::abs(int{audio[i]}));
        right = std::max(right, std::abs(int{audio[i + 1]}));
    }
    EXPECT_GT(left, 500);
    EXPECT_GT(right, 500);
    EXPECT_TRUE(barsDrawn);
}

} // namespace
