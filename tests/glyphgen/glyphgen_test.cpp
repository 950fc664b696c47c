// The glyph source parser, the 14-to-12 row fitting, and the sheet builder.
#include "glyph_sheet.h"
#include "glyph_source.h"

#include <gtest/gtest.h>

using namespace glyphgen;

namespace {

std::string glyphText(const char* header, const char* row, int rows = 12) {
    std::string s = std::string(header) + "\n";
    for (int i = 0; i < rows; ++i)
        s += std::string(row) + "\n";
    return s;
}

TEST(GlyphSource, ParsesAndRoundTrips) {
    std::string text =
        "# a comment\n\n" + glyphText("=41 A", "..##.... .###....") + glyphText("=42 B", "#....... -");
    GlyphSource src;
    toolio::Diagnostic error;
    ASSERT_TRUE(parseGlyphSource(text, src, error)) << error;
    ASSERT_TRUE(src.thin['A'] && src.bold['A']);
    EXPECT_EQ((*src.thin['A'])[0], 0x30);
    EXPECT_EQ((*src.bold['A'])[11], 0x70);
    EXPECT_TRUE(src.thin['B']);
    EXPECT_FALSE(src.bold['B']);
    GlyphSource again;
    ASSERT_TRUE(parseGlyphSource(formatGlyphSource(src), again, error)) << error;
    EXPECT_EQ(again.thin['A'], src.thin['A']);
    EXPECT_EQ(again.bold['A'], src.bold['A']);
    EXPECT_EQ(again.thin['B'], src.thin['B']);
    EXPECT_FALSE(again.bold['B']);
}

TEST(GlyphSource, FaultsNameTheirLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"A\n", "g.txt:1: expected a glyph header \"=XX\""},
        {"=20 \n", "g.txt:1: glyph code must be hex 21..FE"},
        {"=FF \n", "g.txt:1: glyph code must be hex 21..FE"},
        {glyphText("=41 A", "........ ........", 5), "g.txt:6: glyph ends before its 12th row"},
        {glyphText("=41 A", "....... ........"), "g.txt:2: thin row must be 8 of '#' and '.'"},
        {glyphText("=41 A", "........ ....x..."), "g.txt:2: bold row must be 8 of '#' and '.'"},
        {glyphText("=41 A", "........"), "g.txt:2: expected two rows: thin bold"},
        {glyphText("=41 A", "........ ........ ........"), "g.txt:2: expected two rows: thin bold"},
        {glyphText("=41 A", "........ ........") + glyphText("=41 A", "........ ........"),
         "g.txt:14: glyph code given twice"},
    };
    for (const Case& c : cases) {
        GlyphSource src;
        toolio::Diagnostic fault;
        EXPECT_FALSE(parseGlyphSource(c.text, src, fault)) << c.text;
        fault.file = "g.txt";
        EXPECT_EQ(toolio::format(fault), c.error);
    }
}

std::array<uint8_t, 14> rowsOf(std::initializer_list<std::pair<int, uint8_t>> ink) {
    std::array<uint8_t, 14> r{};
    for (auto [row, bits] : ink)
        r[row] = bits;
    return r;
}

TEST(FitRows, KeepsTheBaselineAndTheMarks) {
    // A capital on rows 2..11 and a descender to 13 keep their place: capitals end on row 9.
    Bitmap plain = fitFourteenRows(rowsOf({{2, 0x7C}, {6, 0xFE}, {11, 0xC6}, {13, 0x18}}));
    EXPECT_EQ(plain[0], 0x7C);
    EXPECT_EQ(plain[4], 0xFE);
    EXPECT_EQ(plain[9], 0xC6);
    EXPECT_EQ(plain[11], 0x18);
    // An accented capital: accent on 0..1, gap on 2, body 3..11 with repeated stem rows. The gap and one
    // repeated row go; the accent survives and the body still ends on row 9.
    auto accented = rowsOf({{0, 0x24},
                            {1, 0x24},
                            {3, 0x3C},
                            {4, 0x42},
                            {5, 0x42},
                            {6, 0x42},
                            {7, 0x7E},
                            {8, 0x42},
                            {9, 0x42},
                            {10, 0x42},
                            {11, 0x42}});
    Bitmap a = fitFourteenRows(accented);
    EXPECT_EQ(a[0], 0x24);
    EXPECT_EQ(a[1], 0x24);
    EXPECT_EQ(a[2], 0x3C);
    EXPECT_EQ(a[9], 0x42);
    EXPECT_EQ(a[10], 0);
    int bar = 0;
    for (uint8_t row : a)
        bar += row == 0x7E;
    EXPECT_EQ(bar, 1);
    // A grave accent alone on rows 0..1: nothing to squeeze, so it moves down into the empty rows.
    Bitmap grave = fitFourteenRows(rowsOf({{0, 0x10}, {1, 0x08}}));
    EXPECT_EQ(grave[0], 0x10);
    EXPECT_EQ(grave[1], 0x08);
}

