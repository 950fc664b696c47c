// Headings, block-lettered names and chart tables read back from a page's drawn lines.
#include "structure.h"

#include "chartgen.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace webexport {

namespace {

constexpr int Columns = 80;
constexpr int LetterWidth = 5, LetterGap = 1, SpaceWidth = 3, LetterRows = 4;

struct BlockLetter {
    char32_t ch;
    std::array<std::u32string, LetterRows> rows;
};

// Every letter the chart generator can draw, each drawn alone by it.
const std::vector<BlockLetter>& blockAlphabet() {
    static const std::vector<BlockLetter> alphabet = [] {
        std::vector<BlockLetter> out;
        const std::string_view chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (char c : chars) {
            const auto rows = chartgen::blockLetters(std::string(1, c));
            if (rows.size() != LetterRows) continue;
            BlockLetter l{static_cast<char32_t>(c), {}};
            for (int r = 0; r < LetterRows; ++r) {
                l.rows[r] = rows[r];
                l.rows[r].resize(LetterWidth, U' ');
            }
            out.push_back(l);
        }
        return out;
    }();
    return alphabet;
}

bool halfBlock(char32_t c) { return c == U'\u2580' || c == U'\u2584' || c == U'\u2588'; }

bool blankText(const std::u32string& t) {
    for (char32_t c : t)
        if (c != U' ' && c != U'\u00A0') return false;
    return true;
}

bool columnBlank(const std::u32string* rows, int col) {
    if (col < 0 || col >= Columns) return true;
    for (int r = 0; r < LetterRows; ++r)
        if (rows[r][col] != U' ') return false;
    return true;
}

char32_t letterAt(const std::u32string* rows, int col) {
    if (col < 0 || col + LetterWidth > Columns) return 0;
    for (const BlockLetter& l : blockAlphabet()) {
        bool same = true;
        for (int r = 0; r < LetterRows && same; ++r)
            same = rows[r].compare(col, LetterWidth, l.rows[r]) == 0;
        if (same) return l.ch;
    }
    return 0;
}

// Reads letters from col on to the end of the ink; empty when anything there is not a letter.
std::u32string readLetters(const std::u32string* rows, int col, int lastInk) {
    std::u32string word;
    while (col <= lastInk) {
        if (const char32_t ch = letterAt(rows, col)) {
            word += ch;
            col += LetterWidth;
            if (!columnBlank(rows, col)) return {};
            col += LetterGap;
        } else if (!word.empty() && columnBlank(rows, col) && columnBlank(rows, col + 1) &&
                   columnBlank(rows, col + 2)) {
            word += U' ';
            col += SpaceWidth;
        } else {
            return {};
        }
    }
    while (!word.empty() && word.back() == U' ')
        word.pop_back();
    return word;
}

bool hasUpper(const std::u32string& t, int atLeast) {
    int n = 0;
    for (char32_t c : t)
        if (c >= U'A' && c <= U'Z') ++n;
    return n >= atLeast;
}

bool hasLower(const std::u32string& t) {
    for (char32_t c : t)
        if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFF)) return true;
    return false;
}

bool hasDecoration(const std::u32string& t) {
    for (char32_t c : t)
        if (c != U' ' && decorative(c)) return true;
    return false;
}

// Runs of digits: a line of many figures is a row of totals, not a heading.
int numberCount(const std::u32string& t) {
    int n = 0;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] >= U'0' && t[i] <= U'9' && (i == 0 || t[i - 1] < U'0' || t[i - 1] > U'9')) ++n;
    return n;
}

// Words of the header: runs separated by spaces.
int wordCount(const std::u32string& t) {
    int n = 0;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] != U' ' && (i == 0 || t[i - 1] == U' ')) ++n;
    return n;
}

