// Page rules and text: drawer choice, rule colours and spans, clipping bands, short pages, primitives.
#include "viewer/page_text.h"

#include "app/app.h"
#include "content/prepared_page.h"
#include "display/frame_buffer.h"
#include "display/skins.h"
#include "viewer/font_sheet.h"
#include "viewer/scroll_state.h"
#include "viewer/viewer_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Draws rules and glyphs into the global screenBuffer and reads single pixels back. The tests fill
// the screen with one known colour, set lines of the global preparedPage, move scrollState or
// change the skin, then call the page drawers or the single-rule and single-glyph functions. A
// pixel that still holds Marker was not written, which tells it from one painted black. Page,
// scroll position, skin and clock are shared globals, so the fixture resets them before each test;
// loops over cases refill the screen themselves.
constexpr uint32_t Marker = 0x123456;

class PageText : public ::testing::Test {
  protected:
    // Leaves a page that draws nothing yet, because code 0 has no glyph. Style 1 and colour
    // variant 1 are both in the accepted ranges, so a test only has to set a character code to get
    // ink.
    void SetUp() override {
        initFontSheet();
        std::memset(preparedPage.characters, 0, sizeof preparedPage.characters);
        std::memset(preparedPage.colourVariants, 1, sizeof preparedPage.colourVariants);
        std::memset(preparedPage.glyphStyles, 1, sizeof preparedPage.glyphStyles);
        std::memset(preparedPage.ruleStyles, 0, sizeof preparedPage.ruleStyles);
        for (auto& flag : preparedPage.ruleFlags)
            flag = "0";
        preparedPage.lineCount = 40;
        scrollState = ScrollState{};
        chooseSkin(SkinGrunge);
        viewerClock.viewerPhase = 0.0;
        fill(Marker);
    }
    static void fill(uint32_t colour) {
        for (uint32_t& p : screenBuffer.pixels)
            p = colour;
    }
    // Fills columns 1 to 80 and leaves column 0 alone, so x 23 to 31 shows a rule without glyphs.
    // Glyph style and colour variant keep their values from SetUp.
    static void setLine(int line, uint8_t code, const char* flag, int ruleStyle = 0) {
        for (int c = 1; c < 81; ++c)
            preparedPage.characters[line][c] = code;
        preparedPage.ruleFlags[line] = flag;
        preparedPage.ruleStyles[line] = uint8_t(ruleStyle);
    }
    static uint32_t px(int x, int y) { return screenBuffer.at(x, y); }
    // White in variant 1 is the full-ink palette entry 6.
    static constexpr uint32_t Ink = 0xFCFEFC;
};

// Slot i's cell top is 175 + subLineOffset + 12 i; column j's left is 23 + 9 j.
int slotY(int slot) { return 175 + scrollState.subLineOffset + 12 * slot; }

TEST_F(PageText, FlaggedRuleLineShowsRuleThroughGlyphs) {
    setLine(5, 'O', "4", 4);
    drawPageRules(0);
    drawPageText(0);
    const int y = slotY(5);
    // x 25 lies in the empty column 0, so only the rule is seen. Slot 5 starts at 175 + 60 = 235,
    // which puts the three rule rows at 240 to 242.
    EXPECT_EQ(px(25, y + 4), Marker);
    EXPECT_EQ(px(25, y + 5), 0x000088u);
    EXPECT_EQ(px(25, y + 6), 0x0000FFu);
    EXPECT_EQ(px(25, y + 7), 0x000088u);
    EXPECT_EQ(px(25, y + 8), Marker);
    // Inside the 'O' of column 1 the rule still shows (transparent drawer); its stroke is drawn over it.
    bool ruleInsideCell = false, strokeOnRule = false;
    for (int c = 0; c < 9; ++c) {
        const uint32_t p = px(32 + c, y + 6);
        ruleInsideCell |= p == 0x0000FFu;
        strokeOnRule |= p != 0x0000FFu;
    }
    EXPECT_TRUE(ruleInsideCell);
    EXPECT_TRUE(strokeOnRule);
}

