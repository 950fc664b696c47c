// The compiled-in issue: four page stores by (line, page), the menu entries and the fixed texts.
//
// Start-up fills it (initIssueContent); afterwards only the menu entries'
// selected flags change (menus and buttons).
#pragma once

#include "content/issue_facts.h"

#include <string>
#include <string_view>

constexpr int PageLineSlots = 5001;           // line indices 0..5000
constexpr int PageSlots = IssuePageCount + 1; // page indices 0 .. IssuePageCount (page 0 stays unused)
constexpr int MenuEntryCount = IssuePageCount;

// The pages the side buttons open, and the page on screen when the viewer starts.
constexpr int HelpPage = 10;
constexpr int EditorialPage = 11;
constexpr int RulesPage = 12;

struct MenuEntry {
    std::string label;
    bool enabled = false;  // shown and clickable
    bool selected = false; // the entry whose page is on screen
};

// The four fields of one line of a page, as 8-bit code page 437 text.
struct PageLine {
    std::string_view text;
    std::string_view colourMap;
    std::string_view styleMap;
    std::string_view ruleFlag;
};

// A page's written lines 0 .. writtenLines - 1 (through its end marker, if it has one). The lines
// live in compiled-in data; every line past them reads as four empty strings.
struct Page {
    const PageLine* lines = nullptr;
    int writtenLines = 0;
};

struct IssueContent {
    Page pages[PageSlots];                     // 1 .. IssuePageCount; page 0 stays empty
    MenuEntry menuEntries[MenuEntryCount + 1]; // entry k opens page k
    std::string menuTitle;
    std::string statusTexts[5];      // 1..4, one per XM tune
    std::string introTitleLines[10]; // 1..9
    std::string introScrollText;
    std::string tuneTitleLines[5]; // 1..4
};

extern IssueContent issueContent;

// Start-up and test fixtures: fillIssuePages, then setIssueTexts.
void initIssueContent();

// Points pages 1 .. IssuePageCount at the compiled-in issue and empties page 0. Resets every page.
void fillIssuePages();
// After fillIssuePages: status texts, intro title lines, introScrollText, tune title
// lines, menu title, menu labels and enabled flags, then every selected flag cleared and entry 11's
// set. Rebuilds all of them from scratch, so it may be called again.
void setIssueTexts();

// The four fields of the PageLine at (line, page); the empty string where nothing was written,
// and for indices outside 0..5000 and 0 .. IssuePageCount.
std::string_view pageText(int line, int page);
std::string_view pageColourMap(int line, int page);
std::string_view pageStyleMap(int line, int page);
std::string_view pageRuleFlag(int line, int page);
