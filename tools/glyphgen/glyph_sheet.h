// The glyph sheet: 2048 x 28 palette indices, bold shaded glyphs in rows 0-11, thin glyphs in rows 14-25.
#pragma once

#include "glyph_source.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace glyphgen {

constexpr int SheetWidth = 2048;
constexpr int SheetHeight = 28;
constexpr int ThinTopRow = 14;

// Grey palette indices, darkest first; index 0 is the background.
constexpr uint8_t Shadow = 8;
constexpr uint8_t FullInk = 6;

// 768 bytes: red, green, blue of 256 entries; entries 0..11 are the ones the text colours are made from.
std::array<uint8_t, 768> sheetPalette();

// Blocks, shades, box drawing and the small square are drawn from rules rather than the source, so that
// they fill the whole 9 x 12 cell and join their neighbours without a seam.
bool drawnByRule(int code);
// Rows of 9 pixels, bit 8 = leftmost column.
using CellBitmap = std::array<uint16_t, CellHeight>;
CellBitmap ruleGlyph(int code);

// The sheet, row-major. Fails (fault set, for the file as a whole) when the source lacks a thin glyph the
// sheet needs.
bool buildSheet(const GlyphSource& source, std::vector<uint8_t>& sheet, toolio::Diagnostic& fault);

// Sheet column of glyph column 0 for code 32..255.
constexpr int glyphColumn(int code) { return (code - 32) * CellWidth + 1; }

} // namespace glyphgen
