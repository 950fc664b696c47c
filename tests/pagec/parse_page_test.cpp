// The page source format: text lines, defaults, whole-line settings, spans, masks and the mapping to code
// page 437.
#include "pagec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pagec::Fault;
using pagec::LineOut;
using pagec::PageOut;
using pagec::SourceFile;

// Either map of a line that sets nothing: code 1 at each of the 80 positions.
std::string ones() { return std::string(80, '1'); }

// The map of 80 codes made of base, with the given characters written from 1-based position at.
std::string map(char base, int at = 1, const std::string& over = "") {
    std::string m(80, base);
    // The run replaces as many characters as it has, so the map stays 80 long as long as the run
    // ends by position 80. With at 3 and a run of eight, positions 3 to 10 change.
    m.replace(static_cast<size_t>(at - 1), over.size(), over);
    return m;
}

// Parses text that must be accepted and returns the page. It uses EXPECT because ASSERT needs a
// function that returns void, so after a failure the caller still goes on with whatever the page
// holds.
PageOut parseGood(const std::string& text) {
    PageOut page;
    std::vector<Fault> faults;
    const bool ok = pagec::parsePage(SourceFile{"good.txt", text}, page, faults);
    std::string messages;
    for (const Fault& f : faults)
        messages += pagec::formatFault(f) + "\n";
    EXPECT_TRUE(ok) << messages;
    EXPECT_TRUE(faults.empty()) << messages;
    return page;
}

