// The compiled-in issue: four page stores by (line, page), the menu entries and the fixed texts.
//
// Start-up fills it (fillIssuePages, then setIssueTexts); afterwards only the menu entries'
// selected flags change (menus and buttons).
#pragma once

#include <string>
#include <string_view>

constexpr int PageLineSlots = 5001;  // line indices 0..5000
constexpr int PageSlots = 21;        // page indices 0..20 (pages 1..20 are used)
constexpr int MenuEntryCount = 20;

struct MenuEntry {
    std::string label;
    int enabled = 0;   // exactly 1: shown and clickable
    int selected = 0;  // 1: the entry whose page is on screen
};

struct IssueContent {
    MenuEntry menuEntries[MenuEntryCount + 1];  // 1..20; entry k opens page k
    std::string menuTitle;
    std::string statusTexts[5];        // 1..4, one per XM tune
    std::string introTitleLines[10];   // 1..9
    std::string introScrollText;
    std::string tuneTitleLines[5];     // 1..4
};

extern IssueContent issueContent;

// The four fields of the PageLine at (line, page); the empty string where nothing was written.
std::string_view pageText(int line, int page);
std::string_view pageColourMap(int line, int page);
std::string_view pageStyleMap(int line, int page);
std::string_view pageRuleFlag(int line, int page);
