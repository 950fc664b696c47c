// Presenting with a row finisher: every row is finished before it is converted, shown or not.
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> finishedRows;

// Records the row and marks one pixel of it.
void markRow(uint32_t* row, int y) {
    finishedRows.push_back(y);
    row[y % ScreenWidth] = 0x00ABCDEF;
}

TEST(PresentFinishing, RowsAreFinishedInOrderAndShownAsFinished) {
    headless::reset();
    ASSERT_EQ(displayOpen("finishing", ScreenWidth, ScreenHeight), 1);
    for (int i = 0; i < ScreenPixels; ++i)
        screenBuffer.pixels[i] = uint32_t(i) & 0xFFFFFF;
    finishedRows.clear();
    EXPECT_EQ(displayPresentFinishing(screenBuffer.pixels, markRow), 1);
    ASSERT_EQ(finishedRows.size(), size_t(ScreenHeight));
    for (int y = 0; y < ScreenHeight; ++y)
        EXPECT_EQ(finishedRows[size_t(y)], y);
    const std::vector<uint32_t>& shown = headless::lastFrame();
    ASSERT_EQ(shown.size(), size_t(ScreenPixels));
    for (int y = 0; y < ScreenHeight; ++y) {
        EXPECT_EQ(screenBuffer.at(y % ScreenWidth, y), 0x00ABCDEFu);
        ASSERT_EQ(shown[size_t(y * ScreenWidth + y % ScreenWidth)], 0x00ABCDEFu) << y;
        ASSERT_EQ(shown[size_t(y * ScreenWidth + (y + 1) % ScreenWidth)],
                  screenBuffer.at((y + 1) % ScreenWidth, y));
    }
    displayClose();
}

// An inactive window shows nothing, yet the frame buffer is finished as a full present would leave it.
TEST(PresentFinishing, InactiveWindowStillFinishesEveryRow) {
    headless::reset();
    ASSERT_EQ(displayOpen("finishing", ScreenWidth, ScreenHeight), 1);
    headless::activate(0, false);
    clearScreen();
    finishedRows.clear();
    EXPECT_EQ(displayPresentFinishing(screenBuffer.pixels, markRow), 1);
    EXPECT_EQ(headless::framesShown(), 0);
    EXPECT_EQ(finishedRows.size(), size_t(ScreenHeight));
    EXPECT_EQ(screenBuffer.at(599 % ScreenWidth, 599), 0x00ABCDEFu);
    displayClose();
}

} // namespace