// A fixed-colour rule is three rows high and exactly as long as its width: from x 20 with width
// 750 it ends at 769. The two outer rows have 0x88 in the channels where the centre has 0xFF.
TEST_F(PageText, RuleSpansAndColours) {
    struct Case {
        int style;
        uint32_t centre, outer;
    };
    const Case cases[] = {{1, 0xFFFFFF, 0x888888}, {2, 0xFF0000, 0x880000}, {3, 0x00FF00, 0x008800},
                          {4, 0x0000FF, 0x000088}, {5, 0xFFFF00, 0x888800}, {6, 0x00FFFF, 0x008888},
                          {7, 0xFF00FF, 0x880088}};
    for (const Case& c : cases) {
        fill(Marker);
        drawRule(300, 20, 750, c.style);
        EXPECT_EQ(px(19, 300), Marker) << c.style;
        EXPECT_EQ(px(20, 300), c.centre) << c.style;
        EXPECT_EQ(px(769, 300), c.centre) << c.style;
        EXPECT_EQ(px(770, 300), Marker) << c.style;
        for (int row : {299, 301}) {
            EXPECT_EQ(px(20, row), c.outer) << c.style;
            EXPECT_EQ(px(769, row), c.outer) << c.style;
            EXPECT_EQ(px(770, row), Marker) << c.style;
        }
        EXPECT_EQ(px(400, 298), Marker);
        EXPECT_EQ(px(400, 302), Marker);
    }
    for (int style : {0, 9, -1, 100}) {
        fill(Marker);
        drawRule(300, 20, 750, style);
        EXPECT_EQ(px(400, 300), Marker) << style;
    }
}

// With amplitude 124 about 125 a channel runs from 1 to 249, and with 64 about 65 from 1 to 129,
// so the rounded values are never negative and fit in eight bits.
uint32_t animated(double phase, double amp, double mid) {
    auto ch = [&](double f, double o) { return uint32_t(std::lrint(amp * std::sin(f * phase + o) + mid)); };
    return ch(0.01, 0) << 16 | ch(0.012, 0.96) << 8 | ch(0.013, 2.47);
}

// Style 8 reaches x 770 where the fixed styles stop at 769, so k goes up to 750 itself. The colour
// depends on viewerPhase plus the distance from the rule's left end, not on the screen x.
TEST_F(PageText, AnimatedRuleCoversOneMorePixelAndFollowsThePhase) {
    viewerClock.viewerPhase = 1234.5;
    drawRule(300, 20, 750, 8);
    EXPECT_EQ(px(19, 300), Marker);
    EXPECT_EQ(px(771, 300), Marker);
    for (int k : {0, 1, 375, 750}) {
        EXPECT_EQ(px(20 + k, 300), animated(1234.5 + k, 124, 125)) << k;
        EXPECT_EQ(px(20 + k, 299), animated(1234.5 + k, 64, 65)) << k;
        EXPECT_EQ(px(20 + k, 301), animated(1234.5 + k, 64, 65)) << k;
    }
    const uint32_t before = px(400, 300);
    viewerClock.viewerPhase += 250.0; // one second later
    drawRule(300, 20, 750, 8);
    EXPECT_NE(px(400, 300), before);
}

// Rule centre row y + 6 = 181 + subLineOffset + 12 i must lie strictly between 192 and 569.
TEST_F(PageText, RulesAtTheBandEdges) {
    struct Case {
        int slot, offset, centre;
        bool drawn;
    };
    // Slot 1 at offset -1 gives 181 - 1 + 12 = 192 and is dropped; one row lower it is drawn. Slot
    // 32 at offset 3 gives 181 + 3 + 384 = 568, the last centre row that passes.
    const Case cases[] = {{1, -1, 192, false}, {1, 0, 193, true}, {32, 3, 568, true}, {32, 4, 569, false}};
    for (const Case& c : cases) {
        fill(Marker);
        setLine(c.slot, 0, "1", 1);
        scrollState.subLineOffset = c.offset;
        drawPageRules(0);
        ASSERT_EQ(slotY(c.slot) + 6, c.centre);
        EXPECT_EQ(px(400, c.centre) == 0xFFFFFFu, c.drawn) << c.centre;
        setLine(c.slot, 0, "0", 0);
    }
}

// A lower-half block leaves its top six rows as background: black from the opaque drawer, untouched from
// the transparent one. Upper-half blocks show it in the bottom six rows.
TEST_F(PageText, DrawerChoiceBySlotAndFlag) {
    struct Case {
        int slot;
        const char* flag;
        bool opaque;
    };
    // The opaque drawer needs a slot from 1 to 30 and a flag that is exactly "0": an empty flag, "
    // 0" and "00" all select the transparent one, and so do slots 0 and 31 even with "0".
    const Case cases[] = {{1, "0", true},   {15, "0", true},  {30, "0", true}, {31, "0", false},
                          {0, "0", false},  {5, "1", false},  {5, "", false},  {5, " 0", false},
                          {5, "00", false}, {30, "8", false}, {31, "3", false}};
    for (const Case& c : cases) {
        fill(Marker);
        scrollState.subLineOffset = 11; // slot 0 shows rows 193..197, slot 31 ends on row 569
        setLine(c.slot, 0xDF, c.flag);
        drawPageText(0);
        // Row 8 of the 12-row cell is in the empty half of the block. At offset 11 it is row 194
        // for slot 0 and 566 for slot 31, both inside the visible band, so clipping can't be
        // mistaken for transparency.
        const int backgroundRow = slotY(c.slot) + 8;
        EXPECT_EQ(px(40, backgroundRow), c.opaque ? 0u : Marker) << c.slot << " '" << c.flag << "'";
        setLine(c.slot, 0, "0");
    }
}

