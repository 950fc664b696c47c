// The chart generator on a small table with known results: reading, ranks and ties, totals, the
// block lettering, and pages the page compiler accepts.
#include "chartgen.h"
#include "pagec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

using chartgen::RankedGroup;
using chartgen::Release;

// Points: demo 5, intro 4, music disk 3, graphics 2, tool 3, game 4.
// January 2009: BRAVO 4, CHARLIE 3, ALPHA 2, DELTA 2 -> places 1, 2, 3, 3.
// February 2009: BRAVO 5 (two releases), CHARLIE 5 (one), ALPHA 4 -> places 1, 1, 3.
// The year 2009: BRAVO 9, CHARLIE 8, ALPHA 6, DELTA 2.
const char* const SmallTable = "date,group,title,kind,platform\n"
                               "2008-12-31,ALPHA,Old Year,demo,PC\n"
                               "2009-01-01,BRAVO,\"Intro, \"\"Two\"\"\",intro,C64\n"
                               "2009-01-15,ALPHA,Gfx One,graphics,PC\n"
                               "2009-01-20,CHARLIE,Tunes,musicdisk,Amiga\n"
                               "2009-01-31,DELTA,Pack,graphics,PC\n"
                               "2009-02-10,CHARLIE,Demo One,demo,PC\n"
                               "2009-02-11,BRAVO,Edit 1.0,tool,PC\n"
                               "2009-02-12,BRAVO,Gfx,graphics,PC\n"
                               "\n"
                               "2009-02-28,ALPHA,Game,game,PC\r\n";

// Uses EXPECT rather than ASSERT because gtest's fatal checks only compile in functions returning
// void; a failed parse therefore still hands its partial list to the test. The blank line before
// the last record must neither count as a release nor raise a fault.
std::vector<Release> smallTable() {
    std::vector<Release> releases;
    std::vector<chartgen::TableFault> faults;
    EXPECT_TRUE(chartgen::parseReleases(SmallTable, releases, faults));
    EXPECT_TRUE(faults.empty());
    return releases;
}

struct Expected {
    int rank;
    const char* group;
    int points;
    int releases;
};

// Row order matters: row i must match expected[i], so tied groups are checked for their order as
// well as for their shared rank. The fatal size check keeps the loop from indexing past the
// shorter list, but it returns only from this helper, and the calling test carries on.
void expectChart(const std::vector<RankedGroup>& chart, const std::vector<Expected>& expected) {
    ASSERT_EQ(chart.size(), expected.size());
    for (size_t i = 0; i < chart.size(); ++i) {
        EXPECT_EQ(chart[i].rank, expected[i].rank) << "row " << i;
        EXPECT_EQ(chart[i].group, expected[i].group) << "row " << i;
        EXPECT_EQ(chart[i].points, expected[i].points) << "row " << i;
        EXPECT_EQ(chart[i].releases, expected[i].releases) << "row " << i;
    }
}

TEST(ReadTable, FieldsDatesKindsAndQuotes) {
    const auto releases = smallTable();
    ASSERT_EQ(releases.size(), 9u);
    EXPECT_EQ(releases[0].year, 2008);
    EXPECT_EQ(releases[0].month, 12);
    EXPECT_EQ(releases[0].day, 31);
    // Inside quotes a comma belongs to the field and a doubled quote stands for one, so the
    // table's "Intro, ""Two""" gives Intro, "Two".
    EXPECT_EQ(releases[1].title, "Intro, \"Two\"");
    // A kind is stored as its position in the order demo, intro, music disk, graphics, tool, game,
    // counted from 0.
    EXPECT_EQ(releases[1].kind, 1);
    EXPECT_EQ(releases[1].platform, "C64");
    EXPECT_EQ(releases[8].platform, "PC") << "a CR before the line end is not part of the field";
}

