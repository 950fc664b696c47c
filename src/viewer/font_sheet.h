// The glyph sheet of palette indices and the table that turns a glyph pixel and colour variant into a colour.
//
// Start-up calls initFontSheet once; afterwards both tables are read-only (page text, menus, scroller).
#pragma once

#include <cstdint>

constexpr int FontSheetWidth = 2048;
constexpr int FontSheetHeight = 28;
constexpr int FontSheetThinRow = 14; // glyph style 2 starts here; style 1 at row 0
constexpr int ColourVariantCount = 31;

constexpr int GlyphCodes = 224; // codes 32..255

struct FontTables {
    // One palette index per sheet pixel, row-major, plus one spare entry. Indices are bytes: a
    // wider entry would hold the same 57 KB four times over.
    uint8_t FontSheet[FontSheetWidth * FontSheetHeight + 1];
    // 0x00RRGGBB for palette index p (0..255) and colour variant v (1..31); column 0 is unused.
    uint32_t TextColourTable[256][ColourVariantCount + 1];
    // The same two tables laid out for the glyph drawers, derived by buildFontSheet: each glyph's
    // 12 x 9 sheet indices packed together (style 1..2, code 32..255), and the colours with the
    // variant first, so a glyph reads two cache lines of indices and one short table of colours.
    uint8_t GlyphIndices[2][GlyphCodes][12][9];
    uint32_t TextColourRows[ColourVariantCount + 1][256];
};

extern FontTables fontTables;

// Start-up and test fixtures: builds every table (buildFontSheet).
void initFontSheet();

// Fills FontSheet from the compiled-in sheet and computes every TextColourTable entry, then the
// drawers' tables from both.
void buildFontSheet();

// The colour variant table's channel rules, for a palette colour and variant 1..31 (0 outside).
uint32_t textColour(int red, int green, int blue, int variant);

// Nearest integer to n times the double nearest 0.7 (tenths = 7) or 0.3 (tenths = 3), the product taken
// exactly, halves to even. Both doubles lie just below their decimal value, so a decimal half rounds down.
int scaleRounded(int n, int tenths);

// Sheet index of glyph row 0..11, column 0..8 for glyph style 1 or 2 and character code 32..255.
inline int glyphPixelIndex(int style, int code, int row, int column) {
    return (style == 1 ? row : row + FontSheetThinRow) * FontSheetWidth + (code - 32) * 9 + 1 + column;
}
