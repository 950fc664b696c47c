// Clicks on menu entries and side buttons through real frames: transitions, latch, selections.
#include "program/whole_program.h"

#include "chrome/menu.h"

namespace {

// The blinds are 75 closing steps and then 75 opening steps. Each step is a presented frame, so
// frame numbers after a page change have to add all 150.
constexpr int TransitionFrames = 150;

// Centre of menu row k (1..5) of column 0 (left) or 1 (right).
int rowX(int column) { return column == 0 ? 260 : 520; }
// Rows are 12 pixels apart: row 2 gives 60 + 12 + 6 = 78, the middle of its band 73..83.
int rowY(int k) { return 60 + 12 * (k - 1) + 6; }

using MenuClicks = ViewerTest;

// The click at frame 5 puts the closing steps at frames 6 to 80, the opening steps at 81 to 155
// and the new page at 156.
TEST_F(MenuClicks, EntryOfAnotherPageRunsBothBlindsAndShowsItAtTheTop) {
    scrollState.scrollTop = 0;
    clickAt(5, rowX(0), rowY(2)); // articles menu, left row 2: page 13
    bool closingShowsCombs = false, openingCoversPanel = false;
    // A rule row of page 11 lit at both panel edges and next to them, in the frame before the blind.
    int ruleRow = -1;
    // The comb can only be told from the page where the page itself is not black, so a row lit at
    // all four sampled columns is searched for first. ruleRow stays -1 if there is none, which the
    // next callback tests before it reads a pixel.
    at(5, [&](const uint32_t* p) {
        for (int y = 193; y < 569 && ruleRow < 0; ++y)
            if (pixel(p, 20, y) && pixel(p, 22, y) && pixel(p, 767, y) && pixel(p, 765, y)) ruleRow = y;
    });
    at(6, [&](const uint32_t* p) { // first closing step: only columns 20 and 767 turn black
        closingShowsCombs = ruleRow >= 0 && pixel(p, 20, ruleRow) == 0 && pixel(p, 767, ruleRow) == 0 &&
                            pixel(p, 22, ruleRow) != 0 && pixel(p, 765, ruleRow) != 0;
    });
    at(6 + 75, [&](const uint32_t* p) { // first opening step paints every panel column
        bool all = true;
        for (int y = 192; y <= 569; ++y)
            for (int x = 20; x <= 767; ++x)
                all = all && pixel(p, x, y) == 0;
        openingCoversPanel = all;
    });
    int frameAfter = -1;
    // frameAfter holds a line count, not a frame number; it identifies the page that is prepared
    // once the blinds are over.
    at(6 + TransitionFrames, [&](const uint32_t*) { frameAfter = preparedPage.lineCount; });
    runUntil(6 + TransitionFrames + 3);
    ASSERT_GE(ruleRow, 0) << "page 11 has no rule across the panel";
    EXPECT_TRUE(closingShowsCombs);
    EXPECT_TRUE(openingCoversPanel);
    EXPECT_EQ(frameAfter, pageLineCount(13));
    EXPECT_EQ(issueContent.menuEntries[13].selected, 1);
    EXPECT_EQ(issueContent.menuEntries[11].selected, 0);
    EXPECT_EQ(scrollState.scrollTop, 0);
}

TEST_F(MenuClicks, ClicksThatChangeNothingStillConsumeThePress) {
    struct Case {
        const char* what;
        int x, y;
    };
    const Case cases[] = {
        {"the entry being viewed", rowX(0), rowY(1)}, // page 11, red
        {"a disabled row", rowX(1), rowY(2)},         // page 18, disabled in this issue
        {"the selected ARTICLES button", 70, 100},
        {"empty background", 400, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh fixture, so neither the latch nor a selection carries over
        // from the case before.
        TearDown();
        SetUp();
        headless::mouseMove(3, c.x, c.y);
        headless::leftDown(3);
        int latchDuringHold = -1;
        // Frame 6 lies between the press at 3 and the release at 8, so the latch must still be set
        // here and be clear by the end.
        at(6, [&](const uint32_t*) { latchDuringHold = mouseState.clickLatch; });
        headless::leftUp(8);
        runUntil(12);
        EXPECT_EQ(headless::framesShown(), 13) << "no transition ran";
        EXPECT_EQ(latchDuringHold, 1);
        EXPECT_EQ(mouseState.clickLatch, 0);
        EXPECT_EQ(issueContent.menuEntries[11].selected, 1);
        EXPECT_EQ(preparedPage.lineCount, pageLineCount(11));
        EXPECT_EQ(buttonState.menuMode, MenuMode::Articles);
    }
}

TEST_F(MenuClicks, ModeSwitchOverlapsTheLastRowOfTheRightColumn) {
    buttonState.menuMode = MenuMode::Charts; // charts menu: right row 4 is page 9
    struct Case {
        int y;
        bool opensPage9;
    };
    // Right row 4's band is rows 97..107. At 105 and 107 one click both opens page 9 and switches
    // the mode; at 109 it only switches the mode.
    for (Case c : {Case{105, true}, Case{107, true}, Case{109, false}}) {
        SCOPED_TRACE(c.y);
        TearDown();
        SetUp();
        // This has to follow SetUp, which starts the viewer in Articles mode.
        buttonState.menuMode = MenuMode::Charts;
        clickAt(2, 520, c.y);
        runUntil(c.opensPage9 ? 160 : 10);
        EXPECT_EQ(buttonState.menuMode, MenuMode::Articles);
        EXPECT_EQ(issueContent.menuEntries[9].selected, c.opensPage9 ? 1 : 0);
        EXPECT_EQ(preparedPage.lineCount, pageLineCount(c.opensPage9 ? 9 : 11));
        EXPECT_EQ(issueContent.menuEntries[11].selected, c.opensPage9 ? 0 : 1);
    }
}

TEST_F(MenuClicks, RulesAndHelpClearTheRedMarkAndTheViewedEntryOpensAgain) {
    clickAt(2, 700, 75); // RULES (Grunge rectangle 672, 65, 88, 19)
    // The click at frame 2 starts the blinds at frame 3, so frame 153 is the first one after them.
    int afterRules = 3 + TransitionFrames;
    bool noneSelected = false;
    at(afterRules + 2, [&](const uint32_t*) {
        noneSelected = true;
        for (int k = 1; k <= 20; ++k)
            noneSelected = noneSelected && issueContent.menuEntries[k].selected == 0;
    });
    // Clicking page 11 while it is marked as viewed does nothing, so this click opens it only
    // because RULES cleared the mark.
    clickAt(afterRules + 4, rowX(0), rowY(1)); // the editorial again
    runUntil(afterRules + 5 + TransitionFrames + 2);
    EXPECT_TRUE(noneSelected);
    EXPECT_EQ(issueContent.menuEntries[11].selected, 1);
    EXPECT_EQ(buttonState.buttons[ButtonRules].selected, 0);
    EXPECT_EQ(preparedPage.lineCount, pageLineCount(11));
    EXPECT_EQ(headless::framesShown(), afterRules + 5 + TransitionFrames + 3);
}

// The press lands on empty page and is held until frame 16, so the controls passed on the way must
// neither act nor glow. Starting glowOverQuit at -1 makes the test fail if its callback does not
// run.
TEST_F(MenuClicks, HoldingAndSlidingOverControlsTriggersNothing) {
    headless::mouseMove(2, 400, 400);
    headless::leftDown(2);
    headless::mouseMove(5, 700, 75);          // over RULES
    headless::mouseMove(8, rowX(0), rowY(2)); // over a menu row
    headless::mouseMove(11, 60, 50);          // over QUIT
    int glowOverQuit = -1;
    at(14, [&](const uint32_t*) { glowOverQuit = buttonState.buttons[ButtonQuit].hoverGlow; });
    headless::leftUp(16);
    runUntil(18);
    EXPECT_EQ(headless::framesShown(), 19);
    EXPECT_EQ(glowOverQuit, 0);
    EXPECT_EQ(buttonState.quitRequested, 0);
    EXPECT_EQ(buttonState.buttons[ButtonRules].selected, 0);
}

TEST_F(MenuClicks, QuitStillDrawsAndPresentsItsFrame) {
    clickAt(2, 60, 50); // QUIT
    bool quitShownSelected = false;
    at(3, [&](const uint32_t*) { quitShownSelected = buttonState.buttons[ButtonQuit].selected == 1; });
    // The loop is run without a frame limit because the click on QUIT must end it by itself, with
    // frame 3 as the last of four.
    runViewerLoop();
    EXPECT_TRUE(quitShownSelected);
    EXPECT_EQ(headless::framesShown(), 4);
}

// Charts pages run on from the left column's five rows, so right row 4 is 5 + 4 = 9. Articles
// pages start at 11 but skip 12: left row 2 is 13, row 5 is 16, and the right column goes on at
// 17.
TEST(MenuRows, PagesOfBothModes) {
    EXPECT_EQ(menuRowPage(MenuMode::Charts, 0, 1), 1);
    EXPECT_EQ(menuRowPage(MenuMode::Charts, 1, 4), 9);
    EXPECT_EQ(menuRowPage(MenuMode::Articles, 0, 2), 13);
    EXPECT_EQ(menuRowPage(MenuMode::Articles, 0, 5), 16);
    EXPECT_EQ(menuRowPage(MenuMode::Articles, 1, 1), 17);
}

} // namespace
