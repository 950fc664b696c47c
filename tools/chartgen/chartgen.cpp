// The release table reader, the chart arithmetic and the block lettering of the chart generator.
#include "chartgen.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace chartgen {

// Release::kind is an index into this table, KindHeadings and KindPoints alike, so a new or moved
// kind must change place in all three. These spellings are the ones the CSV must use.
const char* const KindNames[KindCount] = {"demo", "intro", "musicdisk", "graphics", "tool", "game"};
const char* const KindHeadings[KindCount] = {"DEMO", "INTRO", "MUSIC", "GFX", "TOOL", "GAME"};
const int KindPoints[KindCount] = {5, 4, 3, 2, 3, 4};

namespace {

// Splits one CSV line into fields; false when a quote is left open or stray text follows one.
bool splitCsv(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    size_t i = 0;
    // One pass reads one field. a,"b ""x""", gives three: a, then b "x", then an empty one,
    // because the comma at the end promises another field. An empty line would give one empty
    // field. After a false return, fields holds just those completed so far.
    while (true) {
        field.clear();
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (true) {
                if (i >= line.size()) return false;
                if (line[i] == '"') {
                    // A doubled quote stands for one quote inside the field, so it must be looked
                    // for before a single quote is taken as the end.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (i < line.size() && line[i] != ',') return false;
        } else {
            // A quote that is not the first character of its field is kept as ordinary text.
            while (i < line.size() && line[i] != ',')
                field += line[i++];
        }
        fields.push_back(field);
        if (i >= line.size()) return true;
        ++i; // the comma
    }
}

// Takes digits alone, so a sign or a space fails. out may hold a partial value after a failure.
// The calls in dateFault pass at most four digits, which keeps the sum far inside an int.
bool parseNumber(std::string_view s, int& out) {
    if (s.empty()) return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// month must be 1 to 12, which dateFault checks before calling; the 0 at the front lets it index
// directly. 2000 is a leap year through the 400 rule, 1900 is not.
int daysInMonth(int year, int month) {
    static const int days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month];
}

// Empty when the field is a possible day; otherwise what is wrong with it.
std::string dateFault(std::string_view s, Release& r) {
    const std::string quoted = "date '" + std::string(s) + "'";
    // The length test comes first because the tests after it index characters 4 and 7. The numbers
    // go straight into r, so a faulty date can leave r partly filled; parseReleases then drops it.
    // 2023-02-29 passes here and fails below, with 28 days.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !parseNumber(s.substr(0, 4), r.year) ||
        !parseNumber(s.substr(5, 2), r.month) || !parseNumber(s.substr(8, 2), r.day))
        return quoted + " is not a day written YYYY-MM-DD";
    if (r.year < FirstYear || r.year > LastYear)
        return quoted + ": the year must be " + std::to_string(FirstYear) + " to " + std::to_string(LastYear);
    if (r.month < 1 || r.month > 12) return quoted + ": the month must be 01 to 12";
    if (r.day < 1 || r.day > daysInMonth(r.year, r.month))
        return quoted + ": the month has " + std::to_string(daysInMonth(r.year, r.month)) + " days";
    return {};
}

bool printable(std::string_view s) {
    for (unsigned char c : s)
        if (c < 32 || c > 126) return false;
    return true;
}

// Gives consecutive months consecutive numbers across a new year: December 1999 is 23999 and
// January 2000 is 24000.
int monthIndex(int year, int month) { return year * 12 + month - 1; }

// The limits of the pages as a whole: the all-time chart's year columns and the length of the
// release stats page. Reported at the table's last line, as they follow from the whole table.
void wholeTableFaults(const std::vector<Release>& releases, int lastLine, std::vector<TableFault>& faults) {
    if (releases.size() > MaxReleases) {
        faults.push_back({{},
                          lastLine,
                          0,
                          "the table has " + std::to_string(releases.size()) + " releases; at most " +
                              std::to_string(MaxReleases)});
        return;
    }
    int first = LastYear, last = FirstYear;
    std::vector<std::string> groups;
    for (const Release& r : releases) {
        first = std::min(first, r.year);
        last = std::max(last, r.year);
        groups.push_back(r.group);
    }
    // Both end years need a column, hence the + 1: 1990 to 1999 takes ten. With no releases, first
    // and last still hold their crossed starting values, so that case is excluded.
    if (!releases.empty() && last - first + 1 > MaxYears)
        faults.push_back({{},
                          lastLine,
                          0,
                          "the table runs from " + std::to_string(first) + " to " + std::to_string(last) +
                              "; the all-time chart has room for " + std::to_string(MaxYears) + " years"});
    std::sort(groups.begin(), groups.end());
    // unique removes only neighbouring duplicates, so the names must be sorted first. Names
    // differing in case count as two groups.
    const size_t groupCount = size_t(std::unique(groups.begin(), groups.end()) - groups.begin());
    if (groupCount > MaxGroups)
        faults.push_back({{},
                          lastLine,
                          0,
                          "the table has " + std::to_string(groupCount) +
                              " groups; the release stats page has room for " + std::to_string(MaxGroups)});
}

} // namespace

