// Reading a page's structure back from its lines: block-lettered names, chart tables, headings.
#include "structure.h"

#include "chartgen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using webexport::Block;
using webexport::BlockKind;
using webexport::LineText;

std::u32string u32(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

LineText line(const std::string& ascii, bool bold = true, int rule = 0) {
    LineText l{u32(ascii), bold, rule};
    l.text.resize(80, U' ');
    return l;
}

// Four lines of the chart generator's lettering of word, indented as its pages are.
std::vector<LineText> lettered(const std::string& word, int indent = 2) {
    std::vector<LineText> lines;
    for (const std::u32string& row : chartgen::blockLetters(word)) {
        LineText l{std::u32string(static_cast<size_t>(indent), U' ') + row, true, 0};
        l.text.resize(80, U' ');
        lines.push_back(l);
    }
    return lines;
}

TEST(ExportStructure, BlockLettersReadBackAsTheWordTheySpell) {
    // Letters that start or end with blank columns, digits, spaces, and the longest name (12).
    for (const char* word : {"ALBATROSS 9", "IJI", "TIN OWLS", "1 J", "QUARTZMILL", "MOSS CIRCUIT", "Z",
                             "ABCDEFGHIJKL", "MNOPQRSTUVWX", "YZ0123456789"}) {
        const auto lines = lettered(word, word[0] == 'I' ? 5 : 2);
        const std::u32string rows[4] = {lines[0].text, lines[1].text, lines[2].text, lines[3].text};
        EXPECT_EQ(webexport::decodeBlockLetters(rows), u32(word)) << word;
    }
}

TEST(ExportStructure, BarsAndTextAreNotBlockLetters) {
    const auto bars = [](const std::string& row) {
        std::u32string r = U"  " + std::u32string(row.size(), U' ');
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i] == '#') r[i + 2] = U'\u2588';
        r.resize(80, U' ');
        return r;
    };
    // The bar chart of the group of the year: full blocks in columns.
    const std::u32string chart[4] = {bars("###  ###"), bars("###  ###"), bars("###  ###  ###"),
                                     bars("###  ###  ###")};
    EXPECT_EQ(webexport::decodeBlockLetters(chart), U"");
    auto word = lettered("KILN");
    word[2].text[40] = U'x'; // anything else on a line
    const std::u32string mixed[4] = {word[0].text, word[1].text, word[2].text, word[3].text};
    EXPECT_EQ(webexport::decodeBlockLetters(mixed), U"");
    const std::u32string blank[4] = {line("").text, line("").text, line("").text, line("").text};
    EXPECT_EQ(webexport::decodeBlockLetters(blank), U"");
}

TEST(ExportStructure, APageSplitsIntoHeadingsNamesTablesAndText) {
    std::vector<LineText> page = {
        line(""),
        line("  GROUP STATS                                2009"),
        line(""),
        line("  Every group in order.", false),
    };
    for (const LineText& l : lettered("OAKTONE"))
        page.push_back(l);
    const std::vector<LineText> rest = {
        line("", true, 4),
        line("   POS  GROUP         DEMO INTRO   RELS"),
        line("", true, 4),
        line("    1.  RADISH KING      1     2      3"),
        line("        TIN OWLS        12     .     12"),
        line(""),
        line("  1. A SECTION"),
        line(""),
        line("  NOT A HEADING: it has small letters"),
        line(""),
        line("  ALL GROUPS     28  25  32   85"), // figures: a row of totals
    };
    page.insert(page.end(), rest.begin(), rest.end());
    const std::vector<Block> blocks = webexport::pageBlocks(page);
    struct Want {
        BlockKind kind;
        int first, count, level;
    } const want[] = {
        {BlockKind::Text, 0, 1, 0},    {BlockKind::Heading, 1, 1, 2},  {BlockKind::Text, 2, 2, 0},
        {BlockKind::BigName, 4, 4, 3}, {BlockKind::Text, 8, 1, 0},     {BlockKind::Table, 9, 4, 0},
        {BlockKind::Text, 13, 1, 0},   {BlockKind::Heading, 14, 1, 3}, {BlockKind::Text, 15, 4, 0},
    };
    ASSERT_EQ(blocks.size(), std::size(want));
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].kind, want[i].kind) << i;
        EXPECT_EQ(blocks[i].first, want[i].first) << i;
        EXPECT_EQ(blocks[i].count, want[i].count) << i;
        if (want[i].level) {
            EXPECT_EQ(blocks[i].level, want[i].level) << i;
        }
    }
    EXPECT_EQ(blocks[3].name, U"OAKTONE");
    // Columns: a name with a space stays one cell; numbers right-aligned under their headings.
    EXPECT_EQ(blocks[5].cells, (std::vector<int>{0, 6, 19, 26, 32}));
    EXPECT_EQ(blocks[5].rowHeader, 1); // the groups name the rows; the places have no letters
}

TEST(ExportStructure, AnchorsAreLowerCaseWords) {
    EXPECT_EQ(webexport::anchorOf(U"ALBATROSS 9"), "albatross-9");
    EXPECT_EQ(webexport::anchorOf(U"  TIN  OWLS "), "tin-owls");
}

} // namespace
