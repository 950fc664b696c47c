// Whole-program runs under faults: no sound device, a device lost mid-run, focus loss, shutdown
// signals at every stage, no display.
#include "app/app.h"
#include "chrome/buttons.h"
#include "chrome/mouse_state.h"
#include "content/prepared_page.h"
#include "music/module_player.h"
#include "platform/headless/headless.h"
#include "viewer/scroll_state.h"
#include "whole_program.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::Key;

using whole_program::clickButton;
using whole_program::IntroExitFrame;
using whole_program::IntroLoopFrame;
using whole_program::ViewerFrame;
// The last frame a run may reach, given to the headless platform as its limit. The frames the
// tests schedule have to stay below it, or the events set for them are never delivered.
constexpr int FrameLimit = 5000;

// Each test schedules its faults and input by frame number first, then calls runToEnd, which plays
// the whole program and checks the shutdown. What has to be seen mid-run is caught in onFrame,
// since by the time runToEnd returns the program has shut down.
class Faults : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::reset();
        headless::setFrameLimit(FrameLimit);
        // One entry per frame number, with ten to spare. The hook ignores frames outside the
        // range, but the tests index shown directly, so the frames they ask about must stay below
        // 5010.
        shown.assign(FrameLimit + 10, 0);
        // onFrame is looked up at each call, so a test can set it after SetUp has installed this
        // hook.
        headless::setFrameHook([this](int frame, const uint32_t*) {
            if (frame >= 0 && frame < static_cast<int>(shown.size())) shown[static_cast<size_t>(frame)] = 1;
            if (onFrame) onFrame(frame);
        });
    }
    // The hook holds a pointer to this fixture, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override { headless::setFrameHook(nullptr); }

    // Runs the program; the run must end through the clean shutdown with status 0.
    void runToEnd() {
        status = runQuillmere();
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(headless::windowIsOpen()) << "display not restored";
        // Ids count up from 0 over the streams opened in the run, so this also covers a stream
        // that was replaced long before the end.
        for (int id = 0; id < headless::streamsOpened(); ++id)
            EXPECT_FALSE(headless::streamOpen(id)) << "audio stream " << id << " left open";
    }

    // Streams open at this moment, whereas streamsOpened() also counts those already closed: after
    // a tune change it can be 2 while this gives 1.
    int openStreams() const {
        int open = 0;
        for (int id = 0; id < headless::streamsOpened(); ++id)
            open += headless::streamOpen(id);
        return open;
    }

    // True for an empty list as well, so callers check separately that there was a box. The rfind
    // from position 0 matches only at the start, which makes it a prefix test.
    static bool allErrorBoxes(const std::string& text) {
        for (const std::string& box : headless::messageBoxes())
            if (box.rfind("Error: ", 0) != 0 || box.find(text) == std::string::npos) return false;
        return true;
    }

    std::vector<char> shown;
    std::function<void(int)> onFrame;
    // Neither the 0 of a clean run nor the -1 of a run without a display, so a status that was
    // never set cannot pass for either.
    int status = -2;
};

TEST_F(Faults, NoSoundDeviceLeavesASilentButWorkingProgram) {
    headless::failEveryAudioOpen("no sound card here");
    headless::keyTap(IntroLoopFrame - 10, Key::F4); // a tune switch in the intro fails the same way
    headless::keyTap(IntroExitFrame, Key::Escape);
    clickButton(ViewerFrame, ButtonMusic1 + 1);
    clickButton(ViewerFrame + 20, ButtonMute);
    clickButton(ViewerFrame + 40, ButtonMute);
    clickButton(ViewerFrame + 60, ButtonHelp);
    headless::keyTap(ViewerFrame + 250, Key::Escape);
    runToEnd();

    EXPECT_EQ(headless::streamsOpened(), 0);
    // The intro asked for the "Error" box with the device's text and went on to the viewer.
    EXPECT_FALSE(headless::messageBoxes().empty());
    EXPECT_TRUE(allErrorBoxes("no sound card here"));
    // Escape comes at ViewerFrame + 250, so reaching that frame shows the program did not give up
    // earlier for want of sound.
    EXPECT_GE(headless::framesShown(), ViewerFrame + 250);
    EXPECT_EQ(buttonState.buttons[ButtonHelp].selected, 1) << "the viewer did not take the clicks";
    EXPECT_EQ(buttonState.buttons[ButtonMusic1 + 1].selected, 1);
    EXPECT_FALSE(modulePlayer.isPlaying());
}

