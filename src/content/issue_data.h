// The issue as compiled from its sources in assets/issue: its pages and the words of the texts.
//
// The definition is generated at build time by tools/pagec; fillIssuePages and setIssueTexts read it.
#pragma once

#include "content/issue_content.h"

#include <string_view>

// The words the fixed texts leave to the issue, in code page 437.
struct IssueWords {
    std::string_view tuneTitles[5];    // 1..4
    std::string_view tuneComposers[5]; // 1..4
    // Credits scroller pieces; the hold markers are added by setIssueTexts, not stored here.
    std::string_view welcome;
    std::string_view magazine;
    std::string_view release;
    std::string_view features[6]; // 1..5
    std::string_view composer;
    std::string_view programmer;
    std::string_view sidAuthor;
};

struct IssueData {
    Page pages[PageSlots];
    IssueWords words;
};

extern const IssueData CompiledIssue;
