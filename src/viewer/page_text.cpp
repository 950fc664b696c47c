// Draws the prepared page's rules and glyphs, and the glyph and rule primitives.
#include "viewer/page_text.h"

#include "content/prepared_page.h"
#include "display/frame_buffer.h"
#include "display/skins.h"
#include "viewer/font_sheet.h"
#include "viewer/scroll_state.h"
#include "viewer/viewer_clock.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Puts the visible slots of the prepared page into screenBuffer as rules and glyphs. Drawing the
// rules and listing the animated ones' rows share one walk, forEachPageRule, so the two agree on
// which rules show; drawRule then takes fixed colours or the cached waves of ruleWave.
// drawPageText picks the opaque or the transparent glyph drawer for each slot, and both turn the
// indices of GlyphIndices into colours through the variant's colour row. Glyphs and animated rules
// leave rows outside drawnRows untouched.
struct RuleColours {
    uint32_t centre;
    uint32_t outer;
};

// Styles 1..7.
const RuleColours RuleStyleColours[8] = {
    {0, 0},
    {0xFFFFFF, 0x888888},
    {0xFF0000, 0x880000},
    {0x00FF00, 0x008800},
    {0x0000FF, 0x000088},
    {0xFFFF00, 0x888800},
    {0x00FFFF, 0x008888},
    {0xFF00FF, 0x880088},
};

// Guards the table indices style - 1, code - 32 and colour. A uint8_t code stops at 255, the last
// glyph, so it needs no upper test.
bool drawable(uint8_t code, int style, int colour) {
    return code >= 32 && (style == 1 || style == 2) && colour >= 1 && colour <= ColourVariantCount;
}

int slotTop(int slot) { return PageTopY + scrollState.subLineOffset + PageLineHeight * slot; }

// Nothing is clamped, so each channel must lie in 0..255 or it spills into its neighbour;
// ruleWave's centres stay in 1..249 and its outer rows in 1..129.
uint32_t channels(long r, long g, long b) {
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// The animated rule's colours depend only on the phase + k, the same for every such rule of a
// frame (page rules and menu separators), so each frame's sines are taken once.
struct RuleWaveCache {
    // The initial 0 matches a phase of 0.0, but with columns at 0 the first call still computes
    // its entries.
    uint64_t phaseBits = 0;
    int columns = 0; // entries valid for phaseBits
    RuleColours colours[ScreenWidth + 1];
};
RuleWaveCache ruleWaveCache;

// Returns colours valid for k below columns, which may be at most ScreenWidth + 1. Within one
// phase a call computes just the entries that earlier calls left out: after a rule of 751 columns,
// one of 300 takes no sines. The array is reused, so the pointer serves only until the phase
// changes.
const RuleColours* ruleWave(int columns) {
    RuleWaveCache& w = ruleWaveCache;
    const uint64_t bits = std::bit_cast<uint64_t>(viewerClock.viewerPhase);
    if (bits != w.phaseBits) {
        w.phaseBits = bits;
        w.columns = 0;
    }
    for (int k = w.columns; k < columns; ++k) {
        // The bright centre and the dark outer rows share the same three waves.
        const double phase = viewerClock.viewerPhase + k;
        // At phase 0 the sines are 0, about 0.819 and about 0.622, giving a centre of (125, 227,
        // 202) and outer rows of (65, 117, 105).
        const double red = std::sin(0.01 * phase);
        const double green = std::sin(0.012 * phase + 0.96);
        const double blue = std::sin(0.013 * phase + 2.47);
        w.colours[k].centre = channels(std::lrint(124.0 * red + 125.0), std::lrint(124.0 * green + 125.0),
                                       std::lrint(124.0 * blue + 125.0));
        w.colours[k].outer = channels(std::lrint(64.0 * red + 65.0), std::lrint(64.0 * green + 65.0),
                                      std::lrint(64.0 * blue + 65.0));
    }
    if (columns > w.columns) w.columns = columns;
    return w.colours;
}

} // namespace

void drawRule(int row, int x, int width, int style) {
    if (style >= 1 && style <= 7) {
        const RuleColours& c = RuleStyleColours[style];
        fillRowSpan(row - 1, x, x + width - 1, c.outer);
        fillRowSpan(row, x, x + width - 1, c.centre);
        fillRowSpan(row + 1, x, x + width - 1, c.outer);
        return;
    }
    if (style != 8) return;
    // Tested before ruleWave, so a rule with no row to draw costs no sines.
    if (!drawnRows.anyOf(row - 1, row + 1)) return;
    const RuleColours* wave = ruleWave(width + 1);
    for (int r = row - 1; r <= row + 1; ++r) {
        if (!drawnRows.has(r)) continue;
        uint32_t* out = screenBuffer.row(r) + x;
        if (r == row)
            for (int k = 0; k <= width; ++k)
                out[k] = wave[k].centre;
        else
            for (int k = 0; k <= width; ++k)
                out[k] = wave[k].outer;
    }
}

