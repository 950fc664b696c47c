// The intro's big-font lettering: font preparation, per-frame tables, title block and credits scroller.
#include "intro/big_font.h"

#include "content/issue_content.h"
#include "display/frame_buffer.h"
#include "intro/intro.h"
#include "platform/platform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

// Turns the embedded font image into one 32-bit row mask per font column and draws letters by
// walking the set bits. The masks and fixed colours must be prepared before any drawing, and the
// tables that follow introPhase computed before the title and scroller of each frame. Title lines
// end in drawFixedGlyph, scroller characters in drawWaveGlyph; both paint shadow, highlight and
// then body into screenBuffer. The tables and the scroller's position persist between calls in
// bigFont.
extern "C" const unsigned char introFontIndexData[];
extern "C" const unsigned char introFontIndexData_end[];
extern "C" const unsigned char introFontPaletteData[];
extern "C" const unsigned char introFontPaletteData_end[];

BigFontState bigFont;

namespace {

constexpr uint32_t ShadowColour = 0x444444;
constexpr uint32_t HighlightColour = 0xFFFFFF;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Channels are not masked, so callers must keep them in 0..255; the sine formulas here stay within
// 0..250.
uint32_t rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// Every glyph write goes through here, so a glyph placed partly off the screen cannot write outside it.
inline void plot(int x, int y, uint32_t colour) {
    // The cast turns a negative coordinate into a huge unsigned value, so one comparison checks
    // both edges.
    if (static_cast<unsigned>(x) < ScreenWidth && static_cast<unsigned>(y) < ScreenHeight)
        screenBuffer.at(x, y) = colour;
}

inline int upperAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Characters of a UTF-8 line: every byte that does not continue a multi-byte sequence.
int characterCount(std::string_view text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

// This also clears the font masks, so prepareIntroFont has to run afterwards or no glyph has
// pixels to draw.
void initBigFont() { bigFont = BigFontState{}; }

namespace {

constexpr double G = 0.104766666666667; // 3.143 / 30

// The scroller's and the reflection's colours do not move with introPhase, so they are taken once,
// when the font is prepared, and every frame's tables keep them.
void computeFixedColourTables() {
    // One colour cycle spans about 240 rows (2 pi / 0.0262).
    const double g = G * 0.25;
    double s = 1.0; // the reflection's fade towards the bottom
    for (int y = 0; y < ColourRows; ++y) {
        bigFont.ScrollColours[y] = static_cast<int32_t>(
            rgb(roundEven(100.0 * std::sin(y * g) + 150.0), roundEven(100.0 * std::sin((y + 50) * g) + 150.0),
                roundEven(100.0 * std::sin((y + 100) * g) + 150.0)));
        bigFont.ReflectionColours[y] = static_cast<int32_t>(
            rgb(static_cast<int>(std::floor((50.0 * std::sin((-10 - y) * g) + 100.0) * s)),
                static_cast<int>(std::floor((50.0 * std::sin((-90 - y) * g) + 100.0) * s)),
                static_cast<int>(std::floor((50.0 * std::sin((-170 - y) * g) + 100.0) * s))));
        // Lowered after the row is stored: row 521 still has full strength, row 522 has 0.985, and
        // from row 588 on the reflection is black.
        if (y > 520) s = std::max(0.0, s - 0.015);
    }
}

} // namespace

void prepareIntroFont() {
    const size_t indexBytes = static_cast<size_t>(introFontIndexData_end - introFontIndexData);
    const size_t paletteBytes = static_cast<size_t>(introFontPaletteData_end - introFontPaletteData);
    // The smaller size wins, so neither the embedded data nor the array is overrun; pixels not
    // supplied keep their previous index.
    const size_t pixels = std::min<size_t>(indexBytes, IntroFontPixels);
    for (size_t i = 0; i < pixels; ++i)
        bigFont.fontIndices[i] = introFontIndexData[i];
    const size_t entries = std::min<size_t>(paletteBytes / 3, 256);
    for (size_t i = 0; i < entries; ++i)
        bigFont.fontColours[i] = rgb(introFontPaletteData[3 * i], introFontPaletteData[3 * i + 1],
                                     introFontPaletteData[3 * i + 2]);
    // Must follow both copies, because introFontPixelSet looks up the palette through the indices.
    // The 32 font rows exactly fill a uint32_t.
    for (int c = 0; c < IntroFontWidth; ++c) {
        uint32_t rows = 0;
        for (int r = 0; r < IntroFontHeight; ++r)
            if (introFontPixelSet(c, r)) rows |= 1u << r;
        bigFont.fontColumnRows[c] = rows;
    }
    computeFixedColourTables();
}

void computeIntroTables() {
    const double P = introTiming.introPhase;
    constexpr double F = 0.00873055555555556; // 3.143 / 360
    // The wave moves in steps of two columns: columns 2k - 1 and 2k share k, so each k is taken once.
    for (int k = 0; k <= WaveColumns / 2; ++k) {
        // The two waves travel right at different speeds, 5 and 8 columns per unit of introPhase,
        // so their sum keeps changing shape.
        const double s1 = std::sin((k - 2.5 * P) * F * 1.5);
        const double s2 = std::sin((k - 4.0 * P) * F);
        // Ranges matter to the unchecked colour lookups in drawWaveGlyph: top stays in 137..483
        // and reflection in 514..670.
        const int32_t top = roundEven(100.0 * s1 + 73.0 * s2 + 310.0);
        // The sines enter with the opposite sign, so the reflection sinks as the letters rise.
        const int32_t reflection = roundEven(-(30.0 * s1 + 48.0 * s2) + 592.0);
        // The clamps handle the ends: k = 0 fills column 0 alone, k = 400 fills columns 799 and
        // 800.
        for (int x = std::max(0, 2 * k - 1); x <= std::min(WaveColumns - 1, 2 * k); ++x) {
            bigFont.WaveTop[x] = top;
            bigFont.WaveReflection[x] = reflection;
        }
    }
    const double g = G * 0.25;
    // Adding P to the row moves the colour bands up by one row per unit of introPhase.
    for (int y = 0; y < ColourRows; ++y)
        bigFont.TitleColours[y] =
            static_cast<int32_t>(rgb(roundEven(90.0 * std::sin((y + P) * g) + 125.0),
                                     roundEven(90.0 * std::sin((y + 20 + P) * g) + 125.0),
                                     roundEven(90.0 * std::sin((y + 40 + P) * g) + 125.0)));
}

void drawFixedGlyph(int src, int x, int y) {
    // Skips columns left of screen column 1 or beyond the right edge: x = -5 starts at c = 6.
    const int c0 = std::max(0, 1 - x), c1 = std::min(IntroGlyphSize - 1, ScreenWidth - 1 - x);
    const uint32_t* columns = bigFont.fontColumnRows + src;
    // countr_zero gives the lowest set row and m &= m - 1 clears it, so a mask of binary 10100
    // visits rows 2 and 4.
    for (int c = c0; c <= c1; ++c)
        for (uint32_t m = columns[c]; m; m &= m - 1)
            plot(x + c + 1, y + std::countr_zero(m) + 1, ShadowColour);
    for (int c = c0; c <= c1; ++c)
        for (uint32_t m = columns[c]; m; m &= m - 1)
            plot(x + c - 1, y + std::countr_zero(m) - 1, HighlightColour);
    // A separate last pass, so no neighbouring column's shadow or highlight lands on top of the
    // body.
    for (int c = c0; c <= c1; ++c)
        for (uint32_t m = columns[c]; m; m &= m - 1) {
            const int row = y + std::countr_zero(m);
            // Needed although plot checks too: the TitleColours lookup happens before plot is
            // entered.
            if (row >= 0 && row < ScreenHeight)
                plot(x + c, row, static_cast<uint32_t>(bigFont.TitleColours[row]));
        }
}

void drawCentredLine(std::string_view text, int y) {
    const int n = characterCount(text);
    if (n == 0) return;
    // Half of the line's 32 * n pixels lies left of column 400; ten characters start at 240.
    int x = 400 - 16 * n;
    for (unsigned char ch : text) {
        const int code = upperAscii(ch);
        if (code < 32 || code > 90) continue; // drawn as nothing, though counted for the centring
        // The font starts at code 32, so 'A' (65) begins at font column 32 * 33 = 1056.
        drawFixedGlyph(32 * (code - 32), x, y);
        x += 32;
    }
}

void drawIntroTitle() {
    // Line tops run from row 93 to 357; a spacing of 33 leaves one row between the 32-row cells.
    for (int k = 1; k <= 9; ++k)
        drawCentredLine(issueContent.introTitleLines[k], 33 * k + 60);
}

void runIntroScroller() {
    const std::string& text = issueContent.introScrollText;
    // At most 5 pixels per frame, however long the last one took, so scrollX stays above -37 and
    // one character step per frame is enough.
    const double step = std::min(introTiming.introFrameTicks, 5.0);
    if (platform::clockSeconds() > bigFont.scrollPauseUntil) bigFont.scrollX -= step;
    if (bigFont.scrollX < -32.0) {
        ++bigFont.scrollPos;
        const size_t pos = static_cast<size_t>(bigFont.scrollPos);
        // pos is 1-based, so this tests the character that has just become leftmost; a marker
        // there holds the scroller for 4 seconds.
        if (pos <= text.size() && text[pos - 1] == HoldMarker)
            bigFont.scrollPauseUntil = platform::clockSeconds() + 4.0;
        if (pos > text.size()) bigFont.scrollPos = 1;
        // Adding the cell width instead of resetting to 0 keeps the overshoot: -33.5 becomes -1.5.
        bigFont.scrollX += 32.0;
    }
    const size_t from = static_cast<size_t>(bigFont.scrollPos - 1);
    // substr shortens the row near the end of the text; the bounds test also covers an empty text.
    const std::string_view row =
        from < text.size() ? std::string_view(text).substr(from, ScrollerCells) : std::string_view();
    drawScrollerRow(row, static_cast<int>(std::floor(bigFont.scrollX)));
}

void drawScrollerRow(std::string_view text, int x) {
    for (unsigned char ch : text) {
        int cell = 0; // the hold marker is a blank cell
        // Tested before upperAscii, which would otherwise turn the marker into a visible 'A'.
        if (ch != HoldMarker) {
            const int code = upperAscii(ch);
            // Dropped without advancing x, so such a byte leaves no gap.
            if (code < 32 || code > 90) continue;
            cell = code - 32;
        }
        drawWaveGlyph(32 * cell, x);
        x += 32;
    }
}

void drawWaveGlyph(int src, int x) {
    // Columns 1..798 only, so the shadow and the highlight stay on the screen.
    const int c0 = std::max(0, 1 - x), c1 = std::min(IntroGlyphSize - 1, ScreenWidth - 2 - x);
    // True for a cell wholly outside the columns, such as x = -40, where c0 is 41.
    if (c0 > c1) return;
    const uint32_t* columns = bigFont.fontColumnRows + src;
    // Upside down: reflection row r shows font row 31 - r, and only rows with b + r < 598 are drawn.
    auto reflect = [&](int dx, int dy, int colourShift) {
        for (int c = c0; c <= c1; ++c) {
            const int b = bigFont.WaveReflection[x + c];
            const int rows = std::min(IntroGlyphSize, 598 - b);
            if (rows <= 0) continue;
            // Font rows 31 - r for r < rows are the rows from 32 - rows up.
            const uint32_t visible = rows == IntroGlyphSize ? ~0u : ~((1u << (IntroGlyphSize - rows)) - 1);
            for (uint32_t m = columns[c] & visible; m; m &= m - 1) {
                const int r = IntroGlyphSize - 1 - std::countr_zero(m);
                plot(x + c + dx, b + r + dy,
                     static_cast<uint32_t>(bigFont.ReflectionColours[b + r + colourShift]));
            }
        }
    };
    // Shadow and highlight borrow the reflection's own colours from 20 rows below and above, so
    // they fade with it.
    reflect(1, 1, 20);
    reflect(-1, -1, -20);
    reflect(0, 0, 0);
    auto letter = [&](int dx, int dy, bool body, uint32_t colour) {
        for (int c = c0; c <= c1; ++c) {
            const int t = bigFont.WaveTop[x + c];
            for (uint32_t m = columns[c]; m; m &= m - 1) {
                const int r = std::countr_zero(m);
                plot(x + c + dx, t + r + dy,
                     body ? static_cast<uint32_t>(bigFont.ScrollColours[t + r]) : colour);
            }
        }
    };
    letter(1, 1, false, ShadowColour);
    letter(-1, -1, false, HighlightColour);
    letter(0, 0, true, 0);
}
