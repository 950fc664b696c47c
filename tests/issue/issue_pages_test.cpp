// The issue's twenty pages as compiled into the program: their lengths and kinds, the help page's
// rules and keys, the block lettering, and the rules the pages use.
#include "content/issue_data.h"
#include "issue_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <string>

namespace {

enum class Kind { Chart, Article, Lettered, Placeholder, Empty };

struct PageSpec {
    int page;
    int minLines, maxLines; // the end marker's line index
    Kind kind;
};

// Lengths in the spirit of the issue's table of pages: page 4 long, 17 to 20 short, 19 empty;
// page 16, which the articles menu opens, a real invitation to be interviewed.
const PageSpec Pages[] = {
    {1, 25, 45, Kind::Chart},     {2, 25, 60, Kind::Article},     {3, 45, 120, Kind::Lettered},
    {4, 1000, 4999, Kind::Chart}, {5, 50, 90, Kind::Chart},       {6, 40, 90, Kind::Article},
    {7, 18, 40, Kind::Chart},     {8, 140, 260, Kind::Chart},     {9, 35, 80, Kind::Article},
    {10, 80, 170, Kind::Article}, {11, 40, 80, Kind::Article},    {12, 250, 500, Kind::Article},
    {13, 60, 120, Kind::Article}, {14, 60, 120, Kind::Article},   {15, 80, 220, Kind::Article},
    {16, 20, 40, Kind::Article},  {17, 3, 12, Kind::Placeholder}, {18, 3, 12, Kind::Placeholder},
    {19, 3, 3, Kind::Empty},      {20, 3, 12, Kind::Placeholder},
};

using issuetest::lineCount;
using issuetest::page;
using issuetest::words;

struct Styles {
    int bold = 0, thin = 0;
};

// Visible characters (not spaces, drawn in style 1 or 2) by style.
Styles stylesOf(const Page& p) {
    Styles s;
    for (int i = 0; i < lineCount(p); ++i) {
        const PageLine& l = p.lines[i];
        for (size_t c = 0; c < l.text.size() && c < 80; ++c) {
            if (l.text[c] == ' ' || c >= l.styleMap.size()) continue;
            s.bold += l.styleMap[c] == '1';
            s.thin += l.styleMap[c] == '2';
        }
    }
    return s;
}

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

int blockCells(std::string_view text) {
    return int(std::count_if(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == 0xDB || u == 0xDC || u == 0xDF;
    }));
}

TEST(IssuePages, LengthsAndKindsFitTheirPlaceInTheIssue) {
    for (const PageSpec& spec : Pages) {
        const Page& p = page(spec.page);
        const int lines = lineCount(p);
        EXPECT_GE(lines, spec.minLines) << "page " << spec.page;
        EXPECT_LE(lines, spec.maxLines) << "page " << spec.page;
        if (lines < 2) continue;
        // The first slot sits under the panel's edge and the second shows only its lower rows.
        EXPECT_TRUE(blank(p.lines[0].text) && blank(p.lines[1].text)) << "page " << spec.page;

        const Styles s = stylesOf(p);
        const int visible = s.bold + s.thin;
        switch (spec.kind) {
        case Kind::Chart:
            EXPECT_GE(s.bold, visible * 85 / 100) << "charts are set in style 1: page " << spec.page;
            break;
        case Kind::Article:
            EXPECT_GE(s.thin, visible * 60 / 100) << "article bodies are set in style 2: page " << spec.page;
            EXPECT_GT(s.bold, 0) << "headings are set in style 1: page " << spec.page;
            break;
        case Kind::Lettered:
            EXPECT_GT(s.thin, visible / 3) << "an article below the heading: page " << spec.page;
            break;
        case Kind::Placeholder: EXPECT_GT(visible, 0) << "page " << spec.page; break;
        case Kind::Empty: EXPECT_EQ(visible, 0) << "page " << spec.page; break;
        }
    }
}

// The arrow keys stop with the last slot hidden (the top line's offset is 12 pixels there), so a
// page that scrolls must end on a blank line for its last text line to be readable.
TEST(IssuePages, EveryPageLongerThanAScreenEndsOnABlankLine) {
    for (int n = 1; n <= 20; ++n) {
        const Page& p = page(n);
        const int lines = lineCount(p);
        if (lines <= 32) continue;
        EXPECT_TRUE(blank(p.lines[lines - 1].text)) << "page " << n << " ends on a text line";
        EXPECT_TRUE(p.lines[lines - 1].ruleFlag == "0" || p.lines[lines - 1].ruleFlag.empty())
            << "page " << n << " ends on a rule the arrow keys never bring into view";
    }
}

