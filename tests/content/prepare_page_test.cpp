// Page preparation: end markers, the colour and style decoding, rule flags and the scroll reset.
#include "content/issue_content.h"
#include "content/prepared_page.h"
#include "viewer/scrolling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// As the default map it gives each text column colour variant 1 and glyph style 1. An empty style
// map would give style 0 and hide the text.
constexpr std::string_view Ones =
    "11111111111111111111111111111111111111111111111111111111111111111111111111111111";

// A page built in the test: lines are kept alive by the fixture while the stores point at them.
struct TestPage {
    // Four parallel lists, where index i is line i of the page. The PageLine entries only view
    // these strings, so the object must outlive every read of the installed page.
    std::vector<std::string> text, colour, style, rule;
    std::vector<PageLine> lines;

    // A line added with text alone is visible, in variant 1, and has no rule, as flag "0" gives
    // rule style 0.
    void add(std::string t, std::string c = std::string(Ones), std::string s = std::string(Ones),
             std::string r = "0") {
        text.push_back(std::move(t));
        colour.push_back(std::move(c));
        style.push_back(std::move(s));
        rule.push_back(std::move(r));
    }
    void blank(int count) {
        for (int i = 0; i < count; ++i)
            add("", "", "", "");
    }
    // Points page n of the issue at these lines.
    void install(int n) {
        // The views are made here, after the last add, because a growing vector moves its strings
        // and would leave earlier views dangling. Clearing first lets a page be installed again
        // after more lines were added.
        lines.clear();
        for (size_t i = 0; i < text.size(); ++i)
            lines.push_back(PageLine{text[i], colour[i], style[i], rule[i]});
        // The store keeps a pointer into lines, so adding to the page after this call needs a new
        // install.
        issueContent.pages[n] = Page{lines.data(), static_cast<int>(lines.size())};
    }
};

class PreparePageTest : public ::testing::Test {
  protected:
    // Empties every page after the fill, so a test sees only the lines it installs itself.
    void SetUp() override {
        fillIssuePages();
        for (Page& p : issueContent.pages)
            p = Page{};
    }
    // The prepared rule flags point into this test's pages, which are about to go.
    void TearDown() override {
        for (auto& flag : preparedPage.ruleFlags)
            flag = {};
        // Gives the real pages back, since the store is global and later tests in the same process
        // read it.
        fillIssuePages();
    }
};

TEST(ColourCode, AlphabetIsExactAndCaseSensitive) {
    // The place in this string plus one is the variant: '1' gives 1, 'A' at index 9 gives 10 and
    // 'V' at index 30 gives 31.
    const std::string alphabet = "123456789ABCDEFGHIJKLMNOPQRSTUV";
    // Runs through all 256 byte values, including those that are negative where char is signed. A
    // code outside the alphabet must fall back to variant 1.
    for (int b = 0; b < 256; ++b) {
        const char code = static_cast<char>(b);
        const size_t at = alphabet.find(code);
        const int expected = (b != 0 && at != std::string::npos) ? static_cast<int>(at) + 1 : 1;
        EXPECT_EQ(colourVariantOf(code), expected) << "code " << b;
    }
    // Lowercase isn't folded to uppercase: 'a' gets the fallback 1, not the 10 of 'A'.
    EXPECT_EQ(colourVariantOf('a'), colourVariantOf('1'));
    EXPECT_EQ(colourVariantOf('V'), 31);
    EXPECT_EQ(colourVariantOf('W'), 1);
}

TEST(StyleCode, DigitsGiveTheirValueAnythingElseZero) {
    // '/' and ':' are the direct neighbours of '0' and '9' in ASCII, so they catch a range check
    // that is off by one.
    const struct {
        char code;
        int style;
    } cases[] = {{'0', 0}, {'1', 1}, {'2', 2},  {'3', 3}, {'9', 9},
                 {'x', 0}, {' ', 0}, {'\0', 0}, {'/', 0}, {':', 0}};
    for (const auto& c : cases)
        EXPECT_EQ(glyphStyleOf(c.code), c.style) << "code '" << c.code << "'";
}