TEST_F(Faults, SoundDeviceLostDuringTheIntro) {
    const int lostAt = IntroLoopFrame;
    int streamsAtLoss = -1;
    size_t sidSamplesAtLoss = 0;
    // The locals are captured by reference, which holds because frames are shown only inside
    // runToEnd, while they are still alive.
    onFrame = [&](int frame) {
        if (frame == lostAt) {
            streamsAtLoss = headless::streamsOpened();
            sidSamplesAtLoss = headless::capturedAudio(0).size();
        }
    };
    headless::loseAudioDevice(lostAt);
    headless::keyTap(lostAt + 5, Key::F7); // the new tune cannot open the device
    headless::keyTap(IntroExitFrame, Key::Escape);
    clickButton(ViewerFrame, ButtonMusic1 + 2);
    headless::keyTap(ViewerFrame + 200, Key::Escape);
    runToEnd();

    // An assertion, because the checks after it mean nothing without a stream. The starting value
    // -1 also fails here if the run never showed the frame of the loss.
    ASSERT_EQ(streamsAtLoss, 1) << "the SID tune was not playing when the device went";
    EXPECT_EQ(headless::streamsOpened(), 1) << "a stream opened on a lost device";
    // Stream 0 is the intro's; an equal count means it took no more samples once the device was
    // gone.
    EXPECT_EQ(headless::capturedAudio(0).size(), sidSamplesAtLoss);
    EXPECT_FALSE(headless::messageBoxes().empty());
    EXPECT_TRUE(allErrorBoxes("removed"));
    EXPECT_EQ(buttonState.buttons[ButtonMusic1 + 2].selected, 1);
}

TEST_F(Faults, SoundDeviceLostDuringTheViewer) {
    const int lostAt = ViewerFrame + 50;
    int streamsAtLoss = -1;
    int openAtLoss = -1;
    onFrame = [&](int frame) {
        if (frame == lostAt) {
            streamsAtLoss = headless::streamsOpened();
            openAtLoss = openStreams();
        }
    };
    headless::keyTap(IntroExitFrame, Key::Escape);
    headless::loseAudioDevice(lostAt);
    // A page transition, a tune switch, mute on and off, all on a device that is gone.
    clickButton(lostAt + 10, ButtonHelp);
    clickButton(lostAt + 200, ButtonMusic1 + 1);
    clickButton(lostAt + 220, ButtonMute);
    clickButton(lostAt + 240, ButtonMute);
    headless::keyTap(lostAt + 300, Key::Escape);
    runToEnd();

    ASSERT_EQ(openAtLoss, 1) << "the XM tune was not playing when the device went";
    // Compared with the count at the loss, not with 1, because the intro's stream may already have
    // come and gone.
    EXPECT_EQ(headless::streamsOpened(), streamsAtLoss) << "a stream opened on a lost device";
    EXPECT_GE(headless::framesShown(), lostAt + 300);
    EXPECT_EQ(buttonState.buttons[ButtonHelp].selected, 1);
    EXPECT_EQ(buttonState.buttons[ButtonMusic1 + 1].selected, 1);
}