// Appends good rows to releases and a fault for each bad one, going on so that one run reports
// them all. Good rows stay in releases even when the result is false. Faults already in the list
// on entry do not affect the result, which compares against the count at the start.
bool parseReleases(std::string_view csv, std::vector<Release>& releases, std::vector<TableFault>& faults) {
    const size_t faultsBefore = faults.size();
    std::vector<std::string> fields;
    int number = 0;
    bool headerSeen = false;
    size_t start = 0;
    while (start < csv.size()) {
        size_t end = csv.find('\n', start);
        if (end == std::string_view::npos) end = csv.size();
        std::string_view line = csv.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines are skipped, so the number matches the line in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (!headerSeen) {
            // The first line that is not blank is taken as the header even if it is wrong, so it
            // gives one fault and is not read as a release too.
            headerSeen = true;
            if (line != "date,group,title,kind,platform")
                faults.push_back({{}, number, 0, "expected the header date,group,title,kind,platform"});
            continue;
        }
        if (!splitCsv(line, fields)) {
            faults.push_back({{}, number, 0, "unbalanced quotes"});
            continue;
        }
        if (fields.size() != 5) {
            faults.push_back({{}, number, 0, "expected 5 fields, found " + std::to_string(fields.size())});
            continue;
        }
        Release r;
        if (const std::string fault = dateFault(fields[0], r); !fault.empty()) {
            faults.push_back({{}, number, 0, fault});
            continue;
        }
        r.group = fields[1];
        r.title = fields[2];
        r.platform = fields[4];
        if (r.group.empty() || r.title.empty() || r.platform.empty()) {
            faults.push_back({{}, number, 0, "group, title and platform must not be empty"});
            continue;
        }
        if (!printable(r.group) || !printable(r.title) || !printable(r.platform)) {
            faults.push_back({{}, number, 0, "group, title and platform take printable ASCII only"});
            continue;
        }
        if (r.group.size() > MaxGroupName || r.title.size() > MaxTitle || r.platform.size() > MaxPlatform) {
            faults.push_back({{},
                              number,
                              0,
                              "a group name takes at most " + std::to_string(MaxGroupName) +
                                  " characters, a title " + std::to_string(MaxTitle) + ", a platform " +
                                  std::to_string(MaxPlatform)});
            continue;
        }
        r.kind = -1;
        for (int k = 0; k < KindCount; ++k)
            if (fields[3] == KindNames[k]) r.kind = k;
        if (r.kind < 0) {
            faults.push_back(
                {{},
                 number,
                 0,
                 "unknown kind '" + fields[3] + "': demo, intro, musicdisk, graphics, tool or game"});
            continue;
        }
        releases.push_back(std::move(r));
    }
    if (!headerSeen) faults.push_back({{}, 1, 0, "the table is empty"});
    // The whole-table limits are tested only when all rows passed, since dropped rows would make
    // the counts wrong. number is by now the last line.
    if (faults.size() == faultsBefore) wholeTableFaults(releases, number, faults);
    return faults.size() == faultsBefore;
}

// Both end months belong to the period and the day plays no part. A period whose end lies before
// its start contains nothing.
bool Period::contains(const Release& r) const {
    const int m = monthIndex(r.year, r.month);
    return m >= monthIndex(fromYear, fromMonth) && m <= monthIndex(toYear, toMonth);
}

Period monthPeriod(int year, int month) { return {year, month, year, month}; }
Period yearPeriod(int year) { return {year, 1, year, 12}; }

// Sums up each group's releases in the period. A new map entry starts at zero; r.kind must be a
// valid index, as parseReleases makes sure. One demo and one intro give 5 + 4 = 9 points. Groups
// without a release in the period do not appear.
std::vector<RankedGroup> rankGroups(const std::vector<Release>& releases, const Period& period) {
    std::map<std::string, RankedGroup> byName;
    for (const Release& r : releases) {
        if (!period.contains(r)) continue;
        RankedGroup& g = byName[r.group];
        g.group = r.group;
        ++g.releases;
        ++g.kinds[r.kind];
        g.points += KindPoints[r.kind];
    }
    std::vector<RankedGroup> chart;
    for (auto& [name, g] : byName)
        chart.push_back(g);
    // The map gave alphabetical order; a stable sort by points keeps it within a rank.
    std::stable_sort(chart.begin(), chart.end(),
                     [](const RankedGroup& a, const RankedGroup& b) { return a.points > b.points; });
    // Equal points share a rank and the next group takes its position: 10, 10 and 7 points rank 1,
    // 1 and 3.
    for (size_t i = 0; i < chart.size(); ++i)
        chart[i].rank = i > 0 && chart[i].points == chart[i - 1].points ? chart[i - 1].rank : int(i) + 1;
    return chart;
}

