// Start-up and the viewer frame together: page 11's text appears, glyph for glyph, in the first frame.
#include "app/app.h"
#include "content/prepared_page.h"
#include "display/frame_buffer.h"
#include "display/skins.h"
#include "viewer/font_sheet.h"
#include "viewer/scroll_state.h"
#include "viewer/viewer_clock.h"

#include <gtest/gtest.h>

namespace {

// Builds the program's tables and the skin background, draws one viewer frame, and compares each
// eligible character cell pixel by pixel with the colour looked up through the font sheet. The
// tables must come first, because the page, sheet and colours checked here are read from them.
TEST(ViewerFrame, StartUpDrawsPageElevenWithTheSheetAndColours) {
    buildProgramTables();
    renderSkinBackgrounds(0, 0, ScreenWidth - 1, ScreenHeight - 1, 0, 0);
    ASSERT_EQ(scrollState.scrollTop, 0);
    ASSERT_EQ(scrollState.subLineOffset, 0);
    drawViewerFrame();
    int cells = 0;
    // Slot 2 starts at row 199 and slot 30 ends at 546, so no cell is cut by the clipping band.
    for (int slot = 2; slot <= 30 && slot < preparedPage.lineCount; ++slot) {
        if (preparedPage.ruleFlags[slot] != "0") continue;
        for (int column = 1; column < 81; ++column) {
            const int code = preparedPage.characters[slot][column];
            const int style = preparedPage.glyphStyles[slot][column];
            const int colour = preparedPage.colourVariants[slot][column];
            if (code <= 32 || (style != 1 && style != 2) || colour < 1 || colour > 31) continue;
            for (int r = 0; r < 12; ++r)
                for (int c = 0; c < 9; ++c) {
                    const uint32_t expected =
                        fontTables.TextColourTable[fontTables.FontSheet[glyphPixelIndex(style, code, r, c)]]
                                                  [colour];
                    ASSERT_EQ(screenBuffer.at(23 + 9 * column + c, 175 + 12 * slot + r), expected)
                        << "line " << slot << " column " << column;
                }
            ++cells;
        }
    }
    // Without this, a page with no eligible characters would pass unchecked.
    EXPECT_GT(cells, 40);
}

} // namespace
