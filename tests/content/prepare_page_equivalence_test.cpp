// Page preparation by rows and runs gives what the cell-by-cell walk of every line gives.
#include "content/issue_content.h"
#include "content/prepared_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

PreparedPage reference;

char at(std::string_view s, int c) { return c >= 1 && size_t(c) <= s.size() ? s[size_t(c - 1)] : '\0'; }

// The plain walk: all 5000 lines, all 81 cells, the marker lines left as they were.
void prepareByCells(PreparedPage& p, int page) {
    p.lineCount = 4999;
    for (int line = 0; line < 5000; ++line) {
        const std::string_view text = pageText(line, page);
        if (text.substr(0, 5) == "<END>") {
            p.lineCount = line;
            continue;
        }
        for (int c = 0; c < 81; ++c) {
            p.characters[line][c] = uint8_t(at(text, c));
            p.colourVariants[line][c] = uint8_t(colourVariantOf(at(pageColourMap(line, page), c)));
            p.glyphStyles[line][c] = uint8_t(glyphStyleOf(at(pageStyleMap(line, page), c)));
        }
        p.ruleFlags[line] = pageRuleFlag(line, page);
        p.ruleStyles[line] = uint8_t(ruleStyleOf(p.ruleFlags[line]));
    }
}

// Every line a reader sees: those below the line count (the lines past it are read by nobody).
void expectSame(const PreparedPage& a, const PreparedPage& b, int page) {
    ASSERT_EQ(a.lineCount, b.lineCount) << "page " << page;
    for (int line = 0; line < a.lineCount; ++line) {
        ASSERT_EQ(std::memcmp(a.characters[line], b.characters[line], 81), 0)
            << "page " << page << " line " << line;
        ASSERT_EQ(std::memcmp(a.colourVariants[line], b.colourVariants[line], 81), 0)
            << "page " << page << " line " << line;
        ASSERT_EQ(std::memcmp(a.glyphStyles[line], b.glyphStyles[line], 81), 0)
            << "page " << page << " line " << line;
        ASSERT_EQ(a.ruleFlags[line], b.ruleFlags[line]) << "page " << page << " line " << line;
        ASSERT_EQ(a.ruleStyles[line], b.ruleStyles[line]) << "page " << page << " line " << line;
    }
}

// Odd pages: several end markers, text after the last one, lines longer than 80, missing maps,
// zero bytes inside a line and a marker that is only a prefix.
const std::string Long(95, 'x');
const std::string LongMap(95, 'V');
const PageLine OddLines[] = {
    {"<END>", "", "", ""},
    {"HELLO", "4A", "12", "8"},
    {Long, LongMap, "2222222222222222222222222222222222222222222222222222222222222222222222222222222222222",
     " 3"},
    {"<EN", "V", "x", "-2"},
    {std::string_view("a\0b", 3), "Sa", "13", "12"},
    {"<END> and more", "", "", ""},
    {"after", "1", "1", ""},
    {"", "", "", "0"},
};

TEST(PreparePageByRows, EveryPageInTurnMatchesTheCellWalk) {
    fillIssuePages();
    issueContent.pages[19] = Page{OddLines, int(std::size(OddLines))};
    issueContent.pages[20] = Page{OddLines + 1, 3}; // no end marker at all
    // Both start from the same state: marker lines keep whatever the previous page left there.
    for (PreparedPage* p : {&preparedPage, &reference}) {
        std::memset(p->characters, 7, sizeof p->characters);
        std::memset(p->colourVariants, 7, sizeof p->colourVariants);
        std::memset(p->glyphStyles, 7, sizeof p->glyphStyles);
        std::memset(p->ruleStyles, 7, sizeof p->ruleStyles);
        for (std::string_view& flag : p->ruleFlags)
            flag = "q";
    }
    const int order[] = {11, 4, 19, 1, 20, 19, 0,  12, 10, 21, -1, 2, 3,
                         5,  6, 7,  8, 9,  13, 14, 15, 16, 17, 18, 4};
    for (int page : order) {
        preparePage(page);
        prepareByCells(reference, page);
        expectSame(preparedPage, reference, page);
    }
    fillIssuePages();
}

} // namespace
