// Scrolling through real frames: held arrows, wheel, page keys, the scrollbar and short pages.
#include "program/whole_program.h"

#include "display/skins.h"

#include <utility>
#include <vector>

namespace {

using platform::Key;

// Runs the viewer frame by frame with simulated keys, wheel and mouse, and checks where the view
// ends up. Input and at() callbacks are registered under frame numbers first; runUntil then plays
// the frames, and the callbacks read the shared scrollState or the presented pixels. The view's
// position is 12 * scrollTop - subLineOffset pixels, so one position can be written in two ways.
// With 33 lines to a screen, a 100-line page has 67 as its last top line.
class Scrolling : public ViewerTest {
  protected:
    // A long page: only its line count matters to the view's movement.
    void useLongPage(int lines) {
        preparedPage.lineCount = lines;
        // Resets the position, so a test that starts elsewhere must set scrollTop after this call.
        scrollState.scrollTop = 0;
        scrollState.subLineOffset = 0;
    }
    // (scrollTop, subLineOffset) as frames first..last presented them, into `recorded`.
    void record(int first, int last) {
        for (int f = first; f <= last; ++f)
            at(f, [this](const uint32_t*) {
                recorded.push_back({scrollState.scrollTop, scrollState.subLineOffset});
            });
    }
    std::vector<std::pair<int, int>> recorded;
};

// In pixels, 12 * scrollTop - subLineOffset, the pairs are 6, 12, 18, 24 and 30. The top line goes
// up as soon as a new line begins to enter, and the offset makes up the difference.
TEST_F(Scrolling, DownHeldMovesSixPixelsPerFrame) {
    useLongPage(100);
    headless::keyDown(0, Key::Down);
    record(1, 5);
    runUntil(6);
    const std::vector<std::pair<int, int>> expected = {{1, 6}, {2, 12}, {2, 6}, {3, 12}, {3, 6}};
    EXPECT_EQ(recorded, expected);
}

// The start is 12 * 66 - 6 = 786 pixels. One step gives 12 * 67 - 12 = 792, and there the view
// rests with the offset still at 12.
TEST_F(Scrolling, DownStopsAtTheLastTopLine) {
    useLongPage(100);
    scrollState.scrollTop = 66; // maxTop - 1
    scrollState.subLineOffset = 6;
    headless::keyDown(0, Key::Down);
    record(1, 3);
    runUntil(4);
    const std::vector<std::pair<int, int>> expected = {{67, 12}, {67, 12}, {67, 12}};
    EXPECT_EQ(recorded, expected);
}

// Upwards the offset cycles through 0 and 6 instead of 12 and 6: 18 pixels at the start, then 12,
// 6, 0, and 0 again at the top.
TEST_F(Scrolling, UpHeldCyclesBackToTheTop) {
    useLongPage(100);
    scrollState.scrollTop = 2;
    scrollState.subLineOffset = 6;
    headless::keyDown(0, Key::Up);
    record(1, 4);
    runUntil(5);
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {1, 6}, {0, 0}, {0, 0}};
    EXPECT_EQ(recorded, expected);
}