// What one page says of another, of the music or of the magazine's own history holds on every page.
TEST(IssuePages, PagesAgreeWithEachOtherAndWithTheMusic) {
    // Tune 1's second song, as its source names it.
    std::ifstream in(std::string(QUILL_SOURCE_DIR) + "/assets/music/sid/tune01.sng", std::ios::binary);
    std::string line, second;
    for (int songs = 0; std::getline(in, line);)
        if (line.rfind("song \"", 0) == 0 && ++songs == 2) second = line.substr(6, line.find('"', 6) - 6);
    ASSERT_FALSE(second.empty());
    second = second.substr(0, second.find(" ("));
    for (char& c : second)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(words(page(15)).find("second song as well: " + second + ", a short jingle"), std::string::npos)
        << second;

    struct Says {
        int page;
        std::string phrase;
        bool present;
    };
    const Says says[] = {
        {11, "this issue's editorial", true},
        {15, "this issue's music", true},
        // One piece of advice: MUSIC 3 for the long stats pages, MUSIC 4 for the monthly chart.
        {15, "music 3 for the long stats pages and the rules, music 4 for the monthly chart", true},
        {15, "music 4 for the charts", false},
        // Issue 1 came out in December 2006 (page 12), so nobody has read it for nine years.
        {12, "issue 1 in december 2006", true},
        {14, "nine years of watching", false},
        // The nine readers of the corrections are of 2009 on both pages.
        {12, "nine readers did in 2009", true},
        {13, "the table was made better in 2009 by nine readers", true},
        {16, "this page is waiting for you", false},
    };
    for (const Says& s : says)
        EXPECT_EQ(words(page(s.page)).find(s.phrase) != std::string::npos, s.present)
            << "page " << s.page << (s.present ? " should say: " : " should not say: ") << s.phrase;
}

TEST(IssuePages, GroupPagesCarryBlockLettering) {
    for (int n : {3, 4, 7}) {
        const Page& p = page(n);
        int lettered = 0;
        for (int i = 0; i < lineCount(p); ++i)
            lettered += blockCells(p.lines[i].text) >= 10;
        EXPECT_GE(lettered, n == 4 ? 4 * 60 : 4) << "page " << n;
    }
}

TEST(IssuePages, HelpPageStatesTheTwoRulesAndEveryControl) {
    const std::string help = words(page(10));
    EXPECT_NE(help.find("a selected button cannot be clicked again"), std::string::npos);
    EXPECT_NE(help.find("a menu entry can be clicked when its page is turned on and the entry is not red"),
              std::string::npos);
    for (const char* control :
         {"escape",    "f1",      "f2",    "f12",  "down",      "up",      "mouse wheel",
          "page down", "page up", "home",  "end",  "scrollbar", "quit",    "charts",
          "articles",  "mute",    "rules", "help", "music 1",   "music 4", "menu"})
        EXPECT_NE(help.find(control), std::string::npos) << control;
}

TEST(IssuePages, TheIssueUsesItsRulesAndStaysInEightyColumns) {
    std::set<std::string_view> flags;
    for (int n = 1; n <= 20; ++n) {
        const Page& p = page(n);
        for (int i = 0; i < lineCount(p); ++i) {
            flags.insert(p.lines[i].ruleFlag);
            EXPECT_LE(p.lines[i].text.size(), 80u) << "page " << n << " line " << i;
        }
    }
    for (std::string_view flag : {"1", "2", "4", "5", "8"})
        EXPECT_TRUE(flags.count(flag)) << "rule " << flag;
}

TEST(IssuePages, ChartHeadersSitBetweenBlueRules) {
    for (int n : {1, 5, 8}) {
        const Page& p = page(n);
        bool found = false;
        for (int i = 1; i + 1 < lineCount(p) && !found; ++i)
            found = p.lines[i].text.find("POS") != std::string_view::npos && p.lines[i - 1].ruleFlag == "4" &&
                    p.lines[i + 1].ruleFlag == "4";
        EXPECT_TRUE(found) << "page " << n;
    }
}

} // namespace
