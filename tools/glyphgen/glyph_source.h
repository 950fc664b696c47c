// The readable glyph source: 8 x 12 bitmaps of code page 437 characters in a thin and a bold cut.
#pragma once

#include "tool_io.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glyphgen {

constexpr int SourceWidth = 8;
constexpr int CellWidth = 9;
constexpr int CellHeight = 12;

// One row per byte, bit 7 = leftmost pixel.
using Bitmap = std::array<uint8_t, CellHeight>;

struct GlyphSource {
    std::array<std::optional<Bitmap>, 256> thin;
    std::array<std::optional<Bitmap>, 256> bold;
};

// Unicode code point of each code page 437 code (0..255; codes below 32 map to their control value).
uint32_t cp437ToUnicode(int code);

// Parses the text form; on a fault returns false with the fault (its line; no file).
bool parseGlyphSource(const std::string& text, GlyphSource& out, toolio::Diagnostic& fault);
std::string formatGlyphSource(const GlyphSource& source);

// A bitmap font in the PC screen font format, version 1 or 2 (uncompressed).
struct ScreenFont {
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint8_t>> glyphs;      // rows of (width + 7) / 8 bytes
    std::vector<std::pair<uint32_t, int>> unicode; // code point -> glyph index
};
// Limits of a version 2 header: larger glyphs or counts are refused before anything is read.
constexpr int MaxScreenFontSide = 64;
constexpr uint32_t MaxScreenFontGlyphs = 65536;
bool parseScreenFont(const std::vector<uint8_t>& bytes, ScreenFont& out, toolio::Diagnostic& fault);

// Fits a glyph of an 8 x 14 font whose capitals stand on row 11 into 12 rows with the capitals on row 9.
// Marks that reach above row 2 are kept by squeezing out blank or repeated rows above the baseline.
Bitmap fitFourteenRows(const std::array<uint8_t, 14>& rows);

// Takes every code 33..254 that the font has into one cut of the source (slot nullopt when missing).
void importCut(const ScreenFont& font, std::array<std::optional<Bitmap>, 256>& cut);

} // namespace glyphgen