TEST(ReadTable, EveryFaultyLineIsReportedWithItsNumber) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"2009-02-30,A,T,demo,PC", "date '2009-02-30'"},
        {"2009-2-3,A,T,demo,PC", "date '2009-2-3'"},
        {"2009-13-01,A,T,demo,PC", "date '2009-13-01'"},
        {"2009-01-01,A,T,cracktro,PC", "unknown kind 'cracktro'"},
        {"2009-01-01,A,T,demo", "expected 5 fields, found 4"},
        {"2009-01-01,A,\"T,demo,PC", "unbalanced quotes"},
        {"2009-01-01,A,\"T\"x,demo,PC", "unbalanced quotes"},
        {"2009-01-01,,T,demo,PC", "must not be empty"},
        {"2009-01-01,A,T\tU,demo,PC", "printable ASCII"},
    };
    for (const Case& c : cases) {
        std::vector<Release> releases;
        std::vector<chartgen::TableFault> faults;
        const std::string csv = std::string("date,group,title,kind,platform\n2004-02-29,A,Leap,demo,PC\n") +
                                c.line + "\n2009-01-02,B,T,intro,PC\n";
        EXPECT_FALSE(chartgen::parseReleases(csv, releases, faults)) << c.line;
        ASSERT_EQ(faults.size(), 1u) << c.line;
        EXPECT_EQ(faults[0].line, 3) << c.line;
        // The message only has to contain the quoted piece, so its surrounding wording can change
        // without breaking the test.
        EXPECT_NE(faults[0].message.find(c.message), std::string::npos) << faults[0].message;
        EXPECT_EQ(releases.size(), 2u) << "the good lines are still read: " << c.line;
    }
    std::vector<Release> releases;
    std::vector<chartgen::TableFault> faults;
    EXPECT_FALSE(chartgen::parseReleases("day,who\n", releases, faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].line, 1);
}

TEST(Ranks, TiesSharePlaceAndTheNextPlaceSkips) {
    const auto releases = smallTable();
    expectChart(chartgen::rankGroups(releases, chartgen::monthPeriod(2009, 1)),
                {{1, "BRAVO", 4, 1}, {2, "CHARLIE", 3, 1}, {3, "ALPHA", 2, 1}, {3, "DELTA", 2, 1}});
    // BRAVO has a tool (3) and graphics (2), CHARLIE one demo (5): both get 5 points and place 1.
    // ALPHA is then third, not second, because a rank counts the groups ahead.
    expectChart(chartgen::rankGroups(releases, chartgen::monthPeriod(2009, 2)),
                {{1, "BRAVO", 5, 2}, {1, "CHARLIE", 5, 1}, {3, "ALPHA", 4, 1}});
    expectChart(chartgen::rankGroups(releases, chartgen::yearPeriod(2009)),
                {{1, "BRAVO", 9, 3}, {2, "CHARLIE", 8, 2}, {3, "ALPHA", 6, 2}, {4, "DELTA", 2, 1}});
    expectChart(chartgen::rankGroups(releases, chartgen::monthPeriod(2008, 12)), {{1, "ALPHA", 5, 1}});
    // A period runs from its first year and month to its last, both included. Across the turn of
    // the year ALPHA adds its December demo to its January graphics: 5 + 2 = 7.
    expectChart(chartgen::rankGroups(releases, {2008, 12, 2009, 1}),
                {{1, "ALPHA", 7, 2}, {2, "BRAVO", 4, 1}, {3, "CHARLIE", 3, 1}, {4, "DELTA", 2, 1}});
    EXPECT_TRUE(chartgen::rankGroups(releases, chartgen::monthPeriod(2009, 3)).empty());

    // The indexes below rely on the order checked above: BRAVO at 0 and CHARLIE at 1, although
    // they share a rank. The kinds array counts releases by kind number, so 0 is demo, 3 graphics
    // and 4 tool.
    const auto feb = chartgen::rankGroups(releases, chartgen::monthPeriod(2009, 2));
    EXPECT_EQ(feb[1].kinds[0], 1) << "CHARLIE's one demo";
    EXPECT_EQ(feb[0].kinds[3], 1) << "BRAVO's graphics";
    EXPECT_EQ(feb[0].kinds[4], 1) << "BRAVO's tool";
}

