// The intro font generator: the doubling rule, the drawing format and its faults.
#include "font_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace introfont;

// Every glyph that must be drawn, each a single row of `row`.
std::string minimalSource(const std::string& row = "#") {
    // The space is written as a word, and its row "." is an empty one. This opening takes five
    // lines and each glyph below three, which fixes the line number expected in the malformed
    // cases.
    std::string s = "# test font\n\nglyph space\n.\n\n";
    for (int code = FirstCode + 1; code <= LastCode; ++code) {
        const char c = static_cast<char>(code);
        // These four slots must stay empty, and drawing one is a fault. strchr would also match a
        // zero character, but the codes start above the space.
        if (std::strchr("#<>@", c)) continue;
        s += std::string("glyph ") + c + "\n" + row + "\n\n";
    }
    return s;
}

bool pixel(const BuiltFont& f, int x, int y) {
    return f.indices[static_cast<size_t>(y) * FontWidth + x] != 0;
}

TEST(Scale2x, SingleCellStaysABlockAndSquaresLoseOnlyTheirCorners) {
    std::vector<uint8_t> grid(GridSize * GridSize, 0);
    grid[3 * GridSize + 3] = 1;
    std::vector<uint8_t> out = scale2x(grid);
    int set = 0;
    for (uint8_t v : out)
        set += v;
    // Cells are 0 or 1, so the sum is the number of set pixels. Cell 3,3 becomes pixels 6 and 7 in
    // both directions.
    EXPECT_EQ(set, 4);
    EXPECT_TRUE(out[6 * 32 + 6] && out[6 * 32 + 7] && out[7 * 32 + 6] && out[7 * 32 + 7]);

    std::fill(grid.begin(), grid.end(), 0);
    // The block of cells 5 to 7 covers pixels 10 to 15, which is 36 pixels, less one at each
    // corner.
    for (int y = 5; y < 8; ++y)
        for (int x = 5; x < 8; ++x)
            grid[y * GridSize + x] = 1;
    out = scale2x(grid);
    set = 0;
    for (uint8_t v : out)
        set += v;
    EXPECT_EQ(set, 36 - 4);
    EXPECT_FALSE(out[10 * 32 + 10]) << "top-left corner rounded";
    EXPECT_FALSE(out[15 * 32 + 15]) << "bottom-right corner rounded";
    // The neighbour of the cut corner stays set, so the rounding takes a single pixel.
    EXPECT_TRUE(out[10 * 32 + 11]);
}

TEST(BuildFont, LaysGlyphsOutCentredInTheirCells) {
    BuiltFont font;
    toolio::Diagnostic error;
    std::string source = minimalSource();
    // A box four cells wide for 'A': centred, it covers grid columns 6..9, pixel columns 12..19.
    source.replace(source.find("glyph A\n#\n"), 10, "glyph A\n####\n#..#\n");
    ASSERT_TRUE(buildFont(source, font, error)) << error;
    ASSERT_EQ(font.indices.size(), static_cast<size_t>(FontWidth * FontHeight));
    // The palette holds 256 colours of three bytes each.
    ASSERT_EQ(font.palette.size(), 768u);
    EXPECT_EQ(font.palette[0], 0);
    EXPECT_EQ(font.palette[255 * 3], 255);
    // Cells are 32 pixels wide and start at the space, so 'A' begins at 32 x 33 = 1056.
    const int a = 32 * ('A' - 32);
    // Column 13 is probed instead of 12 because the doubling rounds off the box's top-left pixel.
    EXPECT_TRUE(pixel(font, a + 13, 2)) << "row 1 of the drawing is pixel rows 2..3";
    EXPECT_FALSE(pixel(font, a + 13, 1)) << "row 0 stays clear";
    EXPECT_FALSE(pixel(font, a + 11, 2));
    EXPECT_FALSE(pixel(font, a + 20, 2));
    EXPECT_TRUE(pixel(font, a + 12, 5));
    EXPECT_FALSE(pixel(font, a + 15, 5)) << "the gap of #..#";
    for (uint8_t v : font.indices)
        ASSERT_TRUE(v == 0 || v == Letter);
    // The empty glyphs stay empty.
    for (char c : {' ', '#', '<', '>', '@'})
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_FALSE(pixel(font, 32 * (c - 32) + x, y)) << c;
}

TEST(BuildFont, MalformedDrawingsAreRefusedWithTheirLine) {
    struct Case {
        const char* what;
        std::string source;
        const char* message;
    };
    const std::string ok = minimalSource();
    std::string missing = ok;
    // Ten characters are the heading "glyph Q" and its one row, each with its line end.
    missing.erase(missing.find("glyph Q\n"), 10);
    const Case cases[] = {
        {"lower case slot", ok + "glyph a\n#\n", "f.txt:168: no glyph slot"},
        {"drawn twice", ok + "glyph B\n#\n", "drawn twice"},
        {"empty slot drawn", ok + "glyph @\n#\n", "must stay empty"},
        {"other characters", "glyph space\n.\nglyph !\n#x#\n", "only '#' and '.'"},
        {"too wide", "glyph !\n###############\n", "wider than"},
        {"sixteen rows", "glyph !\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n", "more than 15 rows"},
        {"row outside a glyph", "##\n", "outside a glyph"},
        {"a glyph missing", missing, "\"Q\" is not drawn"},
    };
    for (const Case& c : cases) {
        BuiltFont font;
        toolio::Diagnostic fault;
        EXPECT_FALSE(buildFont(c.source, font, fault)) << c.what;
        // buildFont sees text without a name, so the caller puts the file name in before the fault
        // is formatted.
        fault.file = "f.txt";
        // Each case asks for a telling part of the message; the first also pins the file and line.
        EXPECT_THAT(toolio::format(fault), ::testing::HasSubstr(c.message)) << c.what;
    }
}

} // namespace