TEST_F(Scrolling, WheelAndPageKeys) {
    struct Step {
        const char* what;
        int start;
        std::function<void()> input;
        int expected;
    };
    // A wheel notch is four lines and a page is 33, both held within 0 to 67: 10 + 3 * 4 = 22,
    // while 57 + 33 = 90 becomes 67.
    const Step steps[] = {
        {"three notches towards the user", 10, [] { headless::wheel(1, -3); }, 22},
        {"two notches away", 10, [] { headless::wheel(1, 2); }, 2},
        {"away past the top", 3, [] { headless::wheel(1, 2); }, 0},
        {"Page Down near the end", 57, [] { headless::keyTap(1, Key::PageDown); }, 67},
        {"Page Up near the top", 20, [] { headless::keyTap(1, Key::PageUp); }, 0},
        {"Page Down", 0, [] { headless::keyTap(1, Key::PageDown); }, 33},
        {"End", 5, [] { headless::keyTap(1, Key::End); }, 67},
        {"Home", 40, [] { headless::keyTap(1, Key::Home); }, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The framework runs SetUp once per test, so the loop restarts the program by hand. The
        // page and start line must be set after that.
        TearDown();
        SetUp();
        useLongPage(100);
        scrollState.scrollTop = s.start;
        s.input();
        runUntil(4);
        EXPECT_EQ(scrollState.scrollTop, s.expected);
        EXPECT_EQ(scrollState.subLineOffset, 0);
    }
}

TEST_F(Scrolling, DraggingTheThumbSetsWholeLines) {
    struct Case {
        int skin;
        int x, y;
        int expected;
    };
    // Row 201 gives the first line and 552 the last; 589 lies beyond and is held at 67. Row 376,
    // about halfway, gives 34. Skin 2 has its bar further right, hence x 786.
    for (Case c : {Case{1, 783, 552, 67}, Case{1, 783, 589, 67}, Case{1, 783, 201, 0}, Case{1, 783, 376, 34},
                   Case{2, 786, 376, 34}}) {
        SCOPED_TRACE(c.y);
        TearDown();
        SetUp();
        chooseSkin(c.skin);
        useLongPage(100);
        headless::mouseMove(1, c.x, 300);
        headless::leftDown(1);
        headless::mouseMove(4, c.x, c.y);
        int look = 0;
        at(7, [&](const uint32_t*) { look = static_cast<int>(mouseState.pointerLook); });
        runUntil(8);
        EXPECT_EQ(scrollState.scrollTop, c.expected);
        EXPECT_EQ(scrollState.dragging, 1);
        EXPECT_EQ(look, 1) << "a drag shows the normal pointer";
    }
}

TEST_F(Scrolling, DragFollowsThePointerAnywhereUntilRelease) {
    useLongPage(100);
    headless::mouseMove(1, 783, 300);
    headless::leftDown(1);
    headless::mouseMove(4, 100, 552); // far left of the bar, still dragging
    // -1 is no valid top line, so the check below also fails if the callback never ran.
    int topWhileFar = -1;
    at(6, [&](const uint32_t*) { topWhileFar = scrollState.scrollTop; });
    headless::leftUp(8);
    int glowAfter = -1;
    at(12, [&](const uint32_t*) { glowAfter = scrollState.thumbGlow; });
    runUntil(13);
    EXPECT_EQ(topWhileFar, 67);
    EXPECT_EQ(scrollState.dragging, 0);
    EXPECT_LT(glowAfter, 40);
}

TEST_F(Scrolling, GlowRisesOverTheBarAndTheBarZoneMovesWithTheSkin) {
    struct Case {
        int skin, x;
        bool over;
    };
    for (Case c : {Case{1, 776, true}, Case{1, 775, false}, Case{2, 780, false}, Case{2, 781, true}}) {
        SCOPED_TRACE(c.x);
        TearDown();
        SetUp();
        chooseSkin(c.skin);
        useLongPage(100);
        headless::mouseMove(0, c.x, 300);
        runUntil(5);
        EXPECT_EQ(scrollState.thumbGlow, c.over ? 25 : 0); // five frames of +5
    }
}

// The last top line is 33 - 33 = 0, so the drag has nowhere to go, yet the glow still rises.
TEST_F(Scrolling, ExactlyThirtyThreeLinesDrawNoThumbButTheBarReacts) {
    useLongPage(33);
    headless::mouseMove(0, 783, 300);
    headless::leftDown(1);
    headless::mouseMove(3, 783, 552);
    runUntil(6);
    EXPECT_EQ(scrollState.scrollTop, 0);
    EXPECT_GT(scrollState.thumbGlow, 0);
}

// useLongPage sets the offset to 0, but frame 0 already presents 5, so the frame itself puts it
// there. Arrow, End and wheel then change nothing.
TEST_F(Scrolling, ShortPageIgnoresScrollingAndKeepsTheFivePixelOffset) {
    useLongPage(31);
    std::vector<int> offsets;
    for (int f = 0; f <= 2; ++f)
        at(f, [&](const uint32_t*) { offsets.push_back(scrollState.subLineOffset); });
    headless::keyDown(0, Key::Down);
    headless::keyTap(1, Key::End);
    headless::wheel(1, -2);
    runUntil(3);
    EXPECT_EQ(offsets, (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(scrollState.scrollTop, 0);
}

TEST_F(Scrolling, ThumbTravelsFromRow195ToRow556) {
    struct Case {
        int top;
        int row;
    };
    for (Case c : {Case{0, 195}, Case{67, 556}}) {
        TearDown();
        SetUp();
        useLongPage(100);
        scrollState.scrollTop = c.top;
        uint32_t above = 0, first = 0, before = 0;
        at(0, [&](const uint32_t* p) {
            above = pixel(p, 783, c.row - 1);
            first = pixel(p, 783, c.row);
        });
        runUntil(1);
        // Redraw the same frame without the thumb to compare.
        drawViewerFrame();
        // The mask drops the top byte so that only colour is compared. The thumb's first row must
        // differ from the plain frame and the row above must match it, which fixes the exact start
        // row.
        before = screenBuffer.at(783, c.row) & 0xFFFFFF;
        EXPECT_NE(first, before) << c.top;
        EXPECT_EQ(above, screenBuffer.at(783, c.row - 1) & 0xFFFFFF) << c.top;
    }
}

} // namespace
