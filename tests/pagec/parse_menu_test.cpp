// The menu file: title, page count, the two menus and their labels; its faults; an issue that grows
// by a page through its sources alone; and the generated facts header.
#include "pagec.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using pagec::Fault;
using pagec::SourceFile;

// Keeps the faults in the parser's order, so one comparison of the whole list also catches a
// missing, extra or misplaced fault.
std::vector<std::string> formatted(const std::vector<Fault>& faults) {
    std::vector<std::string> out;
    for (const Fault& f : faults)
        out.push_back(pagec::formatFault(f));
    return out;
}

// The mode switch's two labels, which every menu file needs; the cases add them at the end.
const std::string Switches =
    "switch.charts = \"> To Charts\"\nswitch.articles = \"> To Articles\"\n"
    "intro.name = \"*ISSUE*\"\nintro.issue = \"issue 39\"\nintro.date = \"01-02-2010\"\n";

// Switches must stay defined above this string: both are built at start-up in the order they
// appear, and this one copies the other. Page 3 has neither menu nor label, and page 4 is both
// listed and hidden.
const std::string Good = "# the menus\n"
                         "title = \"ISSUE 39\"\n"
                         "pages = 4\n"
                         "charts = 1 2\n"
                         "articles = 4\n"
                         "hidden = 4\n"
                         "label1 = \"> One\"\n"
                         "label2 = \"> Caf\xC3\xA9 \\\"Two\\\"\"\n"
                         "label4 = \"> Four\"\n" +
                         Switches;

TEST(ParseMenu, ReadsTitleCountMenusAndLabels) {
    pagec::MenuOut menu;
    std::vector<Fault> faults;
    ASSERT_TRUE(pagec::parseMenu(SourceFile{"m.txt", Good}, menu, faults)) << formatted(faults)[0];
    EXPECT_EQ(menu.title, "ISSUE 39");
    EXPECT_EQ(menu.pageCount, 4);
    EXPECT_EQ(menu.charts, (std::vector<int>{1, 2}));
    EXPECT_EQ(menu.articles, (std::vector<int>{4}));
    // Labels are indexed by page number, so entry 2 belongs to page 2. The two UTF-8 bytes of the
    // source become one byte, and each escaped quote becomes a plain one.
    EXPECT_EQ(menu.labels[2], "> Caf\x82 \"Two\""); // é is 0x82 in code page 437
    EXPECT_TRUE(menu.labels[3].empty()) << "page 3 is in no menu (a page a button opens)";
    EXPECT_TRUE(menu.hidden[4]);
    EXPECT_FALSE(menu.hidden[1]);
    EXPECT_EQ(menu.toCharts, "> To Charts");
    EXPECT_EQ(menu.toArticles, "> To Articles");
}

