// The issue content: page store access and the start-up construction of the issue's texts.
#include "content/issue_content.h"

#include "content/issue_data.h"

// Joins the issue's words with fixed phrases into the status, scroller, title, tune and menu
// texts, and points the page stores at their compiled-in lines. Both fill steps write the shared
// issueContent, and the page accessors read it through lineAt, which turns a position without a
// written line into an empty view. Page lines are not copied: a Page holds a pointer into
// CompiledIssue, so a view handed out does not depend on issueContent staying unchanged.
IssueContent issueContent;

namespace {

const char* const StatusPrefix = "F1 To select 'Grunge' skin    F2 To select 'Carbon' skin   Selected song: ";
// The scroller stands still for a while when this letter reaches the left edge.
const char HoldMarker = 'a';

const PageLine* lineAt(int line, int page) {
    if (line < 0 || line >= PageLineSlots || page < 0 || page >= PageSlots) return nullptr;
    const Page& p = issueContent.pages[page];
    if (line >= p.writtenLines || p.lines == nullptr) return nullptr;
    return &p.lines[line];
}

// Puts the marker in front of a piece, so the scroller pauses as that piece arrives. The fixed
// scroller phrases are in capitals and so never contain the marker; a lower-case 'a' added to one
// would cause an extra stop.
std::string held(std::string_view words) {
    std::string piece(1, HoldMarker);
    piece += words;
    return piece;
}

} // namespace

void initIssueContent() {
    fillIssuePages();
    setIssueTexts();
}

void fillIssuePages() {
    issueContent.pages[0] = Page{};
    for (int page = 1; page < PageSlots; ++page)
        issueContent.pages[page] = CompiledIssue.pages[page];
}

void setIssueTexts() {
    const IssueWords& words = CompiledIssue.words;
    IssueContent& c = issueContent;

    // Assigns rather than appends, so a second call does not pile up text. The tune's own line is
    // added to the end further down.
    for (int k = 1; k <= 4; ++k)
        c.statusTexts[k] = std::string(65, ' ') + StatusPrefix;

    c.introScrollText = std::string(66, ' ');

    // One asterisk per byte of the name. In an 8-bit code page a byte is a character, so the star
    // rows come out as long as the name they frame.
    const std::string stars(std::string_view(IssueIntroName).size(), '*');
    const char* const titleLines[10] = {"",
                                        nullptr,
                                        IssueIntroName,
                                        nullptr,
                                        "",
                                        IssueIntroIssue,
                                        "Released on",
                                        IssueIntroDate,
                                        "",
                                        "= TRY F1 TO F12 ="};
    c.introTitleLines[0].clear();
    for (int k = 1; k <= 9; ++k)
        c.introTitleLines[k] = titleLines[k] ? titleLines[k] : stars;

    std::string& scroll = c.introScrollText;
    scroll += held(words.welcome);
    scroll += held(words.magazine);
    scroll += words.release;
    scroll += "THIS TIME I BRING YOU:     ";
    for (int k = 1; k <= 5; ++k)
        scroll += words.features[k];
    scroll += "AND SO MUCH MORE............     ";
    scroll += "INTRO CREDITS ----- MUSIC BY: ";
    scroll += held(words.composer);
    scroll += "PROGRAMMING BY: ";
    scroll += held(words.programmer);
    scroll += "SID REPLAY ROUTINE BY: ";
    scroll += held(words.sidAuthor);
    scroll += " PLEASE PRESS THE -LEFT MOUSE- BUTTON OR -ESCAPE- TO BEGIN   ----   WE HOPE YOU ENJOY IT   ";
    scroll += "   " + std::string(55, '*');

    c.tuneTitleLines[0].clear();
    c.statusTexts[0].clear();
    for (int k = 1; k <= 4; ++k) {
        // The views become strings first because + does not join a string_view to a literal. Title
        // X and composer Y give "X composed by Y....".
        c.tuneTitleLines[k] =
            std::string(words.tuneTitles[k]) + " composed by " + std::string(words.tuneComposers[k]) + "....";
        c.statusTexts[k] += c.tuneTitleLines[k];
    }

    c.menuTitle = IssueTitle;

    for (MenuEntry& entry : c.menuEntries)
        entry = MenuEntry{};
    // Entries without a label (the help and rules pages, opened by buttons) stay disabled.
    for (const IssueMenuLabel& m : IssueMenuLabels) {
        // The page number indexes the array unchecked, so a label's page must lie within
        // 0..MenuEntryCount.
        c.menuEntries[m.page].label = m.label;
        c.menuEntries[m.page].enabled = m.enabled;
    }

    for (MenuEntry& entry : c.menuEntries)
        entry.selected = false;
    c.menuEntries[EditorialPage].selected = true;
}

std::string_view pageText(int line, int page) {
    const PageLine* l = lineAt(line, page);
    return l ? l->text : std::string_view();
}

std::string_view pageColourMap(int line, int page) {
    const PageLine* l = lineAt(line, page);
    return l ? l->colourMap : std::string_view();
}

std::string_view pageStyleMap(int line, int page) {
    const PageLine* l = lineAt(line, page);
    return l ? l->styleMap : std::string_view();
}

std::string_view pageRuleFlag(int line, int page) {
    const PageLine* l = lineAt(line, page);
    return l ? l->ruleFlag : std::string_view();
}
