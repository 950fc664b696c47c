// Every figure the articles take from the release table, recomputed from the table: a claim is a
// phrase of a page (as the reader sees it, wrapped anywhere) and the figures it states. When the
// table changes, the phrase built from the new figures no longer matches and the article must be
// rewritten. The table itself: no group releases its own title, kind and platform twice, no
// title is used more than three times, titles take the right article, and a tool's versions rise.
#include "chartgen.h"
#include "content/issue_data.h"
#include "issue_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

using chartgen::RankedGroup;
using chartgen::Release;

using issuetest::page;
using issuetest::words;

// Passing through unsigned char matters because tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Spells numbers from 0 to 79, with 0 as "no" so that it reads well before a noun. The tens end at
// seventy, so a larger figure needs a longer array first.
std::string spelled(int n) {
    static const char* const small[] = {"no",      "one",     "two",       "three",    "four",
                                        "five",    "six",     "seven",     "eight",    "nine",
                                        "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                        "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy"};
    if (n < 20) return small[n];
    // 40 becomes "forty" and 42 "forty-two".
    return std::string(tens[n / 10]) + (n % 10 ? std::string("-") + small[n % 10] : "");
}

// Writes places up to twelfth and the twentieth as words, and the rest as digits with an ending.
// Rank 0, which stands for a group not in the chart, gives an empty string, so a phrase built on
// it does not match the page.
std::string ordinal(int n) {
    static const char* const names[] = {"",        "first",  "second", "third", "fourth",   "fifth",  "sixth",
                                        "seventh", "eighth", "ninth",  "tenth", "eleventh", "twelfth"};
    if (n <= 12) return names[n];
    if (n == 20) return "twentieth";
    const int last = n % 10;
    // The tens digit is tested first, because 13 and 113 take "th" although they end in 3, while
    // 23 takes "rd".
    const char* suffix = n % 100 / 10 == 1 ? "th"
                         : last == 1       ? "st"
                         : last == 2       ? "nd"
                         : last == 3       ? "rd"
                                           : "th";
    return std::to_string(n) + suffix;
}

// Three names come out as "a, b and c", two as "a and b", and one stands alone.
std::string join(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return out;
}

// Reads and parses the table anew on each call, from the source tree, so an edited table is
// checked without rebuilding the test. The parse is checked with EXPECT because ASSERT cannot be
// used in a function that returns a value.
std::vector<Release> table() {
    std::ifstream in(std::string(QUILL_SOURCE_DIR) + "/assets/issue/releases.csv", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<Release> releases;
    std::vector<chartgen::TableFault> faults;
    EXPECT_TRUE(chartgen::parseReleases(text.str(), releases, faults));
    return releases;
}

// The figures the articles quote.
struct Scene {
    // Members are initialised in the order they are declared, so the table must stay above the
    // year and month taken from it.
    std::vector<Release> all = table();
    // latestMonth packs the date as year * 100 + month: 200812 splits into 2008 and 12.
    int year = chartgen::latestMonth(all) / 100, month = chartgen::latestMonth(all) % 100;

    std::vector<RankedGroup> month_(int y, int m) const {
        return chartgen::rankGroups(all, chartgen::monthPeriod(y, m));
    }
    std::vector<RankedGroup> year_(int y) const { return chartgen::rankGroups(all, chartgen::yearPeriod(y)); }
    // The alltime chart runs from January 2001 to the latest month in the table.
    std::vector<RankedGroup> ever() const { return chartgen::rankGroups(all, {2001, 1, year, month}); }
    // Finds a group by name and returns a reference into the chart, so the chart must outlive the
    // result. A group that is absent gives an empty entry with rank 0 and no points, which callers
    // use as the sign that it released nothing in the period.
    static const RankedGroup& of(const std::vector<RankedGroup>& chart, const std::string& group) {
        static const RankedGroup none;
        for (const RankedGroup& g : chart)
            if (g.group == group) return g;
        return none;
    }
    // Returns the first entry holding the rank. Groups level on points share one, so a rank may
    // have several holders or none; with none, the search for an empty name falls through to the
    // empty entry.
    static const RankedGroup& at(const std::vector<RankedGroup>& chart, int rank) {
        for (const RankedGroup& g : chart)
            if (g.rank == rank) return g;
        return of(chart, "");
    }
    // Month 0 counts the whole year. The condition is added as 0 or 1.
    int releasesIn(int y, int m = 0) const {
        int n = 0;
        for (const Release& r : all)
            n += r.year == y && (m == 0 || r.month == m);
        return n;
    }
    // Year 0 counts the whole table, here and in platformIn.
    int kindIn(int kind, int y = 0) const {
        int n = 0;
        for (const Release& r : all)
            n += r.kind == kind && (y == 0 || r.year == y);
        return n;
    }
    int platformIn(const std::string& platform, int y = 0) const {
        int n = 0;
        for (const Release& r : all)
            n += r.platform == platform && (y == 0 || r.year == y);
        return n;
    }
    // A group without any release gives 9999, and lastYearOf gives 0 for it, so neither passes for
    // a real year.
    int firstYearOf(const std::string& group) const {
        int first = 9999;
        for (const Release& r : all)
            if (r.group == group) first = std::min(first, r.year);
        return first;
    }
    int lastYearOf(const std::string& group) const {
        int last = 0;
        for (const Release& r : all)
            if (r.group == group) last = std::max(last, r.year);
        return last;
    }
};

// The values index the kinds array of a chart entry and match Release::kind. The literal arrays
// below read in this order: {1, 2, 0, 0, 1, 0} is one demo, two intros and a tool.
constexpr int Demo = 0, Intro = 1, Music = 2, Graphics = 3, Tool = 4, Game = 5;

// A sentence of an article together with its proof. The phrase must occur on the page, and holds
// must be true for whatever its words assert beyond the figures, such as "the most" or "twice".
struct Claim {
    int page;
    std::string phrase; // lower case
    bool holds = true;  // what the phrase says beyond its own numbers
};

// Builds the claims in one pass: charts for the month, the month before, both years and all time
// are made once, and each phrase is then put together from their figures. Claims own their
// strings, so nothing in the result refers to the charts when they are gone.
std::vector<Claim> claims() {
    const Scene s;
    // January's predecessor is December, and the calls that use prevM then take it from the year
    // before.
    const int y = s.year, m = s.month, lastY = y - 1, prevM = m == 1 ? 12 : m - 1;
    // dec and nov are the latest month and the one before it, whichever they are. Phrases that
    // spell out a month's name fit only while the table ends in December.
    const auto dec = s.month_(y, m);
    const auto nov = s.month_(m == 1 ? y - 1 : y, prevM);
    const auto year = s.year_(y);
    const auto before = s.year_(lastY);
    const auto ever = s.ever();
    // The number of groups is the length of the month's chart, which lists a group once however
    // many releases it has.
    const std::string n = std::to_string(s.releasesIn(y, m)), groups = std::to_string(dec.size()),
                      november = std::to_string(s.releasesIn(m == 1 ? y - 1 : y, prevM));
    std::vector<Claim> c;

    // ---- page 2: the month
    c.push_back({2, "brought " + n + " releases from " + groups + " groups, up from " + november});
    // These references point into dec, which must therefore stay unchanged for the rest of the
    // function.
    const RankedGroup& second = Scene::at(dec, 2);
    const RankedGroup& twentieth = Scene::at(dec, 20);
    // Without a group at rank 20, Scene::at returns an entry with no points and the difference
    // would be second place's whole score; the condition rules that out.
    c.push_back(
        {2,
         "only " + spelled(second.points - twentieth.points) + " points separate second place from twentieth",
         twentieth.points > 0});
    // The winner's name is taken from the chart, and the claims about it on pages 2, 3 and 11
    // follow from it.
    const std::string winner = chartgen::titleWinner(dec);
    const RankedGroup& w = Scene::of(dec, winner);
    c.push_back({2,
                 lower(winner) + " took first place with " + std::to_string(w.points) +
                     " points from two intros, a demo and a tool",
                 w.kinds == std::array<int, 6>{1, 2, 0, 0, 1, 0}});
    // monthTotals is indexed by month from 1 to 12. The comparison below accepts a month that ties
    // for the highest.
    int busiest = 0;
    for (int k = 1; k <= 12; ++k)
        busiest = std::max(busiest, chartgen::monthTotals(s.all, y, winner)[k]);
    c.push_back({2, "its busiest month of the year", w.releases == busiest});
    // The names are gathered in chart order, so the page has to list them in that order too.
    std::vector<std::string> seconds;
    for (const RankedGroup& g : dec)
        if (g.rank == 2) seconds.push_back(lower(g.group));
    c.push_back({2, join(seconds) + " share second place on " + spelled(second.points) + " points each"});
    c.push_back({2, "brassworm with two demos and nothing else",
                 Scene::of(dec, "BRASSWORM").kinds == std::array<int, 6>{2, 0, 0, 0, 0, 0}});
    c.push_back({2, "radish king with an intro, a graphics pack and a game",
                 Scene::of(dec, "RADISH KING").kinds == std::array<int, 6>{0, 1, 0, 1, 0, 1}});
    c.push_back({2, "pinewire climbed from " + ordinal(Scene::of(nov, "PINEWIRE").rank) + " to share " +
                        ordinal(Scene::of(dec, "PINEWIRE").rank) + " place"});
    // Below the printed twenty, LAST shows two dashes, not a place the reader never saw.
    c.push_back(
        {2, "chalkbyte from below november's printed twenty to " + ordinal(Scene::of(dec, "CHALKBYTE").rank),
         Scene::of(nov, "CHALKBYTE").rank > 20});
    // Counts the groups printed on the chart and those among them that are new. Ties can make the
    // printed list differ from twenty entries, so its length is counted and not assumed.
    int shown = 0, fresh = 0;
    std::vector<std::string> oneDemo;
    for (const RankedGroup& g : dec) {
        if (g.rank > 20) continue;
        ++shown;
        // Rank 0 means no release at all in the month before. A group that was ranked below
        // twentieth then is not new, unlike in the claim about the printed twenty above.
        const bool isNew = Scene::of(nov, g.group).rank == 0;
        fresh += isNew;
        // Only a newcomer whose single release is a demo qualifies.
        if (isNew && g.releases == 1 && g.kinds[Demo] == 1) oneDemo.push_back(lower(g.group));
    }
    c.push_back(
        {2, "no fewer than " + spelled(fresh) + " of the " + spelled(shown) + " groups on the chart"});
    c.push_back({2, join(oneDemo) + " came back with one demo each"});
    c.push_back({2,
                 "intros led the month with 17, ahead of 14 demos, six music disks, six tools, five graphics "
                 "packs and a single game",
                 [&] {
                     // The page spells these numbers out, so they are literals here and the table
                     // is counted against them. In the order of the kinds that is 14 demos, 17
                     // intros, 6 music disks, 5 graphics packs, 6 tools and 1 game.
                     std::array<int, 6> k{};
                     for (const Release& r : s.all)
                         if (r.year == y && r.month == m) ++k[r.kind];
                     return k == std::array<int, 6>{14, 17, 6, 5, 6, 1};
                 }()});

    // ---- the group of the month's article (page 3) and the editorial (page 11)
    const RankedGroup& wYear = Scene::of(year, winner);
    // The same group is looked up in three charts: w for the month, wYear for the year and wEver
    // for all time.
    const RankedGroup& wEver = Scene::of(ever, winner);
    c.push_back({3, "the month's figures say " + std::to_string(w.points) + " points and first place"});
    c.push_back({3, "of its " + std::to_string(wEver.releases) + " releases since " +
                        std::to_string(s.firstYearOf(winner)) + ", " + std::to_string(wEver.kinds[Intro]) +
                        " are intros"});
    const std::string runnerUp = chartgen::runnerUpOf(dec);
    const RankedGroup& ru = Scene::of(dec, runnerUp);
    c.push_back({3, lower(runnerUp) + " takes the runner-up's line with " + spelled(ru.points) +
                        " points from " + spelled(ru.releases) + " releases"});
    c.push_back({3, "over the year " + lower(winner) + " finished " + ordinal(wYear.rank) + ", and it is " +
                        ordinal(wEver.rank) + " in the alltime chart"});
    // Takes last year's title holder with its points; the claim stands only if that group is also
    // this month's winner.
    const RankedGroup& lastTitle = Scene::of(before, chartgen::titleWinner(before));
    c.push_back({3,
                 "group of the year in " + std::to_string(lastY) + " with " +
                     std::to_string(lastTitle.points) + " points",
                 lastTitle.group == winner});
    c.push_back({11, "shook " + n + " releases out of " + groups + " groups in a single month, against " +
                         november + " in november"});
    const std::string yearWinner = chartgen::titleWinner(year);
    c.push_back({11, "crown " + lower(yearWinner) + ", whose steady " + std::to_string(y) + " gave them " +
                         std::to_string(Scene::of(year, yearWinner).points) + " points"});
    // The set keeps each name once, which gives the number of groups in the whole table.
    std::set<std::string> groupNames;
    for (const Release& r : s.all)
        groupNames.insert(r.group);
    const std::string total = std::to_string(s.all.size()), groupCount = std::to_string(groupNames.size());
    c.push_back({11, "count " + total + " releases by " + groupCount + " groups"});

    // ---- page 6: the year
    const int thisYear = s.releasesIn(y), lastYear = s.releasesIn(lastY);
    c.push_back({6,
                 "the table counts " + std::to_string(thisYear) + " releases for " + std::to_string(y) +
                     ", the most in any year so far and " + std::to_string(thisYear - lastYear) +
                     " more than in " + std::to_string(lastY) + ", made by " + std::to_string(year.size()) +
                     " groups",
                 [&] {
                     // An earlier year with the same number already refutes "the most in any
                     // year".
                     for (int other = 2001; other < y; ++other)
                         if (s.releasesIn(other) >= thisYear) return false;
                     return true;
                 }()});
    // The quotient is cut to a whole number: 130 releases by 50 groups make 2.6 each and read
    // "more than two".
    c.push_back({6, spelled(int(before.size() - year.size())) + " fewer than last year, and more than " +
                        spelled(thisYear / int(year.size())) + " releases each"});
    const RankedGroup& top = Scene::of(year, yearWinner);
    c.push_back({6, lower(yearWinner) + " are the group of the year with " + std::to_string(top.points) +
                        " points from " + std::to_string(top.releases) + " releases"});
    // Slot 0 belongs to no month, so the searches and counts below begin one past the start.
    const auto topMonths = chartgen::monthTotals(s.all, y, yearWinner);
    // Both parts of the sentence are tested: three is the highest month, and exactly two months
    // reach it.
    c.push_back({6, "their best was three releases, twice",
                 *std::max_element(topMonths.begin() + 1, topMonths.end()) == 3 &&
                     std::count(topMonths.begin() + 1, topMonths.end(), 3) == 2});
    // One empty month is not enough; it has to be the eleventh.
    c.push_back({6, "they released in every month except november",
                 std::count(topMonths.begin() + 1, topMonths.end(), 0) == 1 && topMonths[11] == 0});
    // The most releases by any group in the year, which the group in second place must reach
    // although it has fewer points than the winner.
    int mostReleases = 0;
    for (const RankedGroup& g : year)
        mostReleases = std::max(mostReleases, g.releases);
    // Each of these places needs a holder. Where a tie leaves a rank out, the entry is empty, its
    // name is missing from the phrase, and the claim fails to match.
    const RankedGroup &two = Scene::at(year, 2), &three = Scene::at(year, 3), &four = Scene::at(year, 4),
                      &five = Scene::at(year, 5), &six = Scene::at(year, 6);
    c.push_back({6,
                 lower(two.group) + " made more releases than anybody, " + std::to_string(two.releases) +
                     ", and came second with " + std::to_string(two.points) + " points",
                 two.releases == mostReleases});
    const int stormBefore = Scene::of(before, three.group).points;
    c.push_back({6,
                 lower(three.group) + " are third with " + std::to_string(three.points) +
                     ", exactly double the " + std::to_string(stormBefore) + " points of their " +
                     std::to_string(lastY),
                 three.points == 2 * stormBefore});
    c.push_back({6, "an august of five releases", chartgen::monthTotals(s.all, y, three.group)[8] == 5});
    c.push_back({6, lower(four.group) + ", fourth on " + std::to_string(four.points) + ", and " +
                        lower(five.group) + ", fifth on " + std::to_string(five.points)});
    // Two conditions in one sentence: places two to five began in 2003 or later, and the winner
    // before 2003.
    c.push_back({6, "nobody is older than 2003 except the winner", [&] {
                     for (const RankedGroup* g : {&two, &three, &four, &five})
                         if (s.firstYearOf(g->group) < 2003) return false;
                     return s.firstYearOf(yearWinner) < 2003;
                 }()});
    // A first release in the previous year makes this the second year.
    c.push_back({6,
                 lower(six.group) + ": sixth with " + std::to_string(six.points) +
                     " points in only their second year",
                 s.firstYearOf(six.group) == y - 1});
    // Maps each group to the months whose title it won. The months are added in calendar order, so
    // they can be compared with ascending lists such as {2, 11}.
    std::map<std::string, std::vector<int>> titles;
    for (int k = 1; k <= 12; ++k)
        titles[chartgen::titleWinner(s.month_(y, k))].push_back(k);
    int twice = 0;
    // Counts the groups with exactly two titles; one with three would not be included.
    for (const auto& [g, months] : titles)
        twice += months.size() == 2;
    // The map's size has to be read here, before the lookups below: operator[] adds an entry for a
    // name that is not found, which would raise the count.
    c.push_back({6, spelled(int(titles.size())) + " different groups were group of the month in " +
                        std::to_string(y) + ", and " + spelled(twice) + " of them twice"});
    c.push_back(
        {6,
         "glasshound (february and november), lanternfish (march and june), stormkettle (april and august) "
         "and plumvector (may and july)",
         titles["GLASSHOUND"] == std::vector<int>{2, 11} && titles["LANTERNFISH"] == std::vector<int>{3, 6} &&
             titles["STORMKETTLE"] == std::vector<int>{4, 8} &&
             titles["PLUMVECTOR"] == std::vector<int>{5, 7}});
    c.push_back({6,
                 "kelpmachine opened the year, neon thistle and radish king had september and october, and " +
                     lower(winner) + " closed it",
                 titles["KELPMACHINE"] == std::vector<int>{1} &&
                     titles["NEON THISTLE"] == std::vector<int>{9} &&
                     titles["RADISH KING"] == std::vector<int>{10}});
    // Without a group's name, monthTotals counts the releases of all groups.
    const auto yearMonths = chartgen::monthTotals(s.all, y);
    c.push_back({6,
                 "august was the busiest month with " + std::to_string(yearMonths[8]) +
                     " releases, december next with " + std::to_string(yearMonths[12]),
                 [&] {
                     std::vector<int> sorted(yearMonths.begin() + 1, yearMonths.end());
                     // Sorting through reverse iterators puts the largest first. August must equal
                     // the first value and December the second, with the third strictly below
                     // December.
                     std::sort(sorted.rbegin(), sorted.rend());
                     return sorted[0] == yearMonths[8] && sorted[1] == yearMonths[12] &&
                            sorted[2] < yearMonths[12];
                 }()});
    c.push_back(
        {6,
         "february and june, with everyone recovering from a party or preparing for the next one, were the "
         "quietest",
         [&] {
             std::vector<int> sorted(yearMonths.begin() + 1, yearMonths.end());
             std::sort(sorted.begin(), sorted.end());
             // In ascending order the second value is the limit for the two quietest months. With
             // 5 in February, 7 in June and at least 8 elsewhere, the larger of the two is 7, the
             // same as sorted[1].
             return std::max(yearMonths[2], yearMonths[6]) == sorted[1];
         }()});
    // Gives last year's and this year's count of a kind, such as "12 to 15". The comparisons below
    // differ only in their wording.
    auto change = [&](int kind) {
        return std::to_string(s.kindIn(kind, lastY)) + " to " + std::to_string(s.kindIn(kind, y));
    };
    // "Almost a third" is taken as more than 30 percent and less than a third, in whole numbers to
    // avoid rounding. For 200 releases that admits 61 to 66 demos.
    c.push_back({6,
                 "demos are back: " + std::to_string(s.kindIn(Demo, y)) + " in " + std::to_string(y) +
                     ", up from " + std::to_string(s.kindIn(Demo, lastY)) +
                     ", almost a third of everything released",
                 s.kindIn(Demo, y) * 3 < thisYear && s.kindIn(Demo, y) * 10 > thisYear * 3});
    c.push_back({6, "intros grew from " + change(Intro)});
    c.push_back({6, "games from " + change(Game)});
    c.push_back({6, "tools from " + change(Tool)});
    c.push_back({6, "graphics packs fell from " + change(Graphics)});
    c.push_back({6, "music disks rose from " + change(Music)});
    // "Two thirds" allows five percentage points either way. For 300 releases the PC's part may be
    // from 186 to 214.
    c.push_back({6,
                 "pc productions made " + std::to_string(s.platformIn("PC", y)) + " of the " +
                     std::to_string(thisYear) + ", two thirds",
                 std::abs(s.platformIn("PC", y) * 3 - thisYear * 2) * 100 < thisYear * 3 * 5});
    c.push_back({6, "the c64 gave " + std::to_string(s.platformIn("C64", y)) + ", the amiga " +
                        std::to_string(s.platformIn("Amiga", y)) + ", the pocket consoles " +
                        std::to_string(s.platformIn("Handheld", y)) + " and the atari " +
                        std::to_string(s.platformIn("Atari", y))});
    // The share is everything that is not for the PC, and it counts as unchanged when it moves by
    // less than two percentage points.
    c.push_back({6, "their share is what it was in " + std::to_string(lastY), [&] {
                     const double now = 1.0 - double(s.platformIn("PC", y)) / thisYear;
                     const double then = 1.0 - double(s.platformIn("PC", lastY)) / lastYear;
                     return std::abs(now - then) < 0.02;
                 }()});
    c.push_back({14, "radish king made a game, an intro and a graphics pack for those toys in december alone",
                 Scene::of(dec, "RADISH KING").kinds == std::array<int, 6>{0, 1, 0, 1, 0, 1} &&
                     s.platformIn("Handheld", y) > 0 && [&] {
                         // "For those toys" has to be true of each release the group made in the
                         // month, so one on another platform refutes it.
                         for (const Release& r : s.all)
                             if (r.group == "RADISH KING" && r.year == y && r.month == m &&
                                 r.platform != "Handheld")
                                 return false;
                         return true;
                     }()});
    c.push_back({14, "finished the year fifth", five.group == "RADISH KING"});
    c.push_back({11, "has " + lower(winner) + " on top with " + spelled(w.points) + " points"});
    // The second condition backs "who released more": the runner-up of the year has more releases
    // but fewer points.
    c.push_back({11,
                 "group of the year title, " + spelled(top.points - two.points) + " points ahead of " +
                     lower(two.group) + ", who released more",
                 two.releases > top.releases});
    c.push_back({14, spelled(s.platformIn("Handheld", y)) + " releases on the pocket consoles in " +
                         std::to_string(y)});

    // ---- page 9: the table as a whole
    const int first = s.all.front().year;
    // Both end years count: 2001 to 2008 are eight years.
    c.push_back({9, spelled(y - first + 1) + " years, " + total + " releases, " + groupCount + " groups"});
    c.push_back({9, "counted " + std::to_string(s.releasesIn(first)) + " releases in its first year from " +
                        std::to_string(s.year_(first).size()) + " groups; in " + std::to_string(y) +
                        " it counted " + std::to_string(thisYear) + " from " + std::to_string(year.size())});
    // "Nearly trebled" means more than two and a half times and less than three times the first
    // year. From 60 releases that is 151 to 179.
    c.push_back({9, "it nearly trebled",
                 thisYear > s.releasesIn(first) * 5 / 2 && thisYear < s.releasesIn(first) * 3});
    const RankedGroup &e1 = Scene::at(ever, 1), &e2 = Scene::at(ever, 2), &e3 = Scene::at(ever, 3);
    c.push_back({9,
                 lower(e1.group) + " lead the alltime chart with " + std::to_string(e1.points) +
                     " points from " + std::to_string(e1.releases) + " releases",
                 [&] {
                     // The condition goes beyond the phrase: the leading group released something
                     // in every year, and no year of it beats the latest.
                     const auto years = chartgen::yearTotals(s.all, first, y, e1.group);
                     return std::count(years.begin(), years.end(), 0) == 0 &&
                            *std::max_element(years.begin(), years.end()) == years.back();
                 }()});
    // The alltime counterpart of mostReleases, for the claim about the group in second place.
    int mostEver = 0;
    for (const RankedGroup& g : ever)
        mostEver = std::max(mostEver, g.releases);
    c.push_back({9,
                 lower(e2.group) + " made the most releases of all, " + std::to_string(e2.releases) +
                     ", and sit second on " + std::to_string(e2.points),
                 e2.releases == mostEver});
    c.push_back({9, lower(e3.group) + " are third on " + std::to_string(e3.points) + ", " +
                        lower(Scene::at(ever, 4).group) + " fourth, although they arrived only in " +
                        std::to_string(s.firstYearOf(Scene::at(ever, 4).group)) + ", and " +
                        lower(Scene::at(ever, 5).group) + " fifth"});
    const RankedGroup& e6 = Scene::at(ever, 6);
    // Year totals are indexed from the first year, so 2003 sits at 2003 - first.
    const auto owls = chartgen::yearTotals(s.all, first, y, e6.group);
    c.push_back({9, lower(e6.group) + " are sixth, and they have not released since " +
                        std::to_string(s.lastYearOf(e6.group))});
    c.push_back(
        {9, "their 2003, with " + spelled(owls[2003 - first]) + " releases and the group of the year title",
         chartgen::titleWinner(s.year_(2003)) == e6.group});
    c.push_back({9, "they won the title again in 2005", chartgen::titleWinner(s.year_(2005)) == e6.group});
    // Copied on purpose: the chart passed in is a temporary that is gone after this statement, and
    // a reference would be left pointing into it.
    const auto spool = Scene::of(s.year_(first), "SPOOLHEAD");
    // "Gone by" is the year after the last release, and "most of them" means more than half: of 7
    // releases, at least 4 must be games.
    c.push_back(
        {9,
         "spoolhead made " + std::to_string(spool.releases) + " releases in " + std::to_string(first) +
             ", most of them games, took the first group of the year title and were gone by " +
             std::to_string(s.lastYearOf("SPOOLHEAD") + 1),
         spool.kinds[Game] * 2 > spool.releases && chartgen::titleWinner(s.year_(first)) == "SPOOLHEAD"});
    // Index 1 is the second year of the table, which is 2002 when the table starts in 2001; back()
    // is the latest year.
    const auto oak = chartgen::yearTotals(s.all, first, y, "OAKTONE");
    c.push_back({9,
                 "oaktone ruled the early c64 charts with " + spelled(oak[1]) +
                     " releases in 2002 and now make " + spelled(oak.back()) + " a year",
                 chartgen::titleWinner(s.year_(2002)) == "OAKTONE"});
    // Adding half the total before dividing rounds to the nearest percent: 286 of 1000 gives 29100
    // / 1000, which is 29.
    c.push_back({9, "demos are the commonest kind at " + std::to_string(s.kindIn(Demo)) + " releases, " +
                        std::to_string((s.kindIn(Demo) * 100 + int(s.all.size()) / 2) / int(s.all.size())) +
                        " percent, then intros (" + std::to_string(s.kindIn(Intro)) + "), graphics packs (" +
                        std::to_string(s.kindIn(Graphics)) + "), music disks (" +
                        std::to_string(s.kindIn(Music)) + "), tools (" + std::to_string(s.kindIn(Tool)) +
                        ") and games (" + std::to_string(s.kindIn(Game)) + ")"});
    c.push_back({9,
                 "the pc carries " + std::to_string(s.platformIn("PC")) +
                     " releases, more than half, the c64 " + std::to_string(s.platformIn("C64")) +
                     ", the amiga " + std::to_string(s.platformIn("Amiga")) + ", the atari " +
                     std::to_string(s.platformIn("Atari")) + " and the pocket consoles " +
                     std::to_string(s.platformIn("Handheld")),
                 s.platformIn("PC") * 2 > int(s.all.size())});
    std::vector<std::pair<int, int>> months; // releases, then -(year * 100 + month) so earlier wins ties
    for (int yy = first; yy <= y; ++yy)
        for (int k = 1; k <= 12; ++k)
            months.push_back({s.releasesIn(yy, k), -(yy * 100 + k)});
    // Descending order puts the busiest month first. Of two months with equal counts the earlier
    // has the larger negated date, -200112 against -200212, and so comes first.
    std::sort(months.rbegin(), months.rend());
    int decembers = 0;
    // The minus undoes the negation before the remainder is taken, so -200812 gives month 12.
    for (int i = 0; i < 5; ++i)
        decembers += -months[i].second % 100 == 12;
    // The record month must be a December and strictly busier than the next one, as a tie would
    // not make a record.
    c.push_back({9,
                 spelled(decembers) +
                     " of the five busiest months of the table are decembers, and december " +
                     std::to_string(-months[0].second / 100) + ", with " + std::to_string(months[0].first) +
                     " releases, is the record",
                 -months[0].second % 100 == 12 && months[0].first > months[1].first});
    // The number of groups with a release in each year, indexed from the first year.
    std::vector<size_t> active;
    for (int yy = first; yy <= y; ++yy)
        active.push_back(s.year_(yy).size());
    c.push_back({9, "rose every year until 2007, held in 2008 and has stayed above fifty since 2005", [&] {
                     // "Rose" is strict, so two equal years before 2008 refute it. The year 2008
                     // must then equal 2007, and each year from 2005 on must exceed fifty.
                     for (int yy = first + 1; yy <= 2007; ++yy)
                         if (active[yy - first] <= active[yy - first - 1]) return false;
                     for (int yy = 2005; yy <= y; ++yy)
                         if (active[yy - first] <= 50) return false;
                     return active[2008 - first] == active[2007 - first];
                 }()});
    c.push_back({12, "the charts count " + total + " releases"});

    // ---- page 12: titles decided by the alphabet since the points last changed
    std::vector<int> alphabetical; // year * 100 + month, month 0 for a year's title
    // Looks at each title since 2005, the year's and those of its twelve months, for a tie that
    // neither points nor releases could settle.
    for (int yy = 2005; yy <= y; ++yy)
        for (int k = 0; k <= 12; ++k) {
            // Within a year k = 0 comes first, so the year's title is recorded ahead of its months
            // and the last element is the latest month, if that year has one.
            const auto chart = k == 0 ? s.year_(yy) : s.month_(yy, k);
            // Without a second group at rank 1 the points decided the title. The size check also
            // passes over months that have no releases yet.
            if (chart.size() < 2 || chart[1].rank != 1) continue;
            // Among the groups level on points, those with the most releases stay in the running.
            // With 5, 5 and 4 releases two remain and the alphabet decides; with 5, 4 and 4 the
            // releases do.
            int most = 0, level = 0;
            for (const RankedGroup& g : chart)
                if (g.rank == 1) most = std::max(most, g.releases);
            for (const RankedGroup& g : chart)
                level += g.rank == 1 && g.releases == most;
            if (level > 1) alphabetical.push_back(yy * 100 + k);
        }
    static const char* const monthWords[] = {"",        "january",  "february", "march",  "april",
                                             "may",     "june",     "july",     "august", "september",
                                             "october", "november", "december"};
    // With no such title the value is 0, which selects the empty month name and makes the claim
    // fail.
    const int latest = alphabetical.empty() ? 0 : alphabetical.back();
    // A year's title has no month to name, so the latest case must be a month's.
    c.push_back({12,
                 "this has happened " + spelled(int(alphabetical.size())) +
                     " times since the points last changed in 2005, most recently in " +
                     monthWords[latest % 100] + " " + std::to_string(latest / 100),
                 latest % 100 != 0});
    int partyMonths = 0;
    for (const Release& r : s.all)
        partyMonths += r.month == 4 || r.month == 8 || r.month == 12;
    // "Close to two in five" is taken as at least 35 and less than 40 percent.
    c.push_back({12, "close to two releases in five are first shown in the months of the three big ones",
                 partyMonths * 100 >= int(s.all.size()) * 35 && partyMonths * 100 < int(s.all.size()) * 40});
    // The first chart ranked groups by releases alone.
    auto busiestOf = [&](int yy, int k) {
        // Counts releases by group for one month and returns the pairs with the highest count
        // first. Among equal counts the later name leads, so the first entry is a clear winner
        // only when the second count is lower.
        std::map<std::string, int> n;
        for (const Release& r : s.all)
            if (r.year == yy && r.month == k) ++n[r.group];
        std::vector<std::pair<int, std::string>> order;
        for (const auto& [g, count] : n)
            order.push_back({count, g});
        std::sort(order.rbegin(), order.rend());
        return order;
    };
    // The first element of each list is read below, so both months need at least one release.
    const auto march = busiestOf(first, 3), april = busiestOf(first, 4);
    c.push_back(
        {12, "counting the " + std::to_string(s.releasesIn(first, 3)) + " releases of march by hand"});
    // The second count must be strictly lower, because the page speaks of a single winner.
    c.push_back(
        {12,
         "the first group of the month, " + lower(march[0].second) + ", won with " + spelled(march[0].first),
         march.size() > 1 && march[1].first < march[0].first});
    const int aprilTop = april[0].first;
    // Counts how many groups share April's highest number of releases.
    const auto level =
        std::count_if(april.begin(), april.end(), [&](const auto& e) { return e.first == aprilTop; });
    c.push_back({12, "the april chart, with " + spelled(int(level)) + " groups level on " +
                         spelled(aprilTop) + " releases each"});

    // ---- page 13: the party reporter's notes
    c.push_back(
        {13, "a note on every one of the month's " + std::to_string(s.releasesIn(y, 8)) + " releases"});

    // ---- pages 3 and 11: the winner's small files, named by their titles
    auto sizeOf = [](const std::string& title) {
        // The space in front keeps " 4k" from matching a title that ends in " 64k". The length
        // test refuses a title that is nothing but the size, and size + 1 returns the text without
        // the space.
        for (const char* size : {" 256b", " 1k", " 4k", " 64k"})
            if (title.size() > std::strlen(size) && title.ends_with(size)) return std::string(size + 1);
        return std::string();
    };
    int decIntros = 0, decSmall = 0, everIntros = 0, everSmall = 0;
    std::string moth, tracker, demo;
    int demoBefore = 0;
    // Walks the winner's releases once and picks up what the claims below need. Where several rows
    // qualify for a title, the last one in the table is kept.
    for (const Release& r : s.all) {
        if (r.group != winner) continue;
        const std::string size = sizeOf(r.title);
        const bool small = size == "256b" || size == "1k" || size == "4k";
        if (r.kind == Intro) everIntros += 1, everSmall += small;
        // For the month only exact 4k intros count, since the page speaks of four kilobytes each,
        // while everySmall above also takes 1k and 256b.
        if (r.year == y && r.month == m && r.kind == Intro) decIntros += 1, decSmall += size == "4k";
        if (r.year == y && r.month == 10 && r.kind == Intro && size == "1k") moth = lower(r.title);
        if (r.year == y && r.month == m && r.kind == Tool) tracker = lower(r.title);
        if (r.kind == Demo && r.year == y && r.month == m) demo = lower(r.title);
        // As the table is in date order, this ends up with the latest demo before the current
        // month, as year * 100 + month.
        if (r.kind == Demo && (r.year < y || r.month < m)) demoBefore = r.year * 100 + r.month;
    }
    // The sentence is fixed text, so its points and both intros are checked here in full.
    c.push_back({11, "sixteen points, half of them earned with two intros of four kilobytes each",
                 w.points == 16 && decIntros == 2 && decSmall == 2});
    c.push_back({3,
                 std::to_string(wEver.kinds[Intro]) + " are intros, and " + std::to_string(everSmall) +
                     " of those fit in four kilobytes or less",
                 everIntros == wEver.kinds[Intro]});
    c.push_back({3, moth + " in october was a whole tunnel", !moth.empty()});
    // "Since the spring" holds when the previous demo came out between March and May of the same
    // year.
    c.push_back({3, demo + " is the group's first full demo since the spring",
                 !demo.empty() && demoBefore >= y * 100 + 3 && demoBefore <= y * 100 + 5});
    // The tracker is the group's own: no other group released a tool of that name.
    const std::string trackerName = tracker.substr(0, tracker.rfind(' '));
    c.push_back({3, "add " + tracker + ", the tracker the group wrote", [&] {
                     if (trackerName.find("tracker") == std::string::npos) return false;
                     // Names are compared in lower case and without versions, so another group's
                     // tool differing only in those would count as the same.
                     for (const Release& r : s.all)
                         if (r.kind == Tool && r.group != winner &&
                             lower(r.title).substr(0, lower(r.title).rfind(' ')) == trackerName)
                             return false;
                     return true;
                 }()});
    return c;
}

// The intro's scroller quotes the table too.
TEST(IssueFigures, TheScrollerCountsTheTable) {
    std::ifstream in(std::string(QUILL_SOURCE_DIR) + "/assets/issue/texts.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const auto releases = table();
    std::set<std::string> groups;
    // The starting values lie outside any real year, so the first row replaces both.
    int first = 9999, last = 0;
    for (const Release& r : releases) {
        groups.insert(r.group);
        first = std::min(first, r.year);
        last = std::max(last, r.year);
    }
    // The raw text is searched as it stands, without the folding the article pages get, so the
    // phrases must have its capitals.
    const std::string words = text.str();
    EXPECT_NE(words.find(std::to_string(releases.size()) + " RELEASES BY " + std::to_string(groups.size()) +
                         " GROUPS"),
              std::string::npos);
    // Both end years count, and the number is spelled and then raised to capitals: eight years
    // become "EIGHT".
    std::string years = spelled(last - first + 1);
    for (char& c : years)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(words.find(years + " YEARS OF RELEASES"), std::string::npos) << years;
}

TEST(IssueFigures, EveryFigureOfTheArticlesIsTheTables) {
    std::map<int, std::string> pages;
    for (const Claim& claim : claims()) {
        // A page is fetched and flattened the first time a claim needs it and then reused for the
        // others.
        if (!pages.count(claim.page)) pages[claim.page] = words(page(claim.page));
        EXPECT_NE(pages[claim.page].find(claim.phrase), std::string::npos)
            << "page " << claim.page << " should say: \"" << claim.phrase << "\"";
        // Checked apart from the phrase, so a sentence that is on the page but no longer true is
        // reported as well.
        EXPECT_TRUE(claim.holds) << "page " << claim.page << " says \"" << claim.phrase
                                 << "\", which the table does not bear out";
    }
}

TEST(ReleaseTable, NoProductionTwiceAndNoTitleMoreThanThreeTimes) {
    std::map<std::string, int> uses;
    std::set<std::string> seen;
    for (const Release& r : table()) {
        ++uses[r.title];
        // All four parts make the key: the same title by the same group is allowed on another
        // platform or as another kind.
        const std::string key = r.group + "|" + r.title + "|" + std::to_string(r.kind) + "|" + r.platform;
        EXPECT_TRUE(seen.insert(key).second) << "released twice: " << key;
    }
    for (const auto& [title, n] : uses)
        EXPECT_LE(n, 3) << title;
    // At least three quarters of the rows must have a title of their own: for 1000 releases, 750
    // different titles.
    EXPECT_GE(uses.size(), table().size() * 3 / 4) << "titles are mostly different";
}

// "a" before a word that starts with a vowel letter reads wrong in every title of the table.
TEST(ReleaseTable, NoABeforeAVowel) {
    for (const Release& r : table()) {
        // The space in front lets a title that begins with "A" be found like one with the word in
        // the middle.
        const std::string t = " " + lower(r.title);
        // The character three past the match is the first letter of the following word. Stepping
        // on by one lets the space that ends one match begin the next.
        for (size_t at = t.find(" a "); at != std::string::npos; at = t.find(" a ", at + 1))
            EXPECT_EQ(std::string("aeiou").find(t[at + 3]), std::string::npos) << r.title;
    }
}

// A tool is its name and a version: the name (in any case) belongs to one group, and its
// versions only rise from release to release in date order.
TEST(ReleaseTable, ToolVersionsRisePerGroupAndTool) {
    std::map<std::string, std::pair<std::string, int>> last; // name -> group, version in tenths
    int tools = 0, sequels = 0;
    for (const Release& r : table()) {
        if (r.kind != Tool) continue;
        ++tools;
        // The version is what follows the last space, so the name itself may contain spaces.
        const size_t space = r.title.rfind(' ');
        ASSERT_NE(space, std::string::npos) << r.title;
        const std::string name = lower(r.title.substr(0, space)), version = r.title.substr(space + 1);
        const size_t dot = version.find('.');
        // At least one digit's place before the point and exactly one after it: "1.2" passes and
        // "1.10" does not, since it would not fit the count in tenths.
        ASSERT_TRUE(dot != std::string::npos && dot > 0 && dot + 2 == version.size()) << r.title;
        // Version 1.2 becomes 12 and 2.0 becomes 20, so versions compare as whole numbers.
        const int tenths = std::stoi(version.substr(0, dot)) * 10 + (version[dot + 1] - '0');
        const auto it = last.find(name);
        if (it != last.end()) {
            ++sequels;
            EXPECT_EQ(it->second.first, r.group) << r.title << " belongs to " << it->second.first;
            // The comparison is strict, so releasing the same version again also fails.
            EXPECT_GT(tenths, it->second.second) << r.group << " " << r.title;
        }
        // Stored after the checks, so each release is compared with the one directly before it
        // under that name.
        last[name] = {r.group, tenths};
    }
    // Without enough sequels the checks above would hardly run, so more than a tenth of the tools
    // must be later versions.
    EXPECT_GT(sequels, tools / 10) << "groups bring out new versions of their tools";
}

// Size-coders name the size of an intro; most other groups do not.
TEST(ReleaseTable, SomeIntrosCarryASizeNotAll) {
    int intros = 0, sized = 0;
    for (const Release& r : table()) {
        if (r.kind != Intro) continue;
        ++intros;
        // Lower case lets "4K" and "4k" count alike.
        const std::string t = lower(r.title);
        // The space in front means a title can match one size at most, so sized cannot exceed
        // intros.
        for (const char* size : {" 256b", " 1k", " 4k", " 64k"})
            sized += t.ends_with(size);
    }
    // The share must lie strictly between a quarter and three quarters: for 400 intros, 101 to 299
    // with a size.
    EXPECT_GT(sized, intros / 4);
    EXPECT_LT(sized, intros * 3 / 4);
}

} // namespace
