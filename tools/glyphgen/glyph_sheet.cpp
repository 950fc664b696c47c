// Builds the glyph sheet from the glyph source and the drawing rules for blocks and lines.
#include "glyph_sheet.h"

#include <algorithm>

namespace glyphgen {

namespace {

constexpr int CentreX = 4;
constexpr int CentreY = 5;
constexpr int LastX = CellWidth - 1;
constexpr int LastY = CellHeight - 1;

// Arms of a box-drawing character: 0 none, 1 single, 2 double.
struct Arms {
    int up, down, left, right;
};

// Code page 437 0xB3..0xDA in order.
const Arms BoxArms[0xDA - 0xB3 + 1] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0},
    {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1},
    {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1},
    {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
};

void setPixel(CellBitmap& b, int x, int y) { b[y] |= uint16_t(0x100 >> x); }
void hLine(CellBitmap& b, int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x)
        setPixel(b, x, y);
}
void vLine(CellBitmap& b, int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
        setPixel(b, x, y);
}

// One line of a double pair (or the single line) along one axis. `before`/`after` say whether the arm
// on that side exists; `inner` says the line is the inner one toward an arm of the crossing axis and
// so stops short of it; `reach` is how far a one-sided line runs past the centre.
void axisLine(CellBitmap& b, bool horizontal, int at, bool before, bool after, int stopBefore, int stopAfter,
              int last) {
    auto draw = [&](int from, int to) {
        if (from > to) return;
        if (horizontal) {
            hLine(b, at, from, to);
        } else {
            vLine(b, at, from, to);
        }
    };
    if (before && after && stopBefore >= stopAfter) {
        draw(0, last);
        return;
    }
    if (before) draw(0, stopBefore);
    if (after) draw(stopAfter, last);
}

CellBitmap boxGlyph(const Arms& a) {
    CellBitmap b{};
    int v = std::max(a.up, a.down);
    int h = std::max(a.left, a.right);
    bool up = a.up, down = a.down, left = a.left, right = a.right;
    // Horizontal lines.
    if (h == 1) {
        int stopL = CentreX, stopR = CentreX;
        if (v == 2) {
            bool through = up && down;
            stopL = through ? CentreX - 1 : CentreX + 1;
            stopR = through ? CentreX + 1 : CentreX - 1;
            if (through && left && right) stopL = stopR; // crosses both lines
        }
        axisLine(b, true, CentreY, left, right, stopL, stopR, LastX);
    } else if (h == 2) {
        for (int side = -1; side <= 1; side += 2) {
            int y = CentreY + side;
            bool towardArm = side < 0 ? up : down; // this line faces a vertical arm
            int stopL = CentreX, stopR = CentreX;
            if (v == 2) {
                stopL = towardArm ? CentreX - 1 : CentreX + 1;
                stopR = towardArm ? CentreX + 1 : CentreX - 1;
            }
            axisLine(b, true, y, left, right, stopL, stopR, LastX);
        }
    }
    // Vertical lines.
    if (v == 1) {
        int stopU = CentreY, stopD = CentreY;
        if (h == 2) {
            bool through = left && right;
            stopU = through ? CentreY - 1 : CentreY + 1;
            stopD = through ? CentreY + 1 : CentreY - 1;
            if (through && up && down) stopU = stopD;
        }
        axisLine(b, false, CentreX, up, down, stopU, stopD, LastY);
    } else if (v == 2) {
        for (int side = -1; side <= 1; side += 2) {
            int x = CentreX + side;
            bool towardArm = side < 0 ? left : right;
            int stopU = CentreY, stopD = CentreY;
            if (h == 2) {
                stopU = towardArm ? CentreY - 1 : CentreY + 1;
                stopD = towardArm ? CentreY + 1 : CentreY - 1;
            }
            axisLine(b, false, x, up, down, stopU, stopD, LastY);
        }
    }
    return b;
}

// Shade patterns repeat every 3 columns, which divides the 9-column cell, so neighbours join.
bool shadeOn(int code, int x, int y) {
    bool light = y % 2 == 0 && (x + y / 2) % 3 == 0;
    if (code == 0xB0) return light;
    if (code == 0xB2) return !light;
    return y % 2 == 0 ? x % 3 != 2 : x % 3 == 2;
}