// Expects a chart in the order rankGroups returns. Among the groups sharing rank 1 the one with
// more releases wins; the strict comparison leaves a full tie with the alphabetically first. An
// empty chart gives an empty name.
std::string titleWinner(const std::vector<RankedGroup>& chart) {
    const RankedGroup* best = nullptr;
    for (const RankedGroup& g : chart) {
        if (g.rank != 1) break;
        if (!best || g.releases > best->releases) best = &g; // alphabetical order already holds
    }
    return best ? best->group : std::string();
}

// Goes by points, not by rank 2, which a tie at the top leaves unused. With A at 10 points from 3
// releases, B at 10 from 2 and C at 8, A wins and B is runner-up. A chart of one group gives an
// empty name.
std::string runnerUpOf(const std::vector<RankedGroup>& chart) {
    const std::string winner = titleWinner(chart);
    const RankedGroup* best = nullptr;
    for (const RankedGroup& g : chart) {
        if (g.group == winner) continue;
        if (!best || g.points > best->points || (g.points == best->points && g.releases > best->releases))
            best = &g; // alphabetical order already holds
    }
    return best ? best->group : std::string();
}

// Indexed by month number, so entry 0 stays zero. An empty group name counts all groups.
std::array<int, 13> monthTotals(const std::vector<Release>& releases, int year, std::string_view group) {
    std::array<int, 13> totals{};
    for (const Release& r : releases)
        if (r.year == year && (group.empty() || r.group == group)) ++totals[r.month];
    return totals;
}

// Entry 0 is the year from. If to is before from the result is empty, and no release can pass the
// range test to index it.
std::vector<int> yearTotals(const std::vector<Release>& releases, int from, int to, std::string_view group) {
    std::vector<int> totals(to >= from ? to - from + 1 : 0);
    for (const Release& r : releases)
        if (r.year >= from && r.year <= to && (group.empty() || r.group == group)) ++totals[r.year - from];
    return totals;
}

int latestMonth(const std::vector<Release>& releases) {
    int latest = 0;
    for (const Release& r : releases)
        latest = std::max(latest, r.year * 100 + r.month);
    // The result reads as year and month digits, 202403 for March 2024, and is 0 without releases.
    // It is not a monthIndex value, so the two must not be mixed.
    return latest;
}

namespace {

// 5 x 7 letters; '#' is a lit pixel. Two pixel rows make one text row of half blocks.
struct Letter {
    char ch;
    const char* rows[7];
};
const Letter Letters[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
};

// Small letters use the capitals' shapes. A character without a drawing gives null, which
// blockLetters skips without leaving a gap.
const Letter* letterFor(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Letter& l : Letters)
        if (l.ch == c) return &l;
    return nullptr;
}

} // namespace

// Each letter adds five columns and a gap of one to all four text rows; a space adds three
// columns. The top row of T joins the pixel rows ##### and ..#.. into two upper halves, a full
// block and two upper halves.
std::vector<std::u32string> blockLetters(std::string_view text) {
    std::vector<std::u32string> rows(4);
    for (char c : text) {
        if (c == ' ') {
            for (auto& row : rows)
                row += U"   ";
            continue;
        }
        const Letter* l = letterFor(c);
        if (!l) continue;
        for (int r = 0; r < 4; ++r) {
            for (int x = 0; x < 5; ++x) {
                const bool top = l->rows[2 * r][x] == '#';
                // Seven pixel rows fill three and a half text rows. The last one has no lower
                // pixel row, so the bound must be tested before rows[7] could be read.
                const bool bottom = 2 * r + 1 < 7 && l->rows[2 * r + 1][x] == '#';
                rows[r] += top && bottom ? U'\u2588' : top ? U'\u2580' : bottom ? U'\u2584' : U' ';
            }
            rows[r] += U' ';
        }
    }
    // Trim the gap after the last letter (and trailing spaces), keeping the rows equally wide.
    size_t width = 0;
    // The widest row decides: in L the top row reaches column 1 and the bottom row column 5, so
    // all keep five. Text without any lit pixel ends as four empty rows.
    for (const auto& row : rows) {
        const size_t last = row.find_last_not_of(U' ');
        if (last != std::u32string::npos) width = std::max(width, last + 1);
    }
    for (auto& row : rows)
        row.resize(width, U' ');
    return rows;
}

} // namespace chartgen
