// Clicks shorter than a frame through the whole program: the press and its release arrive in one
// pump (a tap, an instant click, a tap-to-click touchpad) and still act once.
#include "chrome/buttons.h"
#include "chrome/menu.h"
#include "platform/headless/headless.h"
#include "whole_program.h"

#include <gtest/gtest.h>

namespace {

using whole_program::IntroExitFrame;
using whole_program::ViewerFrame;

TEST(ShortClickProgram, ClickWithinOnePumpLeavesTheIntro) {
    headless::reset();
    headless::setFrameLimit(3000);
    headless::leftDown(IntroExitFrame);
    headless::leftUp(IntroExitFrame);
    headless::keyTap(ViewerFrame + 10, platform::Key::Escape);
    int streamsAtViewer = 0;
    headless::setFrameHook([&](int frame, const uint32_t*) {
        if (frame == ViewerFrame) streamsAtViewer = headless::streamsOpened();
    });
    EXPECT_EQ(runQuillmere(), 0);
    // The SID tune stopped and the viewer's XM tune (stereo) plays before ViewerFrame.
    ASSERT_EQ(streamsAtViewer, 2);
    EXPECT_FALSE(headless::streamOpen(0));
    EXPECT_EQ(headless::streamChannels(1), 2);
    EXPECT_LT(headless::framesShown(), ViewerFrame + 20);
}

using ShortClickViewer = ViewerTest;

// Left menu row 2 in the articles menu is page 13, at (260, 78).
TEST_F(ShortClickViewer, ClickWithinOnePumpOpensAMenuEntry) {
    ASSERT_EQ(menuRowPage(MenuMode::Articles, 0, 2), 13);
    headless::mouseMove(5, 260, 78);
    headless::leftDown(5);
    headless::leftUp(5);
    bool selectedAfter = false;
    at(5 + 152, [&](const uint32_t*) { selectedAfter = issueContent.menuEntries[13].selected; });
    runUntil(5 + 155);
    EXPECT_TRUE(selectedAfter);
    EXPECT_FALSE(issueContent.menuEntries[EditorialPage].selected);
}

TEST_F(ShortClickViewer, ClickWithinOnePumpPressesASideButtonOnce) {
    const whole_program::ScreenPoint mute = whole_program::buttonCentre(ButtonMute);
    headless::mouseMove(3, mute.x, mute.y);
    headless::leftDown(3);
    headless::leftUp(3);
    int mutedAt6 = 0;
    at(6, [&](const uint32_t*) { mutedAt6 = buttonState.buttons[ButtonMute].selected; });
    runUntil(10);
    EXPECT_EQ(mutedAt6, 1);
    // Held for one frame only: the latch let go and the button did not toggle again.
    EXPECT_EQ(buttonState.buttons[ButtonMute].selected, 1);
    EXPECT_FALSE(mouseState.clickLatch);
}

} // namespace
