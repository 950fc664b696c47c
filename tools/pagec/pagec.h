// The page compiler: turns the issue's page sources and texts file into the generated content source.
#pragma once

#include "tool_io.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pagec {

constexpr int LineWidth = 80;       // text positions per page line
constexpr int MaxMarkerLine = 4999; // the last line index preparation looks at
constexpr int FirstPage = 1;
constexpr int LastPage = 20;

struct SourceFile {
    std::string name; // as given on the command line; used in messages
    std::string text; // UTF-8
};

// One fault in a source, at a 1-based line and column (columns count characters, not bytes).
using Fault = toolio::Diagnostic;

// "file:line:column: message"; "file: message" when the fault has no position.
inline std::string formatFault(const Fault& fault) { return toolio::format(fault); }

// One page line in code page 437: text up to 80 characters, maps of exactly 80, a one-character flag.
struct LineOut {
    std::string text;
    std::string colourMap;
    std::string styleMap;
    std::string ruleFlag;
    bool operator==(const LineOut&) const = default;
};

struct PageOut {
    int number = 0;             // 0 while the page has no source
    std::string file;           // where it came from
    std::vector<LineOut> lines; // lines 0 .. end marker inclusive
};

struct WordsOut {
    std::string tuneTitles[5];
    std::string tuneComposers[5];
    std::string welcome, magazine, release;
    std::string features[6];
    std::string composer, programmer, sidAuthor;
};

struct IssueOut {
    PageOut pages[LastPage + 1];
    WordsOut words;
};

// The code page 437 byte for a Unicode code point, or -1 when it has none. Control characters
// (below U+0020, U+007F) have none: the viewer draws nothing for them.
int cp437From(char32_t codePoint);
// The Unicode code point of a code page 437 byte (0..255; bytes below 0x80 are themselves).
char32_t cp437ToUnicode(int byte);

// Parses one page source. On success fills page and returns true; faults are appended otherwise.
bool parsePage(const SourceFile& source, PageOut& page, std::vector<Fault>& faults);

// Parses the texts file (tune titles and composers, credits scroller words).
bool parseTexts(const SourceFile& source, WordsOut& words, std::vector<Fault>& faults);

// Parses everything and checks that pages 1..20 each have exactly one source.
bool compileIssue(const std::vector<SourceFile>& pages, const SourceFile& texts, IssueOut& issue,
                  std::vector<Fault>& faults);

// The generated C++ source defining CompiledIssue.
std::string emitSource(const IssueOut& issue);

// The command line: pagec --texts FILE --out FILE PAGE_FILE...  Reads the sources, prints one line
// per fault to err and returns 1 without touching the output; otherwise writes it and returns 0.
int runPagec(const std::vector<std::string>& args, std::ostream& err);

} // namespace pagec
