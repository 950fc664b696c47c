// Presenting changed rows: only they are converted and sent, rows of frames not shown are sent
// later, and a change the drawing did not report is caught by the check.
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using Bands = std::vector<std::pair<int, int>>;

// The sent bands end one past their last row, while RowSet::add takes both ends as included:
// reported rows 10 to 11 come back as {10, 12}.
Bands sent() {
    Bands out;
    for (const platform::RowBand& b : headless::lastBands())
        out.emplace_back(b.first, b.last);
    return out;
}

RowSet rowsOf(std::initializer_list<std::pair<int, int>> ranges) {
    RowSet s;
    for (auto [first, last] : ranges)
        s.add(first, last);
    return s;
}

class ChangedRows : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::reset();
        // Turns on the comparison that fills missedRows and firstMissedRow. It is a global
        // setting, so TearDown switches it off again.
        displayState.checkChanges = true;
        ASSERT_EQ(displayOpen("changed rows", ScreenWidth, ScreenHeight), 1);
        clearScreen();
    }
    void TearDown() override {
        displayState.checkChanges = false;
        displayClose();
    }
};

TEST_F(ChangedRows, TheFirstFrameIsSentWholeThenOnlyTheReportedRows) {
    // Just two rows are reported, yet the whole screen must go out.
    ASSERT_EQ(displayPresentChanged(screenBuffer.pixels, rowsOf({{5, 6}})), 1);
    EXPECT_EQ(sent(), (Bands{{0, ScreenHeight}})) << "a new surface holds nothing yet";

    screenBuffer.at(3, 10) = 0x123456;
    screenBuffer.at(3, 11) = 0x123456;
    screenBuffer.at(700, 599) = 0x654321;
    // Two separate ranges must stay two bands; joining them would send the unchanged rows in
    // between.
    ASSERT_EQ(displayPresentChanged(screenBuffer.pixels, rowsOf({{10, 11}, {599, 599}})), 1);
    EXPECT_EQ(sent(), (Bands{{10, 12}, {599, 600}}));
    EXPECT_EQ(headless::lastFrame()[10 * ScreenWidth + 3], 0x123456u);
    EXPECT_EQ(headless::lastFrame()[599 * ScreenWidth + 700], 0x654321u);

    // Nothing changed: nothing is sent, but the frame still counts.
    const int before = headless::framesShown();
    ASSERT_EQ(displayPresentChanged(screenBuffer.pixels, RowSet{}), 1);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(headless::framesShown(), before + 1);
    EXPECT_EQ(displayState.missedRows, 0);
}

TEST_F(ChangedRows, RowsChangedWhileInactiveAreSentWhenActiveAgain) {
    // Uses up the first, whole frame, so the bands checked later come from reported rows alone.
    displayPresent(screenBuffer.pixels);
    const int shown = headless::framesShown();
    headless::activate(shown, false);
    headless::activate(shown + 1, true);
    screenBuffer.at(0, 40) = 0xFFFFFF;
    // Row 40 is reported just this once, in a frame that isn't shown. It can appear in the next
    // frame's bands only if the display remembers it.
    displayPresentChanged(screenBuffer.pixels, rowsOf({{40, 40}})); // inactive: not shown
    screenBuffer.at(0, 90) = 0xFFFFFF;
    displayPresentChanged(screenBuffer.pixels, rowsOf({{90, 91}}));
    EXPECT_EQ(sent(), (Bands{{40, 41}, {90, 92}}));
    EXPECT_EQ(headless::lastFrame()[40 * ScreenWidth], 0xFFFFFFu);
    EXPECT_EQ(displayState.missedRows, 0);
}

TEST_F(ChangedRows, AChangeLeftOutOfTheReportIsCaught) {
    // The surface must already hold a full frame, otherwise the next one would be sent whole and
    // hide the missing report.
    displayPresent(screenBuffer.pixels);
    screenBuffer.at(400, 300) = 0x00FF00; // drawn, but only row 299 reported
    displayPresentChanged(screenBuffer.pixels, rowsOf({{299, 299}}));
    EXPECT_EQ(displayState.missedRows, 1);
    EXPECT_EQ(displayState.firstMissedRow, 300);
    EXPECT_NE(headless::lastFrame()[300 * ScreenWidth + 400], 0x00FF00u) << "an unreported row is not sent";
}

TEST_F(ChangedRows, WholeFramePresentsSendEveryRow) {
    displayPresent(screenBuffer.pixels);
    // Nothing changed since the first call, yet every row goes out again, unlike a present with an
    // empty row set.
    displayPresent(screenBuffer.pixels);
    EXPECT_EQ(sent(), (Bands{{0, ScreenHeight}}));
    // A finisher that does nothing, since only the rows sent matter here.
    RowFinisher none = [](uint32_t*, int) {};
    displayPresentFinishing(screenBuffer.pixels, none);
    EXPECT_EQ(sent(), (Bands{{0, ScreenHeight}}));
}

// The primitives leave rows outside drawnRows as they are.
TEST(DrawnRows, PrimitivesAndTheBackgroundCopyKeepToTheDrawnRows) {
    clearScreen();
    // Narrowed after the clearing, to rows 20 and 21. The blend spans rows 18 to 24 and the first
    // fill is on row 19, so both reach outside the set.
    drawnRows.clear();
    drawnRows.add(20, 21);
    blendRect(10, 18, 5, 6, 125, 255, 255, 255);
    fillRowSpan(19, 0, 799, 0xFFFFFF);
    fillRowSpan(21, 0, 799, 0xABCDEF);
    // Copied before the set is widened again, so the loop can still check which rows it held.
    const RowSet drawn = drawnRows;
    // drawnRows is global: left narrow, it would make drawing in later tests skip rows.
    drawnRows.addAll();
    for (int y = 17; y <= 25; ++y) {
        SCOPED_TRACE(y);
        // Row 21 was blended and then filled over, while row 20 keeps the blend of white on black,
        // 255 * 125 / 256 = 124, or 0x7C.
        if (y == 21)
            EXPECT_EQ(screenBuffer.at(12, y), 0xABCDEFu);
        else if (y == 20)
            EXPECT_EQ(screenBuffer.at(12, y), 0x7C7C7Cu);
        else
            EXPECT_EQ(screenBuffer.at(12, y), 0u);
        EXPECT_EQ(drawn.has(y), y == 20 || y == 21);
    }
}

} // namespace
