// The chart and statistics pages, laid out in the page source format, and the command line.
#include "chartgen.h"
#include "pagec.h"
#include "tool_io.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace chartgen {
namespace {

// Turns the parsed release table into six page sources of lines at most 80 cells wide, and runs
// the command line around that. The command line reads the table and the optional notes first,
// then builds the pages, and writes the set only if nothing was at fault. One scene, holding the
// releases, the latest month and the year span, is worked out once and passed to a function per
// page. Each of those ranks the releases for its own period and lays the result out as coloured
// cells, which are turned into text, colour masks and style masks at the end. The finished source
// is run through the page compiler, so a layout or notes fault is caught before a file is touched.
constexpr int Width = 80;

// Entry 0 is empty so that a month number 1..12 indexes the table directly.
const char* const MonthNames[13] = {"",     "JANUARY", "FEBRUARY",  "MARCH",   "APRIL",    "MAY",     "JUNE",
                                    "JULY", "AUGUST",  "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char MonthLetters[13] = {' ', 'J', 'F', 'M', 'A', 'M', 'J', 'J', 'A', 'S', 'O', 'N', 'D'};

// Colours of the charts: one per kind for the stacked bars, and the table's own.
const char KindColours[KindCount] = {'P', 'G', 'J', 'D', '7', 'M'};
constexpr char Title = 'D', Heading = 'G', Rank = '4', Name = 'P', Count = '7', Dim = '3', Text = '2',
               Lead = 'D';

// Encodes code points up to U+FFFF in one to three bytes, which is enough for the block characters
// drawn here. The lower half block U+2584, for example, becomes the bytes E2 96 84.
std::string utf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Widens byte by byte, so the argument must be ASCII: one byte becomes one cell, and the column
// sums on the pages rely on that.
std::u32string wide(std::string_view ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// Right-aligns by padding on the left: num(7, 3) gives two spaces and a 7. A number wider than the
// field is kept whole, so num(1234, 3) is four characters.
std::string num(int n, int width) {
    std::string s = std::to_string(n);
    return s.size() < size_t(width) ? std::string(width - s.size(), ' ') + s : s;
}

// Pads only; a string already longer than width comes back uncut.
std::string padRight(std::string s, int width) {
    if (s.size() < size_t(width)) s.append(width - s.size(), ' ');
    return s;
}

// Changes a-z and nothing else, so the result does not depend on the locale.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// The default colour and style are both '1'. The colour matters in Page::emit, which writes no
// colour setting for a line whose commonest colour is '1'.
struct Cell {
    char32_t ch = U' ';
    char colour = '1';
    char style = '1';
};

// One page line being built: characters with their colours and styles, and the rule flag.
struct Line {
    // The number of cells doubles as the write position: add appends at the end, and to and right
    // measure their columns from it. It stays at or below Width because both ways of adding cells
    // check the limit.
    std::vector<Cell> cells;
    char rule = '0';

    Line& add(std::u32string_view s, char colour, char style = '1') {
        for (char32_t c : s)
            if (cells.size() < size_t(Width)) cells.push_back({c, colour, style});
        return *this;
    }
    Line& add(std::string_view s, char colour, char style = '1') { return add(wide(s), colour, style); }
    // Spaces up to column (0-based position) col.
    Line& to(int col) {
        // Only moves forward. When the line has already reached col nothing happens, so a text
        // that ran long pushes the next one along instead of being overwritten.
        while (cells.size() < size_t(std::min(col, Width)))
            cells.push_back({});
        return *this;
    }
    // s right-aligned so that it ends just before column end.
    Line& right(std::string_view s, int end, char colour) {
        // The column named by end is itself left free: "42" with end 68 fills columns 66 and 67.
        // If the line is already past the start column, the text follows directly with no gap and
        // ends later than asked.
        to(end - int(s.size()));
        return add(s, colour);
    }
};

// A page under construction; source() writes it in the page format.
class Page {
  public:
    // The default style is the one the style mask leaves out, and it is named in the page's header
    // when it is not '1'.
    Page(int number, char defaultStyle) : number_(number), style_(defaultStyle) {}
    Line& line(char rule = '0') {
        // The reference handed back points into the vector, so it is good only until the next call
        // of line or blank, which may move the lines. Finish one line before opening the next.
        lines_.push_back({});
        lines_.back().rule = rule;
        return lines_.back();
    }
    void blank(int count = 1) {
        for (int i = 0; i < count; ++i)
            line();
    }
    size_t size() const { return lines_.size(); }

    // The source text; closingBlank adds a blank line just before the end marker.
    std::string source(const std::string& header, const std::string& notes, bool closingBlank) const {
        // Changes nothing in the page, so it can be called again with another closingBlank, as
        // buildChartPages does.
        std::ostringstream out;
        out << header << "page " << number_ << "\n";
        if (style_ != '1') out << "default style " << style_ << "\n";
        out << "\n";
        for (const Line& l : lines_)
            emit(out, l);
        if (!notes.empty()) {
            // The notes go in as they are, after the generated lines. A missing final newline is
            // added because the end marker needs a line of its own.
            out << "\n# Notes written by the editor:\n" << notes;
            if (notes.back() != '\n') out << "\n";
        }
        // Comes after the notes, so that it is the last line before the marker whether or not
        // there are notes.
        if (closingBlank) out << "|\n";
        out << "|<END>\n";
        return out.str();
    }

  private:
    void emit(std::ostringstream& out, const Line& l) const {
        // Trailing spaces carry nothing visible and are dropped, whatever their colour. The masks
        // below use the same length, so text and masks stay in step.
        size_t used = l.cells.size();
        while (used > 0 && l.cells[used - 1].ch == U' ')
            --used;
        std::u32string text;
        for (size_t i = 0; i < used; ++i)
            text += l.cells[i].ch;
        out << "|" << utf8(text) << "\n";

        // The commonest colour of the visible characters is the line's; the others go in a mask.
        std::map<char, int> counts;
        // Spaces are not counted, as their colour does not show. The strict comparison gives a tie
        // to the colour that reached the top count first: for the cells P, G, G, P it is G. A line
        // with no visible character keeps '1'.
        char whole = '1';
        int best = 0;
        for (size_t i = 0; i < used; ++i)
            if (l.cells[i].ch != U' ' && ++counts[l.cells[i].colour] > best) {
                best = counts[l.cells[i].colour];
                whole = l.cells[i].colour;
            }
        std::string settings;
        if (whole != '1') settings += std::string(" colour ") + whole;
        if (l.rule != '0') settings += std::string(" rule ") + l.rule;
        // The settings line is left out when both colour and rule have their default values. A
        // line mostly in P with rule 4 gets "@ colour P rule 4".
        if (!settings.empty()) out << "@" << settings << "\n";
        // A space in a mask means "as the line" for colours and "as the page" for styles, so only
        // the exceptions are spelled out.
        mask(out, 'c', l, used, [&](const Cell& c) { return c.colour == whole ? ' ' : c.colour; });
        mask(out, 's', l, used, [&](const Cell& c) { return c.style == style_ ? ' ' : c.style; });
    }

    template <typename F>
    static void mask(std::ostringstream& out, char tag, const Line& l, size_t used, F code) {
        std::string m;
        // One mask character per text character, so a mask code stands exactly below the character
        // it applies to. Spaces in the text get no code.
        for (size_t i = 0; i < used; ++i)
            m += l.cells[i].ch == U' ' ? ' ' : code(l.cells[i]);
        // Cuts the mask after its last exception; a mask without exceptions shrinks to nothing and
        // its line is not written.
        while (!m.empty() && m.back() == ' ')
            m.pop_back();
        if (!m.empty()) out << tag << m << "\n";
    }

    int number_;
    char style_;
    std::vector<Line> lines_;
};

// The lines every chart page opens with: two blank lines (the first slots are under the panel
// edge), the title with its period at the right, a blank line.
void titleLines(Page& page, const std::string& title, const std::string& period) {
    page.blank(2);
    // The period ends before column 78, which leaves two free columns at the right edge to match
    // the two-space indent at the left.
    page.line().add("  " + title, Title).right(period, 78, Text);
    page.blank();
}

// A column header between two blue rules; fill lays out the header's words.
template <typename F> void headerLines(Page& page, F fill) {
    page.line('4');
    // fill receives the line for the length of this call only; the rule added next may move it, so
    // fill must not keep the reference.
    fill(page.line());
    page.line('4');
}

void blockName(Page& page, const std::string& name, const char (&colours)[4], int indent = 2) {
    // The four colours belong to the four letter rows from top to bottom. A name of MaxGroupName
    // letters takes at most 12 * 6 = 72 columns, which with the indent of 2 still fits the 80.
    const auto rows = blockLetters(name);
    for (int r = 0; r < 4; ++r)
        page.line().to(indent).add(rows[r], colours[r]);
}

// A horizontal bar of lower half blocks, so that bars on neighbouring lines stay apart; at least
// one cell for any value above 0.
std::u32string bar(int value, double cellsPerUnit, int maxCells) {
    // Rounds to the nearest cell. A value of 3 where the largest is 7 and has 48 cells comes to
    // 20.57 and is drawn as 21. The cap is applied last, so it also holds for a value that was
    // raised to one cell.
    int cells = int(value * cellsPerUnit + 0.5);
    if (value > 0 && cells == 0) cells = 1;
    return std::u32string(std::min(cells, maxCells), U'\u2584');
}

// One line per entry: label, bar, count and, with a total, the share. colours[i] colours bar i; a
// single colour serves every bar.
void barLines(Page& page, const std::vector<std::pair<std::string, int>>& entries, std::string_view colours,
              int total) {
    // Starts at 1, not 0, so that the scale 48.0 / most is defined when every entry is zero.
    int most = 1;
    for (const auto& e : entries)
        most = std::max(most, e.second);
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [label, value] = entries[i];
        Line& l = page.line();
        // Labels fill columns 2 to 11 and the bar starts at column 12, so the longest bar ends
        // before column 60 and leaves room for the count. A label of more than ten characters
        // would shift its own bar to the right.
        l.add("  " + padRight(label, 10), Heading)
            .add(bar(value, 48.0 / most, 48), colours[i % colours.size()]);
        l.right(num(value, 5), 68, Count);
        // Adding half the total before the integer division rounds to the nearest percent: 1 of 3
        // gives 33 and 2 of 3 gives 67. Since each share is rounded alone, a column need not add
        // up to 100.
        if (total > 0) l.right(num((value * 100 + total / 2) / total, 3) + "%", 75, Dim);
    }
}

void sectionHeading(Page& page, const std::string& text) {
    page.blank();
    page.line().add("  " + text, Heading);
    page.blank();
}

// "December" for prose, where the headings say "DECEMBER".
std::string monthWord(int month) {
    // Lowers everything after the first letter by plain arithmetic, which holds because MonthNames
    // is made of A-Z only.
    std::string s = MonthNames[month];
    for (size_t i = 1; i < s.size(); ++i)
        s[i] = char(s[i] - 'A' + 'a');
    return s;
}

// Takes the packed form year * 100 + month: 199912 gives "DECEMBER 1999".
std::string monthName(int ym) { return std::string(MonthNames[ym % 100]) + " " + std::to_string(ym / 100); }

// January needs its own case, since subtracting 1 from the packed form would give month 0: 200001
// becomes 199912.
int previousMonth(int ym) { return ym % 100 == 1 ? (ym / 100 - 1) * 100 + 12 : ym - 1; }

// The pointer leads into the chart passed in, so that chart must be a named variable that outlives
// it. Null when the group has no line in the chart.
const RankedGroup* find(const std::vector<RankedGroup>& chart, const std::string& group) {
    for (const RankedGroup& g : chart)
        if (g.group == group) return &g;
    return nullptr;
}

struct Scene {
    // A reference, not a copy: the caller's releases must outlive the scene and stay unchanged,
    // because GroupFacts also keeps pointers into them.
    const std::vector<Release>& releases;
    int month;                       // year * 100 + month of the issue
    int year;                        // the issue's year
    int firstYear;                   // of the table
    std::vector<std::string> groups; // alphabetical
};

// ---- page 1: the monthly chart

constexpr int MonthlyPlaces = 20, YearlyPlaces = 30, BusiestMonths = 10; // every group of a place is shown
// The six kind columns end at 26, 32, 38, 44, 50 and 56. The first stays clear of the names, which
// start at column 8 and take up to 12 characters, and the last stays clear of the RELS column
// ending at 63.
constexpr int KindEnd = 26, KindStep = 6; // right ends of the kind columns of the monthly chart

void kindCells(const RankedGroup& g, Line& l) {
    for (int k = 0; k < KindCount; ++k) {
        const int end = KindEnd + KindStep * k;
        if (g.kinds[k])
            l.right(std::to_string(g.kinds[k]), end, KindColours[k]);
        else
            l.right(".", end, Dim);
    }
}

// Rank, then the group's name: the rank is shown only on the first group of a shared place.
void rankAndName(Line& l, const std::vector<RankedGroup>& chart, size_t i) {
    const RankedGroup& g = chart[i];
    // Looking one row back is enough, because the chart is in rank order and groups of a shared
    // place are neighbours.
    const bool repeat = i > 0 && g.rank == chart[i - 1].rank;
    // With an empty rank, right still pads to column 6, so the name starts at column 8 either way.
    // Every group that shares first place gets the Lead colour, not only the first one listed.
    l.right(repeat ? "" : num(g.rank, 3) + ".", 6, Rank).to(8).add(g.group, g.rank == 1 ? Lead : Name);
}

Page monthlyChart(const Scene& s) {
    Page page(1, '1');
    titleLines(page, "MONTHLY CHART", monthName(s.month));
    headerLines(page, [](Line& l) {
        l.right("POS", 6, Heading).to(8).add("GROUP", Heading);
        for (int k = 0; k < KindCount; ++k)
            l.right(KindHeadings[k], KindEnd + KindStep * k, Heading);
        l.right("RELS", 63, Heading).right("POINTS", 71, Heading).right("LAST", 78, Heading);
    });
    const auto chart = rankGroups(s.releases, monthPeriod(s.month / 100, s.month % 100));
    // The month before is ranked by the same rules, also across a year's end, so that the LAST
    // column compares like with like.
    const int before = previousMonth(s.month);
    const auto lastChart = rankGroups(s.releases, monthPeriod(before / 100, before % 100));
    // The limit is on the rank, not on the row number. With the ranks 19, 20, 20, 22 both groups
    // at 20 are printed and the loop stops at 22; a tie at the limit therefore adds rows.
    for (size_t i = 0; i < chart.size() && chart[i].rank <= MonthlyPlaces; ++i) {
        const RankedGroup& g = chart[i];
        Line& l = page.line();
        rankAndName(l, chart, i);
        kindCells(g, l);
        l.right(std::to_string(g.releases), 63, Count).right(std::to_string(g.points), 71, Lead);
        // Last month's printed chart is the only one a reader saw: a place below it is "--".
        const RankedGroup* last = find(lastChart, g.group);
        // A group missing from last month's ranking had no release then and is NEW; one that was
        // ranked below MonthlyPlaces gets the dashes.
        if (!last)
            l.right("NEW", 78, Heading);
        else
            l.right(last->rank <= MonthlyPlaces ? std::to_string(last->rank) : "--", 78, Text);
    }
    if (chart.empty()) page.line().add("  No releases this month.", Text);
    // The rows and the notes below them fit one screen of 31 lines.
    page.line('8');
    // Both sums run over the whole charts, including the groups below the last printed place.
    int total = 0, totalBefore = 0;
    for (const RankedGroup& g : chart)
        total += g.releases;
    for (const RankedGroup& g : lastChart)
        totalBefore += g.releases;
    page.line().add("  " + std::to_string(total) + " releases from " + std::to_string(chart.size()) +
                        " groups in " + monthWord(s.month % 100) + " " + std::to_string(s.month / 100) +
                        "; " + monthWord(before % 100) + " had " + std::to_string(totalBefore) + ".",
                    Text);
    page.line().add("  LAST: place last month, -- below the printed places; NEW: no release then.", Dim);
    // The figures are typed into the text and not taken from KindPoints, so a change to that table
    // must be repeated here.
    page.line().add("  Points: demo 5, intro 4, game 4, music disk 3, tool 3, graphics 2.", Dim);
    return page;
}

// ---- page 3: group of the month

Page groupOfTheMonth(const Scene& s) {
    Page page(3, '1');
    titleLines(page, "GROUP OF THE MONTH", monthName(s.month));
    const auto chart = rankGroups(s.releases, monthPeriod(s.month / 100, s.month % 100));
    const std::string winner = titleWinner(chart);
    // Leaving early here is what lets the rest of the page follow the pointers of the winner
    // without testing them for null.
    if (winner.empty()) {
        page.line().add("  No releases, no group of the month.", Text, '2');
        return page;
    }
    const char colours[4] = {'G', 'H', 'P', 'Q'};
    blockName(page, winner, colours);
    page.blank();
    page.line('8');
    page.blank();
    const RankedGroup* g = find(chart, winner);
    // The winner has a release in the issue's month, and both the year and the all-time period
    // include that month, so the winner is found in both charts as well.
    const auto yearChart = rankGroups(s.releases, yearPeriod(s.year));
    const auto allChart = rankGroups(s.releases, {s.firstYear, 1, s.month / 100, s.month % 100});
    const RankedGroup* y = find(yearChart, winner);
    const RankedGroup* a = find(allChart, winner);
    std::string runnerUp;
    // The text stays empty when find has no second group to return, and the runner-up line is then
    // left out further down.
    if (const RankedGroup* second = find(chart, runnerUpOf(chart)))
        runnerUp = second->group + " WITH " + std::to_string(second->points) + " POINTS";
    auto stat = [&](const std::string& label, const std::string& value, const std::string& label2,
                    const std::string& value2) {
        // Two label and value pairs share a line: the left value ends before column 28, the second
        // label starts at column 34 and its value ends before column 78.
        Line& l = page.line();
        l.add("  " + label, Heading)
            .right(value, 28, Count)
            .to(34)
            .add(label2, Heading)
            .right(value2, 78, Count);
    };
    stat("RELEASES THIS MONTH", std::to_string(g->releases), "POINTS THIS MONTH", std::to_string(g->points));
    stat("RELEASES IN " + std::to_string(s.year), std::to_string(y->releases),
         "PLACE IN THE " + std::to_string(s.year) + " CHART", std::to_string(y->rank));
    stat("RELEASES ALL TIME", std::to_string(a->releases), "PLACE IN THE ALLTIME CHART",
         std::to_string(a->rank));
    if (!runnerUp.empty()) {
        page.blank();
        page.line().add("  RUNNER-UP ", Heading).add(runnerUp, Name);
    }
    sectionHeading(page, "THE MONTH'S RELEASES");
    for (const Release& r : s.releases) {
        // The winner's releases keep the order they have in the table; nothing is sorted here.
        if (r.group != winner || r.year * 100 + r.month != s.month) continue;
        char date[16];
        // The precision .3 cuts the month to three letters, so day 5 of month 12 reads "05 DEC".
        // That always fits the buffer for a two-digit day.
        std::snprintf(date, sizeof date, "%02d %.3s", r.day, MonthNames[r.month]);
        // The columns are laid out for the table's limits: a title of 36 characters from column 11
        // ends before 47, ahead of the kind at 50, and a platform of 10 from column 58 ends before
        // 68.
        page.line()
            .add("  " + std::string(date), Dim)
            .to(11)
            .add(r.title.substr(0, 36), Name)
            .to(50)
            .add(KindHeadings[r.kind], KindColours[r.kind])
            .to(58)
            .add(r.platform, Text);
    }
    page.blank();
    page.line('8');
    return page;
}

// ---- page 4: per-group statistics

// One group's figures over the whole table.
struct GroupFacts {
    // Points into the chart given to groupFacts, which must live as long as these facts are used.
    const RankedGroup* all = nullptr; // its line of the all-time chart
    std::vector<int> years;           // releases per year from the table's first year
    int first = 0, last = 0;          // its first and last year with releases
    int best = 0, bestCount = 0;      // its busiest year (the earliest of equals) and its releases
    std::string mainPlatform;         // the platform of most releases (the alphabetically first of equals)
    int mainCount = 0;
    const Release* firstRelease = nullptr;
    const Release* lastRelease = nullptr;
};

GroupFacts groupFacts(const Scene& s, const std::vector<RankedGroup>& allChart, const std::string& group) {
    GroupFacts f;
    f.all = find(allChart, group);
    // Element i stands for the year firstYear + i; the loops here and in groupSection turn indexes
    // into years that way.
    f.years = yearTotals(s.releases, s.firstYear, s.year, group);
    std::map<std::string, int> platforms;
    for (const Release& r : s.releases) {
        if (r.group != group) continue;
        // First and last follow the order of the releases vector; the dates themselves are not
        // compared.
        if (!f.firstRelease) f.firstRelease = &r;
        f.lastRelease = &r;
        ++platforms[r.platform];
    }
    for (size_t i = 0; i < f.years.size(); ++i)
        if (f.years[i]) {
            // A value of 0 serves as "not set yet", which cannot be mistaken for a year because
            // the table's years start at FirstYear, 1980.
            if (!f.first) f.first = s.firstYear + int(i);
            f.last = s.firstYear + int(i);
            // Only a strictly larger count replaces the best year, so with 3, 5, 5 releases the
            // second year is kept and not the third.
            if (f.years[i] > f.bestCount) f.bestCount = f.years[i], f.best = s.firstYear + int(i);
        }
    // The map is walked in alphabetical order, and the strict comparison then keeps the first name
    // among platforms with equal counts.
    for (const auto& [p, n] : platforms)
        if (n > f.mainCount) f.mainPlatform = p, f.mainCount = n;
    return f;
}

void datedTitle(Page& page, const char* label, const Release& r) {
    char date[16];
    // Both labels passed in are nine characters long, so the dates of the two lines stand below
    // each other.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", r.year, r.month, r.day);
    page.line().add(label, Heading).add(date, Dim).add("  " + r.title.substr(0, 40), Name);
}

void groupSection(Page& page, const Scene& s, const std::string& group, const GroupFacts& f,
                  const char (&colours)[4]) {
    // The group must have a line in the all-time chart. That holds for the names in Scene::groups,
    // which come from the releases, while the chart covers the first year up to the latest month.
    // It also means at least one release, so the percentage below never divides by zero.
    const RankedGroup& all = *f.all;
    page.blank();
    blockName(page, group, colours);
    page.blank();
    page.line()
        .add("  ACTIVE ", Heading)
        .add(f.first == f.last ? std::to_string(f.first)
                               : std::to_string(f.first) + "-" + std::to_string(f.last),
             Count)
        .add("   RELEASES ", Heading)
        .add(std::to_string(all.releases), Count)
        .add("   ALLTIME PLACE ", Heading)
        .add(std::to_string(all.rank), Count)
        .add("   BEST YEAR ", Heading)
        .add(std::to_string(f.best) + " (" + std::to_string(f.bestCount) + ")", Count);
    // The share of the main platform is rounded to the nearest percent: 5 of 8 releases give (500
    // + 4) / 8 = 63.
    page.line()
        .add("  MAIN PLATFORM ", Heading)
        .add(upper(f.mainPlatform) + " (" +
                 std::to_string((f.mainCount * 100 + all.releases / 2) / all.releases) + "%)",
             Count);
    // Both pointers were set by groupFacts, since a group listed in the scene has at least one
    // release.
    datedTitle(page, "  FIRST  ", *f.firstRelease);
    datedTitle(page, "  LATEST ", *f.lastRelease);
    page.blank();
    // Years without releases get a row too, marked by a dot, so each group's rows cover the same
    // span and can be compared.
    for (size_t i = 0; i < f.years.size(); ++i) {
        Line& l = page.line();
        l.add("  " + std::to_string(s.firstYear + int(i)) + "  ", Heading);
        // One cell is one release here, not a scaled value. The bar starts at column 8 and is
        // capped at 56 cells, ending before column 64, so a count of up to three digits fits after
        // it. Above the cap the number still gives the true count.
        if (f.years[i])
            l.add(bar(f.years[i], 1.0, 56), s.firstYear + int(i) == f.best ? Lead : Name)
                .right(std::to_string(f.years[i]), 67, Count);
        else
            l.add(".", Dim);
    }
    page.blank();
    // The kinds as one stacked bar of 60 cells, then the counts under it.
    Line& stack = page.line();
    stack.add("  KINDS ", Heading);
    // The label takes eight columns, so the 60 cells of the bar end before column 68.
    const auto cells = stackedCells(all.kinds, 60);
    for (int k = 0; k < KindCount; ++k)
        stack.add(std::u32string(size_t(cells[k]), U'\u2588'), KindColours[k]);
    // Opening this line may move the earlier ones, so stack must not be used from here on.
    Line& legend = page.line();
    // Starts the legend at column 8, right below the start of the bar.
    legend.to(8);
    for (int k = 0; k < KindCount; ++k)
        legend.add(std::string(KindHeadings[k]) + " ", KindColours[k])
            .add(std::to_string(all.kinds[k]) + "   ", Count);
    page.blank();
    page.line('8');
}

Page groupStats(const Scene& s) {
    Page page(4, '1');
    titleLines(page, "GROUP RELEASE STATS",
               std::to_string(s.firstYear) + " - " + MonthNames[s.month % 100] + " " +
                   std::to_string(s.year));
    page.line().add("  Every group of the table in alphabetical order: its years, its kinds, its", Text, '2');
    page.line().add("  releases per year, one block a release.", Text, '2');
    page.blank();
    page.line('8');
    // Ranked once for the whole page, and kept in a variable because the facts of each group point
    // into it.
    const auto allChart = rankGroups(s.releases, {s.firstYear, 1, s.month / 100, s.month % 100});
    // One set of four row colours per group, used in turn, so that neighbouring groups in the list
    // look different. The fifth group starts again with the first set.
    const char colours[4][4] = {
        {'D', 'M', '4', '5'}, {'G', 'H', 'P', 'Q'}, {'S', '7', '8', '9'}, {'J', 'K', 'P', 'Q'}};
    size_t index = 0;
    for (const std::string& group : s.groups)
        groupSection(page, s, group, groupFacts(s, allChart, group), colours[index++ % 4]);
    page.blank();
    page.line().add("  " + std::to_string(s.groups.size()) + " GROUPS, " + std::to_string(s.releases.size()) +
                        " RELEASES. THE ALLTIME STATS RANK THEM ALL.",
                    Dim);
    return page;
}

// ---- page 5: the year in charts

void kindAndPlatformBars(Page& page, const std::vector<Release>& releases, const Period& period,
                         const std::string& when) {
    std::array<int, KindCount> kinds{};
    std::map<std::string, int> platforms;
    int total = 0;
    for (const Release& r : releases)
        if (period.contains(r)) {
            ++kinds[r.kind];
            // Capitals are applied before counting, so spellings that differ only in case fall
            // into one bar.
            ++platforms[upper(r.platform)];
            ++total;
        }
    sectionHeading(page, "RELEASES BY KIND, " + when);
    std::vector<std::pair<std::string, int>> entries;
    for (int k = 0; k < KindCount; ++k)
        entries.push_back({KindHeadings[k], kinds[k]});
    // The length is given explicitly because KindColours is an array of characters without a
    // terminating zero.
    barLines(page, entries, std::string_view(KindColours, KindCount), total);
    sectionHeading(page, "RELEASES BY PLATFORM, " + when);
    // The map delivers the platforms alphabetically, and the stable sort by count keeps that order
    // among equal counts.
    entries.assign(platforms.begin(), platforms.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    barLines(page, entries, "S", total);
}

Page yearlyStats(const Scene& s) {
    Page page(5, '1');
    titleLines(page, "YEARLY STATS", "THE YEAR " + std::to_string(s.year));
    headerLines(page, [](Line& l) {
        l.right("POS", 6, Heading).to(8).add("GROUP", Heading);
        // The month columns end at 24, 27 and so on up to 57, three columns each, so two-digit
        // counts keep a gap between them.
        for (int m = 1; m <= 12; ++m)
            l.right(std::string(1, MonthLetters[m]), 21 + 3 * m, Heading);
        l.right("RELS", 64, Heading).right("POINTS", 72, Heading);
    });
    const auto chart = rankGroups(s.releases, yearPeriod(s.year));
    // As in the monthly chart the limit is on the rank, so all groups sharing the last printed
    // place appear.
    for (size_t i = 0; i < chart.size() && chart[i].rank <= YearlyPlaces; ++i) {
        const RankedGroup& g = chart[i];
        Line& l = page.line();
        rankAndName(l, chart, i);
        const auto months = monthTotals(s.releases, s.year, g.group);
        for (int m = 1; m <= 12; ++m)
            months[m] ? l.right(std::to_string(months[m]), 21 + 3 * m, Count) : l.right(".", 21 + 3 * m, Dim);
        l.right(std::to_string(g.releases), 64, Count).right(std::to_string(g.points), 72, Lead);
    }
    page.line('4');
    // With no group named the totals cover every group, including those below the last printed
    // place.
    const auto months = monthTotals(s.releases, s.year);
    Line& totals = page.line();
    totals.add("  ALL GROUPS", Heading);
    int total = 0;
    for (int m = 1; m <= 12; ++m) {
        // Odd and even months alternate in colour, which keeps the narrow columns apart for the
        // eye.
        totals.right(std::to_string(months[m]), 21 + 3 * m, m % 2 ? Count : 'S');
        total += months[m];
    }
    totals.right(std::to_string(total), 64, Lead);
    page.line('4');
    page.blank();
    // Starts at January and moves only to a strictly larger count, so the earliest of equally busy
    // months is named.
    int busiest = 1;
    for (int m = 2; m <= 12; ++m)
        if (months[m] > months[busiest]) busiest = m;
    page.line().add("  " + std::to_string(total) + " releases from " + std::to_string(chart.size()) +
                        " groups; the busiest month was " + monthWord(busiest) + " with " +
                        std::to_string(months[busiest]) + ".",
                    Text, '2');
    kindAndPlatformBars(page, s.releases, yearPeriod(s.year), std::to_string(s.year));
    page.blank();
    page.line('8');
    return page;
}

// ---- page 7: group of the year

Page groupOfTheYear(const Scene& s) {
    Page page(7, '1');
    titleLines(page, "GROUP OF THE YEAR", std::to_string(s.year));
    const auto chart = rankGroups(s.releases, yearPeriod(s.year));
    const std::string winner = titleWinner(chart);
    // Past this point the winner is known to be in the chart, so the pointer found below is not
    // null.
    if (winner.empty()) {
        page.line().add("  No releases, no group of the year.", Text, '2');
        return page;
    }
    const char colours[4] = {'D', 'M', '4', '5'};
    blockName(page, winner, colours);
    page.blank();
    page.line('8');
    page.blank();
    const RankedGroup* g = find(chart, winner);
    // Collects the groups that share the place of the second row, leaving out the winner. With the
    // ranks 1, 2, 2 both groups at 2 are named; with 1, 1, 3 it is the other group at 1, whose
    // points equal the winner's.
    std::string behind;
    for (const RankedGroup& other : chart)
        if (chart.size() > 1 && other.group != winner && other.rank == chart[1].rank)
            behind += (behind.empty() ? "" : ", ") + other.group;
    Line& l = page.line();
    l.add("  " + std::to_string(g->points) + " POINTS FROM " + std::to_string(g->releases) + " RELEASES",
          Count);
    // A chart of one group has no second row to read the points from, so the line is left out. The
    // names are cut at 50 characters so that the points after them still fit.
    if (chart.size() > 1)
        page.line()
            .add("  AHEAD OF ", Heading)
            .add(behind.substr(0, 50), Name)
            .add(" (" + std::to_string(chart[1].points) + ")", Count);
    page.blank();
    // Its months as upright bars, six rows high.
    const auto months = monthTotals(s.releases, s.year, winner);
    int most = 1;
    for (int m = 1; m <= 12; ++m)
        most = std::max(most, months[m]);
    constexpr int Rows = 6;
    for (int r = 0; r < Rows; ++r) {
        Line& row = page.line();
        row.to(8);
        for (int m = 1; m <= 12; ++m) {
            // Heights are counted in half cells, 12 for the busiest month. With 5 releases at
            // most, a month of 2 gives (24 + 2) / 5 = 5 halves.
            const int halves = (months[m] * Rows * 2 + most / 2) / most;
            // The number of halves that lie below this row, counted from the bottom: 10 for the
            // top row and 0 for the lowest. Five halves thus fill the two lowest rows, and the
            // third gets a lower half block.
            const int floor = (Rows - 1 - r) * 2;
            const char32_t c = halves >= floor + 2 ? U'\u2588' : halves == floor + 1 ? U'\u2584' : U' ';
            // Bars are three cells wide and start every five columns from column 8. The colour
            // depends on the row, two rows to a colour, so bars of different heights change colour
            // at the same level.
            row.to(8 + 5 * (m - 1)).add(std::u32string(3, c), r < 2 ? Lead : r < 4 ? 'M' : '4');
        }
    }
    Line& letters = page.line();
    for (int m = 1; m <= 12; ++m)
        letters.to(9 + 5 * (m - 1)).add(std::string(1, MonthLetters[m]), Heading);
    Line& counts = page.line();
    // The counts end at the right edge of their bars, and a month without releases shows a dimmed
    // 0.
    for (int m = 1; m <= 12; ++m)
        counts.right(std::to_string(months[m]), 11 + 5 * (m - 1), months[m] ? Count : Dim);
    page.blank();
    Line& kinds = page.line();
    kinds.to(2);
    for (int k = 0; k < KindCount; ++k)
        kinds.add(std::string(KindHeadings[k]) + " ", KindColours[k])
            .add(std::to_string(g->kinds[k]) + "   ", Count);
    return page;
}

// ---- page 8: all-time statistics

Page alltimeStats(const Scene& s) {
    Page page(8, '1');
    titleLines(page, "ALLTIME STATS", std::to_string(s.firstYear) + " - " + std::to_string(s.year));
    headerLines(page, [&](Line& l) {
        l.right("POS", 6, Heading).to(8).add("GROUP", Heading);
        // Gives an apostrophe and two digits, so 2003 reads '03. The columns end at 25, 29 and so
        // on; the ten years a table may span end at 61, clear of the RELS column.
        for (int y = s.firstYear; y <= s.year; ++y)
            l.right("'" + std::to_string(y % 100 / 10) + std::to_string(y % 10), 25 + 4 * (y - s.firstYear),
                    Heading);
        l.right("RELS", 68, Heading).right("POINTS", 76, Heading);
    });
    // Runs to the latest month with a release and from the first year, so it takes in the whole
    // table.
    const Period all{s.firstYear, 1, s.month / 100, s.month % 100};
    const auto chart = rankGroups(s.releases, all);
    for (size_t i = 0; i < chart.size(); ++i) {
        const RankedGroup& g = chart[i];
        Line& l = page.line();
        rankAndName(l, chart, i);
        // Element y belongs to the same column as heading y, because both count from firstYear to
        // year.
        const auto years = yearTotals(s.releases, s.firstYear, s.year, g.group);
        for (size_t y = 0; y < years.size(); ++y)
            years[y] ? l.right(std::to_string(years[y]), 25 + 4 * int(y), Count)
                     : l.right(".", 25 + 4 * int(y), Dim);
        l.right(std::to_string(g.releases), 68, Count).right(std::to_string(g.points), 76, Lead);
        if (separatorAfter(chart, i)) page.line('8');
    }
    page.line('4');
    const auto years = yearTotals(s.releases, s.firstYear, s.year);
    Line& totals = page.line();
    totals.add("  ALL GROUPS", Heading);
    int total = 0;
    for (size_t y = 0; y < years.size(); ++y) {
        totals.right(std::to_string(years[y]), 25 + 4 * int(y), y % 2 ? 'S' : Count);
        total += years[y];
    }
    totals.right(std::to_string(total), 68, Lead);
    page.line('4');

    sectionHeading(page, "RELEASES PER YEAR");
    std::vector<std::pair<std::string, int>> entries;
    for (size_t y = 0; y < years.size(); ++y)
        entries.push_back({std::to_string(s.firstYear + int(y)), years[y]});
    barLines(page, entries, "D", total);

    sectionHeading(page, "ACTIVE GROUPS PER YEAR");
    entries.clear();
    // A group is in a year's chart only if it released something that year, so the size of the
    // chart is the number of active groups.
    for (int y = s.firstYear; y <= s.year; ++y)
        entries.push_back({std::to_string(y), int(rankGroups(s.releases, yearPeriod(y)).size())});
    // A total of 0 leaves out the percentages: a group may be active in several years, so the
    // entries are not parts of one whole.
    barLines(page, entries, "G", 0);

    kindAndPlatformBars(page, s.releases, all, "ALL TIME");

    sectionHeading(page, "THE TEN BUSIEST MONTHS");
    std::vector<std::pair<int, int>> months; // (count, year*100+month)
    for (int y = s.firstYear; y <= s.year; ++y) {
        const auto m = monthTotals(s.releases, y);
        // Months of the issue's year that lie after the latest month are left out, as they have
        // not been reached yet.
        for (int k = 1; k <= 12; ++k)
            if (y * 100 + k <= s.month) months.push_back({m[k], y * 100 + k});
    }
    // The months were added in order of time, and the stable sort keeps that order among equal
    // counts, so the earlier month comes first.
    std::stable_sort(months.begin(), months.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    entries.clear();
    // Goes past ten as long as a month equals the one before it: if the tenth and eleventh both
    // have 7 releases and the twelfth has 6, eleven lines appear. The row before is looked at only
    // from the eleventh on, so the index never goes below 0.
    for (size_t i = 0;
         i < months.size() && (i < size_t(BusiestMonths) || months[i].first == months[i - 1].first); ++i)
        entries.push_back({std::string(MonthNames[months[i].second % 100]).substr(0, 3) + " " +
                               std::to_string(months[i].second / 100),
                           months[i].first});
    barLines(page, entries, "M", 0);

    sectionHeading(page, "GROUPS OF THE YEAR");
    for (int y = s.firstYear; y <= s.year; ++y) {
        // The chart lives for one turn of the loop and g points into it, so the line has to be
        // finished within the turn.
        const auto c = rankGroups(s.releases, yearPeriod(y));
        const std::string w = titleWinner(c);
        const RankedGroup* g = find(c, w);
        page.line()
            .add("  " + std::to_string(y), Heading)
            .to(10)
            .add(w, y == s.year ? Lead : Name)
            .right(g ? std::to_string(g->points) + " points" : "", 40, Count);
    }
    sectionHeading(page, "GROUPS OF THE MONTH IN " + std::to_string(s.year));
    // Stops at the latest month of the table. A month within that range but without releases gets
    // a dash and no points.
    for (int m = 1; m <= 12 && s.year * 100 + m <= s.month; ++m) {
        const auto c = rankGroups(s.releases, monthPeriod(s.year, m));
        const std::string w = titleWinner(c);
        const RankedGroup* g = find(c, w);
        page.line()
            .add("  " + std::string(MonthNames[m]), Heading)
            .to(14)
            .add(w.empty() ? "-" : w, Name)
            .right(g ? std::to_string(g->points) + " points" : "", 40, Count);
    }
    page.blank();
    page.line('8');
    return page;
}

std::string headerFor(const std::string& what, const Notes* notes) {
    // Each line of the text begins with a # sign. The notes file is named only if there is one, so
    // the header lists exactly the sources to edit.
    std::string h = "# " + what + "\n# Made by chartgen from releases.csv";
    if (notes) h += " and " + notes->name;
    return h + ": edit those and run `make assets`, not this file.\n";
}

// A page longer than one screen ends on a blank line: the arrow keys stop one slot short of the
// last line, so a text line there could only be reached with End or the scrollbar.
constexpr size_t ScreenLines = 32;

bool endsShort(const pagec::PageOut& page) {
    // The last entry is taken to be the end marker and is not counted, so a page of 32 lines still
    // counts as one screen and one of 33 does not. The test for fewer than two comes first because
    // the sizes are unsigned and the subtraction would wrap.
    if (page.lines.size() < 2 || page.lines.size() - 1 <= ScreenLines) return false;
    const pagec::LineOut& last = page.lines[page.lines.size() - 2];
    // A line counts as visible when it has text or a rule; a blank line carrying a rule needs the
    // extra line too.
    return last.text.find_first_not_of(' ') != std::string::npos ||
           (!last.ruleFlag.empty() && last.ruleFlag != "0");
}

} // namespace

// The page table in buildChartPages and the message in checkNotes list the same numbers
// separately, so all three have to change together.
const int ChartPages[ChartPageCount] = {1, 3, 4, 5, 7, 8};

std::array<int, KindCount> stackedCells(const std::array<int, KindCount>& counts, int width) {
    std::array<int, KindCount> cells{};
    int total = 0;
    for (int n : counts)
        total += n;
    if (total == 0) return cells;
    int used = 0, running = 0;
    for (int k = 0; k < KindCount; ++k) {
        running += counts[k];
        // Rounding the running total instead of each share makes the cells add up to exactly
        // width. Counts of 1, 1 and 1 on 10 cells end at 3, 7 and 10, giving runs of 3, 4 and 3.
        const int until = (running * width + total / 2) / total;
        cells[k] = until - used;
        used = until;
    }
    for (int k = 0; k < KindCount; ++k) {
        // Counts of 1 and 200 on 60 cells first give 0 and 60; this pass turns them into 1 and 59.
        // Every cell given is taken from another run, so the sum stays the same.
        if (counts[k] == 0 || cells[k] > 0) continue;
        const int widest = int(std::max_element(cells.begin(), cells.end()) - cells.begin());
        if (cells[widest] < 2) break; // more kinds than cells: nothing left to give
        --cells[widest];
        cells[k] = 1;
    }
    return cells;
}

bool separatorAfter(const std::vector<RankedGroup>& chart, size_t i) {
    // Integer division numbers the blocks from 0: rank 10 is in block 0 and rank 11 in block 1.
    // Two rows of equal rank have the same block, and the last row never has a separator after it.
    return i + 1 < chart.size() && (chart[i].rank - 1) / 10 != (chart[i + 1].rank - 1) / 10;
}

bool checkNotes(const Notes& notes, const std::string& file, std::vector<std::string>& faults) {
    // Comes before compiling, so notes for a page that is not generated give this one message and
    // nothing about their contents.
    if (std::find(std::begin(ChartPages), std::end(ChartPages), notes.page) == std::end(ChartPages)) {
        faults.push_back(toolio::format(
            {file, 0, 0,
             "chartgen makes pages 1, 3, 4, 5, 7 and 8, not page " + std::to_string(notes.page)}));
        return false;
    }
    // The notes are compiled as the body of a page of their own; the line numbers shift by the
    // one header line.
    std::string text = "page " + std::to_string(notes.page) + "\n" + notes.text;
    // Puts the end marker on a line of its own when the notes do not end in a newline.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += "|<END>\n";
    pagec::PageOut page;
    std::vector<pagec::Fault> found;
    if (pagec::parsePage({file, text}, page, found)) return true;
    // Counts a last line without a newline as a line too: "a", newline, "b" is two lines.
    const int notesLines = int(std::count(notes.text.begin(), notes.text.end(), '\n')) +
                           (notes.text.empty() || notes.text.back() == '\n' ? 0 : 1);
    for (pagec::Fault f : found) {
        if (f.line > notesLines + 1)
            f.line = notesLines; // a fault seen at the closing marker
        else if (f.line > 0)
            f.line -= 1;
        faults.push_back(pagec::formatFault(f));
    }
    return false;
}

std::vector<PageFile> buildChartPages(const std::vector<Release>& releases, const std::vector<Notes>& notes) {
    // Needs at least one release: latestMonth gives 0 for an empty table, which names no month.
    // generate turns such a table away beforehand.
    Scene s{releases, latestMonth(releases), latestMonth(releases) / 100, 0, {}};
    // Starts from the latest year and is only lowered, so it ends at the earliest year in the
    // table.
    s.firstYear = s.year;
    for (const Release& r : releases) {
        s.firstYear = std::min(s.firstYear, r.year);
        if (std::find(s.groups.begin(), s.groups.end(), r.group) == s.groups.end())
            s.groups.push_back(r.group);
    }
    std::sort(s.groups.begin(), s.groups.end());

    struct Made {
        const char* name;
        const char* what;
        Page page;
    };
    // The pages are laid out here, in this order, before the first is compiled. The first two
    // characters of each name must be the page number, because the loop below reads it from there.
    const Made made[] = {
        {"01-monthly-chart.txt", "Monthly chart: the groups of the month by their releases.",
         monthlyChart(s)},
        {"03-group-of-the-month.txt",
         "Group of the month: the month's first group, its figures and an article.", groupOfTheMonth(s)},
        {"04-release-stats.txt", "Group release stats: every group's years, kinds and releases.",
         groupStats(s)},
        {"05-yearly-stats.txt",
         "Yearly stats: the year's chart, month by month, and its kinds and platforms.", yearlyStats(s)},
        {"07-group-of-the-year.txt", "Group of the year: the year's first group and its months.",
         groupOfTheYear(s)},
        {"08-alltime-stats.txt", "Alltime stats: the chart of every year and the scene's figures.",
         alltimeStats(s)},
    };
    std::vector<PageFile> out;
    for (const Made& m : made) {
        // Reads the digits as decimal, so "08" is 8 in spite of the leading zero.
        const int number = std::stoi(std::string(m.name, 2));
        const Notes* n = nullptr;
        // If several notes name the same page the last one is used; readNotes reports such a pair
        // as a fault.
        for (const Notes& each : notes)
            if (each.page == number) n = &each;
        const std::string header = headerFor(m.what, n);
        const std::string text = n ? n->text : std::string();
        PageFile file{m.name, m.page.source(header, text, false), {}};
        pagec::PageOut compiled;
        std::vector<pagec::Fault> found;
        if (pagec::parsePage({file.name, file.text}, compiled, found)) {
            // Whether the blank line is needed shows only after compiling, since the notes count
            // towards the length and may supply the last line. The source is then written out
            // again with the line added.
            if (endsShort(compiled)) file.text = m.page.source(header, text, true);
        } else {
            for (const pagec::Fault& f : found)
                file.faults.push_back("chartgen: the page it made does not compile: " +
                                      pagec::formatFault(f));
        }
        // A page with faults is returned as well, so the caller has to look at faults before using
        // the text.
        out.push_back(std::move(file));
    }
    return out;
}

namespace {

// Returns the exit code, so that a caller can print the usage and leave in one statement.
int usage(std::ostream& err) {
    err << "usage: chartgen --releases FILE [--notes DIR] --out DIR\n";
    return 1;
}

// The notes files NN-*.txt of a folder, in name order; false with the faults reported.
bool readNotes(const std::string& dir, std::vector<Notes>& notes, std::ostream& err) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code failed;
    // The error code variants do not throw: a folder that cannot be opened, or a failure on the
    // way, ends the loop and is reported after it. Files with another extension are passed over
    // without a word.
    for (fs::directory_iterator it(dir, failed), end; !failed && it != end; it.increment(failed))
        if (it->path().extension() == ".txt") files.push_back(it->path());
    if (failed) {
        toolio::report(err, {dir, 0, 0, "cannot read the notes folder: " + failed.message()});
        return false;
    }
    // The order in which a folder lists its files is not fixed; sorting keeps the fault messages,
    // and which of two files counts as the second, the same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> faults;
    for (const fs::path& p : files) {
        const std::string name = p.filename().string();
        if (name.size() < 3 || !isdigit(static_cast<unsigned char>(name[0])) ||
            !isdigit(static_cast<unsigned char>(name[1])) || name[2] != '-') {
            faults.push_back(toolio::format(
                {p.string(), 0, 0, "a notes file is named NN-name.txt, NN the page it belongs to"}));
            continue;
        }
        // The two digits checked above make the page number, so 07 gives 7. The name keeps only
        // the last part of the folder's path, so the page header does not depend on where the
        // folder lies.
        Notes n{(name[0] - '0') * 10 + (name[1] - '0'), (fs::path(dir).filename() / name).string(), {}};
        toolio::Diagnostic fault;
        if (!toolio::readText(p.string(), n.text, fault)) {
            faults.push_back(toolio::format(fault));
            continue;
        }
        for (const Notes& other : notes)
            if (other.page == n.page)
                faults.push_back(toolio::format(
                    {p.string(), 0, 0,
                     "a second notes file for page " + std::to_string(n.page) + " (" + other.name + ")"}));
        // The result can be ignored because faults are added to the list, and the list decides the
        // return value. The notes are kept even if faulty, so that a later file for the same page
        // is still noticed.
        checkNotes(n, p.string(), faults);
        notes.push_back(std::move(n));
    }
    for (const std::string& f : faults)
        err << f << "\n";
    return faults.empty();
}

// The six pages are one output set: the folder holds either the old set or the new one.
bool writePages(const std::filesystem::path& dir, const std::vector<PageFile>& pages, std::ostream& err) {
    std::error_code failed;
    // The folder must exist already, as it is not created here. A failed lookup also counts as
    // "not a folder" and does not throw.
    if (!std::filesystem::is_directory(dir, failed)) {
        toolio::report(err, {dir.string(), 0, 0, "not a folder"});
        return false;
    }
    // Pages are only gathered in the loop and are committed together in one step at the end.
    toolio::OutputSet set;
    for (const PageFile& page : pages)
        set.add((dir / page.name).string(), page.text);
    return toolio::commitReported(set, err);
}

int generate(const std::vector<std::string>& args, std::ostream& err) {
    std::string table, notesDir, outDir;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option at the end of the line without its value falls through to the usage message,
        // just like an unknown one. Where an option is repeated, the last value holds.
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--releases" && hasValue)
            table = args[++i];
        else if (args[i] == "--notes" && hasValue)
            notesDir = args[++i];
        else if (args[i] == "--out" && hasValue)
            outDir = args[++i];
        else
            return usage(err);
    }
    if (table.empty() || outDir.empty()) return usage(err);
    std::string csv;
    toolio::Diagnostic fault;
    if (!toolio::readText(table, csv, fault)) {
        toolio::report(err, fault);
        return 1;
    }
    std::vector<Release> releases;
    std::vector<TableFault> faults;
    if (!parseReleases(csv, releases, faults)) {
        // Copied because the parser does not know the file's name; it is filled in here before the
        // fault is reported.
        for (TableFault f : faults) {
            f.file = table;
            toolio::report(err, f);
        }
        return 1;
    }
    if (releases.empty()) {
        toolio::report(err, {table, 0, 0, "no releases"});
        return 1;
    }
    std::vector<Notes> notes;
    if (!notesDir.empty() && !readNotes(notesDir, notes, err)) return 1;
    const std::vector<PageFile> pages = buildChartPages(releases, notes);
    // The faults of all pages are printed before the decision, so that one run shows everything
    // there is to correct.
    bool clean = true;
    for (const PageFile& page : pages)
        for (const std::string& f : page.faults) {
            err << f << "\n";
            clean = false;
        }
    // The pages are written only when clean is true, since && does not reach writePages otherwise;
    // a failed write also gives 1.
    return clean && writePages(outDir, pages, err) ? 0 : 1;
}

} // namespace

int runChartgen(const std::vector<std::string>& args, std::ostream& err) {
    // Exceptions derived from std::exception become a single line on err and exit code 1, like the
    // other failures.
    try {
        return generate(args, err);
    } catch (const std::exception& e) {
        err << "chartgen: " << e.what() << "\n";
        return 1;
    }
}

} // namespace chartgen