TEST_F(PageText, GlyphRowBands) {
    // Full blocks on every line; offset 11 puts slot 0 over rows 186..197 and slot 32 over 570..581.
    for (int line = 0; line < 33; ++line)
        setLine(line, 0xDB, line == 0 || line >= 31 ? "1" : "0");
    scrollState.subLineOffset = 11;
    struct Case {
        int skin;
        bool row570;
    };
    // Row 570 is the top row of slot 32. SkinCarbon lets this one extra row through; 571 stays
    // clipped under both skins.
    for (const Case& c : {Case{SkinGrunge, false}, Case{SkinCarbon, true}}) {
        fill(Marker);
        chooseSkin(c.skin);
        drawPageText(0);
        EXPECT_EQ(px(40, 192), Marker);
        EXPECT_EQ(px(40, 193), Ink);
        EXPECT_EQ(px(40, 569), Ink);
        EXPECT_EQ(px(40, 570) == Ink, c.row570) << c.skin;
        EXPECT_EQ(px(40, 571), Marker);
    }
    // The opaque drawer never reaches row 570, whatever the skin.
    chooseSkin(SkinCarbon);
    fill(Marker);
    for (int row = 560; row < 600; ++row)
        for (int x = 0; x < 800; ++x)
            screenBuffer.at(x, row) = Marker;
    drawGlyphOpaque(0xDB, 100, 562, 1, 1);
    EXPECT_EQ(px(100, 569), Ink);
    EXPECT_EQ(px(100, 570), Marker);
    drawGlyphOpaque(0xDB, 100, 185, 1, 1);
    EXPECT_EQ(px(100, 192), Marker);
    EXPECT_EQ(px(100, 193), Ink);
}

TEST_F(PageText, ShortPageDrawsNothingPastItsLastLine) {
    // Lines past the new count get content too, so only lineCount can keep them off the screen.
    // Odd and even lines use different drawers.
    for (int line = 0; line < 40; ++line)
        setLine(line, 0xDB, line % 2 ? "0" : "2", line % 2 ? 0 : 2);
    preparedPage.lineCount = 5;
    drawPageRules(0);
    drawPageText(0);
    for (int y = slotY(5); y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            ASSERT_EQ(px(x, y), Marker) << x << "," << y;
    // Row 3 of the cell is clear of the rule, which takes rows 5 to 7, so this ink is the glyph's.
    EXPECT_EQ(px(40, slotY(4) + 3), Ink);
    // Scrolled down by two lines, slots 3 and up are past the end.
    fill(Marker);
    drawPageText(2);
    EXPECT_EQ(px(40, slotY(2) + 3), Ink);
    EXPECT_EQ(px(40, slotY(3) + 3), Marker);
}

TEST_F(PageText, ColumnsAndTheirCells) {
    // Column 80 is the last, ending at x 751; column 0's cell (x 23..31) shows only what the page holds.
    preparedPage.characters[10][80] = 0xDB;
    preparedPage.characters[10][1] = 0xDB;
    drawPageText(0);
    const int y = slotY(10) + 3;
    EXPECT_EQ(px(31, y), Marker);
    EXPECT_EQ(px(32, y), Ink);
    EXPECT_EQ(px(40, y), Ink);
    EXPECT_EQ(px(743, y), Ink);
    EXPECT_EQ(px(751, y), Ink);
    EXPECT_EQ(px(752, y), Marker);
    // Between them, the opaque drawer left the empty positions alone: code 0 draws nothing.
    EXPECT_EQ(px(400, y), Marker);
}

TEST_F(PageText, GlyphOfCapitalAInStyleTwo) {
    // Black rather than Marker: the transparent drawer skips sheet value 0, so those pixels must
    // already hold the colour the table gives for it.
    fill(0);
    drawGlyph('A', 300, 300, 0, 799, 0, 599, 2, 4);
    int inked = 0;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 9; ++c) {
            // This glyph starts at row 14, column 298 of a sheet 2048 entries wide. The position
            // is written out, so moving glyphs in the sheet fails here even if the drawer moves
            // with them.
            const uint32_t sheet = fontTables.FontSheet[14 * 2048 + 298 + r * 2048 + c];
            EXPECT_EQ(px(300 + c, 300 + r), fontTables.TextColourTable[sheet][4]);
            inked += sheet != 0;
        }
    // A blank glyph would pass the comparison above, so some ink is required.
    EXPECT_GT(inked, 10);
    EXPECT_EQ(fontTables.TextColourTable[6][4], 0xFC0000u);
}