void drawGlyph(uint8_t code, int x, int y, int clipLeft, int clipRight, int clipTop, int clipBottom,
               int style, int colour) {
    if (!drawable(code, style, colour)) return;
    // Bounds past the screen (the page passes the screen width as its right bound) stop at its edge.
    // The clip becomes a range of glyph rows and columns, so the pixel loop tests only transparency.
    const int firstRow = std::max({clipTop, 0, y}) - y;
    // A glyph at y = 188 under a clipTop of 193 draws rows 5..11. One wholly above or below the
    // clip gets a last row before its first, and the loop does not run.
    const int lastRow = std::min({clipBottom, ScreenHeight - 1, y + PageLineHeight - 1}) - y;
    const int firstColumn = std::max({clipLeft, 0, x}) - x;
    const int lastColumn = std::min({clipRight, ScreenWidth - 1, x + GlyphWidth - 1}) - x;
    const uint32_t* colours = fontTables.TextColourRows[colour];
    for (int r = firstRow; r <= lastRow; ++r) {
        if (!drawnRows.has(y + r)) continue;
        const uint8_t* sheet = fontTables.GlyphIndices[style - 1][code - 32][r];
        uint32_t* out = screenBuffer.row(y + r);
        // Index 0 is the transparent one: the pixel under it stays.
        for (int c = firstColumn; c <= lastColumn; ++c)
            if (const uint8_t p = sheet[c]) out[x + c] = colours[p];
    }
}

// Code 32 is refused as well, so a space leaves the background showing. Columns go unchecked: x to
// x + 8 must be on the screen, and the page's last column, 80, ends at 23 + 720 + 8 = 751.
void drawGlyphOpaque(uint8_t code, int x, int y, int style, int colour) {
    if (code <= 32 || !drawable(code, style, colour)) return;
    const int firstRow = std::max(PageClipTop, y) - y;
    const int lastRow = std::min(PageClipBottom, y + PageLineHeight - 1) - y;
    const uint32_t* colours = fontTables.TextColourRows[colour];
    for (int r = firstRow; r <= lastRow; ++r) {
        if (!drawnRows.has(y + r)) continue;
        const uint8_t* sheet = fontTables.GlyphIndices[style - 1][code - 32][r];
        uint32_t* out = screenBuffer.row(y + r) + x;
        for (int c = 0; c < GlyphWidth; ++c)
            out[c] = colours[sheet[c]];
    }
}

void drawText(std::string_view text, int x, int y, int clipLeft, int clipRight, int clipTop, int clipBottom,
              int style, int colour) {
    for (char ch : text) {
        drawGlyph(static_cast<uint8_t>(ch), x, y, clipLeft, clipRight, clipTop, clipBottom, style, colour);
        x += GlyphWidth;
    }
}

namespace {

// Each rule drawPageRules draws at this top line: its centre row and style.
template <class Visit> void forEachPageRule(int top, Visit visit) {
    for (int slot = 0; slot < PageSlotsShown; ++slot) {
        const int centre = slotTop(slot) + 6;
        const int line = top + slot;
        // The centre must be in 193..568, which keeps the rule's three rows in 192..569. With
        // offset 0, slot 0 has its centre at 181 and is skipped; slot 1 has 193 and is shown.
        if (centre <= PageClipTop - 1 || centre >= PageClipBottom) continue;
        if (line < 0 || line >= preparedPage.lineCount || line > 5000) continue;
        visit(centre, preparedPage.ruleStyles[line]);
    }
}

} // namespace

void drawPageRules(int top) {
    forEachPageRule(top, [](int centre, int style) { drawRule(centre, RuleLeftX, RuleWidth, style); });
}

void addAnimatedRuleRows(int top, RowSet& rows) {
    forEachPageRule(top, [&](int centre, int style) {
        if (style == 8) rows.add(centre - 1, centre + 1);
    });
}

void drawPageText(int top) {
    const int transparentBottom = currentSkinLayout().panelBottom;
    for (int slot = 0; slot < PageSlotsShown; ++slot) {
        const int line = top + slot;
        if (line < 0 || line >= preparedPage.lineCount || line > 5000) continue;
        const int y = slotTop(slot);
        if (!drawnRows.anyOf(y, y + PageLineHeight - 1)) continue;
        // Transparent glyphs let a rule already drawn behind the line show through; opaque ones
        // would cover it with their background.
        const bool opaque = slot >= 1 && slot <= 30 && preparedPage.ruleFlags[line] == "0";
        const uint8_t* chars = preparedPage.characters[line];
        const uint8_t* styles = preparedPage.glyphStyles[line];
        const uint8_t* colours = preparedPage.colourVariants[line];
        for (int column = 0; column < PageColumns; ++column) {
            const int x = PageLeftX + GlyphWidth * column;
            if (opaque) {
                drawGlyphOpaque(chars[column], x, y, styles[column], colours[column]);
            } else {
                drawGlyph(chars[column], x, y, 0, ScreenWidth, PageClipTop, transparentBottom, styles[column],
                          colours[column]);
            }
        }
    }
}
