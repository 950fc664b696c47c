// The intro font builder: parse the drawings, centre each glyph in its cell, double it, lay out the strip.
#include "font_builder.h"

#include <cmath>
#include <sstream>

namespace introfont {

namespace {

// Turns text drawings of letters into a one-row strip of 32 x 32 cells, plus a palette and a
// preview. buildFont first reads the whole source into one Drawing per code, then centres each on
// a 16 x 16 grid, doubles it with scale2x and copies the result into the strip. previewPicture
// reads the finished strip, so it must run after buildFont has succeeded.
struct Drawing {
    std::vector<std::string> rows; // grid rows 1..15
    bool defined = false;
};

bool isEmptyGlyph(int code) {
    for (char c : EmptyGlyphs)
        if (c == code) return true;
    return false;
}

// A name as the messages quote it: a runaway one is cut so the message stays one short line.
std::string shown(const std::string& name) { return name.size() > 24 ? name.substr(0, 24) + "..." : name; }

} // namespace

std::vector<uint8_t> scale2x(const std::vector<uint8_t>& grid) {
    const int n = GridSize;
    // Cells outside the grid count as blank, so edge cells need no special case.
    auto at = [&](int x, int y) -> uint8_t {
        if (x < 0 || y < 0 || x >= n || y >= n) return 0;
        return grid[static_cast<size_t>(y * n + x)];
    };
    std::vector<uint8_t> out(static_cast<size_t>(4 * n * n), 0);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // a is the cell above, b right, c left and d below.
            uint8_t p = at(x, y), a = at(x, y - 1), b = at(x + 1, y), c = at(x - 1, y), d = at(x, y + 1);
            uint8_t e0 = p, e1 = p, e2 = p, e3 = p;
            // A quarter takes the colour of its two adjoining neighbours when they agree. An inked
            // corner with blanks above and left loses its top left quarter, and a blank cell with
            // ink above and left gains one. Equal opposite neighbours leave the cell as a plain 2
            // x 2 block, which keeps straight strokes straight.
            if (b != c && a != d) {
                e0 = c == a ? a : p;
                e1 = a == b ? b : p;
                e2 = c == d ? c : p;
                e3 = d == b ? b : p;
            }
            out[static_cast<size_t>((2 * y) * 2 * n + 2 * x)] = e0;
            out[static_cast<size_t>((2 * y) * 2 * n + 2 * x + 1)] = e1;
            out[static_cast<size_t>((2 * y + 1) * 2 * n + 2 * x)] = e2;
            out[static_cast<size_t>((2 * y + 1) * 2 * n + 2 * x + 1)] = e3;
        }
    }
    return out;
}

bool buildFont(const std::string& source, BuiltFont& font, toolio::Diagnostic& fault) {
    auto at = [](int line, std::string what) { return toolio::Diagnostic{{}, line, 0, std::move(what)}; };
    std::vector<Drawing> drawings(GlyphCount);
    std::istringstream in(source);
    std::string line;
    int lineNo = 0;
    // Points into drawings, which is never resized, so the pointer stays valid while rows are
    // added. Null means no glyph is open.
    Drawing* current = nullptr;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A blank line closes the glyph, so a later row without a new header is a fault.
        if (line.empty()) {
            current = nullptr;
            continue;
        }
        // Comments: "# text" anywhere (grid rows hold no spaces), a bare "#" outside a glyph.
        if (line.rfind("# ", 0) == 0 || (line == "#" && !current)) continue;
        if (line.rfind("glyph ", 0) == 0) {
            std::string name = line.substr(6);
            // The name is the word "space" or a single character, and anything else becomes -1 and
            // fails the range test. Lower case fails too, since the codes end at 'Z'.
            int code = name == "space" ? ' ' : name.size() == 1 ? static_cast<unsigned char>(name[0]) : -1;
            if (code < FirstCode || code > LastCode) {
                fault = at(lineNo, "no glyph slot for \"" + shown(name) + "\"");
                return false;
            }
            Drawing& d = drawings[static_cast<size_t>(code - FirstCode)];
            if (d.defined) {
                fault = at(lineNo, "glyph \"" + name + "\" drawn twice");
                return false;
            }
            // A space header is let through, but its rows never reach the strip because the layout
            // loop skips that code.
            if (isEmptyGlyph(code) && code != ' ') {
                fault = at(lineNo, "glyph \"" + name + "\" must stay empty");
                return false;
            }
            d.defined = true;
            current = &d;
            continue;
        }
        if (!current) {
            fault = at(lineNo, "grid row outside a glyph");
            return false;
        }
        if (line.find_first_not_of("#.") != std::string::npos) {
            fault = at(lineNo, "grid rows hold only '#' and '.'");
            return false;
        }
        // At most 14 columns on a 16-column grid leaves at least one blank column on each side
        // after centring.
        if (static_cast<int>(line.size()) > GridSize - 2) {
            fault = at(lineNo, "row wider than " + std::to_string(GridSize - 2) + " cells");
            return false;
        }
        // Up to 15 rows fit because grid row 0 is kept blank and drawing starts at row 1.
        if (static_cast<int>(current->rows.size()) >= GridSize - 1) {
            fault = at(lineNo, "more than " + std::to_string(GridSize - 1) + " rows");
            return false;
        }
        current->rows.push_back(line);
    }

    font.indices.assign(static_cast<size_t>(FontWidth) * FontHeight, 0);
    for (int g = 0; g < GlyphCount; ++g) {
        const Drawing& d = drawings[static_cast<size_t>(g)];
        int code = FirstCode + g;
        if (!d.defined && !isEmptyGlyph(code)) {
            fault = at(0, std::string("glyph \"") + static_cast<char>(code) + "\" is not drawn");
            return false;
        }
        if (code == ' ') continue;
        size_t width = 0;
        for (const std::string& row : d.rows)
            width = std::max(width, row.size());
        // Rows share one left edge, set by the widest, so shorter rows need no padding. A width of
        // 9 gives 3 blank columns on the left and 4 on the right.
        const int left = (GridSize - static_cast<int>(width)) / 2;
        std::vector<uint8_t> grid(static_cast<size_t>(GridSize * GridSize), 0);
        for (size_t r = 0; r < d.rows.size(); ++r)
            for (size_t c = 0; c < d.rows[r].size(); ++c)
                if (d.rows[r][c] == '#') grid[(r + 1) * GridSize + static_cast<size_t>(left) + c] = 1;
        std::vector<uint8_t> cell = scale2x(grid);
        // Cell g starts at column g * 32 of the strip, so 'A' (g = 33) begins at column 1056.
        for (int y = 0; y < CellSize; ++y)
            for (int x = 0; x < CellSize; ++x)
                if (cell[static_cast<size_t>(y * CellSize + x)])
                    font.indices[static_cast<size_t>(y) * FontWidth + static_cast<size_t>(g * CellSize + x)] =
                        Letter;
    }

    // Entry 0 black and 255 white are the two the font uses; a grey ramp fills the rest.
    font.palette.resize(256 * 3);
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            font.palette[static_cast<size_t>(i * 3 + k)] = static_cast<uint8_t>(i);
    return true;
}

