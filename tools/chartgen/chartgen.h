// The chart generator: reads the release table and writes the chart and statistics page sources.
#pragma once

#include "tool_io.h"

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace chartgen {

// The kinds of release, in the order the charts list them, and their column headings.
constexpr int KindCount = 6;
extern const char* const KindNames[KindCount];    // as in the table: "demo", "intro", ...
extern const char* const KindHeadings[KindCount]; // "DEMO", "INTRO", "MUSIC", "GFX", "TOOL", "GAME"
extern const int KindPoints[KindCount];           // chart points a release of each kind earns

// Limits of the table, so that every chart fits its columns and every page its 4999 lines.
constexpr int FirstYear = 1980, LastYear = 2099; // the years a date may name
constexpr int MaxYears = 10;                     // from the first year of the table to the last
constexpr size_t MaxGroups = 150;
constexpr size_t MaxReleases = 100000;
constexpr size_t MaxGroupName = 12; // the block lettering of a name fits one page line
constexpr size_t MaxTitle = 36;
constexpr size_t MaxPlatform = 10;

struct Release {
    int year = 0, month = 0, day = 0;
    std::string group, title;
    int kind = 0; // index into KindNames
    std::string platform;
};

// A fault at a 1-based line of the table; the file is the caller's to fill in.
using TableFault = toolio::Diagnostic;

// Reads the CSV table: a header "date,group,title,kind,platform", then one release a line. Fields may
// be quoted ("a, b" and "" for a quote). Every faulty line is reported; returns true when none was.
bool parseReleases(std::string_view csv, std::vector<Release>& releases, std::vector<TableFault>& faults);

// A span of whole months, both ends included.
struct Period {
    int fromYear, fromMonth, toYear, toMonth;
    bool contains(const Release& r) const;
};
Period monthPeriod(int year, int month);
Period yearPeriod(int year);

struct RankedGroup {
    int rank = 0;
    std::string group;
    int points = 0;
    int releases = 0;
    std::array<int, KindCount> kinds{};
};

// The groups with at least one release in the period, most points first. Equal points share a
// rank and the next rank skips (1, 2, 2, 4); groups of one rank are listed alphabetically.
std::vector<RankedGroup> rankGroups(const std::vector<Release>& releases, const Period& period);

// The title of a period (group of the month, of the year): the first of the chart; a tie for first
// place goes to the group with more releases in the period, then to the alphabetically first.
// Empty when the period has no releases.
std::string titleWinner(const std::vector<RankedGroup>& chart);

// Second place by the same rule: the best of the others on points, then releases, then the
// alphabet. Empty when the chart has fewer than two groups.
std::string runnerUpOf(const std::vector<RankedGroup>& chart);

// Releases in each month of a year, index 1..12 (0 unused), of one group or, with an empty name,
// of every group.
std::array<int, 13> monthTotals(const std::vector<Release>& releases, int year, std::string_view group = {});

// Releases in each year from..to of one group or of every group; element 0 is year from.
std::vector<int> yearTotals(const std::vector<Release>& releases, int from, int to,
                            std::string_view group = {});

// The latest month that has a release, as year * 100 + month; 0 for an empty table.
int latestMonth(const std::vector<Release>& releases);

// The cells of a stacked bar of `width` cells, one run per kind: the shares rounded along the
// running total, then a kind that rounded to nothing takes one cell from the widest run, so every
// kind with a release shows. All zero for no releases.
std::array<int, KindCount> stackedCells(const std::array<int, KindCount>& counts, int width);

// Places of a chart are shown in blocks of ten, 1-10, 11-20 and so on, with a separator between
// blocks; a shared place belongs to the block of its rank, so it is never split. True when a
// separator goes between rows i and i + 1 of the chart.
bool separatorAfter(const std::vector<RankedGroup>& chart, size_t i);

// Text in block letters made of half blocks: four rows of equal width, letters A-Z, digits and
// spaces (other characters are left out). Six columns a letter, the last one's gap trimmed.
std::vector<std::u32string> blockLetters(std::string_view text);

// One generated page source.
struct PageFile {
    std::string name;                // file name, e.g. "01-monthly-chart.txt"
    std::string text;                // the page source, UTF-8
    std::vector<std::string> faults; // why the page compiler refuses it; empty for a good page
};

// The pages chartgen makes, in the order it makes them.
constexpr int ChartPageCount = 6;
extern const int ChartPages[ChartPageCount]; // 1, 3, 4, 5, 7, 8

// Hand-written page lines the generator puts before the end marker of one page (the article of
// the group of the month, for example), in the page source format.
struct Notes {
    int page = 0;
    std::string name; // where they came from, for the page's header comment
    std::string text;
};

// Checks notes as the page compiler would, with faults at the notes file's own lines ("file:line:
// column: what is wrong"); notes for a page chartgen does not make are refused. False on a fault.
bool checkNotes(const Notes& notes, const std::string& file, std::vector<std::string>& faults);

// The chart pages (1, 3, 4, 5, 7 and 8) for the latest month of the table and its year. A page
// longer than a screen gets a blank last line. Faults of the page compiler land in each page's faults.
std::vector<PageFile> buildChartPages(const std::vector<Release>& releases, const std::vector<Notes>& notes);

// The command line: chartgen --releases FILE [--notes DIR] --out DIR. Notes are the files
// NN-*.txt of the notes folder, NN the page. Returns 0, or 1 with one line per fault on err and
// no page written; the six pages are replaced together.
int runChartgen(const std::vector<std::string>& args, std::ostream& err);

} // namespace chartgen
