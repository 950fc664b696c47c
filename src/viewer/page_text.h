// Page text and rules, and the text and rule primitives the menus and the status scroller share.
//
// The viewer frame calls drawPageRules then drawPageText with scrollTop; the menus call drawRule and
// drawText, the status scroller drawText. All draw into screenBuffer and read preparedPage,
// scrollState.subLineOffset, the current skin, viewerClock.viewerPhase, FontSheet and TextColourTable.
#pragma once

#include "display/frame_buffer.h"
#include "display/screen_layout.h"

#include <cstdint>
#include <string_view>

constexpr int PageSlotsShown = 33; // line slots drawn per frame
constexpr int PageColumns = 81;    // column 0 is always empty
constexpr int PageTopY = 175;      // slot 0's cell top before subLineOffset
constexpr int PageLeftX = 23;      // column 0's cell left
constexpr int PageLineHeight = 12;
constexpr int GlyphWidth = 9;
constexpr int PageClipTop = PagePanel.top + 1;   // first row page glyphs may touch
constexpr int PageClipBottom = PagePanel.bottom; // last row (transparent glyphs: the skin's panelBottom)
constexpr int RuleLeftX = 20;
constexpr int RuleWidth = 750;

// Rules behind the visible slots whose line asks for one (centre rows strictly between 192 and 569).
void drawPageRules(int top);
// Adds to rows the rows of the animated (style 8) rules drawPageRules draws at this top line: they
// change every frame.
void addAnimatedRuleRows(int top, RowSet& rows);
// Glyphs of the visible slots: opaque for plain lines ("0") in slots 1..30, transparent otherwise.
void drawPageText(int top);

// A three-row rule centred on row: styles 1..7 fixed colours over width pixels from x, style 8 animated
// from viewerClock.viewerPhase over width + 1 pixels; other styles draw nothing. Rows row-1..row+1 and
// x..x+width must be on the screen.
void drawRule(int row, int x, int width, int style);

// One drawGlyph per character, x advancing by 9.
void drawText(std::string_view text, int x, int y, int clipLeft, int clipRight, int clipTop, int clipBottom,
              int style, int colour);
// Transparent glyph with its top-left corner at (x, y), clipped to the inclusive bounds. Nothing for a
// code below 32, a style other than 1 or 2, or a colour variant outside 1..31.
void drawGlyph(uint8_t code, int x, int y, int clipLeft, int clipRight, int clipTop, int clipBottom,
               int style, int colour);
// Opaque glyph (background pixels black), only rows 193..569, no horizontal clip. Nothing for code <= 32.
void drawGlyphOpaque(uint8_t code, int x, int y, int style, int colour);
