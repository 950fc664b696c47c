// Builds the intro's big font from its glyph drawings: the 1888 x 32 index image, palette, preview.
#pragma once

#include "tool_io.h"

#include <cstdint>
#include <string>
#include <vector>

namespace introfont {

constexpr int FirstCode = 32; // space
constexpr int LastCode = 90;  // Z
constexpr int GlyphCount = LastCode - FirstCode + 1;
constexpr int CellSize = 32;
constexpr int GridSize = 16;                     // drawings are made on this grid and doubled
constexpr int FontWidth = GlyphCount * CellSize; // 1888
constexpr int FontHeight = CellSize;
constexpr uint8_t Letter = 255;
// Codes whose glyphs stay empty.
constexpr char EmptyGlyphs[] = {' ', '#', '<', '>', '@'};

struct BuiltFont {
    std::vector<uint8_t> indices; // FontWidth x FontHeight, row by row, 0 or 255
    std::vector<uint8_t> palette; // 256 x (red, green, blue)
};

// A 16 x 16 grid of 0/1 cells doubled to 32 x 32 with the Scale2x rule, which rounds the corners
// and smooths the diagonals of the drawing.
std::vector<uint8_t> scale2x(const std::vector<uint8_t>& grid);

// Parses the glyph drawings and builds the font. On a malformed source returns false and says where.
bool buildFont(const std::string& source, BuiltFont& font, toolio::Diagnostic& fault);

// A preview picture: every glyph plain, then with the intro's shadow, highlight and rainbow body.
std::vector<uint32_t> previewPicture(const BuiltFont& font, int& width, int& height);

} // namespace introfont