TEST(ParseMenu, FaultsNameFileLineAndColumn) {
    const std::string head = "title = \"T\"\npages = 4\n";
    const std::string menus =
        "charts = 1 2\narticles = 4\nlabel1 = \"> One\"\nlabel2 = \"> Two\"\nlabel4 = \"> Four\"\n";
    // Columns count from 1. In the ten-row case the first value of charts is at column 10 and the
    // others follow two columns apart, so the tenth is at 28. In the long-label case the text
    // starts at column 11, after the quote, so its 28th character is at 38.
    const struct Case {
        const char* name;
        std::string source;
        // A missing key has no place in the file, so its fault names the file alone. One wrong
        // page can give two faults, as page 4 does in its menu and again at its label.
        std::vector<std::string> faults;
    } cases[] = {
        {"no title", "pages = 4\n" + menus, {"m.txt: missing key 'title'"}},
        {"no page count", "title = \"T\"\n" + menus, {"m.txt: missing key 'pages'"}},
        {"page count not a number",
         "title = \"T\"\npages = many\n" + menus,
         {"m.txt:2:9: 'many' is not a page number 1-99"}},
        {"page count over the limit",
         "title = \"T\"\npages = 100\n" + menus,
         {"m.txt:2:9: '100' is not a page number 1-99"}},
        {"two page counts",
         "title = \"T\"\npages = 4 5\n" + menus,
         {"m.txt:2:11: expected one number: the issue's page count"}},
        {"key twice", head + "pages = 4\n" + menus, {"m.txt:3:1: key 'pages' already set on line 2"}},
        {"unknown key", head + menus + "colour = 4\n", {"m.txt:8:1: unknown key 'colour'"}},
        {"no equals sign", head + menus + "label3\n", {"m.txt:8:1: expected key = value"}},
        {"page in two menus",
         head + "charts = 1 2\narticles = 4 2\nlabel1 = \"> One\"\nlabel2 = \"> Two\"\nlabel4 = \"> Four\"\n",
         {"m.txt:4:14: page 2 is already in a menu on line 3"}},
        {"menu page without a label",
         head + "charts = 1 2 3\narticles = 4\nlabel1 = \"> One\"\nlabel2 = \"> Two\"\nlabel4 = \"> Four\"\n",
         {"m.txt:3:1: page 3 is in a menu but has no label3 line"}},
        {"label for a page in no menu",
         head + menus + "label3 = \"> Three\"\n",
         {"m.txt:8:1: label3 is for a page in no menu"}},
        {"hidden page in no menu", head + menus + "hidden = 3\n", {"m.txt:8:1: hidden page 3 is in no menu"}},
        {"menu page past the count",
         "title = \"T\"\npages = 3\n" + menus,
         {"m.txt:4:1: page 4 is past the issue's last page, 3",
          "m.txt:7:1: page 4 is past the issue's last page, 3"}},
        {"ten rows",
         head + "charts = 1 2 1 1 1 1 1 1 1 1\narticles = 4\nlabel4 = \"> Four\"\n",
         {"m.txt:3:28: a menu has at most 9 rows"}},
        {"label too long",
         head + menus + "hidden = 4\nlabel3 = \"" + std::string(28, 'x') + "\"\n",
         {"m.txt:9:38: text is longer than 27 characters"}},
        {"title without a glyph",
         "title = \"5 \xE2\x82\xAC\"\npages = 4\n" + menus,
         {"m.txt:1:12: character '\xE2\x82\xAC' (U+20AC) has no code page 437 form"}},
        {"label names no page",
         head + menus + "labelx = \"> X\"\n",
         {"m.txt:8:6: 'labelx' names no page 1-99"}},
    };
    for (const Case& c : cases) {
        pagec::MenuOut menu;
        // A marker value: the last check of the loop uses it to see that a refused file leaves the
        // caller's menu as it was.
        menu.title = "untouched";
        std::vector<Fault> faults;
        // Switches goes after the case's own text so that it shifts no line number the case
        // expects.
        EXPECT_FALSE(pagec::parseMenu(SourceFile{"m.txt", c.source + Switches}, menu, faults)) << c.name;
        EXPECT_EQ(formatted(faults), c.faults) << c.name;
        EXPECT_EQ(menu.title, "untouched") << c.name;
    }
}

// Gives the smallest text file these tests compile an issue with: eleven keys with the same words,
// then a title and a composer for tunes 1 to 4, nineteen lines in all.
std::string texts() {
    std::string out;
    for (const char* key : {"scroller.welcome", "scroller.magazine", "scroller.release", "scroller.feature1",
                            "scroller.feature2", "scroller.feature3", "scroller.feature4",
                            "scroller.feature5", "credits.music", "credits.programming", "credits.sidreplay"})
        out += std::string(key) + " = \"WORDS \"\n";
    for (int k = 1; k <= 4; ++k)
        out +=
            "tune" + std::to_string(k) + ".title = \"T\"\ntune" + std::to_string(k) + ".composer = \"C\"\n";
    return out;
}

// Each source is just a number line and the end marker. Page n is at index n - 1 and its file is
// named after its number, which the expected faults rely on.
std::vector<SourceFile> pages(int count) {
    std::vector<SourceFile> out;
    for (int n = 1; n <= count; ++n)
        out.push_back(
            SourceFile{"p" + std::to_string(n) + ".txt", "page " + std::to_string(n) + "\n|<END>\n"});
    return out;
}