// Counted from ViewerFrame: the menu opens at 0, the long page at 10, Down goes down at 200, the
// drag starts at 210, focus is away from 230 to 310, the pointer moves at 320, Rules is clicked at
// 340 and Escape ends the run at 510.
TEST_F(Faults, FocusLossStopsDrawingAndLetsGoOfKeysAndButton) {
    // The charts menu's release statistics (page 4) is thousands of lines long.
    const int pageAt = ViewerFrame;
    const int downAt = pageAt + 200;
    const int dragAt = downAt + 10;
    const int lostAt = downAt + 30;
    const int backAt = lostAt + 80;
    headless::keyTap(IntroExitFrame, Key::Escape);
    clickButton(pageAt, ButtonCharts);
    headless::click(pageAt + 10, 250, 102); // left row 4
    headless::keyDown(downAt, Key::Down);   // released in another window: no key-up ever comes
    headless::mouseMove(dragAt, 783, 210);
    headless::leftDown(dragAt); // a drag on the scrollbar, let go in another window
    headless::activate(lostAt, false);
    headless::activate(backAt, true);
    headless::mouseMove(backAt + 10, 783, 540); // would drag the thumb if the button were stuck
    clickButton(backAt + 30, ButtonRules);
    headless::keyTap(backAt + 200, Key::Escape);

    int lineCount = 0, topBeforeLoss = -1, topAfterRegain = -1, topLater = -1, buttonAfterRegain = -1;
    onFrame = [&](int frame) {
        // The last frame before the loss. The line count is taken here too, while the long page is
        // still the prepared one; the later click on Rules replaces it.
        if (frame == lostAt - 1) {
            topBeforeLoss = scrollState.scrollTop;
            lineCount = preparedPage.lineCount;
        }
        if (frame == backAt + 1) {
            topAfterRegain = scrollState.scrollTop;
            buttonAfterRegain = mouseState.buttonDown;
        }
        // Late enough for the pointer move at backAt + 10 to have acted, and five frames before
        // the click on Rules, which would change the scroll position by itself.
        if (frame == backAt + 25) topLater = scrollState.scrollTop;
    };
    runToEnd();

    ASSERT_GT(lineCount, 500) << "the release statistics page is too short for this test";
    EXPECT_GT(topBeforeLoss, 0) << "Down did not scroll before the focus went";
    // The range is half open: the frame of the loss must already be blank, and the frame of the
    // return must be drawn again.
    for (int f = lostAt; f < backAt; ++f)
        ASSERT_FALSE(shown[static_cast<size_t>(f)]) << "drawn while inactive: " << f;
    EXPECT_TRUE(shown[static_cast<size_t>(backAt)]);
    EXPECT_EQ(buttonAfterRegain, 0) << "the left button stayed held";
    // A stuck Down would have scrolled on over these 24 frames, and a stuck drag would have
    // followed the pointer from y 210 to 540.
    EXPECT_EQ(topLater, topAfterRegain) << "Down or the drag stayed held after the focus came back";
    EXPECT_EQ(buttonState.buttons[ButtonRules].selected, 1) << "input did not resume";
}

TEST_F(Faults, FocusLossDuringTheIntro) {
    headless::activate(IntroLoopFrame - 20, false);
    headless::activate(IntroLoopFrame + 40, true);
    headless::keyTap(IntroLoopFrame + 60, Key::Escape);
    clickButton(ViewerFrame, ButtonHelp);
    headless::keyTap(ViewerFrame + 170, Key::Escape);
    runToEnd();
    for (int f = IntroLoopFrame - 20; f < IntroLoopFrame + 40; ++f)
        ASSERT_FALSE(shown[static_cast<size_t>(f)]) << "drawn while inactive: " << f;
    EXPECT_EQ(buttonState.buttons[ButtonHelp].selected, 1);
}

// SIGTERM at each stage: the run ends at once through the clean shutdown.
struct SignalCase {
    const char* stage;
    int signalFrame;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // The test body calls it, so its events are scheduled after SetUp's reset.
    void (*script)();
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SignalCase; without it a failure would print the parameter as raw bytes.
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.stage << " at frame " << c.signalFrame; }

void leaveIntro() { headless::keyTap(IntroExitFrame, Key::Escape); }

const SignalCase SignalCases[] = {
    {"openingStatic", 40, [] {}},
    {"introLoop", IntroLoopFrame, [] {}},
    {"closingStatic", IntroExitFrame + 60, leaveIntro},
    {"viewer", ViewerFrame + 30, leaveIntro},
    {"pageTransition", ViewerFrame + 40,
     [] {
         leaveIntro();
         clickButton(ViewerFrame, ButtonHelp);
     }},
    {"tuneSwitch", ViewerFrame + 1,
     [] {
         leaveIntro();
         clickButton(ViewerFrame, ButtonMusic1 + 1);
     }},
};

// Faults already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShutdownSignal : public Faults, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ShutdownSignal, EndsAtOnceThroughTheCleanShutdown) {
    const SignalCase& c = GetParam();
    c.script();
    headless::signalQuit(c.signalFrame);
    runToEnd();
    // For the viewer case, signalled at ViewerFrame + 30, at most ViewerFrame + 32 frames may be
    // shown.
    EXPECT_LE(headless::framesShown(), c.signalFrame + 2) << "shutdown was not prompt";
    EXPECT_TRUE(headless::messageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Stages, ShutdownSignal, ::testing::ValuesIn(SignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                             // The stage becomes part of the test's name, so each must be unique
                             // and hold only letters, digits and underscores.
                             return std::string(info.param.stage);
                         });

TEST_F(Faults, NoDisplayEndsAtOnceWithMinusOne) {
    headless::failWindowOpen("no display");
    // Called directly, since runToEnd would insist on status 0.
    EXPECT_EQ(runQuillmere(), -1);
    EXPECT_EQ(headless::framesShown(), 0);
    EXPECT_EQ(headless::streamsOpened(), 0) << "music started without a display";
    EXPECT_FALSE(headless::windowIsOpen());
}

} // namespace
