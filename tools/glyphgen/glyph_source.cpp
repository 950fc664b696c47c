// Parsing and writing the glyph source text, and importing cuts from a PC screen font.
#include "glyph_source.h"

#include "pagec.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace glyphgen {

namespace {

// Converts between three forms of a glyph: the text drawing, one byte per 8-pixel row, and the
// glyph table of a PC screen font. parseGlyphSource reads the text into two optional cuts per
// code, and formatGlyphSource writes those cuts back in a form the parser accepts. The import path
// runs parseScreenFont first, then importCut, which looks up each code's Unicode value in the
// font's table and passes the 14 rows to fitFourteenRows. The parsers report failure by returning
// false with a fault that carries no file name, so the caller has to fill that in.
void appendUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else {
        // Three bytes reach U+FFFF, enough for code page 437. The full block U+2588 becomes E2 96
        // 88.
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
}

// The leftmost character lands in bit 7, so "#......#" gives 0x81. On failure row may hold the
// bits read so far, so callers must drop it.
bool parseRow(const std::string& field, uint8_t& row) {
    if (field.size() != SourceWidth) return false;
    row = 0;
    for (int x = 0; x < SourceWidth; ++x) {
        if (field[x] == '#') {
            row |= uint8_t(0x80 >> x);
        } else if (field[x] != '.') {
            return false;
        }
    }
    return true;
}

std::string rowText(uint8_t row) {
    std::string s;
    for (int x = 0; x < SourceWidth; ++x)
        s += (row & (0x80 >> x)) ? '#' : '.';
    return s;
}

} // namespace

uint32_t cp437ToUnicode(int code) { return pagec::cp437ToUnicode(code); }

// Format: a header line "=XX c" (hex code, the character for the reader), then 12 lines of
// "thin bold" rows, '#' ink and '.' background; '-' in place of a cut's 8 characters means the cut has
// no such glyph. Lines starting with '#' before a header, and blank lines, are comments.
bool parseGlyphSource(const std::string& text, GlyphSource& out, toolio::Diagnostic& fault) {
    // Old content goes first. After a fault, out still holds the glyphs completed before the bad
    // line.
    out = GlyphSource{};
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // lineNo is captured by reference, so the fault names the line read last. The constant false
    // lets callers report and return in one statement.
    auto fail = [&](const std::string& what) {
        fault = toolio::Diagnostic{{}, lineNo, 0, what};
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // This test runs just between glyphs. Inside the 12 rows below, a leading '#' is ink and a
        // blank line is a fault.
        if (line.empty() || line[0] == '#') continue;
        if (line[0] != '=' || line.size() < 3) return fail("expected a glyph header \"=XX\"");
        int code = 0;
        // At most two hex digits are read and the rest of the header is ignored, so the printed
        // character is never checked against the code. The range test must come before code is
        // used as an index.
        if (std::sscanf(line.c_str() + 1, "%2x", &code) != 1 || code < 33 || code > 254)
            return fail("glyph code must be hex 21..FE");
        if (out.thin[code] || out.bold[code]) return fail("glyph code given twice");
        Bitmap thin{}, bold{};
        bool hasThin = true, hasBold = true;
        for (int r = 0; r < CellHeight; ++r) {
            if (!std::getline(in, line)) return fail("glyph ends before its 12th row");
            ++lineNo;
            std::istringstream fields(line);
            std::string a, b, rest;
            // The third read has to fail: anything after the two rows makes the line malformed.
            if (!(fields >> a >> b) || (fields >> rest)) return fail("expected two rows: thin bold");
            // Once a cut has shown '-', its later rows must be '-' too, because a drawn row then
            // fails on the cleared flag.
            if (a == "-") {
                hasThin = false;
            } else if (!hasThin || !parseRow(a, thin[r])) {
                return fail("thin row must be 8 of '#' and '.'");
            }
            if (b == "-") {
                hasBold = false;
            } else if (!hasBold || !parseRow(b, bold[r])) {
                return fail("bold row must be 8 of '#' and '.'");
            }
        }
        // The cuts are stored after the 12th row has passed, so a half-read glyph never reaches
        // out.
        if (hasThin) out.thin[code] = thin;
        if (hasBold) out.bold[code] = bold;
    }
    return true;
}

