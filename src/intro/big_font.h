// The intro's big-font lettering: the font, the wave and colour tables, the title block and the scroller.
//
// runIntro prepares the font once and, every intro frame, computes the tables right after the raster
// bars, draws the title after the stars and runs the scroller last before the present.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int IntroFontWidth = 1888; // 59 glyphs of 32 x 32, codes 32 (space) to 90 (Z)
constexpr int IntroFontHeight = 32;
constexpr int IntroFontPixels = IntroFontWidth * IntroFontHeight;
constexpr int IntroGlyphSize = 32;
constexpr int WaveColumns = 801;  // screen columns 0..800
constexpr int ColourRows = 631;   // screen rows 0..630
constexpr int ScrollerCells = 28; // characters drawn per frame
constexpr char HoldMarker = 'a';

struct BigFontState {
    // The prepared font: palette indices in the image's layout (bytes, as stored) and the palette
    // as 0x00RRGGBB.
    uint8_t fontIndices[IntroFontPixels] = {};
    uint32_t fontColours[256] = {};
    // Bit r of entry c is set where introFontPixelSet(c, r): the drawers walk a glyph column's set
    // rows without touching the image. Filled by prepareIntroFont with the two above.
    uint32_t fontColumnRows[IntroFontWidth] = {};

    // Recomputed every frame from introPhase.
    int32_t WaveTop[WaveColumns] = {};
    int32_t WaveReflection[WaveColumns] = {};
    int32_t TitleColours[ColourRows] = {};
    // Fixed: filled once by prepareIntroFont.
    int32_t ScrollColours[ColourRows] = {};
    int32_t ReflectionColours[ColourRows] = {};

    // The credits scroller; it lives for the whole run.
    int scrollPos = 1;             // 1-based position of the leftmost visible character
    double scrollX = 0.0;          // screen x of that character's cell, -37..0
    double scrollPauseUntil = 0.0; // clock time before which the scroller stands still
};

extern BigFontState bigFont;

// Back to the start-of-run state: no font, empty tables, scroller at position 1.
void initBigFont();

// Copies the embedded font into fontIndices and fontColours. Called once by runIntro.
void prepareIntroFont();
// True where the font pixel at (column, row) of the image is a letter pixel.
inline bool introFontPixelSet(int column, int row) {
    return bigFont.fontColours[bigFont.fontIndices[row * IntroFontWidth + column]] != 0;
}

// Fills the five tables from introPhase.
void computeIntroTables();

// One title glyph whose cell starts at font column src, top-left at (x, y): shadow, highlight, body.
void drawFixedGlyph(int src, int x, int y);
// One title line centred at row y, centred as if every character were drawn.
void drawCentredLine(std::string_view text, int y);
// The nine title lines of the issue content.
void drawIntroTitle();

// Moves the scroller by one frame and draws it.
void runIntroScroller();
// Up to 28 scroller characters from screen column x on.
void drawScrollerRow(std::string_view text, int x);
// One scroller glyph at column x on the wave, with its faded upside-down reflection.
void drawWaveGlyph(int src, int x);
