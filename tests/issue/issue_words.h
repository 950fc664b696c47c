// The compiled-in pages as the issue tests read them: a page, its length and its words.
#pragma once

#include "content/issue_data.h"

#include <cctype>
#include <string>

namespace issuetest {

inline const Page& page(int n) { return CompiledIssue.pages[n]; }

// The end marker's index, or -1 when the page has none.
inline int lineCount(const Page& p) {
    for (int i = 0; i < p.writtenLines; ++i)
        if (p.lines[i].text.substr(0, 5) == "<END>") return i;
    return -1;
}

// The page's words as one lower-case string with single spaces, so a phrase may wrap anywhere.
inline std::string words(const Page& p) {
    std::string out;
    for (int i = 0; i < lineCount(p); ++i) {
        for (char c : p.lines[i].text) {
            const char lower = char(std::tolower(static_cast<unsigned char>(c)));
            if (lower == ' ' && (out.empty() || out.back() == ' ')) continue;
            out += lower;
        }
        if (!out.empty() && out.back() != ' ') out += ' ';
    }
    return out;
}

} // namespace issuetest