TEST(Ranks, TitleGoesToMoreReleasesThenToTheAlphabet) {
    const auto releases = smallTable();
    // February is level at 5 points, so BRAVO's two releases beat CHARLIE's one. The year needs no
    // tie-break, as BRAVO leads 9 to 8, and an empty chart gives an empty name.
    EXPECT_EQ(chartgen::titleWinner(chartgen::rankGroups(releases, chartgen::monthPeriod(2009, 2))), "BRAVO");
    EXPECT_EQ(chartgen::titleWinner(chartgen::rankGroups(releases, chartgen::yearPeriod(2009))), "BRAVO");
    EXPECT_EQ(chartgen::titleWinner({}), "");

    // Three groups level on points let both tie-breaks show. First LIMA and MIKE beat KILO by 3
    // releases to 2, and the alphabet picks LIMA. With releases made equal as well, the alphabet
    // alone decides and KILO wins.
    std::vector<RankedGroup> tie(3);
    tie[0] = {1, "KILO", 8, 2, {}};
    tie[1] = {1, "LIMA", 8, 3, {}};
    tie[2] = {1, "MIKE", 8, 3, {}};
    EXPECT_EQ(chartgen::titleWinner(tie), "LIMA");
    tie[1].releases = 2;
    tie[2].releases = 2;
    EXPECT_EQ(chartgen::titleWinner(tie), "KILO");
}

TEST(Totals, PerMonthAndPerYearForOneGroupAndAll) {
    const auto releases = smallTable();
    // Totals are indexed by the calendar month itself, so January is [1] and December [12]. They
    // count releases, not points.
    const auto all = chartgen::monthTotals(releases, 2009);
    EXPECT_EQ(all[1], 4);
    EXPECT_EQ(all[2], 4);
    for (int m = 3; m <= 12; ++m)
        EXPECT_EQ(all[m], 0) << m;
    const auto bravo = chartgen::monthTotals(releases, 2009, "BRAVO");
    EXPECT_EQ(bravo[1], 1);
    EXPECT_EQ(bravo[2], 2);
    EXPECT_EQ(chartgen::monthTotals(releases, 2008)[12], 1);

    // There is one entry for each year from the first to the last, both included. Years without
    // releases stay in the list as 0, so 2007 to 2009 gives three entries, and an unknown group
    // still gets its zero.
    EXPECT_EQ(chartgen::yearTotals(releases, 2007, 2009), (std::vector<int>{0, 1, 8}));
    EXPECT_EQ(chartgen::yearTotals(releases, 2008, 2009, "ALPHA"), (std::vector<int>{1, 2}));
    EXPECT_EQ(chartgen::yearTotals(releases, 2009, 2009, "NOBODY"), (std::vector<int>{0}));

    // The month is packed as year * 100 + month, so 2009 and 2 give 200902 and plain integer order
    // is date order. An empty table gives 0.
    EXPECT_EQ(chartgen::latestMonth(releases), 200902);
    EXPECT_EQ(chartgen::latestMonth({}), 0);
}

TEST(BlockLetters, HalfBlocksOfFourRowsSixColumnsALetter) {
    // All four strings are equally long, with blanks kept as padding, so the rows line up when
    // printed under each other.
    EXPECT_EQ(chartgen::blockLetters("I"), (std::vector<std::u32string>{U" ▀█▀", U"  █ ", U"  █ ", U" ▀▀▀"}));
    EXPECT_EQ(chartgen::blockLetters("i"), chartgen::blockLetters("I"));
    EXPECT_EQ(chartgen::blockLetters("I!"), chartgen::blockLetters("I")) << "unknown characters are left out";

    // Whatever the text, the rows must be equally wide and hold only a blank, a full block, an
    // upper half or a lower half. The conversion to page bytes in the page test below depends on
    // that set being complete.
    for (const char* text : {"LANTERNFISH", "FOXGLOVE 8", "A B", "W0123456789"}) {
        const auto rows = chartgen::blockLetters(text);
        ASSERT_EQ(rows.size(), 4u);
        for (const auto& row : rows) {
            EXPECT_EQ(row.size(), rows[0].size()) << text;
            for (char32_t c : row)
                EXPECT_TRUE(c == U' ' || c == U'█' || c == U'▀' || c == U'▄') << text;
        }
    }
    // The sum is 5 + 1 + 3 + 5 = 14.
    EXPECT_EQ(chartgen::blockLetters("A B")[0].size(), 14u)
        << "a letter, its gap, a space of three, a letter";
    // Six columns a letter include the gap, which the last letter does not need: 12 * 6 - 1 = 71.
    EXPECT_EQ(chartgen::blockLetters("SALTMERIDIAN")[0].size(), 71u) << "twelve letters fit a page line";
    EXPECT_EQ(chartgen::blockLetters("")[0].size(), 0u);
}