// Writes codes in ascending order and leaves out those with neither cut. The header of code 23 hex
// is "=23 #", which starts with '=' and so is not taken for a comment when read back.
std::string formatGlyphSource(const GlyphSource& source) {
    std::string s;
    for (int code = 33; code <= 254; ++code) {
        if (!source.thin[code] && !source.bold[code]) continue;
        char head[8];
        std::snprintf(head, sizeof head, "=%02X ", code);
        s += head;
        appendUtf8(s, cp437ToUnicode(code));
        s += '\n';
        for (int r = 0; r < CellHeight; ++r) {
            s += source.thin[code] ? rowText((*source.thin[code])[r]) : std::string("-");
            s += ' ';
            s += source.bold[code] ? rowText((*source.bold[code])[r]) : std::string("-");
            s += '\n';
        }
    }
    return s;
}

bool parseScreenFont(const std::vector<uint8_t>& b, ScreenFont& out, toolio::Diagnostic& fault) {
    // Reads a little-endian 32-bit value without a bounds check. The size test of 32 bytes below
    // must pass before it is called, since the last field read ends at byte 31.
    auto u32 = [&](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
               uint32_t(b[at + 3]) << 24;
    };
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        // Version 1: 8 pixels wide, 256 or 512 glyphs, optional table of 16-bit code points.
        int count = (b[2] & 1) ? 512 : 256;
        out.width = 8;
        out.height = b[3];
        // One byte per row: 256 glyphs of 14 rows end at 4 + 3584 = 3588, where the Unicode table
        // starts if there is one.
        size_t glyphEnd = 4 + size_t(count) * out.height;
        if (glyphEnd > b.size()) {
            fault = toolio::Diagnostic{{}, 0, 0, "font is truncated"};
            return false;
        }
        out.glyphs.clear();
        out.unicode.clear();
        for (int g = 0; g < count; ++g)
            out.glyphs.emplace_back(b.begin() + 4 + g * out.height, b.begin() + 4 + (g + 1) * out.height);
        // A font without the table is accepted, but importCut finds no code points in it and
        // leaves the cut empty.
        if (!(b[2] & 2)) return true;
        size_t p = glyphEnd;
        // Each glyph has a list of 16-bit code points ended by FFFF. Entries after FFFE belong to
        // combining sequences and are skipped, since they don't stand for the glyph alone. A table
        // that stops early keeps what was read.
        for (int g = 0; g < count && p + 1 < b.size(); ++g) {
            bool inSequence = false;
            for (; p + 1 < b.size(); p += 2) {
                uint32_t u = uint32_t(b[p]) | uint32_t(b[p + 1]) << 8;
                if (u == 0xFFFF) break;
                if (u == 0xFFFE) {
                    inSequence = true;
                } else if (!inSequence) {
                    out.unicode.emplace_back(u, g);
                }
            }
            p += 2;
        }
        return true;
    }
    // The size test comes first so that u32(0) and the header reads after it stay inside the
    // buffer.
    if (b.size() < 32 || u32(0) != 0x864AB572u) {
        fault = toolio::Diagnostic{{}, 0, 0, "not a PC screen font (decompress it first)"};
        return false;
    }
    uint32_t headerSize = u32(8), flags = u32(12), count = u32(16), charSize = u32(20);
    // A value too big for int turns negative here and is then refused by the lower limits below.
    out.height = int(u32(24));
    out.width = int(u32(28));
    // Header fields are checked before anything is sized by them: a count read from a damaged
    // header must not decide how much memory the import takes.
    if (headerSize < 32 || out.width < 1 || out.width > MaxScreenFontSide || out.height < 1 ||
        out.height > MaxScreenFontSide || count < 1 || count > MaxScreenFontGlyphs) {
        fault = toolio::Diagnostic{{},
                                   0,
                                   0,
                                   "font header out of range (1.." + std::to_string(MaxScreenFontGlyphs) +
                                       " glyphs of 1.." + std::to_string(MaxScreenFontSide) + " x 1.." +
                                       std::to_string(MaxScreenFontSide) + " pixels)"};
        return false;
    }
    // The sum is made in 64 bits because count times charSize can exceed 32 bits and would
    // otherwise wrap to a small, passing value.
    uint64_t glyphEnd = uint64_t(headerSize) + uint64_t(count) * charSize;
    // Rows are padded to whole bytes, so 8 x 14 needs a charSize of 14 and 9 x 14 needs 28.
    if (glyphEnd > b.size() || charSize != uint32_t((out.width + 7) / 8 * out.height)) {
        fault = toolio::Diagnostic{{}, 0, 0, "font is truncated or its sizes disagree"};
        return false;
    }
    out.glyphs.clear();
    for (uint32_t g = 0; g < count; ++g)
        out.glyphs.emplace_back(b.begin() + headerSize + g * charSize,
                                b.begin() + headerSize + (g + 1) * charSize);
    out.unicode.clear();
    if (!(flags & 1)) return true;
    size_t p = glyphEnd;
    for (uint32_t g = 0; g < count && p < b.size(); ++g) {
        bool inSequence = false;
        // Version 2 stores the code points as UTF-8. FF and FE never occur in UTF-8, so they can
        // serve as end of list and start of sequence.
        while (p < b.size() && b[p] != 0xFF) {
            if (b[p] == 0xFE) {
                inSequence = true;
                ++p;
                continue;
            }
            uint32_t cp = b[p];
            // The lead byte gives the number of continuation bytes, and the mask strips its length
            // bits. E2 96 88 starts as 2, becomes 0x96, then 0x2588.
            int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
            cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
            ++p;
            for (int k = 0; k < extra && p < b.size(); ++k, ++p)
                cp = cp << 6 | (b[p] & 0x3F);
            if (!inSequence) out.unicode.emplace_back(cp, int(g));
        }
        ++p;
    }
    return true;
}