// Bold text is lit from above: brightest on top, grey toward the baseline and descenders.
const uint8_t BoldRowShade[CellHeight] = {6, 6, 6, 10, 10, 3, 3, 5, 5, 9, 1, 1};

std::array<uint8_t, CellHeight> embolden(const Bitmap& thin) {
    std::array<uint8_t, CellHeight> b{};
    for (int r = 0; r < CellHeight; ++r)
        b[r] = uint8_t(thin[r] | thin[r] >> 1);
    return b;
}

} // namespace

std::array<uint8_t, 768> sheetPalette() {
    static const uint8_t Used[12][3] = {{0, 0, 0},    {132, 130, 132}, {252, 2, 252},   {196, 194, 196},
                                        {68, 66, 68}, {188, 190, 188}, {252, 254, 252}, {100, 98, 68},
                                        {28, 30, 28}, {132, 134, 132}, {212, 210, 212}, {84, 82, 84}};
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 3; ++k)
            p[i * 3 + k] = Used[i][k];
    return p;
}

bool drawnByRule(int code) { return (code >= 0xB0 && code <= 0xDF) || code == 0xFE; }

CellBitmap ruleGlyph(int code) {
    CellBitmap b{};
    if (code >= 0xB0 && code <= 0xB2) {
        for (int y = 0; y <= LastY; ++y)
            for (int x = 0; x <= LastX; ++x)
                if (shadeOn(code, x, y)) setPixel(b, x, y);
    } else if (code >= 0xB3 && code <= 0xDA) {
        b = boxGlyph(BoxArms[code - 0xB3]);
    } else if (code == 0xDB) {
        for (int y = 0; y <= LastY; ++y)
            hLine(b, y, 0, LastX);
    } else if (code == 0xDC || code == 0xDF) {
        int y0 = code == 0xDC ? CellHeight / 2 : 0;
        for (int y = y0; y < y0 + CellHeight / 2; ++y)
            hLine(b, y, 0, LastX);
    } else if (code == 0xDD || code == 0xDE) {
        // 4 + 5 columns: a left and a right half side by side fill the cell exactly.
        for (int y = 0; y <= LastY; ++y)
            hLine(b, y, code == 0xDD ? 0 : 4, code == 0xDD ? 3 : LastX);
    } else if (code == 0xFE) {
        for (int y = 3; y <= 8; ++y)
            hLine(b, y, 2, 6);
    }
    return b;
}

bool buildSheet(const GlyphSource& source, std::vector<uint8_t>& sheet, toolio::Diagnostic& fault) {
    sheet.assign(SheetWidth * SheetHeight, 0);
    auto put = [&](int row, int col, uint8_t index) { sheet[row * SheetWidth + col] = index; };
    for (int code = 33; code <= 254; ++code) {
        int col0 = glyphColumn(code);
        if (drawnByRule(code)) {
            CellBitmap b = ruleGlyph(code);
            for (int r = 0; r < CellHeight; ++r)
                for (int c = 0; c < CellWidth; ++c)
                    if (b[r] & (0x100 >> c)) {
                        put(r, col0 + c, FullInk);
                        put(ThinTopRow + r, col0 + c, FullInk);
                    }
            continue;
        }
        if (!source.thin[code]) {
            fault = toolio::Diagnostic{{}, 0, 0, "no thin glyph for code " + std::to_string(code)};
            return false;
        }
        const Bitmap& thin = *source.thin[code];
        std::array<uint8_t, CellHeight> bold = source.bold[code] ? *source.bold[code] : embolden(thin);
        for (int r = 0; r < CellHeight; ++r)
            for (int c = 0; c < SourceWidth; ++c)
                if (thin[r] & (0x80 >> c)) put(ThinTopRow + r, col0 + c, FullInk);
        // Bold: shaded ink with a dark shadow one pixel down and right, kept inside the cell.
        auto ink = [&](int r, int c) {
            return r >= 0 && r < CellHeight && c >= 0 && c < SourceWidth && (bold[r] & (0x80 >> c));
        };
        for (int r = 0; r < CellHeight; ++r)
            for (int c = 0; c < CellWidth; ++c) {
                if (ink(r, c)) {
                    put(r, col0 + c, BoldRowShade[r]);
                } else if (ink(r - 1, c - 1)) {
                    put(r, col0 + c, Shadow);
                }
            }
    }
    return true;
}

} // namespace glyphgen
