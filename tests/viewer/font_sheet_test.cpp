// The text colour variants and the compiled-in glyph sheet's layout and block shapes.
#include "viewer/font_sheet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Rgb {
    int r, g, b;
};

const Rgb Palette[12] = {{0, 0, 0},    {132, 130, 132}, {252, 2, 252},   {196, 194, 196},
                         {68, 66, 68}, {188, 190, 188}, {252, 254, 252}, {100, 98, 68},
                         {28, 30, 28}, {132, 134, 132}, {212, 210, 212}, {84, 82, 84}};

Rgb colourAt(int p, int v) {
    uint32_t c = fontTables.TextColourTable[p][v];
    return {int(c >> 16), int(c >> 8 & 0xFF), int(c & 0xFF)};
}

// Integer oracle: the doubles for 0.7 and 0.3 lie just below them, so n x factor rounds like n x tenths / 10
// with a decimal half going down.
int scaledOracle(int n, int tenths) { return (n * tenths + 4) / 10; }

class FontSheetTest : public ::testing::Test {
  protected:
    void SetUp() override { initFontSheet(); }
};

TEST_F(FontSheetTest, WorkedValuesForPaletteIndexSix) {
    struct Case {
        int variant;
        Rgb expected;
    };
    const Case cases[] = {{1, {252, 254, 252}}, {2, {168, 169, 168}}, {3, {126, 127, 126}},
                          {4, {252, 0, 0}},     {13, {252, 254, 0}},  {22, {252, 178, 76}},
                          {23, {168, 118, 50}}, {25, {76, 178, 252}}, {28, {176, 254, 176}},
                          {30, {88, 127, 88}}};
    for (const Case& c : cases) {
        Rgb got = colourAt(6, c.variant);
        EXPECT_EQ(got.r, c.expected.r) << "variant " << c.variant;
        EXPECT_EQ(got.g, c.expected.g) << "variant " << c.variant;
        EXPECT_EQ(got.b, c.expected.b) << "variant " << c.variant;
    }
}

TEST_F(FontSheetTest, NamedEdgeEntries) {
    Rgb a = colourAt(3, 23);
    EXPECT_EQ(a.r, 130);
    EXPECT_EQ(a.g, 90);
    EXPECT_EQ(a.b, 39);
    Rgb b = colourAt(11, 29);
    EXPECT_EQ(b.r, 39);
    EXPECT_EQ(b.g, 54);
    EXPECT_EQ(b.b, 39);
}

TEST_F(FontSheetTest, IndexZeroAndVariantThirtyOneAreBlack) {
    for (int v = 1; v <= 31; ++v)
        EXPECT_EQ(fontTables.TextColourTable[0][v], 0u) << "variant " << v;
    for (int p = 0; p < 256; ++p)
        EXPECT_EQ(fontTables.TextColourTable[p][31], 0u) << "index " << p;
}

// Entries where n x 0.7 or n x 0.3 in plain double rounding lands on an exact half and goes up.
TEST_F(FontSheetTest, EntriesThatPlainDoubleGetsWrong) {
    struct Case {
        int index, variant;
        Rgb expected;
    };
    const Case cases[] = {
        {1, 24, {66, 45, 20}},   // green 130 / 2 = 65 x 0.7
        {4, 23, {45, 31, 13}},   // blue 68 / 1.5 = 45 x 0.3
        {5, 29, {87, 126, 87}},  // red and blue 188 / 1.5 = 125 x 0.7
        {10, 24, {106, 73, 32}}, // green 210 / 2 = 105 x 0.7
        {7, 26, {20, 45, 45}},   // green 98 / 1.5 = 65 x 0.7
    };
    for (const Case& c : cases) {
        Rgb got = colourAt(c.index, c.variant);
        EXPECT_EQ(got.r, c.expected.r) << c.index << "/" << c.variant;
        EXPECT_EQ(got.g, c.expected.g) << c.index << "/" << c.variant;
        EXPECT_EQ(got.b, c.expected.b) << c.index << "/" << c.variant;
    }
    // And the naive computation really disagrees on at least one of them.
    EXPECT_NE(std::nearbyint(65 * 0.7), 45.0);
}