Bitmap fitFourteenRows(const std::array<uint8_t, 14>& rows) {
    std::vector<uint8_t> v(rows.begin(), rows.end());
    int top = 0;
    // A blank glyph ends with top at 14, so need is 0 and no row is moved.
    while (top < 14 && v[top] == 0)
        ++top;
    // Rows 2..13 hold everything of most glyphs; each inked row above row 2 costs one squeezed row
    // between the top of the ink and the baseline (row 11), so the baseline stays where it is.
    int need = top >= 2 ? 0 : 2 - top;
    int baseline = 11;
    // The first pass removes single blank rows between inked ones, such as the gap under an
    // accent. Only if that is not enough does the second pass remove a row equal to the one above
    // it.
    for (int pass = 0; pass < 2 && need > 0; ++pass) {
        // r stays within top+1..11, so r - 1 and r + 1 are valid rows, and nothing below the
        // baseline moves.
        int r = baseline;
        while (need > 0 && r > top) {
            bool squeeze =
                pass == 0 ? (v[r] == 0 && v[r - 1] != 0 && v[r + 1] != 0) : (v[r] != 0 && v[r] == v[r - 1]);
            if (!squeeze) {
                --r;
                continue;
            }
            // Row r goes; everything above it moves down one row.
            v.erase(v.begin() + r);
            v.insert(v.begin(), 0);
            ++top;
            --need;
        }
    }
    // Small marks with nothing to squeeze (a grave accent) move down instead, into empty bottom rows.
    int start = 2;
    // Each step moves the 12-row window up one, provided the row it gives up at the bottom is
    // blank. need is at most 2, so start cannot go below 0.
    while (need > 0 && v[start + CellHeight - 1] == 0) {
        --start;
        --need;
    }
    Bitmap out{};
    for (int r = 0; r < CellHeight; ++r)
        out[r] = v[r + start];
    return out;
}

void importCut(const ScreenFont& font, std::array<std::optional<Bitmap>, 256>& cut) {
    for (auto& slot : cut)
        slot.reset();
    // Other sizes leave the whole cut empty without a message. The check also guarantees 14 bytes
    // per glyph for the copy below.
    if (font.width != 8 || font.height != 14) return;
    for (int code = 33; code <= 254; ++code) {
        uint32_t cp = cp437ToUnicode(code);
        // The first table entry for a code point wins if several glyphs claim it.
        auto it = std::find_if(font.unicode.begin(), font.unicode.end(),
                               [&](const auto& e) { return e.first == cp; });
        if (it == font.unicode.end()) continue;
        std::array<uint8_t, 14> rows{};
        std::copy(font.glyphs[it->second].begin(), font.glyphs[it->second].end(), rows.begin());
        cut[code] = fitFourteenRows(rows);
    }
}

} // namespace glyphgen
