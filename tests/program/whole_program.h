// Whole-program runs on the headless platform: the frames the intro takes, where to click the side
// buttons (read from the program's own button table rather than copied), and ViewerTest, a viewer
// entered directly after start-up (no intro) and driven frame by frame.
#pragma once

#include "app/app.h"
#include "chrome/buttons.h"
#include "chrome/mouse.h"
#include "content/issue_content.h"
#include "content/prepared_page.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "display/skins.h"
#include "platform/headless/headless.h"
#include "viewer/scrolling.h"
#include "viewer/viewer_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string_view>

namespace whole_program {

// The intro loop runs from about frame 100 (after its opening static at 16 ms a frame); Escape at
// IntroExitFrame leaves it, and its 3 s of closing static are over before ViewerFrame.
constexpr int IntroLoopFrame = 130;
constexpr int IntroExitFrame = 150;
constexpr int ViewerFrame = 500;

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// The centre of button 1..10 on a skin, from the table start-up reads (it leaves the button state
// as start-up makes it).
inline ScreenPoint buttonCentre(int button, int skin = SkinGrunge) {
    initButtons();
    const SkinRect& b = (skin == SkinGrunge ? skinState.grunge : skinState.carbon).buttons[button];
    return {b.x + b.width / 2, b.y + b.height / 2};
}

// A click at the centre of a side button, read by the mouse input step of `frame`.
inline void clickButton(int frame, int button, int skin = SkinGrunge) {
    const ScreenPoint p = buttonCentre(button, skin);
    headless::click(frame, p.x, p.y);
}

} // namespace whole_program

class ViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::reset();
        checks.clear();
        headless::setFrameLimit(6000);
        buildProgramTables();
        // Every frame's report of changed rows is checked against the frame itself.
        displayState.checkChanges = true;
        ASSERT_EQ(displayOpen("viewer test", 800, 600), 1);
        startViewer();
        headless::setFrameHook([this](int frame, const uint32_t* pixels) {
            auto it = checks.find(frame);
            if (it != checks.end()) it->second(pixels);
        });
    }
    void TearDown() override {
        shutDown();
        EXPECT_EQ(displayState.missedRows, 0)
            << "row " << displayState.firstMissedRow << " changed but the viewer did not report it";
        displayState.checkChanges = false;
    }

    // Runs the viewer loop until Escape, pressed at frame `lastFrame`.
    void runUntil(int lastFrame) {
        headless::keyTap(lastFrame, platform::Key::Escape);
        runViewerLoop();
    }
    // Runs a check when frame `frame` is presented.
    void at(int frame, std::function<void(const uint32_t*)> check) { checks[frame] = std::move(check); }

    // A click at (x, y): the mouse input step of `frame` reads it, the next frame's steps act on it.
    static void clickAt(int frame, int x, int y) { headless::click(frame, x, y, 1); }

    // Line count of page n as its end marker gives it.
    static int pageLineCount(int page) {
        int count = 4999;
        for (int line = 0; line < 5000; ++line)
            if (pageText(line, page).substr(0, 5) == "<END>") count = line;
        return count;
    }

    static uint32_t pixel(const uint32_t* pixels, int x, int y) { return pixels[y * 800 + x] & 0xFFFFFF; }

    std::map<int, std::function<void(const uint32_t*)>> checks;
};
