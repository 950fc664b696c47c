// Pointer, status scroller, skin keys, button glows and the music buttons through real frames.
#include "program/whole_program.h"

#include "chrome/status_scroller.h"
#include "display/skins.h"
#include "music/module_player.h"
#include "music/music.h"

namespace {

using platform::Key;
using Chrome = ViewerTest;

TEST_F(Chrome, PointerPositionIsClampedToTheFrame) {
    struct Case {
        int x, y, cx, cy;
    };
    const Case cases[] = {{0, 0, 1, 1}, {799, 599, 789, 589}, {400, 300, 400, 300}, {65535, 2, 789, 2}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        headless::mouseMove(0, c.x, c.y);
        runUntil(1);
        EXPECT_EQ(mouseState.x, c.cx) << c.x;
        EXPECT_EQ(mouseState.y, c.cy) << c.y;
    }
}

TEST_F(Chrome, PointerDraws81CellsWithItsTipOnTheMouse) {
    headless::mouseMove(0, 400, 400);
    std::vector<uint32_t> withPointer;
    at(2, [&](const uint32_t* p) { withPointer.assign(p, p + 800 * 600); });
    runUntil(2);
    // The same frame without the pointer: redraw the chrome at the same state, no pointer.
    int differing = 0;
    int opaqueCells = 0;
    for (int i = 0; i < 121; ++i)
        opaqueCells += pointerPicture.normalSet[i] != 0;
    EXPECT_EQ(opaqueCells, 81);
    EXPECT_EQ(withPointer[400 * 800 + 400] & 0xFFFFFF, 0x111133u); // outline at the tip
    // Row 7, column 2 is the notch between tail and head.
    EXPECT_EQ(pointerPicture.normalSet[7 * 11 + 2], 0u);
    for (int row = 0; row < 11; ++row)
        for (int col = 0; col < 11; ++col)
            if (pointerPicture.normalSet[row * 11 + col])
                differing += (withPointer[(400 + row) * 800 + 400 + col] & 0xFFFFFF) ==
                             pointerPicture.normalSet[row * 11 + col];
    EXPECT_EQ(differing, 81);
}

// The arrow with its tip on the first row or column, or hanging over the far edges: the cells inside
// the frame are drawn, nothing else changes (in particular no cell wraps into the next row).
TEST_F(Chrome, PointerIsClippedAtEveryEdgeOfTheFrame) {
    struct Case {
        int x, y;
    };
    const Case cases[] = {{0, 300}, {300, 0}, {0, 0}, {-4, -6}, {795, 300}, {300, 596}, {797, 598}, {1, 1}};
    constexpr uint32_t Backdrop = 0x123456;
    for (const Case& c : cases) {
        for (uint32_t& p : screenBuffer.pixels)
            p = Backdrop;
        mouseState.pointerLook = PointerLook::Normal;
        drawPointer(c.x, c.y);
        int drawn = 0, expectedDrawn = 0, strays = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const int row = y - c.y, col = x - c.x;
                const bool inArrow = row >= 0 && row < 11 && col >= 0 && col < 11;
                const uint32_t want = inArrow && pointerPicture.normalSet[row * 11 + col]
                                          ? pointerPicture.normalSet[row * 11 + col]
                                          : Backdrop;
                if (want != Backdrop) ++expectedDrawn;
                if (screenBuffer.at(x, y) != want)
                    ++strays;
                else if (want != Backdrop)
                    ++drawn;
            }
        EXPECT_EQ(strays, 0) << c.x << "," << c.y;
        EXPECT_EQ(drawn, expectedDrawn) << c.x << "," << c.y;
        EXPECT_GT(drawn, 0) << c.x << "," << c.y;
    }
    // The tip itself (the outline colour) on the first column and the first row.
    for (uint32_t& p : screenBuffer.pixels)
        p = Backdrop;
    drawPointer(0, 0);
    EXPECT_EQ(screenBuffer.at(0, 0), 0x111133u);
}