std::vector<uint32_t> previewPicture(const BuiltFont& font, int& width, int& height) {
    constexpr int PerRow = 12, Pitch = CellSize + 4, Margin = 8;
    // Rounds up: 59 glyphs at 12 per row take 5 rows, so a block is 180 high and the picture 448 x
    // 384.
    const int rows = (GlyphCount + PerRow - 1) / PerRow;
    const int blockHeight = rows * Pitch;
    width = 2 * Margin + PerRow * Pitch;
    height = 3 * Margin + 2 * blockHeight;
    std::vector<uint32_t> pic(static_cast<size_t>(width) * height, 0);
    // Clips to the picture, so the shifted shadow and highlight pixels need no checks of their
    // own.
    auto put = [&](int x, int y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) pic[static_cast<size_t>(y) * width + x] = colour;
    };
    auto set = [&](int g, int c, int r) {
        return font.indices[static_cast<size_t>(r) * FontWidth + static_cast<size_t>(g * CellSize + c)] != 0;
    };
    const int lowerTop = 2 * Margin + blockHeight;
    // The background of the lower block has to be painted before any glyph is drawn on it.
    for (int y = lowerTop - Margin / 2; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(x, y, 0x000018);
    for (int g = 0; g < GlyphCount; ++g) {
        const int x0 = Margin + (g % PerRow) * Pitch, y0 = Margin + (g / PerRow) * Pitch;
        const int y1 = lowerTop + (g / PerRow) * Pitch;
        for (int r = 0; r < CellSize; ++r)
            for (int c = 0; c < CellSize; ++c) {
                put(x0 + c, y0 + r, set(g, c, r) ? 0xFFFFFF : 0x202020);
                // The shadow lies one pixel right and down. It, the highlight and the body are
                // drawn in that order in the lower block, so each later layer covers the earlier
                // one where they overlap.
                if (set(g, c, r)) put(x0 + c + 1, y1 + r + 1, 0x444444);
            }
        // A separate loop, since the highlight must go on after the glyph's whole shadow is down.
        for (int r = 0; r < CellSize; ++r)
            for (int c = 0; c < CellSize; ++c)
                if (set(g, c, r)) put(x0 + c - 1, y1 + r - 1, 0xFFFFFF);
        for (int r = 0; r < CellSize; ++r) {
            // A rainbow down the rows, as the title block colours its letters.
            const double t = (y1 + r) * 0.104766666666667 * 0.25;
            auto channel = [&](double shift) {
                // The result lies between 35 and 215, so each channel fits its byte when shifted
                // together. The shifts of 0, 2.1 and 4.2 set the three channels about a third of a
                // cycle apart.
                return static_cast<uint32_t>(std::nearbyint(90.0 * std::sin(t + shift) + 125.0));
            };
            const uint32_t body = channel(0.0) << 16 | channel(2.1) << 8 | channel(4.2);
            for (int c = 0; c < CellSize; ++c)
                if (set(g, c, r)) put(x0 + c, y1 + r, body);
        }
    }
    return pic;
}

} // namespace introfont