TEST(RuleFlag, NumericValueForTheRuleDrawer) {
    // The flag is read as a leading number, with spaces and a sign allowed, then held to 0..9: "
    // 5" gives 5, "4x" gives 4, "-1" gives 0 and "12" gives 9. The twelve nines don't fit a 32-bit
    // int and must still end at 9.
    const struct {
        const char* flag;
        int style;
    } cases[] = {{"", 0},   {"0", 0}, {"1", 1},  {"4", 4},  {"8", 8},  {"9", 9},
                 {"12", 9}, {"x", 0}, {"-1", 0}, {" 5", 5}, {"4x", 4}, {"999999999999", 9},
                 {"+3", 3}, {"-", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ruleStyleOf(c.flag), c.style) << "flag \"" << c.flag << "\"";
}

TEST_F(PreparePageTest, LineCountFromTheEndMarkers) {
    const struct {
        const char* name;
        std::vector<int> markers; // line indices holding "<END>"
        int lineCount;
    } cases[] = {
        {"marker on line 0", {0}, 0},
        {"no marker", {}, 4999},
        {"last of two markers wins", {3, 10}, 10},
        {"marker on the last walked line", {4999}, 4999},
        {"marker on line 5000 is never seen", {5000}, 4999},
        {"marker on 5000 after one on 7", {7, 5000}, 7},
    };
    for (const auto& c : cases) {
        TestPage page;
        // The page ends at its last marker, so the lists above must be in ascending order. Without
        // markers it gets six text lines, 0 to 5.
        const int last = c.markers.empty() ? 5 : c.markers.back();
        for (int line = 0; line <= last; ++line) {
            bool marker = false;
            for (int m : c.markers)
                marker |= m == line;
            page.add(marker ? "<END>" : "text");
        }
        page.install(5);
        preparePage(5);
        EXPECT_EQ(preparedPage.lineCount, c.lineCount) << c.name;
    }
}

TEST_F(PreparePageTest, OnlyTextStartingWithTheExactMarkerEndsThePage) {
    const struct {
        const char* text;
        bool marker;
    } cases[] = {{"<END>", true},  {"<END> of the page", true},
                 {"<END", false},  {" <END>", false},
                 {"<end>", false}, {"", false}};
    for (const auto& c : cases) {
        TestPage page;
        page.add("first");
        page.add(c.text);
        page.install(2);
        preparePage(2);
        EXPECT_EQ(preparedPage.lineCount, c.marker ? 1 : 4999) << '"' << c.text << '"';
    }
}

TEST_F(PreparePageTest, ExpandsCharactersColoursAndStyles) {
    TestPage page;
    // 81 characters with a different last one, so it would show if the limit of 80 were off by
    // one.
    const std::string long81 = std::string(80, 'x') + "Y";
    // The maps are read independently of the text: the fifth colour and style codes land in column
    // 5 although the text ends at column 4. 'a' and 'W' are outside the colour alphabet and 'V' is
    // its last code.
    page.add("AB\xB0\xDB", "1aVW4", "12039", "4");
    page.add(long81);
    page.add("hidden", "", "", "");
    page.add("<END>");
    page.install(7);
    preparePage(7);

    const auto& p = preparedPage;
    // Column 0 is always empty; text positions 1.. follow.
    const uint8_t chars[] = {0, 'A', 'B', 0xB0, 0xDB, 0};
    // Column 0 and columns past the map have no code, which decodes to variant 1 for colours but
    // to 0 for styles.
    const uint8_t colours[] = {1, 1, 1, 31, 1, 4, 1};
    const uint8_t styles[] = {0, 1, 2, 0, 3, 9, 0};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(p.characters[0][c], chars[c]) << "column " << c;
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(p.colourVariants[0][c], colours[c]) << "column " << c;
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(p.glyphStyles[0][c], styles[c]) << "column " << c;
    EXPECT_EQ(p.ruleFlags[0], "4");
    EXPECT_EQ(p.ruleStyles[0], 4);

    // An 81-character line keeps its first 80.
    EXPECT_EQ(p.characters[1][0], 0);
    EXPECT_EQ(p.characters[1][80], 'x');
    EXPECT_EQ(p.glyphStyles[1][80], 1);

    // An empty style map hides the whole line; an empty colour map gives variant 1.
    for (int c = 0; c <= 80; ++c) {
        EXPECT_EQ(p.glyphStyles[2][c], 0);
        EXPECT_EQ(p.colourVariants[2][c], 1);
    }
    EXPECT_EQ(p.characters[2][1], 'h');
    EXPECT_EQ(p.ruleFlags[2], "");
    EXPECT_EQ(p.ruleStyles[2], 0);
    EXPECT_EQ(p.lineCount, 3);
}

TEST_F(PreparePageTest, WalksPastTheMarkerButLeavesTheMarkerLineAlone) {
    TestPage longPage;
    for (int i = 0; i < 10; ++i)
        longPage.add("LONG", "DDDD", "2222", "8");
    longPage.add("<END>");
    longPage.install(4);
    preparePage(4);

    TestPage shortPage;
    shortPage.add("short");
    shortPage.add("<END>");
    shortPage.install(19);
    preparePage(19);

    const auto& p = preparedPage;
    EXPECT_EQ(p.lineCount, 1);
    // The marker line keeps what the previous page put there.
    EXPECT_EQ(p.characters[1][1], 'L');
    EXPECT_EQ(p.ruleFlags[1], "8");
    // Lines after the marker that the longer page wrote are rewritten as empty lines.
    for (int line : {2, 5, 9, 10}) {
        EXPECT_EQ(p.characters[line][1], 0) << "line " << line;
        EXPECT_EQ(p.colourVariants[line][1], 1) << "line " << line;
        EXPECT_EQ(p.glyphStyles[line][1], 0) << "line " << line;
        EXPECT_EQ(p.ruleFlags[line], "") << "line " << line;
        EXPECT_EQ(p.ruleStyles[line], 0) << "line " << line;
    }

    // A page without a marker is read down to line 4998: every line below its count reads empty.
    TestPage noMarker;
    noMarker.add("only");
    noMarker.install(7);
    preparePage(7);
    EXPECT_EQ(p.lineCount, 4999);
    for (int line : {1, 2, 10, 11, 2500, 4998}) {
        for (int c : {0, 1, 80}) {
            EXPECT_EQ(p.characters[line][c], 0) << "line " << line;
            EXPECT_EQ(p.colourVariants[line][c], 1) << "line " << line;
            EXPECT_EQ(p.glyphStyles[line][c], 0) << "line " << line;
        }
        EXPECT_EQ(p.ruleFlags[line], "") << "line " << line;
        EXPECT_EQ(p.ruleStyles[line], 0) << "line " << line;
    }
}

TEST_F(PreparePageTest, OpeningAPageResetsTheViewToTheTopEvenForTheSamePage) {
    TestPage page;
    page.add("<END>");
    page.install(11);
    // Page 11 is already open when it is opened again below, so an early return for the current
    // page would leave the old position and fail.
    openPage(11);
    scrollState.scrollTop = 17;
    scrollState.subLineOffset = 6;
    scrollState.dragging = true;
    openPage(11);
    EXPECT_EQ(scrollState.scrollTop, 0);
    EXPECT_EQ(scrollState.subLineOffset, 0);
    EXPECT_TRUE(scrollState.dragging) << "only the position is reset";
}

TEST_F(PreparePageTest, StoresReadEmptyOutsideTheirBounds) {
    TestPage page;
    page.add("only line", "2", "1", "3");
    page.install(1);
    EXPECT_EQ(pageText(0, 1), "only line");
    EXPECT_EQ(pageColourMap(0, 1), "2");
    EXPECT_EQ(pageStyleMap(0, 1), "1");
    EXPECT_EQ(pageRuleFlag(0, 1), "3");
    // Past the page's single line, a negative line, a line beyond the store, page numbers on both
    // sides of 1..20, and page 2, which is valid but was emptied by SetUp.
    const struct {
        int line, page;
    } outside[] = {{1, 1}, {-1, 1}, {5001, 1}, {0, 0}, {0, 21}, {0, -1}, {0, 2}};
    for (const auto& o : outside) {
        EXPECT_EQ(pageText(o.line, o.page), "") << o.line << "," << o.page;
        EXPECT_EQ(pageColourMap(o.line, o.page), "") << o.line << "," << o.page;
        EXPECT_EQ(pageStyleMap(o.line, o.page), "") << o.line << "," << o.page;
        EXPECT_EQ(pageRuleFlag(o.line, o.page), "") << o.line << "," << o.page;
    }
    // A page number outside 1..20 prepares as an empty page rather than reading past the stores.
    preparePage(25);
    // No marker can be found on such a page, so it gets the same count as one without a marker.
    EXPECT_EQ(preparedPage.lineCount, 4999);
    EXPECT_EQ(preparedPage.characters[0][1], 0);
}

} // namespace