TEST_F(PageText, GlyphGuardsAndClipBounds) {
    struct Case {
        uint8_t code;
        int style, colour;
        bool drawn;
    };
    // Styles 1 and 2 and colours 1 to 31 are accepted, and both drawers must refuse the same
    // input.
    const Case cases[] = {{0xDB, 1, 1, true},  {0xDB, 2, 31, true}, {0xDB, 0, 1, false},
                          {0xDB, 3, 1, false}, {0xDB, 1, 0, false}, {0xDB, 1, 32, false},
                          {31, 1, 1, false},   {0, 1, 1, false},    {0xDB, 2, 30, true}};
    for (const Case& c : cases) {
        fill(Marker);
        drawGlyph(c.code, 100, 300, 0, 799, 0, 599, c.style, c.colour);
        EXPECT_EQ(px(104, 305) != Marker, c.drawn) << int(c.code) << " " << c.style << " " << c.colour;
        fill(Marker);
        drawGlyphOpaque(c.code, 100, 300, c.style, c.colour);
        EXPECT_EQ(px(104, 305) != Marker, c.drawn) << int(c.code) << " " << c.style << " " << c.colour;
    }
    // A space is nothing to the transparent drawer and is skipped by the opaque one.
    fill(Marker);
    drawGlyph(' ', 100, 300, 0, 799, 0, 599, 1, 1);
    drawGlyphOpaque(' ', 200, 300, 1, 1);
    EXPECT_EQ(px(104, 305), Marker);
    EXPECT_EQ(px(204, 305), Marker);
    // Inclusive clip bounds on all four sides.
    fill(Marker);
    drawGlyph(0xDB, 100, 300, 102, 106, 303, 308, 1, 1);
    EXPECT_EQ(px(101, 305), Marker);
    EXPECT_EQ(px(102, 305), Ink);
    EXPECT_EQ(px(106, 305), Ink);
    EXPECT_EQ(px(107, 305), Marker);
    EXPECT_EQ(px(104, 302), Marker);
    EXPECT_EQ(px(104, 303), Ink);
    EXPECT_EQ(px(104, 308), Ink);
    EXPECT_EQ(px(104, 309), Marker);
}

TEST_F(PageText, ClipBoundsPastTheScreenStopAtItsEdge) {
    fill(Marker);
    // The cell would span x 795 to 803 and y 594 to 605, and the clip bounds allow that, so the
    // 800 by 600 screen has to be the limit.
    drawGlyph(0xDB, 795, 594, 0, 900, 0, 700, 1, 1);
    EXPECT_EQ(px(799, 599), Ink);
    EXPECT_EQ(px(0, 0), Marker); // nothing wrapped around
    drawGlyph(0xDB, -4, -4, -10, 799, -10, 599, 1, 1);
    EXPECT_EQ(px(0, 0), Ink);
    EXPECT_EQ(px(799, 599), Ink);
}

TEST_F(PageText, DrawTextAdvancesNineAndLeavesGapsForControlCodes) {
    fill(Marker);
    drawText("", 100, 300, 0, 799, 0, 599, 1, 1);
    for (uint32_t p : screenBuffer.pixels)
        ASSERT_EQ(p, Marker);
    // The cells start at 100, 109 and 118. Code 1 draws nothing but still takes its nine pixels.
    drawText(std::string_view("\xDB\x01\xDB", 3), 100, 300, 0, 799, 0, 599, 1, 1);
    EXPECT_EQ(px(100, 305), Ink);
    EXPECT_EQ(px(108, 305), Ink);
    EXPECT_EQ(px(109, 305), Marker);
    EXPECT_EQ(px(117, 305), Marker);
    EXPECT_EQ(px(118, 305), Ink);
    EXPECT_EQ(px(126, 305), Ink);
    EXPECT_EQ(px(127, 305), Marker);
}

} // namespace