// A chart table: a header between two blue-ruled blank lines, then rows up to the next blank line.
// Returns the number of lines it takes from the header on (0 when there is none), and its columns.
int tableAt(const std::vector<LineText>& lines, int i, std::vector<int>& cells) {
    const int n = static_cast<int>(lines.size());
    if (i < 1 || i + 2 >= n) return 0;
    const LineText& header = lines[i];
    if (!blankText(lines[i - 1].text) || lines[i - 1].rule != 4 || !blankText(lines[i + 1].text) ||
        lines[i + 1].rule != 4 || blankText(header.text) || hasLower(header.text) ||
        wordCount(header.text) < 3)
        return 0;
    int end = i + 2;
    while (end < n && !blankText(lines[end].text))
        ++end;
    if (end == i + 2) return 0;
    // Columns: the runs of positions that are not blank in every row; a run without a header word
    // belongs to the column on its left.
    bool used[Columns] = {};
    for (int l = i; l < end; ++l)
        for (int p = 0; p < Columns; ++p)
            if (lines[l].text[p] != U' ') used[p] = true;
    std::vector<std::pair<int, int>> runs;
    for (int p = 0; p < Columns; ++p) {
        if (!used[p]) continue;
        int q = p;
        while (q + 1 < Columns && used[q + 1])
            ++q;
        bool named = false;
        for (int k = p; k <= q; ++k)
            named = named || header.text[k] != U' ';
        if (named || runs.empty())
            runs.push_back({p, q});
        else
            runs.back().second = q;
        p = q;
    }
    if (runs.size() < 3) return 0;
    cells.assign(1, 0);
    for (size_t k = 1; k < runs.size(); ++k)
        cells.push_back(runs[k - 1].second + 1);
    return end - i;
}

// The first column in which every row with anything in it has a letter: the names of the rows.
int namingColumn(const std::vector<LineText>& lines, const Block& table) {
    const int columns = static_cast<int>(table.cells.size());
    for (int k = 0; k < columns; ++k) {
        const int from = table.cells[k], to = k + 1 < columns ? table.cells[k + 1] : Columns;
        int named = 0, filled = 0;
        for (int l = table.first + 2; l < table.first + table.count; ++l) {
            const std::u32string cell = lines[l].text.substr(from, to - from);
            if (blankText(cell)) continue;
            ++filled;
            named += hasUpper(cell, 1) || hasLower(cell);
        }
        if (filled && named == filled) return k;
    }
    return -1;
}

} // namespace

bool decorative(char32_t c) { return (c >= 0x2500 && c <= 0x259F) || c == 0x25A0; }

std::u32string decodeBlockLetters(const std::u32string* rows) {
    int firstInk = Columns, lastInk = -1;
    for (int r = 0; r < LetterRows; ++r) {
        if (rows[r].size() != Columns) return {};
        for (int p = 0; p < Columns; ++p) {
            const char32_t c = rows[r][p];
            if (c == U' ') continue;
            if (!halfBlock(c)) return {};
            firstInk = std::min(firstInk, p);
            lastInk = std::max(lastInk, p);
        }
    }
    if (lastInk < 0) return {};
    // A letter may start with blank columns (I, J, 1, ...): try each start that reaches the first ink.
    for (int start = firstInk; start > firstInk - LetterWidth && start >= 0; --start) {
        const std::u32string word = readLetters(rows, start, lastInk);
        if (!word.empty()) return word;
    }
    return {};
}

std::vector<Block> pageBlocks(const std::vector<LineText>& lines) {
    const int n = static_cast<int>(lines.size());
    std::vector<Block> blocks;
    bool titled = false;
    auto addText = [&](int line) {
        if (!blocks.empty() && blocks.back().kind == BlockKind::Text &&
            blocks.back().first + blocks.back().count == line)
            ++blocks.back().count;
        else
            blocks.push_back({BlockKind::Text, line, 1, 0, {}, {}});
    };
    for (int i = 0; i < n;) {
        if (i + LetterRows <= n) {
            std::u32string rows[LetterRows];
            for (int r = 0; r < LetterRows; ++r)
                rows[r] = lines[i + r].text;
            std::u32string word = decodeBlockLetters(rows);
            if (!word.empty()) {
                blocks.push_back({BlockKind::BigName, i, LetterRows, titled ? 3 : 2, std::move(word), {}});
                titled = true;
                i += LetterRows;
                continue;
            }
        }
        std::vector<int> cells;
        if (const int count = tableAt(lines, i, cells)) {
            blocks.push_back({BlockKind::Table, i, count, 0, {}, std::move(cells)});
            blocks.back().rowHeader = namingColumn(lines, blocks.back());
            i += count;
            continue;
        }
        const LineText& l = lines[i];
        const bool alone =
            (i == 0 || blankText(lines[i - 1].text)) && (i + 1 == n || blankText(lines[i + 1].text));
        if (alone && l.allBold && !blankText(l.text) && hasUpper(l.text, 2) && !hasLower(l.text) &&
            !hasDecoration(l.text) && numberCount(l.text) <= 2) {
            blocks.push_back({BlockKind::Heading, i, 1, titled ? 3 : 2, {}, {}});
            titled = true;
        } else {
            addText(i);
        }
        ++i;
    }
    return blocks;
}

std::string anchorOf(const std::u32string& name) {
    std::string out;
    for (char32_t c : name) {
        if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
        if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'))
            out += static_cast<char>(c);
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out;
}

} // namespace webexport