TEST(Cp437, MapsTheGlyphsPagesUse) {
    const struct {
        char32_t codePoint;
        // -1 stands for a character with no byte, as for tab, DEL and NUL; byte 0x7F is reached
        // from U+2302 instead.
        int byte;
    } cases[] = {
        {U' ', 0x20},        {U'A', 0x41},      {U'~', 0x7E},      {U'\u2302', 0x7F}, {U'\u00C7', 0x80},
        {U'\u2591', 0xB0},   {U'\u2592', 0xB1}, {U'\u2593', 0xB2}, {U'\u2502', 0xB3}, {U'\u2588', 0xDB},
        {U'\u2584', 0xDC},   {U'\u258C', 0xDD}, {U'\u2590', 0xDE}, {U'\u2580', 0xDF}, {U'\u25A0', 0xFE},
        {U'\u2500', 0xC4},   {U'\u250C', 0xDA}, {U'\u2554', 0xC9}, {U'\u256C', 0xCE}, {U'\u00DF', 0xE1},
        {U'\u03B2', 0xE1},   {U'\u00A0', 0xFF}, {U'\u00B0', 0xF8}, {U'\u00BD', 0xAB}, {U'\u20A7', 0x9E},
        {U'\u20AC', -1},     {U'\t', -1},       {U'\x7F', -1},     {U'\0', -1},       {U'\u00C0', -1},
        {U'\U0001F600', -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pagec::cp437From(c.codePoint), c.byte)
            << "U+" << std::hex << static_cast<unsigned>(c.codePoint);

    // Every byte from 0x80 up has exactly one canonical code point: no two collide.
    int found[256] = {};
    for (char32_t cp = 0x80; cp < 0x2600; ++cp) {
        const int b = pagec::cp437From(cp);
        // Leaves out -1, which would index before the array, and bytes below 0x80, such as the
        // 0x7F that U+2302 gives.
        if (b >= 0x80) ++found[b];
    }
    // At least one, not exactly one: 0xE1 is counted for both U+00DF and U+03B2.
    for (int b = 0x80; b < 0x100; ++b)
        EXPECT_GE(found[b], 1) << "byte " << b;
}

TEST(ParsePage, TextLinesWithTheUsualDefaults) {
    // The comment and the blank line give no page line, but a lone '|' gives an empty one and the
    // marker is kept as the last, so seven source lines make four.
    const PageOut page = parseGood("# a comment\n"
                                   "page 7\n"
                                   "\n"
                                   "|\n"
                                   "|  Hello\n"
                                   "|░▒▓█ ┌─┐\n"
                                   "|<END>\n");
    EXPECT_EQ(page.number, 7);
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ(page.lines.size(), 4u);
    // The fields are text, colour map, style map and rule flag. The maps cover all 80 positions,
    // while the text is not padded.
    EXPECT_EQ(page.lines[0], (LineOut{"", ones(), ones(), "0"}));
    EXPECT_EQ(page.lines[1], (LineOut{"  Hello", ones(), ones(), "0"}));
    EXPECT_EQ(page.lines[2].text, "\xB0\xB1\xB2\xDB \xDA\xC4\xBF");
    EXPECT_EQ(page.lines[3].text, "<END>");
}

TEST(ParsePage, SettingsDefaultsSpansAndMasks) {
    const PageOut page = parseGood("page 2\n"
                                   "default style 2 colour 3 70-80:4\n"
                                   "|plain\n"
                                   "|heading\n"
                                   "@ style 1 colour D rule 4\n"
                                   "|spans\n"
                                   "@ colour 2-3:A 80:V style 5:0 rule 8\n"
                                   "|masked line\n"
                                   "c  GG   V\n"
                                   "s 1    0\n"
                                   "@ color 1\n"
                                   "default rule 1\n"
                                   "|after default\n"
                                   "|<END>\n");
    ASSERT_EQ(page.lines.size(), 6u);
    // The default's span 70-80 holds eleven positions, so positions 1 to 69 keep 3 and the rest
    // become 4.
    const std::string defaultColour = map('3', 70, std::string(11, '4'));
    EXPECT_EQ(page.lines[0], (LineOut{"plain", defaultColour, map('2'), "0"}));
    // A whole-line colour also replaces the default's span, so no 4 is left at the end.
    EXPECT_EQ(page.lines[1], (LineOut{"heading", map('D'), map('1'), "4"}));
    std::string spans = defaultColour;
    // Source positions count from 1 and string indexes from 0: span 2-3 is indexes 1 and 2, and
    // position 80 is index 79. Positions that no span names keep the default.
    spans[1] = spans[2] = 'A';
    spans[79] = 'V';
    EXPECT_EQ(page.lines[2], (LineOut{"spans", spans, map('2', 5, "0"), "8"}));
    // The mask is applied first, then "@ color 1" repaints the whole line: order of lines matters.
    EXPECT_EQ(page.lines[3].colourMap, map('1'));
    // Spaces in a mask keep what was there.
    std::string masked = map('2');
    // The mask's letter stands in the column of '|', so the code in source column 3 is for
    // position 2, index 1, and the one in column 8 for position 7, index 6.
    masked[1] = '1';
    masked[6] = '0';
    EXPECT_EQ(page.lines[3].styleMap, masked);
    // Flags 4 and 8 were set on single lines above and do not carry over; the default of 1 comes
    // only after this line.
    EXPECT_EQ(page.lines[3].ruleFlag, "0");
    // A default changes the lines after it only, and keeps what it does not name.
    EXPECT_EQ(page.lines[4], (LineOut{"after default", defaultColour, map('2'), "1"}));
}

TEST(ParsePage, MaskColumnsLineUpWithTheText) {
    // The letter c takes the place of '|', so each mask code stands right under its character: 44
    // under the number and its dot, the five A under GROUP. The space between them leaves position
    // 5 at the default 1.
    const PageOut page = parseGood("page 1\n"
                                   "|  1. GROUP\n"
                                   "c  44 AAAAA\n"
                                   "|<END>\n");
    EXPECT_EQ(page.lines[0].colourMap, map('1', 3, "441AAAAA"));
}

TEST(ParsePage, EditorLeftoversAreTolerated) {
    // A byte order mark, Windows line ends, no newline after the marker, an 80-character line.
    const std::string eighty(80, '=');
    const PageOut page = parseGood("\xEF\xBB\xBFpage 20\r\n|" + eighty + "\r\n|<END> trailing words");
    ASSERT_EQ(page.lines.size(), 2u);
    EXPECT_EQ(page.lines[0].text, eighty);
    // The marker is known by how the line begins, and the words after it stay in the text.
    EXPECT_EQ(page.lines[1].text, "<END> trailing words");
}

// Faults: each case is one source and the exact lines it must give, in order.
TEST(ParsePage, FaultsNameFileLineColumnAndWhatIsWrong) {
    // The '|' is column 1, so the 81st character, the first too many, is at column 82.
    const std::string long81 = "|" + std::string(81, 'x') + "\n";
    const struct {
        const char* name;
        // In the control character case the literal is split after \x01, because a hex escape
        // takes in every hex digit that follows and b is one.
        std::string source;
        // Faults are expected by line and column, not in the order they can be known: in the last
        // case the missing marker, at 3:1, stands before the two wrong codes on that line, though
        // it is certain only once the source ends. Two page lines after the marker give a single
        // fault, at the first.
        std::vector<std::string> faults;
    } cases[] = {
        {"character without a code page 437 form",
         "page 1\n|price: 5 €\n|<END>\n",
         {"p.txt:2:11: character '\xE2\x82\xAC' (U+20AC) has no code page 437 form"}},
        {"tab in a page line", "page 1\n|a\tb\n|<END>\n", {"p.txt:2:3: tab character: use spaces"}},
        {"control character",
         "page 1\n|a\x01"
         "b\n|<END>\n",
         {"p.txt:2:3: control character (U+0001) has no code page 437 form"}},
        {"line of 81 characters",
         "page 1\n" + long81 + "|<END>\n",
         {"p.txt:2:82: line has 81 characters; a page line holds 80"}},
        {"unknown colour code in a mask",
         "page 1\n|abc\nc 1a3\n|<END>\n",
         {"p.txt:3:4: unknown colour code 'a': use 1-9 or A-V"}},
        {"unknown colour code for a line",
         "page 1\n|abc\n@ colour W\n|<END>\n",
         {"p.txt:3:10: unknown colour code 'W': use 1-9 or A-V"}},
        {"unknown colour code in a span",
         "page 1\n|abc\n@ colour 1-3:x\n|<END>\n",
         {"p.txt:3:14: unknown colour code 'x': use 1-9 or A-V"}},
        {"unknown style code",
         "page 1\n|abc\n@ style 3\n|<END>\n",
         {"p.txt:3:9: unknown style code '3': use 1 (bold), 2 (thin) or 0 (hidden)"}},
        {"unknown style code in a mask",
         "page 1\n|abc\ns  9\n|<END>\n",
         {"p.txt:3:4: unknown style code '9': use 1 (bold), 2 (thin) or 0 (hidden)"}},
        {"unknown rule flag",
         "page 1\n|abc\n@ rule 9\n|<END>\n",
         {"p.txt:3:8: unknown rule flag '9': use 0 (none) or 1-8"}},
        {"unknown rule flag in a default",
         "page 1\ndefault rule x\n|<END>\n",
         {"p.txt:2:14: unknown rule flag 'x': use 0 (none) or 1-8"}},
        {"missing end marker",
         "page 1\n|abc\n# the end\n",
         {"p.txt:3:1: no end marker: finish the page with a line |<END>"}},
        {"page number 0", "page 0\n|<END>\n", {"p.txt:1:6: page number '0' is outside 1-99"}},
        {"page number 100", "page 100\n|<END>\n", {"p.txt:1:6: page number '100' is outside 1-99"}},
        {"page number not a number", "page x1\n|<END>\n", {"p.txt:1:6: page number 'x1' is outside 1-99"}},
        {"no page line", "|<END>\n", {"p.txt:1:1: page line before the 'page N' line"}},
        {"empty file",
         "",
         {"p.txt:1:1: no 'page N' line", "p.txt:1:1: no end marker: finish the page with a line |<END>"}},
        {"two page lines", "page 1\npage 2\n|<END>\n", {"p.txt:2:1: second 'page' line in one file"}},
        {"text after the marker",
         "page 1\n|<END>\n|more\n|and more\n",
         {"p.txt:3:1: page line after the end marker"}},
        {"settings after the marker",
         "page 1\n|<END>\n@ rule 1\n",
         {"p.txt:3:1: settings after the end marker"}},
        {"settings with no line above",
         "page 1\n@ rule 1\n|<END>\n",
         {"p.txt:2:1: no page line above to apply this to"}},
        {"span past position 80",
         "page 1\n|a\n@ colour 75-81:4\n|<END>\n",
         {"p.txt:3:10: span '75-81:4' must lie within positions 1-80, first position first"}},
        {"backwards span",
         "page 1\n|a\n@ style 9-3:1\n|<END>\n",
         {"p.txt:3:9: span '9-3:1' must lie within positions 1-80, first position first"}},
        {"malformed span",
         "page 1\n|a\n@ colour 3-:4\n|<END>\n",
         {"p.txt:3:10: malformed span '3-:4': write N:X or N-M:X with positions 1-80"}},
        {"mask past position 80",
         "page 1\n|a\nc" + std::string(80, ' ') + "4\n|<END>\n",
         {"p.txt:3:82: mask goes past position 80"}},
        {"second whole-line code",
         "page 1\n|a\n@ colour 4 D\n|<END>\n",
         {"p.txt:3:12: only the first value may be a whole-line code; the others are spans such as 3-10:D"}},
        {"setting without a value", "page 1\n|a\n@ rule\n|<END>\n", {"p.txt:3:3: rule needs a flag 0-8"}},
        {"unknown setting",
         "page 1\n|a\n@ size 4\n|<END>\n",
         {"p.txt:3:3: unknown setting 'size': expected colour, style or rule"}},
        {"unknown line",
         "page 1\n  |indented\n|<END>\n",
         {"p.txt:2:1: unknown line: page lines start with '|'; settings with '@', 'c', 's' or 'default'"}},
        {"misspelt setting",
         "page 1\n|a\ncolour 4\n|<END>\n",
         {"p.txt:3:1: unknown line: page lines start with '|'; settings with '@', 'c', 's' or 'default'"}},
        {"malformed UTF-8", "page 1\n|ab\xC3(\n|<END>\n", {"p.txt:2:4: malformed UTF-8 at column 4"}},
        {"several faults in reading order",
         "page 1\n|€\n@ rule 9 colour *\n",
         {"p.txt:2:2: character '\xE2\x82\xAC' (U+20AC) has no code page 437 form",
          "p.txt:3:1: no end marker: finish the page with a line |<END>",
          "p.txt:3:8: unknown rule flag '9': use 0 (none) or 1-8",
          "p.txt:3:17: unknown colour code '*': use 1-9 or A-V"}},
    };
    for (const auto& c : cases) {
        PageOut page;
        // A marker value that no case uses as its page number, so a write to the number would
        // show.
        page.number = 99;
        std::vector<Fault> faults;
        EXPECT_FALSE(pagec::parsePage(SourceFile{"p.txt", c.source}, page, faults)) << c.name;
        std::vector<std::string> got;
        for (const Fault& f : faults)
            got.push_back(pagec::formatFault(f));
        EXPECT_EQ(got, c.faults) << c.name;
        EXPECT_EQ(page.number, 99) << c.name << ": nothing is written on a fault";
    }
}

TEST(ParsePage, PageLongerThanTheWalkIsAFault) {
    std::string source = "page 4\n";
    for (int i = 0; i < 5000; ++i)
        source += "|\n";
    const std::string withMarkerOnLast = source.substr(0, source.size() - 2) + "|<END>\n";
    PageOut page;
    std::vector<Fault> faults;
    EXPECT_TRUE(pagec::parsePage(SourceFile{"long.txt", withMarkerOnLast}, page, faults));
    EXPECT_EQ(page.lines.size(), 5000u) << "a marker on line 4999 is the longest page";

    faults.clear();
    EXPECT_FALSE(pagec::parsePage(SourceFile{"long.txt", source + "|<END>\n"}, page, faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(pagec::formatFault(faults[0]),
              "long.txt:5002:1: page has more than 4999 lines before its end marker");
}

} // namespace
