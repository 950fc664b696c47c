// The page compiler: turns the issue's page sources, texts file and menu file into the generated
// content source and the header of the issue's facts.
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
constexpr int MaxPages = 99;           // the most pages an issue may have; the menu file says how many
constexpr int MenuRows = 9;            // rows per menu: five in the left column, four in the right
constexpr int MaxTitleLength = 50;     // characters of the issue title over the menu
constexpr int MaxLabelLength = 27;     // characters of a menu label: one row of a menu column
constexpr int MaxIntroLineLength = 25; // characters of a line of the intro's title block (32 px letters)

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

// The menu file: the issue's title and page count, its two menus and their entries' labels.
struct MenuOut {
    std::string title; // code page 437
    int pageCount = 0;
    std::string toCharts;   // the mode switch's label in articles mode, code page 437
    std::string toArticles; // and in charts mode
    std::string introName;  // the intro's title block: the name between star rows,
    std::string introIssue; // the issue line and the release date
    std::string introDate;
    std::string labels[MaxPages + 1]; // by page, code page 437; empty where the page has none
    bool hidden[MaxPages + 1] = {};   // labelled but not shown or clickable
    std::vector<int> charts;          // the pages of each menu's rows, in row order
    std::vector<int> articles;
};

struct IssueOut {
    PageOut pages[MaxPages + 1]; // 1 .. menu.pageCount
    WordsOut words;
    MenuOut menu;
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

// Parses the menu file (title, page count, the two menus and their labels).
bool parseMenu(const SourceFile& source, MenuOut& menu, std::vector<Fault>& faults);

// Parses everything and checks that pages 1 .. the menu's page count each have exactly one source.
bool compileIssue(const std::vector<SourceFile>& pages, const SourceFile& texts, const SourceFile& menu,
                  IssueOut& issue, std::vector<Fault>& faults);

// The generated C++ source defining CompiledIssue.
std::string emitSource(const IssueOut& issue);
// The generated header content/issue_facts.h: page count, title and menus.
std::string emitFacts(const IssueOut& issue);

// The command line: pagec --texts FILE --menu FILE --out FILE --facts FILE PAGE_FILE...  Reads the
// sources, prints one line per fault to err and returns 1 without touching the outputs; otherwise
// writes both and returns 0.
int runPagec(const std::vector<std::string>& args, std::ostream& err);

} // namespace pagec
