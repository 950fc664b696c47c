// The chart rules where places are shared: every group of the last shown place is on the chart,
// the runner-up follows the title's tie rule; and the command line's refusals: every bad table,
// notes file or folder gives a message naming the file (and line), and no page is written.
#include "chartgen.h"
#include "pagec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using chartgen::Release;

// Builds small release tables in memory, has chartgen turn them into its six pages, compiles those
// with pagec and checks the resulting lines for places, ties, separators and bars. The page list
// is indexed by position, not by page number: 0 is the monthly chart, 3 the yearly table, 5 the
// all-time page. The command line tests instead run runChartgen on a temporary folder and check
// its return value, its message and what is left on disk. A release made here is dated 2009 and
// falls on December 1 unless told otherwise.
Release release(const std::string& group, int kind, int month = 12, int day = 1) {
    Release r;
    r.year = 2009;
    r.month = month;
    r.day = day;
    r.group = group;
    r.title = "T";
    r.kind = kind;
    r.platform = "PC";
    return r;
}
// Positions in the order of kinds that the KindsBar test also counts in: demo, intro, music,
// graphics, tool, game.
constexpr int Demo = 0, Intro = 1, Graphics = 3;

// Gives GA0 for 0, GB9 for 19 and GC0 for 20. The names have one length and sort in the order of
// i, so groups that tie on points and releases still come in a known order.
std::string name(int i) { return "G" + std::string(1, char('A' + i / 10)) + std::to_string(i % 10); }

// Fails the test if either chartgen or the page compiler reports a fault, but uses EXPECT, so the
// lines are still returned and the caller's own checks run too.
std::vector<pagec::LineOut> compiledLines(const chartgen::PageFile& file) {
    pagec::PageOut page;
    std::vector<pagec::Fault> faults;
    EXPECT_TRUE(pagec::parsePage({file.name, file.text}, page, faults)) << file.name;
    EXPECT_TRUE(file.faults.empty()) << file.name;
    return page.lines;
}

// Counts lines, not occurrences: a line that holds the text twice adds 1. Callers put spaces
// around a group's name so that it matches as a whole word.
int linesWith(const std::vector<pagec::LineOut>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines)
        n += l.text.find(text) != std::string::npos;
    return n;
}

// The pointer leads into the caller's vector, so that vector must be a named one that outlives it.
// It is null when no line matches; callers use ASSERT_NE before they read through it where a
// missing line is a likely failure.
const pagec::LineOut* lineWith(const std::vector<pagec::LineOut>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.text.find(text) != std::string::npos) return &l;
    return nullptr;
}

// December 2009: groups 0..18 with 19 distinct point totals, then groups 19, 20 and 21 sharing the
// twentieth place, and group 22 alone on the twenty-third.
std::vector<Release> tieAtTwentieth() {
    std::vector<Release> table;
    for (int i = 0; i < 23; ++i) {
        // Groups 0..18 get 30 down to 12 demos, groups 19..21 get 8 each and group 22 gets 7. As
        // all releases are demos, the counts alone decide the places.
        const int demos = i < 19 ? 30 - i : i < 22 ? 8 : 7;
        for (int d = 0; d < demos; ++d)
            table.push_back(release(name(i), Demo));
    }
    return table;
}

TEST(SharedPlaces, TheMonthlyChartShowsEveryGroupOfItsTwentiethPlace) {
    const auto pages = chartgen::buildChartPages(tieAtTwentieth(), {});
    const auto chart = compiledLines(pages[0]);
    // Twenty places make 22 rows here, because the last place is held by three groups.
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(linesWith(chart, " " + name(i) + " "), 1) << name(i);
    EXPECT_EQ(linesWith(chart, " " + name(22) + " "), 0) << "the twenty-third place is not shown";
    const auto* first = lineWith(chart, " " + name(19) + " ");
    ASSERT_NE(first, nullptr);
    // The place number stands on the first row of a shared place; the rows after it leave that
    // column blank.
    EXPECT_EQ(first->text.substr(0, 8), "   20.  ");
    EXPECT_EQ(lineWith(chart, " " + name(21) + " ")->text.substr(0, 8), "        ");
}