TEST(ScaleRounded, DecimalHalvesGoDownAndEveryInputMatchesTheOracle) {
    EXPECT_EQ(scaleRounded(5, 7), 3);
    EXPECT_EQ(scaleRounded(15, 3), 4);
    EXPECT_EQ(scaleRounded(25, 7), 17);
    EXPECT_EQ(scaleRounded(0, 7), 0);
    EXPECT_EQ(scaleRounded(255, 7), 178); // 178.5 in decimal
    for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(scaleRounded(n, 7), scaledOracle(n, 7)) << n;
        EXPECT_EQ(scaleRounded(n, 3), scaledOracle(n, 3)) << n;
    }
}

// Every used palette entry and variant against an integer-only restatement of the channel rules.
TEST_F(FontSheetTest, WholeTableMatchesIntegerRules) {
    for (int p = 0; p < 12; ++p) {
        for (int v = 1; v <= 30; ++v) {
            const int step = (v - 1) % 3; // divisor 1, 1.5, 2
            auto div = [&](int c) { return step == 0 ? c : step == 1 ? (2 * c) / 3 : c / 2; };
            const int r = div(Palette[p].r), g = div(Palette[p].g), b = div(Palette[p].b);
            const int s7r = scaledOracle(r, 7), s3r = scaledOracle(r, 3);
            const int s7g = scaledOracle(g, 7), s7b = scaledOracle(b, 7), s3b = scaledOracle(b, 3);
            const Rgb byGroup[10] = {{r, g, b}, {r, 0, 0}, {0, g, 0},     {0, 0, b},     {r, g, 0},
                                     {0, g, b}, {r, 0, b}, {r, s7g, s3b}, {s3r, s7g, b}, {s7r, g, s7b}};
            const Rgb want = byGroup[(v - 1) / 3];
            Rgb got = colourAt(p, v);
            ASSERT_EQ(got.r, want.r) << p << "/" << v;
            ASSERT_EQ(got.g, want.g) << p << "/" << v;
            ASSERT_EQ(got.b, want.b) << p << "/" << v;
        }
    }
}

// ---- the compiled-in sheet -----------------------------------------------------------------------

uint32_t sheetAt(int row, int column) { return fontTables.FontSheet[row * FontSheetWidth + column]; }
uint32_t glyphAt(int style, int code, int r, int c) {
    return fontTables.FontSheet[glyphPixelIndex(style, code, r, c)];
}

bool cellHasInk(int style, int code) {
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 9; ++c)
            if (glyphAt(style, code, r, c) != 0) return true;
    return false;
}

TEST_F(FontSheetTest, LayoutAndPaletteRange) {
    EXPECT_EQ(glyphPixelIndex(2, 'A', 0, 0), 14 * 2048 + 298);
    EXPECT_EQ(glyphPixelIndex(1, 'A', 0, 0), 298);
    EXPECT_TRUE(cellHasInk(1, 'A'));
    EXPECT_TRUE(cellHasInk(2, 'A'));
    for (int row = 0; row < FontSheetHeight; ++row) {
        const bool glyphRow = row <= 11 || (row >= 14 && row <= 25);
        for (int col = 0; col < FontSheetWidth; ++col) {
            uint32_t p = sheetAt(row, col);
            ASSERT_LE(p, 11u) << row << "," << col;
            if (!glyphRow || col == 0 || col >= 2017) {
                ASSERT_EQ(p, 0u) << row << "," << col;
            }
        }
    }
    EXPECT_FALSE(cellHasInk(1, 32));
    EXPECT_FALSE(cellHasInk(2, 32));
    EXPECT_FALSE(cellHasInk(1, 255));
    EXPECT_FALSE(cellHasInk(2, 255));
    for (int code = 33; code < 255; ++code) {
        EXPECT_TRUE(cellHasInk(1, code)) << std::hex << code;
        EXPECT_TRUE(cellHasInk(2, code)) << std::hex << code;
    }
}

TEST_F(FontSheetTest, BoldUsesSeveralGreyLevelsAndThinOneInk) {
    bool level[12] = {};
    for (int code = 'A'; code <= 'Z'; ++code)
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 9; ++c)
                level[glyphAt(1, code, r, c)] = true;
    int levels = 0;
    for (int i = 1; i < 12; ++i)
        levels += level[i];
    EXPECT_GE(levels, 4);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 9; ++c) {
            uint32_t p = glyphAt(2, 'A', r, c);
            EXPECT_TRUE(p == 0 || p == 6);
        }
}

