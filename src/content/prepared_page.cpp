// Page preparation: expands one page of the issue into per-character codes, colours and styles.
#include "content/prepared_page.h"

#include "content/issue_content.h"

#include <algorithm>
#include <array>
#include <cstring>

PreparedPage preparedPage;

namespace {

constexpr std::string_view EndMarker = "<END>";
constexpr int WalkedLines = 5000; // lines 0..4999; line 5000 is never prepared
constexpr int Columns = 81;

constexpr std::array<uint8_t, 256> makeColourTable() {
    std::array<uint8_t, 256> table{};
    for (auto& v : table)
        v = 1;
    for (int c = '1'; c <= '9'; ++c)
        table[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'A'; c <= 'V'; ++c)
        table[c] = static_cast<uint8_t>(c - 'A' + 10);
    return table;
}

constexpr std::array<uint8_t, 256> ColourTable = makeColourTable();

} // namespace

int colourVariantOf(char code) { return ColourTable[static_cast<unsigned char>(code)]; }

int glyphStyleOf(char code) { return (code >= '0' && code <= '9') ? code - '0' : 0; }

int ruleStyleOf(std::string_view flag) {
    size_t i = 0;
    while (i < flag.size() && flag[i] == ' ')
        ++i;
    bool negative = false;
    if (i < flag.size() && (flag[i] == '-' || flag[i] == '+')) negative = flag[i++] == '-';
    int value = 0;
    bool digits = false;
    for (; i < flag.size() && flag[i] >= '0' && flag[i] <= '9'; ++i) {
        digits = true;
        if (value <= 8) value = value * 10 + (flag[i] - '0');
    }
    if (!digits || negative) return 0;
    return value > 8 ? 9 : value;
}

namespace {

// Lines from this index on read as four empty strings (the content's contract), at most WalkedLines.
int writtenLinesOf(int page) {
    if (page < 0 || page >= PageSlots) return 0;
    const Page& p = issueContent.pages[page];
    if (p.lines == nullptr) return 0;
    return std::clamp(p.writtenLines, 0, WalkedLines);
}

// Columns 1..80 from positions 1..80 of the map; positions past its end give the value of '\0'.
template <class Decode> void expandRow(uint8_t* row, std::string_view map, Decode decode) {
    const int n = static_cast<int>(std::min<size_t>(map.size(), Columns - 1));
    row[0] = decode('\0');
    for (int c = 1; c <= n; ++c)
        row[c] = decode(map[static_cast<size_t>(c - 1)]);
    std::memset(row + n + 1, decode('\0'), static_cast<size_t>(Columns - 1 - n));
}

} // namespace

namespace {

// Lines from here on were never written since start-up. No reader looks at a line at or past the
// line count, so they stay untouched until a page reaches them: the 1.2 MB of the store cost only
// as far as the longest page shown.
int untouchedFrom = 0;

} // namespace

void preparePage(int page) {
    PreparedPage& p = preparedPage;
    p.lineCount = 4999;
    const int written = writtenLinesOf(page);
    for (int line = 0; line < written; ++line) {
        const std::string_view text = pageText(line, page);
        if (text.substr(0, EndMarker.size()) == EndMarker) {
            p.lineCount = line; // the marker line's entries keep what they held
            continue;
        }
        expandRow(p.characters[line], text, [](char ch) { return static_cast<uint8_t>(ch); });
        expandRow(p.colourVariants[line], pageColourMap(line, page),
                  [](char ch) { return ColourTable[static_cast<unsigned char>(ch)]; });
        expandRow(p.glyphStyles[line], pageStyleMap(line, page),
                  [](char ch) { return static_cast<uint8_t>(glyphStyleOf(ch)); });
        const std::string_view rule = pageRuleFlag(line, page);
        p.ruleFlags[line] = rule;
        p.ruleStyles[line] = static_cast<uint8_t>(ruleStyleOf(rule));
    }
    // Every later line is empty, none is an end marker: the rows are what empty strings expand to,
    // written below the line count and wherever an earlier page left something.
    const int end = std::min(WalkedLines, std::max({written, untouchedFrom, p.lineCount}));
    untouchedFrom = std::max(untouchedFrom, end);
    const size_t rest = static_cast<size_t>(end - written);
    std::memset(p.characters[written], 0, rest * Columns);
    std::memset(p.colourVariants[written], colourVariantOf('\0'), rest * Columns);
    std::memset(p.glyphStyles[written], glyphStyleOf('\0'), rest * Columns);
    std::fill(p.ruleFlags + written, p.ruleFlags + end, std::string_view());
    std::memset(p.ruleStyles + written, ruleStyleOf({}), rest);
}
