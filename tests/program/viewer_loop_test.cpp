// The whole program's viewer loop on the headless platform: Escape, frame timing, exit status.
#include "app/app.h"
#include "platform/headless/headless.h"
#include "viewer/viewer_clock.h"
#include "whole_program.h"

#include <gtest/gtest.h>

namespace {

using platform::Key;

using whole_program::IntroExitFrame;
using whole_program::ViewerFrame;

// Every run starts from a reset headless platform, and each test then arms its own keys, hooks or
// failures before calling runQuillmere(). The frame limit is set after the reset and lies far
// above the last Escape used here, frame 600.
class ViewerLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::reset();
        headless::setFrameLimit(20000);
    }
};

TEST_F(ViewerLoop, EscapeEndsTheProgramWithStatusZero) {
    headless::keyTap(IntroExitFrame, Key::Escape);
    headless::keyTap(ViewerFrame, Key::Escape);
    int frameAtExit = -1;
    EXPECT_EQ(runQuillmere(), 0);
    frameAtExit = headless::framesShown();
    // Reaching frame 500 shows that the Escape at frame 150 left only the intro and not the whole
    // program.
    EXPECT_GE(frameAtExit, ViewerFrame);
    EXPECT_FALSE(platform::quitSignalled());
}

TEST_F(ViewerLoop, ViewerPhaseGrows250PerSecondOfFrameTime) {
    headless::setFrameTime(0.019); // with the 1 ms sleep: 20 ms per frame, 5 phase units
    headless::keyTap(IntroExitFrame, Key::Escape);
    headless::keyTap(ViewerFrame + 100, Key::Escape);
    double phaseAtStart = 0.0, phaseAtEnd = 0.0;
    headless::setFrameHook([&](int frame, const uint32_t*) {
        if (frame == ViewerFrame) phaseAtStart = viewerClock.viewerPhase;
        // The samples lie 50 frames apart, at 500 and 550, well before Escape at 600, so both fall
        // inside the viewer.
        if (frame == ViewerFrame + 50) phaseAtEnd = viewerClock.viewerPhase;
    });
    ASSERT_EQ(runQuillmere(), 0);
    EXPECT_GT(phaseAtStart, 0.0);
    // Each frame adds (present + sleep) x 250 = 0.020 x 250 = 5.
    EXPECT_NEAR((phaseAtEnd - phaseAtStart) / 50.0, 5.0, 0.3);
}

TEST_F(ViewerLoop, DisplayThatCannotOpenGivesMinusOne) {
    headless::failWindowOpen("no display here");
    EXPECT_EQ(runQuillmere(), -1);
    EXPECT_EQ(headless::framesShown(), 0);
}

TEST_F(ViewerLoop, SignalEndsTheLoopCleanly) {
    // Frame 30 is still in the intro's opening static; the bound of 32 leaves two frames for the
    // program to react.
    headless::signalQuit(30);
    EXPECT_EQ(runQuillmere(), 0);
    EXPECT_LE(headless::framesShown(), 32);
}

} // namespace