// The compiled form of one generated page.
pagec::PageOut compiled(const chartgen::PageFile& file) {
    pagec::PageOut page;
    std::vector<pagec::Fault> faults;
    // A page that fails to compile does not stop the test here: each fault is added as a failure
    // of its own, and the caller goes on with whatever was parsed.
    EXPECT_TRUE(pagec::parsePage({file.name, file.text}, page, faults)) << file.name;
    for (const auto& f : faults)
        ADD_FAILURE() << pagec::formatFault(f);
    return page;
}

// Returns the first line containing the text, or nullptr. The pointer leads into page.lines, so
// the page must outlive it and its lines must not change meanwhile; callers therefore keep the
// compiled page in a variable.
const pagec::LineOut* lineWith(const pagec::PageOut& page, const std::string& text) {
    for (const auto& line : page.lines)
        if (line.text.find(text) != std::string::npos) return &line;
    return nullptr;
}

TEST(ChartPages, CompileAndShowTheSmallTablesResults) {
    const auto files = chartgen::buildChartPages(smallTable(), {});
    ASSERT_EQ(files.size(), 6u);
    std::map<int, pagec::PageOut> pages;
    for (const auto& file : files) {
        const auto page = compiled(file);
        // A file name opens with its two-digit page number, so "04-release-stats.txt" has to
        // compile to page 4.
        EXPECT_EQ(page.number, std::stoi(file.name.substr(0, 2))) << file.name;
        // The first two lines must be blank. A page with two lines or fewer yields "x" and fails
        // here instead of being read out of range.
        EXPECT_EQ(page.lines.size() > 2 ? page.lines[0].text + page.lines[1].text : "x", "") << file.name;
        pages[page.number] = page;
    }
    // Pages are stored by number, so six entries from six files also prove that no two share a
    // number.
    ASSERT_EQ(pages.size(), 6u);

    // Monthly chart of February 2009: the shared first place shows its rank once; LAST is January's.
    const auto* bravo = lineWith(pages[1], " BRAVO ");
    // The blanks around each name tie the match to a whole word in the table.
    const auto* charlie = lineWith(pages[1], " CHARLIE ");
    const auto* alpha = lineWith(pages[1], " ALPHA ");
    ASSERT_TRUE(bravo && charlie && alpha);
    EXPECT_EQ(bravo->text.substr(0, 8), "    1.  ");
    EXPECT_EQ(charlie->text.substr(0, 8), "        ");
    EXPECT_EQ(alpha->text.substr(0, 8), "    3.  ");
    // The last character is the January place: BRAVO 1, CHARLIE 2, ALPHA 3.
    EXPECT_EQ(bravo->text.back(), '1');
    EXPECT_EQ(charlie->text.back(), '2');
    EXPECT_EQ(alpha->text.back(), '3');
    EXPECT_EQ(lineWith(pages[1], "DELTA"), nullptr) << "no release in February";
    // Both pointers lead into the same lines array, so their distance from its start is a line
    // index. CHARLIE must stand directly below BRAVO, or its blank rank would seem to belong to
    // another place.
    EXPECT_EQ(bravo - &pages[1].lines[0] + 1, charlie - &pages[1].lines[0]);
    EXPECT_NE(lineWith(pages[1], "FEBRUARY 2009"), nullptr);
    EXPECT_NE(lineWith(pages[1], "4 releases from 3 groups in February 2009; January had 4."), nullptr);

    // The titles: BRAVO wins February on releases, and the year on points.
    const auto lettered = chartgen::blockLetters("BRAVO");
    // Compiled lines hold code page 437 bytes while the lettering is Unicode, so the top row is
    // translated before the search: DB is the full block, DF the upper half and DC the lower half.
    std::string firstRow;
    for (char32_t c : lettered[0])
        firstRow += c == U' ' ? ' ' : c == U'█' ? '\xDB' : c == U'▀' ? '\xDF' : '\xDC';
    EXPECT_NE(lineWith(pages[3], firstRow), nullptr);
    EXPECT_NE(lineWith(pages[7], firstRow), nullptr);
    EXPECT_NE(lineWith(pages[7], "9 POINTS FROM 3 RELEASES"), nullptr);
    EXPECT_NE(lineWith(pages[3], "Edit 1.0"), nullptr) << "the month's releases of the group";

    // Yearly and all-time tables carry the totals.
    const auto* yearTotal = lineWith(pages[5], "ALL GROUPS");
    ASSERT_NE(yearTotal, nullptr);
    // The cells from column 20 on are January and February, with 4 releases each.
    EXPECT_EQ(yearTotal->text.substr(20, 7), "   4  4");
    const auto* allTotal = lineWith(pages[8], "ALL GROUPS");
    ASSERT_NE(allTotal, nullptr);
    // Adjacent four-character cells hold 2008 with 1 release and 2009 with 8.
    EXPECT_NE(allTotal->text.find("   1   8"), std::string::npos) << allTotal->text;
    for (const char* group : {"ALPHA", "BRAVO", "CHARLIE", "DELTA"})
        EXPECT_NE(lineWith(pages[8], std::string(" ") + group + " "), nullptr) << group;
}