// A 21st page needs its source and two lines of the menu file, nothing else.
TEST(ParseMenu, TheIssueGrowsByAPageThroughItsSources) {
    // Both menus are filled to nine rows, the most a menu may have; pages 10, 12 and 20 are in
    // neither.
    std::string menu = "title = \"ISSUE 39\"\npages = 21\ncharts = 1 2 3 4 5 6 7 8 9\n"
                       "articles = 11 13 14 15 16 17 18 19 21\n";
    // This list must match the two menus exactly, since a menu page without a label and a label
    // without a menu page are both faults.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15, 16, 17, 18, 19, 21})
        menu += "label" + std::to_string(n) + " = \"> Page " + std::to_string(n) + "\"\n";
    menu += Switches;
    auto issue = std::make_unique<pagec::IssueOut>();
    std::vector<Fault> faults;
    ASSERT_TRUE(pagec::compileIssue(pages(21), SourceFile{"t.txt", texts()}, SourceFile{"m.txt", menu},
                                    *issue, faults))
        << formatted(faults)[0];
    // The compiled pages are indexed by page number, unlike the sources, where page 21 is at index
    // 20.
    EXPECT_EQ(issue->pages[21].file, "p21.txt");

    const std::string facts = pagec::emitFacts(*issue);
    for (const char* line :
         {"constexpr int IssuePageCount = 21;", "constexpr const char* IssueTitle = \"ISSUE 39\";",
          "IssueArticlesMenu[IssueMenuRows] = {11, 13, 14, 15, 16, 17, 18, 19, 21};",
          "    {21, \"> Page 21\", true},"})
        EXPECT_NE(facts.find(line), std::string::npos) << line << "\n" << facts;
    EXPECT_EQ(facts.find("{20,"), std::string::npos) << "page 20 has no label";
    const std::string source = pagec::emitSource(*issue);
    EXPECT_NE(source.find("{Page21, 1},"), std::string::npos);

    // The same page source with the count left at 20 is refused, and so is a missing page.
    faults.clear();
    const std::string twenty =
        "title = \"T\"\npages = 20\ncharts = 1\narticles = 2\nlabel1 = \"> 1\"\nlabel2 = \"> 2\"\n" +
        Switches;
    EXPECT_FALSE(pagec::compileIssue(pages(21), SourceFile{"t.txt", texts()}, SourceFile{"m.txt", twenty},
                                     *issue, faults));
    EXPECT_EQ(formatted(faults),
              std::vector<std::string>{"p21.txt: page 21 is past the issue's last page, 20 (m.txt: pages)"});
    faults.clear();
    // With a count of 20 and nineteen sources the gap is page 20. No file can be named for it, so
    // the fault starts with pagec instead.
    EXPECT_FALSE(pagec::compileIssue(pages(19), SourceFile{"t.txt", texts()}, SourceFile{"m.txt", twenty},
                                     *issue, faults));
    EXPECT_EQ(formatted(faults), std::vector<std::string>{"pagec: no source file holds page 20"});
}

TEST(ParseMenu, FactsHeaderMarksHiddenEntriesAndFillsEmptyRows) {
    auto issue = std::make_unique<pagec::IssueOut>();
    std::vector<Fault> faults;
    // Only the menu is filled and the pages stay as constructed, so the lines checked below must
    // come from the menu alone.
    ASSERT_TRUE(pagec::parseMenu(SourceFile{"m.txt", Good}, issue->menu, faults));
    const std::string facts = pagec::emitFacts(*issue);
    // Rows past the last page are written as 0 up to nine. Byte 0x82 comes out as octal 202 and a
    // quote, 0x22, as 042. The last field is false for the hidden page 4 and true for page 2.
    for (const char* line : {"IssueChartsMenu[IssueMenuRows] = {1, 2, 0, 0, 0, 0, 0, 0, 0};",
                             "    {2, \"> Caf\\202 \\042Two\\042\", true},", "    {4, \"> Four\", false},"})
        EXPECT_NE(facts.find(line), std::string::npos) << line << "\n" << facts;
}

} // namespace
