// The issue's fixed texts, menu entries and the start-up construction of the content.
#include "app/app.h"
#include "content/issue_content.h"
#include "content/issue_data.h"
#include "content/prepared_page.h"
#include "viewer/scroll_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The prefix is 139 characters long, 65 spaces and 74 of text. The tests cut the status texts at a
// literal 139, so new wording here needs that number changed in each place it is used.
const std::string StatusPrefix =
    std::string(65, ' ') + "F1 To select 'Grunge' skin    F2 To select 'Carbon' skin   Selected song: ";

// The tests share one global issueContent, and one of them edits it on purpose, so the content is
// set up again before each test instead of relying on the order they run in.
class IssueTextsTest : public ::testing::Test {
  protected:
    void SetUp() override { initIssueContent(); }
};

TEST_F(IssueTextsTest, StatusTextsArePrefixThenTuneTitleLine) {
    // Stops the test if the prefix and the literal 139 disagree, because the cuts below would then
    // compare the wrong pieces.
    ASSERT_EQ(StatusPrefix.size(), 139u);
    for (int k = 1; k <= 4; ++k) {
        const std::string& status = issueContent.statusTexts[k];
        const std::string& title = issueContent.tuneTitleLines[k];
        EXPECT_EQ(status.substr(0, 139), StatusPrefix) << "tune " << k;
        EXPECT_EQ(status.substr(139), title) << "tune " << k;
        // The title and composer come from the compiled words, so new tunes don't break this
        // check; only the joining " composed by " and the four dots are fixed here.
        const std::string expected = std::string(CompiledIssue.words.tuneTitles[k]) + " composed by " +
                                     std::string(CompiledIssue.words.tuneComposers[k]) + "....";
        EXPECT_EQ(title, expected) << "tune " << k;
    }
}

TEST_F(IssueTextsTest, IntroTitleLines) {
    const char* const expected[10] = {"", "***********",      "*QUILLMERE*", "***********",
                                      "", "issue number 38",  "Released on", "20-01-2010",
                                      "", "= TRY F1 TO F12 ="};
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(issueContent.introTitleLines[k], expected[k]) << "line " << k;
}

TEST_F(IssueTextsTest, ScrollTextHasItsPiecesInOrderWithFiveHoldMarkers) {
    const std::string& s = issueContent.introScrollText;
    const IssueWords& w = CompiledIssue.words;
    // The text must reach at least index 66, the first marker, which is read directly at the end
    // of the test.
    ASSERT_GT(s.size(), 66u);
    EXPECT_EQ(s.substr(0, 66), std::string(66, ' '));

    // An 'a' stands before each held piece: here the welcome and the magazine name. The release
    // text follows the name without a marker of its own.
    std::string expected = std::string(66, ' ') + "a" + std::string(w.welcome) + "a" +
                           std::string(w.magazine) + std::string(w.release) + "THIS TIME I BRING YOU:     ";
    for (int k = 1; k <= 5; ++k)
        expected += w.features[k];
    expected += "AND SO MUCH MORE............";
    // A mismatch ends the test here, since the gap and the tail below are measured from the length
    // of this head.
    ASSERT_EQ(s.substr(0, expected.size()), expected);

    // The rest: spaces after "MORE....", then the credits with the three held names.
    const std::string tail =
        "INTRO CREDITS ----- MUSIC BY: a" + std::string(w.composer) + "PROGRAMMING BY: a" +
        std::string(w.programmer) + "SID REPLAY ROUTINE BY: a" + std::string(w.sidAuthor) +
        " PLEASE PRESS THE -LEFT MOUSE- BUTTON OR -ESCAPE- TO BEGIN   ----   WE HOPE YOU "
        "ENJOY IT   " +
        "   " + std::string(55, '*');
    // The sizes are unsigned, so without this check a text that is too short would make the
    // subtraction below wrap to a huge count.
    ASSERT_GE(s.size(), expected.size() + tail.size());
    // What is left between head and tail. The number of spaces is left open: one is enough, but no
    // other character may appear.
    const std::string between = s.substr(expected.size(), s.size() - expected.size() - tail.size());
    EXPECT_FALSE(between.empty());
    EXPECT_EQ(between.find_first_not_of(' '), std::string::npos) << "spaces after AND SO MUCH MORE";
    EXPECT_EQ(s.substr(s.size() - tail.size()), tail);

    // Exactly five hold markers, at the five held pieces.
    int markers = 0;
    // Counts every lowercase 'a' in the whole text, two from the head and three from the tail. A
    // lowercase 'a' inside any of the issue's words would therefore count as a further marker and
    // fail the test.
    for (char c : s)
        markers += c == 'a';
    EXPECT_EQ(markers, 5);
    EXPECT_EQ(s[66], 'a');
}