// A two-glyph 8 x 14 font in either version of the screen font format, glyph 1 mapped to U+00C4 (code 0x8E).
std::vector<uint8_t> tinyFont(int version) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int s = 0; s < 32; s += 8)
            b.push_back(uint8_t(v >> s));
    };
    if (version == 1) {
        b = {0x36, 0x04, 0x02, 14};
    } else {
        u32(0x864AB572u);
        u32(0);
        u32(32);
        u32(1);
        u32(2);
        u32(14);
        u32(14);
        u32(8);
    }
    for (int g = 0; g < 2; ++g)
        for (int r = 0; r < 14; ++r)
            b.push_back(g == 1 && r >= 2 && r <= 11 ? 0x42 : 0);
    if (version == 1) {
        // A 256-glyph version-1 font: pad the glyphs, then the table (16-bit entries, FFFF ends a glyph).
        b.resize(4 + 256 * 14, 0);
        auto u16 = [&](uint16_t v) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        };
        u16(0x0041);
        u16(0xFFFF);
        u16(0x00C4);
        u16(0xFFFE);
        u16(0x0041); // a sequence, not a mapping
        u16(0xFFFF);
        for (int g = 2; g < 256; ++g)
            u16(0xFFFF);
    } else {
        b.push_back('A');
        b.push_back(0xFF);
        b.push_back(0xC3);
        b.push_back(0x84); // U+00C4 in UTF-8
        b.push_back(0xFE);
        b.push_back('A');
        b.push_back(0xFF);
    }
    return b;
}

TEST(ScreenFont, BothVersionsImportIntoTheirCodes) {
    for (int version : {1, 2}) {
        ScreenFont font;
        toolio::Diagnostic error;
        ASSERT_TRUE(parseScreenFont(tinyFont(version), font, error)) << version << ": " << error;
        EXPECT_EQ(font.width, 8);
        EXPECT_EQ(font.height, 14);
        std::array<std::optional<Bitmap>, 256> cut;
        importCut(font, cut);
        ASSERT_TRUE(cut[0x41]) << version;
        ASSERT_TRUE(cut[0x8E]) << version;
        EXPECT_EQ((*cut[0x41])[0], 0);
        EXPECT_EQ((*cut[0x8E])[0], 0x42); // rows 2..13 of the font become rows 0..11
        EXPECT_EQ((*cut[0x8E])[9], 0x42);
        EXPECT_EQ((*cut[0x8E])[10], 0);
        int mapped = 0;
        for (const auto& slot : cut)
            mapped += slot.has_value();
        EXPECT_EQ(mapped, 2) << version;
    }
    ScreenFont font;
    toolio::Diagnostic error;
    EXPECT_FALSE(parseScreenFont({0x1F, 0x8B, 0x08, 0x00}, font, error)); // still gzip-compressed
    std::vector<uint8_t> truncated = tinyFont(2);
    truncated.resize(40);
    EXPECT_FALSE(parseScreenFont(truncated, font, error));
}

TEST(Sheet, NeedsAThinGlyphForEveryTextCode) {
    GlyphSource src;
    std::vector<uint8_t> sheet;
    toolio::Diagnostic error;
    EXPECT_FALSE(buildSheet(src, sheet, error));
    EXPECT_EQ(error.message, "no thin glyph for code 33");
    Bitmap dot{};
    dot[5] = 0x10;
    for (int code = 33; code <= 254; ++code)
        if (!drawnByRule(code)) src.thin[code] = dot;
    ASSERT_TRUE(buildSheet(src, sheet, error)) << error;
    ASSERT_EQ(sheet.size(), size_t(SheetWidth * SheetHeight));
    // Missing bold cuts are made from the thin one; the bold pixel gets a shadow below right.
    const int col = glyphColumn('!');
    EXPECT_EQ(sheet[ThinTopRow * SheetWidth + 5 * SheetWidth + col + 3], FullInk);
    EXPECT_NE(sheet[5 * SheetWidth + col + 3], 0);
    EXPECT_NE(sheet[5 * SheetWidth + col + 4], 0); // emboldened one column right
    EXPECT_EQ(sheet[6 * SheetWidth + col + 5], Shadow);
    EXPECT_EQ(glyphColumn('A'), 298);
}

TEST(Sheet, PaletteHoldsTheTwelveUsedEntries) {
    auto p = sheetPalette();
    const uint8_t expected[12][3] = {{0, 0, 0},    {132, 130, 132}, {252, 2, 252},   {196, 194, 196},
                                     {68, 66, 68}, {188, 190, 188}, {252, 254, 252}, {100, 98, 68},
                                     {28, 30, 28}, {132, 134, 132}, {212, 210, 212}, {84, 82, 84}};
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p[i * 3 + k], expected[i][k]) << i;
}

} // namespace