TEST_F(Chrome, PointerTakesTheHoverLookOverControlsThatReact) {
    struct Case {
        const char* what;
        int x, y;
        int look;
    };
    const Case cases[] = {
        {"an unselected button", 60, 50, 2}, // QUIT
        {"a selected button", 60, 100, 1},   // ARTICLES
        {"a disabled menu row", 520, 78, 2}, // articles menu, right row 2
        {"the page", 400, 400, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        headless::mouseMove(0, c.x, c.y);
        int look = 0;
        at(2, [&](const uint32_t*) { look = static_cast<int>(mouseState.pointerLook); });
        runUntil(3);
        EXPECT_EQ(look, c.look);
    }
}

TEST_F(Chrome, HoverGlowClimbsBySevenAndSettlesAt122) {
    headless::mouseMove(0, 60, 50); // QUIT
    // The glow after each frame; each frame first lowers it by 3 and draws that, then raises it by 10.
    std::vector<int> glow;
    for (int f = 1; f <= 30; ++f)
        at(f, [&](const uint32_t*) { glow.push_back(buttonState.buttons[ButtonQuit].hoverGlow); });
    headless::mouseMove(31, 400, 400);
    runUntil(36);
    EXPECT_EQ(glow[0], 10);
    EXPECT_EQ(glow[1], 17);      // drawn with 7
    EXPECT_EQ(glow[2], 24);      // drawn with 14
    EXPECT_EQ(glow.back(), 125); // drawn with 122 from here on
    EXPECT_EQ(buttonState.buttons[ButtonQuit].hoverGlow, 125 - 3 * 5);
}

TEST_F(Chrome, SkinKeysSwitchBackgroundRectanglesAndColoursAtOnce) {
    headless::keyTap(3, Key::F2);
    uint32_t grungeHighlight = 0, carbonHighlight = 0;
    at(2, [&](const uint32_t* p) { grungeHighlight = pixel(p, 36, 91); }); // ARTICLES, Grunge rectangle
    at(5, [&](const uint32_t* p) { carbonHighlight = pixel(p, 26, 98); }); // ARTICLES, Carbon rectangle
    int skinAt5 = 0;
    at(5, [&](const uint32_t*) { skinAt5 = skinState.currentSkin; });
    headless::keyTap(7, Key::F1);
    headless::keyTap(7, Key::F2); // both since the last frame: F2 wins
    runUntil(10);
    EXPECT_EQ(skinAt5, 2);
    EXPECT_EQ(skinState.currentSkin, 2);
    EXPECT_NE(grungeHighlight, carbonHighlight);
    EXPECT_EQ(buttonState.buttons[ButtonArticles].selected, 1);
}

TEST_F(Chrome, StatusScrollerFirstCharacterReachesTheRightEdgeAfter82Frames) {
    int position = 0;
    double offset = -1;
    at(81, [&](const uint32_t*) { // 82 scroller frames have run: 0..81
        position = statusScroller.characterPosition;
        offset = statusScroller.pixelOffset;
    });
    runUntil(82);
    EXPECT_EQ(position, 10);
    EXPECT_EQ(offset, 1.0);
}

TEST_F(Chrome, StatusScrollerWrapsAfterItsLastCharacter) {
    const int length = static_cast<int>(issueContent.statusTexts[1].size());
    statusScroller.characterPosition = length;
    statusScroller.pixelOffset = 9.0;
    runUntil(0);
    EXPECT_EQ(statusScroller.characterPosition, 1);
    EXPECT_EQ(statusScroller.pixelOffset, 1.0);
}

TEST_F(Chrome, TuneSwitchRestartsTheTextKeepingTheOffset) {
    statusScroller.characterPosition = 40;
    statusScroller.pixelOffset = 4.0;
    clickAt(0, 690, 140); // MUSIC 3 (665, 132, 57, 19)
    int text = 0, position = 0;
    double offset = 0;
    at(1, [&](const uint32_t*) {
        text = statusScroller.textIndex;
        position = statusScroller.characterPosition;
        offset = statusScroller.pixelOffset;
    });
    runUntil(2);
    EXPECT_EQ(text, 3);
    EXPECT_EQ(position, 1); // drawn from its first character, then moved one pixel
    EXPECT_EQ(offset, 4.0 + 2.0);
    EXPECT_EQ(buttonState.buttons[ButtonMusic1 + 2].selected, 1);
    EXPECT_EQ(buttonState.buttons[ButtonMusic1].selected, 0);
}

TEST_F(Chrome, MuteThenAnotherTuneReleasesMute) {
    clickAt(0, 700, 50); // MUTE (672, 40, 88, 19)
    int mutedAt3 = 0;
    at(3, [&](const uint32_t*) { mutedAt3 = buttonState.buttons[ButtonMute].selected; });
    clickAt(4, 100, 140); // MUSIC 2 (73, 132, 57, 19)
    runUntil(7);
    EXPECT_EQ(mutedAt3, 1);
    EXPECT_EQ(buttonState.buttons[ButtonMute].selected, 0);
    EXPECT_EQ(buttonState.buttons[ButtonMusic1 + 1].selected, 1);
    EXPECT_TRUE(modulePlayer.isPlaying());
}

TEST_F(Chrome, ClickOnTheSelectedTuneWhileMutedKeepsTheMusicMuted) {
    clickAt(0, 700, 50); // MUTE
    clickAt(4, 30, 140); // MUSIC 1, already selected
    runUntil(7);
    EXPECT_EQ(buttonState.buttons[ButtonMute].selected, 1);
    EXPECT_FALSE(modulePlayer.isPlaying());
}

TEST_F(Chrome, MuteOnAndOffToggleWithTwoClicks) {
    clickAt(0, 700, 50);
    clickAt(4, 700, 50);
    runUntil(7);
    EXPECT_EQ(buttonState.buttons[ButtonMute].selected, 0);
    EXPECT_TRUE(modulePlayer.isPlaying());
}

} // namespace