TEST_F(IssueTextsTest, MenuTitleLabelsAndFlags) {
    EXPECT_EQ(issueContent.menuTitle, "QUILLMERE ISSUE 38");
    // The flag doesn't follow from the label: entries 17 to 20 have text but are disabled, while
    // 10 and 12 are both blank and disabled.
    const struct {
        int entry;
        const char* label;
        int enabled;
    } entries[] = {
        {1, "> Monthly Chart", 1},
        {2, "> Monthly Overview", 1},
        {3, "> Group Of The Month", 1},
        {4, "> Group Release Stats", 1},
        {5, "> Yearly Stats", 1},
        {6, "> Yearly Overview", 1},
        {7, "> Group Of The Year", 1},
        {8, "> Alltime Stats", 1},
        {9, "> Alltime Overview", 1},
        {10, "", 0},
        {11, "> This Issues Editorial", 1},
        {12, "", 0},
        {13, "> Credits For The Charts", 1},
        {14, "> Letters To The Editor", 1},
        {15, "> This Issues Music", 1},
        {16, "> Interview with you?", 1},
        {17, "> No Good Games for Xmas09?", 0},
        {18, "> Interview with you?", 0},
        {19, "> New ISO/DOX rules Status!", 0},
        {20, "> Article here", 0},
    };
    for (const auto& e : entries) {
        const MenuEntry& m = issueContent.menuEntries[e.entry];
        EXPECT_EQ(m.label, e.label) << "entry " << e.entry;
        EXPECT_EQ(m.enabled, e.enabled) << "entry " << e.entry;
        // Entry 11, the editorial, is the one entry selected at the start.
        EXPECT_EQ(m.selected, e.entry == 11 ? 1 : 0) << "entry " << e.entry;
    }
}

TEST_F(IssueTextsTest, CallingAgainStartsOver) {
    // Spoils one field of each kind, flags and texts, so that a value setIssueTexts failed to
    // assign again would show up.
    issueContent.menuEntries[11].selected = 0;
    issueContent.menuEntries[3].selected = 1;
    issueContent.menuEntries[17].enabled = 1;
    issueContent.statusTexts[2] += "junk";
    issueContent.introScrollText += "junk";
    // Taken after the junk was added. The rebuilt text plus "junk" must equal it, which fails if
    // the call appends to the old text instead of replacing it.
    const std::string scrollBefore = issueContent.introScrollText;
    setIssueTexts();
    EXPECT_EQ(issueContent.menuEntries[11].selected, 1);
    EXPECT_EQ(issueContent.menuEntries[3].selected, 0);
    EXPECT_EQ(issueContent.menuEntries[17].enabled, 0);
    EXPECT_EQ(issueContent.statusTexts[2].substr(139), issueContent.tuneTitleLines[2]);
    EXPECT_EQ(issueContent.introScrollText + "junk", scrollBefore);
}

TEST(IssueStartUp, BuildsTheContentAndShowsTheEditorial) {
    // Starts from a scrolled position, so the zeros checked below can only come from the start-up
    // call.
    scrollState.scrollTop = 9;
    scrollState.subLineOffset = 12;
    buildProgramTables();
    int marker = -1;
    // This scan stops at the first marker, while page preparation counts to the last one, so the
    // equality below also requires the editorial to have a single marker within 5000 lines.
    for (int line = 0; line < 5000 && marker < 0; ++line)
        if (pageText(line, 11).substr(0, 5) == "<END>") marker = line;
    // Rejects both -1, no marker found, and 0, a marker with no text before it.
    ASSERT_GT(marker, 0) << "the editorial has an end marker after some text";
    EXPECT_EQ(preparedPage.lineCount, marker);
    EXPECT_EQ(scrollState.scrollTop, 0);
    EXPECT_EQ(scrollState.subLineOffset, 0);
    EXPECT_EQ(issueContent.menuEntries[11].selected, 1);
    EXPECT_EQ(issueContent.menuTitle, "QUILLMERE ISSUE 38");
    // Every page of the issue ends, and page 0 is never filled.
    for (int page = 1; page <= 20; ++page) {
        bool ends = false;
        for (int line = 0; line < 5000 && !ends; ++line)
            ends = pageText(line, page).substr(0, 5) == "<END>";
        EXPECT_TRUE(ends) << "page " << page;
    }
    EXPECT_EQ(pageText(0, 0), "");
}

} // namespace