// Which of a cell's 9 x 12 pixels are ink.
bool ink(int style, int code, int r, int c) { return glyphAt(style, code, r, c) != 0; }

TEST_F(FontSheetTest, BlocksFillExactCellParts) {
    for (int style = 1; style <= 2; ++style)
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 9; ++c) {
                EXPECT_TRUE(ink(style, 0xDB, r, c));
                EXPECT_EQ(ink(style, 0xDC, r, c), r >= 6);
                EXPECT_EQ(ink(style, 0xDF, r, c), r < 6);
                // Left and right halves are complements: side by side they fill a cell.
                EXPECT_NE(ink(style, 0xDD, r, c), ink(style, 0xDE, r, c));
                EXPECT_EQ(ink(style, 0xDD, r, c), c < 4);
                // One level everywhere, so stacked blocks show no bands.
                EXPECT_EQ(glyphAt(style, 0xDB, r, c), glyphAt(style, 0xDB, 0, 0));
            }
}

// Shades repeat across cells: column 8 of one cell continues into column 0 of the next as column 2 does
// into column 3, and row 11 into row 0 as row 1 into row 2.
TEST_F(FontSheetTest, ShadesTileWithoutSeams) {
    for (int code = 0xB0; code <= 0xB2; ++code) {
        for (int r = 0; r < 12; ++r) {
            for (int c = 0; c < 9; ++c) {
                EXPECT_EQ(ink(2, code, r, c), ink(2, code, r, (c + 3) % 9)) << code;
                EXPECT_EQ(ink(2, code, r, c), ink(2, code, (r + 6) % 12, c)) << code;
            }
        }
    }
    // Light, medium, dark: strictly more ink in that order.
    int count[3] = {};
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 9; ++c)
                count[k] += ink(2, 0xB0 + k, r, c);
    EXPECT_LT(count[0], count[1]);
    EXPECT_LT(count[1], count[2]);
}

// Box drawing: a line that leaves a cell's edge meets the neighbour's line at the same place.
TEST_F(FontSheetTest, BoxDrawingLinesJoinAcrossCells) {
    struct Pair {
        int left, right; // drawn side by side
    };
    const Pair horizontal[] = {{0xC4, 0xC4}, {0xDA, 0xBF}, {0xC3, 0xB4}, {0xCD, 0xCD}, {0xC9, 0xBB},
                               {0xCC, 0xB9}, {0xC4, 0xC5}, {0xCD, 0xD8}, {0xC6, 0xB5}, {0xC7, 0xB6}};
    for (const Pair& p : horizontal)
        for (int r = 0; r < 12; ++r)
            EXPECT_EQ(ink(2, p.left, r, 8), ink(2, p.right, r, 0)) << p.left << "|" << p.right;
    const Pair vertical[] = {{0xB3, 0xB3}, {0xDA, 0xC0}, {0xC2, 0xC1}, {0xBA, 0xBA}, {0xC9, 0xC8},
                             {0xCB, 0xCA}, {0xB3, 0xC5}, {0xD1, 0xCF}, {0xD2, 0xD0}, {0xBA, 0xCE}};
    for (const Pair& p : vertical)
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(ink(2, p.left, 11, c), ink(2, p.right, 0, c)) << p.left << "/" << p.right;
    // The single line is one pixel thick, the double two lines with a gap.
    int single = 0, doubled = 0;
    for (int r = 0; r < 12; ++r) {
        single += ink(2, 0xC4, r, 0);
        doubled += ink(2, 0xCD, r, 0);
    }
    EXPECT_EQ(single, 1);
    EXPECT_EQ(doubled, 2);
}

// A double-line corner has no stray pixel inside its inner corner.
TEST_F(FontSheetTest, DoubleCornerKeepsItsInnerCornerOpen) {
    // Top-left double corner: the inner lines run right of and below the centre only.
    int inkBelowRightOfInner = 0;
    for (int r = 7; r < 12; ++r)
        for (int c = 6; c < 9; ++c)
            inkBelowRightOfInner += ink(2, 0xC9, r, c);
    EXPECT_EQ(inkBelowRightOfInner, 0);
    int inkAboveLeft = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            inkAboveLeft += ink(2, 0xC9, r, c);
    EXPECT_EQ(inkAboveLeft, 0);
}

} // namespace