TEST(SharedPlaces, TheYearlyTableShowsEveryGroupOfItsThirtiethPlace) {
    std::vector<Release> table;
    // Groups 0..28 get 40 down to 12 demos and take places 1..29, so the four groups with 5 each
    // make 33 rows in a table of thirty places.
    for (int i = 0; i < 33; ++i)
        for (int d = 0; d < (i < 29 ? 40 - i : 5); ++d) // 29..32 share place 30
            table.push_back(release(name(i), Demo, 1 + d % 12));
    // The page list is a temporary that goes at the end of this statement; compiledLines returns
    // its lines by value, so yearly stays valid.
    const auto yearly = compiledLines(chartgen::buildChartPages(table, {})[3]);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(linesWith(yearly, " " + name(i) + " "), 1) << name(i);
}

TEST(SharedPlaces, TheRunnerUpIsSecondByTheTitleRule) {
    struct Case {
        const char* what;
        std::vector<Release> month;
        const char* runnerUp;
    };
    // The cases rest on an intro scoring as much as two graphics releases, and a demo more than an
    // intro. So in the first, BEE's two intros equal CUB's four graphics, and the number of
    // releases decides for CUB. In the third, ACE and BEE are level on points, ACE takes the title
    // with two releases to one, and BEE is the runner-up although it shares first place.
    const Case cases[] = {
        {"more releases beat the alphabet on equal points",
         {release("ACE", Demo), release("ACE", Demo), release("BEE", Intro), release("BEE", Intro),
          release("CUB", Graphics), release("CUB", Graphics), release("CUB", Graphics),
          release("CUB", Graphics)},
         "CUB"},
        {"the alphabet on equal points and releases",
         {release("ACE", Demo), release("ACE", Demo), release("DOG", Intro), release("DOG", Intro),
          release("CUB", Intro), release("CUB", Intro)},
         "CUB"},
        {"a group sharing first place but losing the title",
         {release("ACE", Graphics), release("ACE", Graphics), release("BEE", Intro),
          release("CUB", Graphics)},
         "BEE"},
        {"fewer points lose whatever their releases",
         {release("ACE", Demo), release("ACE", Demo), release("BEE", Demo), release("BEE", Intro),
          release("CUB", Graphics), release("CUB", Graphics), release("CUB", Graphics),
          release("CUB", Graphics)},
         "BEE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rule is checked twice: on the ranking itself, then on the printed page, which could
        // name another group even when runnerUpOf is right.
        EXPECT_EQ(chartgen::runnerUpOf(chartgen::rankGroups(c.month, chartgen::monthPeriod(2009, 12))),
                  c.runnerUp);
        const auto page = compiledLines(chartgen::buildChartPages(c.month, {})[1]);
        const auto* line = lineWith(page, "RUNNER-UP");
        ASSERT_NE(line, nullptr);
        // The name must stand right before WITH; the group's name elsewhere on the line would not
        // count.
        EXPECT_NE(line->text.find(std::string(c.runnerUp) + " WITH "), std::string::npos) << line->text;
    }
    // A month with a single group has no runner-up, and the answer is an empty string rather than
    // that group again.
    EXPECT_EQ(
        chartgen::runnerUpOf(chartgen::rankGroups({release("ACE", Demo)}, chartgen::monthPeriod(2009, 12))),
        "");
}

TEST(SharedPlaces, TheBusiestMonthsListEveryMonthOfTheTenthPlace) {
    // 2009: month m has 13 - m releases, but May, June and July all have 8: tenth place is
    // shared by October and November (3 each) after the nine above them.
    std::vector<Release> table;
    // Entry 0 is a filler so that the month number is the index. The places come out as 1 to 4,
    // then 5 for May, June and July, 8 for August, 9 for September and 10 for October and
    // November; December, with 1 release, is twelfth and must stay off the list.
    const int counts[13] = {0, 12, 11, 10, 9, 8, 8, 8, 5, 4, 3, 3, 1};
    for (int m = 1; m <= 12; ++m)
        for (int n = 0; n < counts[m]; ++n)
            table.push_back(release("ACE", Demo, m, 1 + n));
    const auto alltime = compiledLines(chartgen::buildChartPages(table, {})[5]);
    const auto* heading = lineWith(alltime, "THE TEN BUSIEST MONTHS");
    ASSERT_NE(heading, nullptr);
    std::vector<std::string> listed;
    // Starts two lines below the heading and stops at the first empty line. The bound on the last
    // entry keeps the pointer inside the vector if no empty line comes.
    for (const auto* l = heading + 2; l < &alltime.back() && !l->text.empty(); ++l)
        listed.push_back(l->text.substr(2, 8));
    // Eleven months under a heading of ten: the shared tenth place is listed whole.
    EXPECT_EQ(listed, (std::vector<std::string>{"JAN 2009", "FEB 2009", "MAR 2009", "APR 2009", "MAY 2009",
                                                "JUN 2009", "JUL 2009", "AUG 2009", "SEP 2009", "OCT 2009",
                                                "NOV 2009"}));
}

TEST(SharedPlaces, APageLongerThanAScreenEndsOnABlankLine) {
    for (const auto& file : chartgen::buildChartPages(tieAtTwentieth(), {})) {
        const auto lines = compiledLines(file);
        // The vector's last entry is left out of the count, and the one before it is the line that
        // must be blank: with 34 entries the count is 33 and entry 32 is checked. Pages that fit
        // are skipped, as the rule does not apply to them.
        if (lines.size() - 1 <= 32) continue;
        // Plain: a rule there would stand where the arrow keys never bring it into view.
        EXPECT_EQ(lines[lines.size() - 2].text.find_first_not_of(' '), std::string::npos) << file.name;
        EXPECT_EQ(lines[lines.size() - 2].ruleFlag, "0") << file.name;
    }
}

// Nine groups on distinct places, two sharing the tenth, and nine more below: a separator after
// the tenth row would fall between the two groups of the tenth place.
TEST(SharedPlaces, TheAlltimeBlocksOfTenNeverSplitAPlace) {
    std::vector<Release> table;
    for (int i = 0; i < 20; ++i) {
        // Groups 0..8 get 40 down to 32 demos, groups 9 and 10 get 30 each, and groups 11..19 get
        // 18 down to 10. The places are then 1..9, 10 twice, and 12..20; no group is eleventh.
        const int demos = i < 9 ? 40 - i : i < 11 ? 30 : 29 - i;
        // Up to 40 demos are spread over the twelve months, moving to the next day after each
        // round: number 39 falls on April 4.
        for (int d = 0; d < demos; ++d)
            table.push_back(release(name(i), Demo, 1 + d % 12, 1 + d / 12));
    }
    const auto alltime = compiledLines(chartgen::buildChartPages(table, {})[5]);
    const auto* first = lineWith(alltime, " " + name(0) + " ");
    ASSERT_NE(first, nullptr);
    std::vector<std::string> rows; // the place column of each row, "--" for a separator
    // Reads from the first group's row to the line flagged 4 that closes the table, or to the last
    // entry if there is none.
    for (const auto* l = first; l < &alltime.back() && l->ruleFlag != "4"; ++l)
        rows.push_back(l->ruleFlag == "8" ? "--" : l->text.substr(0, 6));
    // The blank sixth column entry is the second group of the tenth place, and the separator comes
    // after it. Rows counted by tens would have put it one row earlier, between the two.
    const std::vector<std::string> expected = {"    1.", "    2.", "    3.", "    4.", "    5.", "    6.",
                                               "    7.", "    8.", "    9.", "   10.", "      ", "--",
                                               "   12.", "   13.", "   14.", "   15.", "   16.", "   17.",
                                               "   18.", "   19.", "   20."};
    EXPECT_EQ(rows, expected);

    // The rule itself, on ranks that skip over a multiple of ten.
    std::vector<chartgen::RankedGroup> chart(6);
    // These ranks could not come from a real chart of six groups; they are set by hand because
    // separatorAfter is judged by them alone.
    const int ranks[] = {9, 9, 9, 12, 20, 21};
    for (size_t i = 0; i < chart.size(); ++i)
        chart[i].rank = ranks[i];
    std::vector<bool> after;
    for (size_t i = 0; i < chart.size(); ++i)
        after.push_back(chartgen::separatorAfter(chart, i));
    // A separator is due where the next rank belongs to another block of ten: from 9 to 12 and
    // from 20 to 21. From 12 to 20 is one block, equal ranks never part, and the last row has no
    // next one.
    EXPECT_EQ(after, (std::vector<bool>{false, false, true, false, true, false}));
}

TEST(KindsBar, EveryKindWithAReleaseGetsACell) {
    struct Case {
        std::array<int, 6> counts;
        std::array<int, 6> cells;
    };
    // In the first case the exact shares of 60 cells are about 10.6, 34.2, 6.8, 0.8, 4.6 and 3.0.
    // Rounded they would take 61 cells, so the widest run gives one up and ends at 33. In the
    // fifth, the five small kinds are due about 0.3 of a cell each, get a whole one, and leave 55
    // for the first.
    const Case cases[] = {
        {{14, 45, 9, 1, 6, 4}, {11, 33, 7, 1, 5, 3}},   // one graphics pack among 79 releases
        {{0, 157, 0, 1, 0, 1}, {0, 58, 0, 1, 0, 1}},    // two small kinds, the widest run pays
        {{10, 20, 30, 0, 0, 0}, {10, 20, 30, 0, 0, 0}}, // exact shares stay as they are
        {{1, 1, 1, 1, 1, 1}, {10, 10, 10, 10, 10, 10}}, // equal shares
        {{200, 1, 1, 1, 1, 1}, {55, 1, 1, 1, 1, 1}},    // five kinds below half a cell
        {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},       // nothing released
    };
    for (const Case& c : cases) {
        // Except for the case with no releases, the expected cells add up to the full 60, so a bar
        // neither falls short nor runs over.
        const auto cells = chartgen::stackedCells(c.counts, 60);
        EXPECT_EQ(cells, c.cells) << c.counts[0] << " " << c.counts[1] << " " << c.counts[3];
    }
    // On page 4 the same group's bar: demo P, intro G, music J, graphics D, tool 7, game M.
    std::vector<Release> table;
    const int counts[6] = {14, 45, 9, 1, 6, 4};
    // n runs on across the kinds, so the 79 releases spread over the year's months instead of
    // starting again in January for each kind.
    for (int k = 0, n = 0; k < 6; ++k)
        for (int i = 0; i < counts[k]; ++i, ++n)
            table.push_back(release("HOUND", k, 1 + n % 12, 1 + n / 12));
    const auto stats = compiledLines(chartgen::buildChartPages(table, {})[2]);
    const auto* kinds = lineWith(stats, "  KINDS ");
    ASSERT_NE(kinds, nullptr);
    // The bar begins at column 8, straight after the 8 characters of its label, and is read from
    // the colour map because the kinds differ by colour. The runs are 11, 33, 7, 1, 5 and 3 cells,
    // as in the first case above.
    EXPECT_EQ(kinds->colourMap.substr(8, 60), std::string(11, 'P') + std::string(33, 'G') +
                                                  std::string(7, 'J') + "D" + std::string(5, '7') +
                                                  std::string(3, 'M'));
}

// November: 22 groups on 22 distinct places, so the twenty-first and twenty-second were never
// printed. In December those two show "--" under LAST, the twentieth its place.
TEST(SharedPlaces, LastIsBlankForAPlaceBelowThePrintedChart) {
    std::vector<Release> table;
    // Thirty demos down to nine, so no two groups are level in November. The day wraps after 28,
    // which keeps the longest run of 30 inside the month.
    for (int i = 0; i < 22; ++i)
        for (int d = 0; d < 30 - i; ++d)
            table.push_back(release(name(i), Demo, 11, 1 + d % 28));
    // One demo each puts the three level in December, so all of them are on the chart and their
    // rows differ in the LAST column.
    for (int i : {19, 20, 21})
        table.push_back(release(name(i), Demo, 12, 1));
    const auto chart = compiledLines(chartgen::buildChartPages(table, {})[0]);
    for (const auto& [i, last] :
         std::vector<std::pair<int, std::string>>{{19, "20"}, {20, "--"}, {21, "--"}}) {
        const auto* row = lineWith(chart, " " + name(i) + " ");
        ASSERT_NE(row, nullptr);
        // LAST is the final column, so the row's last three characters hold it. The space in front
        // makes sure that nothing else runs into the value.
        EXPECT_EQ(row->text.substr(row->text.size() - 3), " " + last) << name(i);
    }
}

// ---- the command line's refusals

void write(const fs::path& p, const std::string& text) {
    // Makes the parent folders too, so a caller can name a file in a folder that does not exist
    // yet.
    fs::create_directories(p.parent_path());
    // Binary mode keeps each line end a single newline. The stream is a temporary, closed at the
    // end of the statement, so the text is on disk before chartgen reads it.
    std::ofstream(p, std::ios::binary) << text;
}

TEST(CommandLine, EveryRefusalNamesTheFileAndWritesNoPage) {
    // The process id keeps test runs that go on at the same time out of each other's folders.
    const fs::path dir = fs::path(::testing::TempDir()) / ("chartgen_bad_" + std::to_string(getpid()));
    const std::string header = "date,group,title,kind,platform\n";
    const std::string good = header + "2009-11-02,ACE,Demo One,demo,PC\n2009-12-01,BEE,Intro,intro,C64\n";
    const std::string goodNotes = "default style 2\n|\n|  AN ARTICLE\n";
    struct Case {
        const char* what;
        std::string table;                                      // empty: the table is not written
        std::vector<std::pair<std::string, std::string>> notes; // file name in notes/, text
        std::string expect;                                     // in the message, after the folder's path
    };
    const Case cases[] = {
        {"a year typed as 0001",
         header + "0001-03-05,ACE,T,demo,PC\n",
         {},
         "releases.csv:2: date '0001-03-05'"},
        {"year 0000",
         header + "2009-01-01,ACE,T,demo,PC\n0000-01-05,ACE,T,demo,PC\n",
         {},
         "releases.csv:3: date '0000-01-05': the year"},
        {"a year past the range", header + "2100-01-01,ACE,T,demo,PC\n", {}, "releases.csv:2: date"},
        {"month 00",
         header + "2009-00-10,ACE,T,demo,PC\n",
         {},
         "releases.csv:2: date '2009-00-10': the month"},
        {"day 00",
         header + "2009-01-00,ACE,T,demo,PC\n",
         {},
         "releases.csv:2: date '2009-01-00': the month has 31"},
        {"February 29 of a common year", header + "2009-02-29,ACE,T,demo,PC\n", {}, "the month has 28 days"},
        {"a sign in the date", header + "2009-+1-10,ACE,T,demo,PC\n", {}, "releases.csv:2: date"},
        {"a group name too long for its lettering",
         header + "2009-01-01,THIRTEEN CHAR,T,demo,PC\n",
         {},
         "releases.csv:2: a group name takes at most 12"},
        {"a table longer than the year columns",
         header + "2000-01-01,ACE,T,demo,PC\n2010-01-01,ACE,T,demo,PC\n",
         {},
         "releases.csv:3: the table runs from 2000 to 2010"},
        {"an empty table", "", {{"", ""}}, "releases.csv:1: the table is empty"},
        {"a header only", header, {}, "releases.csv: no releases"},
        {"notes for a page chartgen does not make",
         good,
         {{"06-article.txt", goodNotes}},
         "06-article.txt: chartgen makes pages 1, 3, 4, 5, 7 and 8, not page 6"},
        {"notes with a faulty line",
         good,
         {{"03-article.txt", goodNotes + "|" + std::string(81, 'x') + "\n"}},
         "03-article.txt:4:"},
        {"notes with a setting before any line",
         good,
         {{"03-article.txt", "@ colour D\n|  TEXT\n"}},
         "03-article.txt:1:"},
        {"notes that end the page early",
         good,
         {{"03-article.txt", "|  TEXT\n|<END>\n|  MORE\n"}},
         "03-article.txt:"},
        {"notes named without their page",
         good,
         {{"article.txt", goodNotes}},
         "article.txt: a notes file is named"},
        {"two notes files for one page",
         good,
         {{"03-a.txt", goodNotes}, {"03-b.txt", goodNotes}},
         "03-b.txt: a second notes file for page 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, or the notes of an earlier one would still be there and could
        // cause the refusal in place of the fault under test.
        fs::remove_all(dir);
        // The output folder exists and is empty, so a refusal cannot come from a missing folder,
        // and whatever is found in it afterwards was left by the run.
        fs::create_directories(dir / "pages");
        fs::create_directories(dir / "notes");
        write(dir / "releases.csv", c.table);
        for (const auto& [file, text] : c.notes)
            if (!file.empty()) write(dir / "notes" / file, text);
        std::ostringstream err;
        EXPECT_EQ(chartgen::runChartgen({"--releases", (dir / "releases.csv").string(), "--notes",
                                         (dir / "notes").string(), "--out", (dir / "pages").string()},
                                        err),
                  1);
        EXPECT_NE(err.str().find(c.expect), std::string::npos) << err.str();
        // The expected text starts after the folder's path, so the path is looked for on its own.
        EXPECT_NE(err.str().find(dir.string()), std::string::npos) << "names the file: " << err.str();
        EXPECT_TRUE(fs::is_empty(dir / "pages")) << "no page and no temporary left";
    }

    // Folders and files in the wrong places.
    fs::remove_all(dir);
    // The table is a good one from here on, so each refusal below must come from a path given on
    // the command line.
    write(dir / "releases.csv", good);
    fs::create_directories(dir / "pages");
    struct Place {
        const char* what;
        std::vector<std::string> args;
        std::string expect;
    };
    const std::string table = (dir / "releases.csv").string(), pages = (dir / "pages").string();
    // Wrong paths of two sorts: ones that do not exist, and ones that exist as the other thing, a
    // folder given as the table or a file given as the output folder.
    const Place places[] = {
        {"a missing table",
         {"--releases", (dir / "none.csv").string(), "--out", pages},
         "none.csv: cannot read"},
        {"a folder as the table", {"--releases", pages, "--out", pages}, "pages: cannot read"},
        {"a missing notes folder",
         {"--releases", table, "--notes", (dir / "none").string(), "--out", pages},
         "none: cannot read the notes folder"},
        {"a missing output folder",
         {"--releases", table, "--out", (dir / "none").string()},
         "none: not a folder"},
        {"a file as the output folder", {"--releases", table, "--out", table}, "releases.csv: not a folder"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        std::ostringstream err;
        EXPECT_EQ(chartgen::runChartgen(p.args, err), 1);
        EXPECT_NE(err.str().find(p.expect), std::string::npos) << err.str();
        // Looks at the real pages folder even where the run was pointed elsewhere: nothing may
        // land there either.
        EXPECT_TRUE(fs::is_empty(dir / "pages"));
    }
    fs::remove_all(dir);
}

TEST(CommandLine, TheSixPagesAreReplacedTogetherOrNotAtAll) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("chartgen_set_" + std::to_string(getpid()));
    fs::remove_all(dir);
    write(dir / "releases.csv", "date,group,title,kind,platform\n2009-12-01,ACE,Demo One,demo,PC\n");
    const std::vector<std::string> args = {"--releases", (dir / "releases.csv").string(), "--out",
                                           (dir / "pages").string()};
    const char* const names[] = {"01-monthly-chart.txt", "03-group-of-the-month.txt", "04-release-stats.txt",
                                 "05-yearly-stats.txt",  "07-group-of-the-year.txt",  "08-alltime-stats.txt"};
    // The old text marks each page, so a page that was replaced can be told from one left alone.
    for (const char* n : names)
        write(dir / "pages" / n, "old\n");
    // A folder in the place of the fifth page: nothing may be replaced, not even the first four.
    fs::remove(dir / "pages" / names[4]);
    // A file cannot take the place of a folder of the same name, so this page fails while the four
    // before it could have been written.
    fs::create_directories(dir / "pages" / names[4]);
    std::ostringstream err;
    EXPECT_EQ(chartgen::runChartgen(args, err), 1);
    EXPECT_NE(err.str().find(names[4]), std::string::npos) << err.str();
    // Five old files and the folder make six entries; a temporary file left behind would make
    // seven.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir / "pages")) {
        ++files;
        // The folder standing in for the fifth page has no text to compare, so it is counted but
        // not read.
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path());
            std::string text;
            std::getline(in, text);
            EXPECT_EQ(text, "old") << entry.path().filename();
        }
    }
    EXPECT_EQ(files, 6u) << "no temporary left behind";

    // With the folder gone, the same arguments must succeed. The fifth page is now missing rather
    // than old, so the run has to create one page as well as replace five.
    fs::remove(dir / "pages" / names[4]);
    // Empties the message of the failed run, so that a failure below prints its own.
    err.str("");
    EXPECT_EQ(chartgen::runChartgen(args, err), 0) << err.str();
    for (const char* n : names) {
        std::ifstream in(dir / "pages" / n);
        std::string text;
        std::getline(in, text);
        // A new page opens with a line starting with # and a space, which the old text does not.
        EXPECT_EQ(text.substr(0, 2), "# ") << n;
    }
    fs::remove_all(dir);
}

} // namespace
