// Page preparation: expands one page of the issue into per-character codes, colours and styles.
#include "content/prepared_page.h"

#include "content/issue_content.h"
#include "viewer/scroll_state.h"

#include <array>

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

// Character at 1-based position c of s, or 0 when c is 0 or past the end.
char at(std::string_view s, int c) {
    return (c >= 1 && static_cast<size_t>(c) <= s.size()) ? s[static_cast<size_t>(c - 1)] : '\0';
}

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

void preparePage(int page) {
    PreparedPage& p = preparedPage;
    p.lineCount = 4999;
    for (int line = 0; line < WalkedLines; ++line) {
        const std::string_view text = pageText(line, page);
        if (text.substr(0, EndMarker.size()) == EndMarker) {
            p.lineCount = line;
            continue;
        }
        const std::string_view colours = pageColourMap(line, page);
        const std::string_view styles = pageStyleMap(line, page);
        for (int c = 0; c < Columns; ++c) {
            p.characters[line][c] = static_cast<uint8_t>(at(text, c));
            p.colourVariants[line][c] = static_cast<uint8_t>(colourVariantOf(at(colours, c)));
            p.glyphStyles[line][c] = static_cast<uint8_t>(glyphStyleOf(at(styles, c)));
        }
        const std::string_view rule = pageRuleFlag(line, page);
        p.ruleFlags[line] = rule;
        p.ruleStyles[line] = static_cast<uint8_t>(ruleStyleOf(rule));
    }
    scrollState.scrollTop = 0;
    scrollState.subLineOffset = 0;
}