TEST(ChartPages, LastMonthOfJanuaryIsTheDecemberBefore) {
    std::vector<Release> releases;
    // Dropping February makes January 2009 the latest month, so the comparison with the month
    // before has to step back into another year.
    for (const Release& r : smallTable())
        if (r.year * 100 + r.month <= 200901) releases.push_back(r);
    const auto files = chartgen::buildChartPages(releases, {});
    const auto chart = compiled(files[0]);
    const auto* alpha = lineWith(chart, " ALPHA ");
    const auto* bravo = lineWith(chart, " BRAVO ");
    ASSERT_TRUE(alpha && bravo);
    EXPECT_EQ(alpha->text.back(), '1') << "first in December 2008";
    // BRAVO has no December release and thus no earlier place to show.
    EXPECT_EQ(bravo->text.substr(bravo->text.size() - 3), "NEW");
    EXPECT_NE(lineWith(chart, "JANUARY 2009"), nullptr);
    EXPECT_NE(lineWith(chart, "in January 2009; December had 1."), nullptr);
}

TEST(ChartPages, NotesGoJustBeforeTheEndMarker) {
    // A note names its page number, its source file and its text; here only page 3 gets one.
    const auto files =
        chartgen::buildChartPages(smallTable(), {{3, "notes/03-article.txt", "|HELLO NOTES\n"}});
    for (const auto& file : files) {
        const auto page = compiled(file);
        const auto* hello = lineWith(page, "HELLO NOTES");
        if (page.number != 3) {
            EXPECT_EQ(hello, nullptr) << file.name;
            continue;
        }
        ASSERT_NE(hello, nullptr);
        // The end marker is the page's last line, so the note has to be the second to last.
        EXPECT_EQ(hello, &page.lines[page.lines.size() - 2]);
        EXPECT_NE(file.text.find("notes/03-article.txt"), std::string::npos) << "the header names its notes";
    }
}

TEST(CommandLine, FaultyTableWritesNothingAndSaysWhere) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs going on at the same time out of each other's
    // directory.
    const fs::path dir = fs::path(::testing::TempDir()) / ("chartgen_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // generator opens it.
    std::ofstream(dir / "bad.csv")
        << "date,group,title,kind,platform\n2009-01-01,A,T,demo,PC\n2009-01-02,A,T,,PC\n";
    std::ostringstream err;
    EXPECT_EQ(chartgen::runChartgen(
                  {"--releases", (dir / "bad.csv").string(), "--out", (dir / "out").string()}, err),
              1);
    EXPECT_NE(err.str().find("bad.csv:3: unknown kind ''"), std::string::npos) << err.str();
    EXPECT_TRUE(fs::is_empty(dir / "out"));

    std::ofstream(dir / "good.csv") << SmallTable;
    // Emptied so that the text printed on failure comes from this run alone.
    err.str("");
    EXPECT_EQ(chartgen::runChartgen(
                  {"--releases", (dir / "good.csv").string(), "--out", (dir / "out").string()}, err),
              0)
        << err.str();
    EXPECT_TRUE(fs::exists(dir / "out" / "04-release-stats.txt"));
    err.str("");
    // An option without its value gives the usage text and the same exit code 1 as a faulty table.
    EXPECT_EQ(chartgen::runChartgen({"--releases"}, err), 1);
    EXPECT_NE(err.str().find("usage"), std::string::npos);
    fs::remove_all(dir);
}

} // namespace
