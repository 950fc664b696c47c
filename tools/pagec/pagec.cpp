// The page compiler: parses page sources, the texts file and the menu file, checks them, and writes
// the content source and the issue's facts.
#include "pagec.h"

#include "tool_io.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace pagec {

namespace {

// One source line decoded to code points; column of cps[i] is i + 1.
struct Line {
    // Counts from 1 and includes blank and comment lines, so it can be printed in a fault as it
    // is.
    int number = 0;
    std::u32string cps;
};

// For code points in fault messages: 'x' for printable ASCII, U+0007 style for the rest, so that a
// control character never reaches the terminal raw.
std::string quoted(char32_t cp) {
    char buf[32];
    if (cp >= 0x20 && cp < 0x7F) {
        std::snprintf(buf, sizeof buf, "'%c'", static_cast<char>(cp));
    } else {
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    }
    return buf;
}

void addFault(std::vector<Fault>& faults, const std::string& file, int line, int column,
              std::string message) {
    // Line and column count from 1. A line of 0 means that the fault belongs to the file as a
    // whole, and sortFaults then moves it behind the others.
    faults.push_back(Fault{file, line, column, std::move(message)});
}

// Splits text into lines of code points. Malformed UTF-8 is a fault at the character where it starts.
bool decodeLines(const SourceFile& source, std::vector<Line>& lines, std::vector<Fault>& faults) {
    const std::string& s = source.text;
    size_t i = 0;
    if (s.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    bool ok = true;
    Line current{1, {}};
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b == '\n') {
            // Only a carriage return directly before the line feed is dropped, which accepts CRLF
            // files; one elsewhere stays in the line and is judged as a character.
            if (!current.cps.empty() && current.cps.back() == U'\r') current.cps.pop_back();
            lines.push_back(std::move(current));
            // Every line is stored, even an empty one, so the count of stored lines gives the next
            // line number.
            current = Line{static_cast<int>(lines.size()) + 1, {}};
            ++i;
            continue;
        }
        // The lead byte gives the sequence length and its own payload bits. A length still 0 after
        // the tests means a stray continuation byte or a byte that cannot start a character.
        int length = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            length = 1;
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            length = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4;
            cp = b & 0x07;
        }
        // The length is checked against the end of the text before any continuation byte is read,
        // so a sequence cut off by the end of the file is a fault and not a read past it.
        bool valid = length > 0 && i + static_cast<size_t>(length) <= s.size();
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point that needs each length. A smaller value is an overlong form: C0
        // AF decodes to U+002F, below 0x80, and is refused. Surrogates and values above U+10FFFF
        // are refused as well.
        static const char32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (cp < Smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (!valid) {
            // The characters decoded so far on this line are kept, so the bad one sits one column
            // after them.
            const int column = static_cast<int>(current.cps.size()) + 1;
            addFault(faults, source.name, current.number, column,
                     toolio::malformedUtf8(source.name, current.number, column).message);
            // Decoding goes on with the next line, so one run reports a fault for each malformed
            // line. The part before the bad byte is still stored, and the caller must decide
            // whether to read it.
            ok = false;
            // Skip the rest of this line: its columns cannot be trusted.
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        current.cps.push_back(cp);
        i += static_cast<size_t>(length);
    }
    // The last line may lack a line feed. When nothing follows the final line feed, no extra empty
    // line is stored.
    if (!current.cps.empty() && current.cps.back() == U'\r') current.cps.pop_back();
    if (!current.cps.empty()) lines.push_back(std::move(current));
    return ok;
}

// Puts the faults one file added in reading order; faults without a position go last.
void sortFaults(std::vector<Fault>& faults, size_t from) {
    // Entries before from belong to files handled earlier and must keep their places. A missing
    // position counts as the largest line number, and the stable sort keeps faults at the same
    // position in the order they were found.
    auto key = [](const Fault& f) { return std::pair(f.line <= 0 ? INT_MAX : f.line, f.column); };
    std::stable_sort(faults.begin() + static_cast<std::ptrdiff_t>(from), faults.end(),
                     [&](const Fault& a, const Fault& b) { return key(a) < key(b); });
}

// The code sets are checked on code points before anything is narrowed to char, so the casts made
// after a successful check lose nothing.
bool isColourCode(char32_t c) { return (c >= U'1' && c <= U'9') || (c >= U'A' && c <= U'V'); }
bool isStyleCode(char32_t c) { return c >= U'0' && c <= U'2'; }
bool isRuleFlag(char32_t c) { return c >= U'0' && c <= U'8'; }

struct Token {
    std::u32string text;
    int column = 0;
};

// Space-separated words from a given column on.
std::vector<Token> tokens(const Line& line, size_t from) {
    // Only the space separates words. A tab stays inside its word, where the later checks on that
    // word reject it.
    std::vector<Token> out;
    size_t i = from;
    while (i < line.cps.size()) {
        while (i < line.cps.size() && line.cps[i] == U' ')
            ++i;
        if (i >= line.cps.size()) break;
        // from and i are indexes from 0 while a column counts from 1, and the column is always
        // that of the whole line, even when scanning starts further in.
        Token t{{}, static_cast<int>(i) + 1};
        while (i < line.cps.size() && line.cps[i] != U' ')
            t.text.push_back(line.cps[i++]);
        out.push_back(std::move(t));
    }
    return out;
}

std::string narrow(const std::u32string& s) {
    // Encodes as UTF-8, the reverse of decodeLines: U+00E9 becomes C3 A9. Code points come from
    // decodeLines, which has already refused surrogates and values out of range, so four bytes are
    // enough.
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// "character 'é' (U+00E9)", or "control character (U+0009)" for what has no visible form.
std::string described(char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(c));
    // Control characters, including U+007F to U+009F, are named by code only, since printing them
    // could disturb the terminal.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return std::string("control character") + code;
    return "character '" + narrow(std::u32string(1, c)) + "'" + code;
}

// A decimal number of at most six digits, or -1.
int number(const std::u32string& s, size_t from, size_t to) {
    // Reads s from from up to but not including to. Six digits at most keep v below a million, so
    // it cannot overflow. An empty range, a sign or any other character gives -1, while leading
    // zeros are accepted: 007 is 7.
    if (from >= to || to - from > 6) return -1;
    int v = 0;
    for (size_t i = from; i < to; ++i) {
        if (s[i] < U'0' || s[i] > U'9') return -1;
        v = v * 10 + static_cast<int>(s[i] - U'0');
    }
    return v;
}

// What a directive's items change: the colour map, the style map and the rule flag of a line (or of
// the defaults).
struct Attributes {
    // Both maps hold one code per text position and must be LineWidth characters long, because
    // spans and masks write into them by index. ruleFlag is a single character.
    std::string colourMap;
    std::string styleMap;
    std::string ruleFlag;
};

// None lasts only until the first keyword, so that a value with no setting in front of it can be
// told apart.
enum class Key { None, Colour, Style, Rule };

// Applies "colour [CODE] [N:CODE | N-M:CODE]... style ... rule FLAG" items to attributes.
void applyItems(const SourceFile& source, const Line& line, size_t from, Attributes& a,
                std::vector<Fault>& faults) {
    // Words are read from left to right with the current keyword as the only state. Good items
    // take effect at once, even when a later one is faulty, so the caller must discard the result
    // when faults were added.
    const std::vector<Token> words = tokens(line, from);
    if (words.empty()) {
        addFault(faults, source.name, line.number, static_cast<int>(from) + 1,
                 "expected colour, style or rule settings");
        return;
    }
    Key key = Key::None;
    // Counts the values since the last keyword, faulty ones included, so a keyword with a bad
    // value gets the fault for that value and not a second one for having none.
    int values = 0;
    Token keyToken;
    // Runs when the next keyword arrives and once more after the loop, because only then is it
    // known that a keyword was left without values.
    auto finishKey = [&] {
        if (key != Key::None && values == 0)
            addFault(faults, source.name, line.number, keyToken.column,
                     narrow(keyToken.text) +
                         (key == Key::Rule ? " needs a flag 0-8" : " needs a code or a span"));
    };
    for (const Token& t : words) {
        const std::string word = narrow(t.text);
        if (word == "colour" || word == "color" || word == "style" || word == "rule") {
            finishKey();
            // Both spellings, colour and color, select the same map.
            key = word == "style" ? Key::Style : word == "rule" ? Key::Rule : Key::Colour;
            values = 0;
            keyToken = t;
            continue;
        }
        if (key == Key::None) {
            addFault(faults, source.name, line.number, t.column,
                     "unknown setting '" + word + "': expected colour, style or rule");
            // Without a keyword the words after this one have no meaning either, so reading stops
            // at one fault.
            return;
        }
        ++values;
        if (key == Key::Rule) {
            if (values > 1) {
                addFault(faults, source.name, line.number, t.column, "rule takes one flag");
            } else if (t.text.size() != 1 || !isRuleFlag(t.text[0])) {
                addFault(faults, source.name, line.number, t.column,
                         "unknown rule flag '" + word + "': use 0 (none) or 1-8");
            } else {
                a.ruleFlag = std::string(1, static_cast<char>(t.text[0]));
            }
            continue;
        }
        std::string& map = key == Key::Colour ? a.colourMap : a.styleMap;
        const char* what = key == Key::Colour ? "colour code" : "style code";
        const char* alphabet = key == Key::Colour ? "use 1-9 or A-V" : "use 1 (bold), 2 (thin) or 0 (hidden)";
        auto validCode = [&](char32_t c) { return key == Key::Colour ? isColourCode(c) : isStyleCode(c); };
        const size_t colon = t.text.find(U':');
        if (colon == std::u32string::npos) {
            // A whole-line code overwrites the entire map, so it may stand only first after its
            // keyword; further on it would wipe out the spans before it. In "colour D 3-10:5"
            // everything becomes D, then positions 3 to 10 become 5.
            if (values > 1) {
                addFault(faults, source.name, line.number, t.column,
                         "only the first value may be a whole-line code; the others are spans "
                         "such as 3-10:" +
                             std::string(key == Key::Colour ? "D" : "2"));
            } else if (t.text.size() != 1 || !validCode(t.text[0])) {
                addFault(faults, source.name, line.number, t.column,
                         std::string("unknown ") + what + " '" + word + "': " + alphabet);
            } else {
                map.assign(LineWidth, static_cast<char>(t.text[0]));
            }
            continue;
        }
        // A span: N:X or N-M:X with positions 1..80.
        const size_t dash = t.text.find(U'-');
        // A dash counts as a range only in front of the colon. In "3-10:D" the dash is at 1 and
        // the colon at 4, so first is 3 and last is 10; in "7:D" both ends are 7.
        const size_t firstEnd = (dash != std::u32string::npos && dash < colon) ? dash : colon;
        const int first = number(t.text, 0, firstEnd);
        const int last = firstEnd == colon ? first : number(t.text, dash + 1, colon);
        // Missing or non-numeric ends arrive as -1 and are called malformed, while a written 0 is
        // a number and falls to the range check below.
        if (first < 0 || last < 0) {
            addFault(faults, source.name, line.number, t.column,
                     "malformed span '" + word + "': write N:X or N-M:X with positions 1-80");
            continue;
        }
        // This check protects the loop that writes the map, since number lets through values up to
        // 999999.
        if (first < 1 || last > LineWidth || first > last) {
            addFault(faults, source.name, line.number, t.column,
                     "span '" + word + "' must lie within positions 1-80, first position first");
            continue;
        }
        // Points at the code and not at the start of the span: for "3-10:D" in column 9 the colon
        // is at index 4 and the code in column 14.
        const int codeColumn = t.column + static_cast<int>(colon) + 1;
        // Exactly one character may follow the colon. The size is tested first, so a span that
        // ends at the colon never reads beyond the word.
        if (colon + 2 != t.text.size() || !validCode(t.text[colon + 1])) {
            addFault(faults, source.name, line.number, codeColumn,
                     std::string("unknown ") + what + " '" + narrow(t.text.substr(colon + 1)) +
                         "': " + alphabet);
            continue;
        }
        // Position p is index p - 1. Spans are applied in order, so where two overlap the later
        // one wins.
        for (int p = first; p <= last; ++p)
            map[static_cast<size_t>(p - 1)] = static_cast<char>(t.text[colon + 1]);
    }
    finishKey();
}

// Applies an aligned mask: the character in the column under text position p sets p; spaces keep.
void applyMask(const SourceFile& source, const Line& line, bool colour, std::string& map,
               std::vector<Fault>& faults) {
    // Index 0 holds the c or s, just as it holds the bar in the page line above, so index i lines
    // up with text position i and changes map[i - 1].
    for (size_t i = 1; i < line.cps.size(); ++i) {
        const char32_t c = line.cps[i];
        if (c == U' ') continue;
        const int column = static_cast<int>(i) + 1;
        // Spaces were passed over above, so trailing blanks beyond the limit do no harm. The first
        // real character there ends the mask with a single fault.
        if (static_cast<int>(i) > LineWidth) {
            addFault(faults, source.name, line.number, column, "mask goes past position 80");
            return;
        }
        if (colour ? !isColourCode(c) : !isStyleCode(c)) {
            addFault(faults, source.name, line.number, column,
                     colour ? "unknown colour code " + quoted(c) + ": use 1-9 or A-V"
                            : "unknown style code " + quoted(c) + ": use 1 (bold), 2 (thin) or 0 (hidden)");
            continue;
        }
        map[i - 1] = static_cast<char>(c);
    }
}

// Code page 437 form of code points; one fault per character without one.
std::string encodeCp437(const SourceFile& source, const Line& line, size_t from, size_t to,
                        std::vector<Fault>& faults) {
    // Characters with a fault are left out, so the result can be shorter than the range and later
    // bytes move left. That is harmless only because a page with faults is never handed on. to
    // must not exceed the line's length.
    std::string out;
    for (size_t i = from; i < to; ++i) {
        const char32_t c = line.cps[i];
        const int column = static_cast<int>(i) + 1;
        // Tested before the table lookup so that a tab gets advice of its own.
        if (c == U'\t') {
            addFault(faults, source.name, line.number, column, "tab character: use spaces");
            continue;
        }
        const int byte = cp437From(c);
        if (byte < 0) {
            addFault(faults, source.name, line.number, column, described(c) + " has no code page 437 form");
            continue;
        }
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

bool startsWith(const std::u32string& s, std::u32string_view prefix) {
    return s.size() >= prefix.size() && std::u32string_view(s).substr(0, prefix.size()) == prefix;
}

} // namespace

namespace {

// One page source read line by line: page lines, the settings under them, and the header lines.
class PageReader {
  public:
    PageReader(const SourceFile& source, std::vector<Fault>& faults) : source(source), faults(faults) {
        // The reader keeps references to the source and the fault list, so both must outlive it.
        // The finished page is collected in out, which parsePage moves away after read has
        // returned without faults.
        out.file = source.name;
    }

    void read(const std::vector<Line>& lines) {
        for (const Line& line : lines) {
            // Only # in the first column makes a comment. Page text that begins with # is not
            // affected, because its line starts with the bar, and an empty page line is written as
            // a lone bar.
            if (line.cps.empty() || line.cps[0] == U'#') continue;
            if (line.cps.find_first_not_of(U' ') == std::u32string::npos) continue;
            const char32_t lead = line.cps[0];
            if (lead == U'|')
                pageLine(line);
            else if (isSettingLine(line))
                settingLine(line);
            else
                headerLine(line);
        }
        const int lastLine = lines.empty() ? 1 : lines.back().number;
        // Left out when a page line already reported the gap or when a faulty 'page' line was
        // present, so one mistake gives one fault.
        if (out.number == 0 && !reportedNoPage && !pageLineSeen) fault(lastLine, 1, "no 'page N' line");
        if (!ended && !reportedTooLong)
            fault(lastLine, 1, "no end marker: finish the page with a line |<END>");
    }

    PageOut out;

  private:
    const SourceFile& source;
    std::vector<Fault>& faults;
    // Every position starts with code 1 in both maps and with rule flag 0. A 'default' line
    // changes these values for the page lines that follow it; lines already stored keep the copies
    // they took.
    Attributes defaults{std::string(LineWidth, '1'), std::string(LineWidth, '1'), "0"};
    bool ended = false;
    // The reported flags limit each of these faults to one per file, since a single misplaced line
    // would otherwise repeat it for every page line after it.
    bool reportedAfterEnd = false;
    bool reportedTooLong = false;
    bool reportedNoPage = false;
    bool pageLineSeen = false; // a "page" line, even a faulty one: no follow-up faults for its absence

    void fault(int line, int column, std::string message) {
        addFault(faults, source.name, line, column, std::move(message));
    }

    // "|text": one line of the page, with the current defaults.
    void pageLine(const Line& line) {
        // A page line may not come before the page number. It is still stored after the fault, so
        // that the settings under it are checked too.
        if (out.number == 0 && !reportedNoPage && !pageLineSeen) {
            fault(line.number, 1, "page line before the 'page N' line");
            reportedNoPage = true;
        }
        if (ended) {
            if (!reportedAfterEnd) fault(line.number, 1, "page line after the end marker");
            reportedAfterEnd = true;
            return;
        }
        // Tested before storing, so out.lines stops growing here. An end marker beyond the limit
        // is not looked at, which is why read does not ask for one after this fault.
        if (static_cast<int>(out.lines.size()) > MaxMarkerLine) {
            if (!reportedTooLong)
                fault(line.number, 1, "page has more than 4999 lines before its end marker");
            reportedTooLong = true;
            return;
        }
        // The bar is not part of the text. Position p stands in column p + 1, so the first
        // character too many is in column LineWidth + 2.
        const size_t textLength = line.cps.size() - 1;
        if (textLength > static_cast<size_t>(LineWidth))
            fault(line.number, LineWidth + 2,
                  "line has " + std::to_string(textLength) + " characters; a page line holds 80");
        // Text beyond the limit has had its fault above and is not encoded, so its characters
        // bring no further ones.
        const size_t end = std::min(line.cps.size(), static_cast<size_t>(LineWidth) + 1);
        LineOut l{encodeCp437(source, line, 1, end, faults), defaults.colourMap, defaults.styleMap,
                  defaults.ruleFlag};
        // The marker is matched only at the start of the text, and its line is stored as the last
        // line of the page like any other.
        if (startsWith(line.cps.substr(1), U"<END>")) ended = true;
        out.lines.push_back(std::move(l));
    }

    // A 'c' or 's' not followed by a space or a code is more likely a misspelt word such as
    // "colour D", which falls through to the unknown-line fault.
    static bool isSettingLine(const Line& line) {
        const char32_t lead = line.cps[0];
        // A mask's second column lies under text position 1, so it is blank or holds a code. A
        // lone c or s is a mask that changes nothing. Either code set is accepted after either
        // letter; applyMask then checks for the right one.
        const bool mask =
            (lead == U'c' || lead == U's') && (line.cps.size() == 1 || line.cps[1] == U' ' ||
                                               isColourCode(line.cps[1]) || isStyleCode(line.cps[1]));
        return lead == U'@' || mask;
    }

    // "@ items" or a "c"/"s" mask: changes the page line above.
    void settingLine(const Line& line) {
        // Settings always act on the last stored page line, so several of them may follow one
        // line, each building on the result of those before it.
        if (out.lines.empty()) {
            fault(line.number, 1, "no page line above to apply this to");
            return;
        }
        if (ended) {
            fault(line.number, 1, "settings after the end marker");
            return;
        }
        LineOut& target = out.lines.back();
        const char32_t lead = line.cps[0];
        if (lead == U'@') {
            // applyItems works on a copy that starts from the line's present settings, so whatever
            // the items do not mention stays as it was.
            Attributes a{target.colourMap, target.styleMap, target.ruleFlag};
            applyItems(source, line, 1, a, faults);
            target.colourMap = a.colourMap;
            target.styleMap = a.styleMap;
            target.ruleFlag = a.ruleFlag;
        } else {
            // The same letter picks both the map to change and the code set to check against.
            applyMask(source, line, lead == U'c', lead == U'c' ? target.colourMap : target.styleMap, faults);
        }
    }

    // "page N" or "default items"; anything else is an unknown line.
    void headerLine(const Line& line) {
        // read has already passed over blank lines, so there is at least one word and words[0]
        // exists.
        const std::vector<Token> words = tokens(line, 0);
        const std::string first = narrow(words[0].text);
        // The keyword must start in column 1; an indented one is an unknown line.
        if (first == "page" && words[0].column == 1) {
            pageNumberLine(line, words);
        } else if (first == "default" && words[0].column == 1) {
            // 7 is the length of "default", so the items are read from just behind the word. They
            // change the defaults in place.
            applyItems(source, line, 7, defaults, faults);
        } else {
            fault(line.number, 1,
                  "unknown line: page lines start with '|'; settings with '@', 'c', 's' or 'default'");
        }
    }

    void pageNumberLine(const Line& line, const std::vector<Token>& words) {
        if (pageLineSeen) {
            fault(line.number, 1, "second 'page' line in one file");
            return;
        }
        // Set before the number is checked, so that a faulty 'page' line is not followed by a
        // complaint that there is none.
        pageLineSeen = true;
        if (words.size() != 2) {
            fault(line.number, 1, "expected 'page N' with N from 1 to " + std::to_string(MaxPages));
            return;
        }
        const int n = number(words[1].text, 0, words[1].text.size());
        // The -1 for text that is not a number is also below the first page, so one test covers
        // both cases. After it the number can be used as an index into the issue's page slots.
        if (n < FirstPage || n > MaxPages) {
            fault(line.number, words[1].column,
                  "page number '" + narrow(words[1].text) + "' is outside 1-" + std::to_string(MaxPages));
            return;
        }
        out.number = n;
    }
};

} // namespace

bool parsePage(const SourceFile& source, PageOut& page, std::vector<Fault>& faults) {
    // The list may already hold faults of other files, so success is judged by whether this call
    // added any and not by whether the list is empty.
    const size_t faultsBefore = faults.size();
    std::vector<Line> lines;
    // The result is ignored on purpose: the remaining lines are still read, and the fault just
    // added makes the function fail in the end.
    decodeLines(source, lines, faults);
    PageReader reader(source, faults);
    reader.read(lines);
    sortFaults(faults, faultsBefore);
    if (faults.size() != faultsBefore) return false;
    // Assigned only on success, so page is unchanged when the file has faults.
    page = std::move(reader.out);
    return true;
}

namespace {

// Glyphs text is stored in code page 437. The other two kinds are limited to the intro font's
// characters, and IntroFeature must also end in a space.
enum class WordKind { Glyphs, IntroFont, IntroFeature };

// Ties a key of the texts file to its place in WordsOut. Exactly one of the three member pointers
// is set, and index is used only with the two array ones.
struct WordKey {
    const char* key;
    WordKind kind;
    std::string WordsOut::*field = nullptr;
    std::string (WordsOut::*array)[6] = nullptr; // features
    std::string (WordsOut::*tuneArray)[5] = nullptr;
    int index = 0;
};

// This table decides both which keys are accepted and which are required, since parseTexts reports
// each row that the file does not set. Indexes start at 1 and slot 0 of each array stays unused.
const WordKey WordKeys[] = {
    {"tune1.title", WordKind::Glyphs, nullptr, nullptr, &WordsOut::tuneTitles, 1},
    {"tune1.composer", WordKind::Glyphs, nullptr, nullptr, &WordsOut::tuneComposers, 1},
    {"tune2.title", WordKind::Glyphs, nullptr, nullptr, &WordsOut::tuneTitles, 2},
    {"tune2.composer", WordKind::Glyphs, nullptr, nullptr, &WordsOut::tuneComposers, 2},
    {"tune3.title", WordKind::Glyphs, nullptr, nullptr, &WordsOut::tuneTitles, 3},
    {"tune3.composer", WordKind::Glyphs, nullptr, nullptr, &WordsOut::tuneComposers, 3},
    {"tune4.title", WordKind::Glyphs, nullptr, nullptr, &WordsOut::tuneTitles, 4},
    {"tune4.composer", WordKind::Glyphs, nullptr, nullptr, &WordsOut::tuneComposers, 4},
    {"scroller.welcome", WordKind::IntroFont, &WordsOut::welcome},
    {"scroller.magazine", WordKind::IntroFont, &WordsOut::magazine},
    {"scroller.release", WordKind::IntroFont, &WordsOut::release},
    {"scroller.feature1", WordKind::IntroFeature, nullptr, &WordsOut::features, nullptr, 1},
    {"scroller.feature2", WordKind::IntroFeature, nullptr, &WordsOut::features, nullptr, 2},
    {"scroller.feature3", WordKind::IntroFeature, nullptr, &WordsOut::features, nullptr, 3},
    {"scroller.feature4", WordKind::IntroFeature, nullptr, &WordsOut::features, nullptr, 4},
    {"scroller.feature5", WordKind::IntroFeature, nullptr, &WordsOut::features, nullptr, 5},
    {"credits.music", WordKind::IntroFont, &WordsOut::composer},
    {"credits.programming", WordKind::IntroFont, &WordsOut::programmer},
    {"credits.sidreplay", WordKind::IntroFont, &WordsOut::sidAuthor},
};

std::string& wordField(WordsOut& w, const WordKey& k) {
    // The last case takes tuneArray without a test, so a table row must set at least one of the
    // three pointers.
    if (k.field) return w.*(k.field);
    if (k.array) return (w.*(k.array))[k.index];
    return (w.*(k.tuneArray))[k.index];
}

} // namespace

namespace {

// The text of a key = "text" line after its '=' (at eq), unescaped, with the file column of each
// character so that character faults point into the file. False (with a fault) when malformed.
bool quotedValue(const SourceFile& source, const Line& line, size_t eq, Line& value,
                 std::vector<int>& columns, std::vector<Fault>& faults) {
    // columns is appended to and must arrive empty, while value is replaced. On success both have
    // the same length, at least 1, so callers may use back() on either.
    size_t i = eq + 1;
    while (i < line.cps.size() && line.cps[i] == U' ')
        ++i;
    if (i >= line.cps.size() || line.cps[i] != U'"') {
        addFault(faults, source.name, line.number, static_cast<int>(i) + 1,
                 "expected the text in double quotes");
        return false;
    }
    const int openColumn = static_cast<int>(i) + 1;
    ++i;
    value = Line{line.number, {}};
    bool closed = false;
    for (; i < line.cps.size(); ++i) {
        char32_t c = line.cps[i];
        if (c == U'"') {
            closed = true;
            ++i;
            break;
        }
        if (c == U'\\' && i + 1 < line.cps.size() && (line.cps[i + 1] == U'"' || line.cps[i + 1] == U'\\'))
            c = line.cps[++i];
        value.cps.push_back(c);
        columns.push_back(static_cast<int>(i) + 1);
    }
    if (!closed) {
        // Reported at the opening quote, because the end of the line says little about where the
        // closing one was meant to be.
        addFault(faults, source.name, line.number, openColumn, "text has no closing double quote");
        return false;
    }
    while (i < line.cps.size() && line.cps[i] == U' ')
        ++i;
    // Only spaces may follow, so a comment cannot be put behind a value.
    if (i < line.cps.size()) {
        addFault(faults, source.name, line.number, static_cast<int>(i) + 1,
                 "unexpected characters after the closing quote");
        return false;
    }
    if (value.cps.empty()) {
        addFault(faults, source.name, line.number, openColumn, "text is empty");
        return false;
    }
    return true;
}

// The bytes of a text in the form its key's font draws: code page 437 for the glyph sheet, the
// intro font's space to Z otherwise. False (with a fault per character) when some cannot be drawn.
bool wordBytes(const SourceFile& source, const WordKey& key, const Line& value,
               const std::vector<int>& columns, std::string& bytes, std::vector<Fault>& faults) {
    // Goes on after a fault so that one run names every character that cannot be drawn. bytes then
    // lacks those characters, and only a true result means that it is complete.
    bool good = true;
    for (size_t k = 0; k < value.cps.size(); ++k) {
        const char32_t c = value.cps[k];
        const int column = columns[k];
        if (key.kind == WordKind::Glyphs) {
            // A tab is refused before the lookup, as in page text.
            const int byte = c == U'\t' ? -1 : cp437From(c);
            if (byte < 0) {
                addFault(faults, source.name, value.number, column,
                         described(c) + " has no code page 437 form");
                good = false;
                continue;
            }
            bytes.push_back(static_cast<char>(byte));
            continue;
        }
        // Must come before the upper-casing below, which would turn the marker into an ordinary A
        // and let it through.
        if (c == U'a') {
            addFault(faults, source.name, value.number, column,
                     "lowercase 'a' is the scroller's hold marker: write 'A'");
            good = false;
            continue;
        }
        // The upper-cased form serves only the range check; the byte stored is the letter as
        // written, so b stays b.
        const char32_t upper = (c >= U'a' && c <= U'z') ? c - 32 : c;
        if (upper < 0x20 || upper > 0x5A) {
            addFault(faults, source.name, value.number, column,
                     described(c) + " is not in the intro font (space to Z, letters upper-cased)");
            good = false;
            continue;
        }
        bytes.push_back(static_cast<char>(c));
    }
    return good;
}

// The known key a line sets, or null (with a fault) when it names none or one already set.
const WordKey* lineKey(const SourceFile& source, const Line& line, size_t eq,
                       std::map<std::string, int>& seen, std::vector<Fault>& faults) {
    // Spaces between key and '=' are dropped, but spaces before the key are not, so an indented
    // key is unknown.
    size_t keyEnd = eq;
    while (keyEnd > 0 && line.cps[keyEnd - 1] == U' ')
        --keyEnd;
    const std::string key = narrow(line.cps.substr(0, keyEnd));
    const WordKey* known = nullptr;
    for (const WordKey& k : WordKeys)
        if (key == k.key) known = &k;
    if (!known) {
        addFault(faults, source.name, line.number, 1, "unknown key '" + key + "'");
        return nullptr;
    }
    if (auto it = seen.find(key); it != seen.end()) {
        addFault(faults, source.name, line.number, 1,
                 "key '" + key + "' already set on line " + std::to_string(it->second));
        return nullptr;
    }
    // Recorded before the value is read. A key whose text turns out faulty therefore counts as
    // present and is not reported as missing as well.
    seen[key] = line.number;
    return known;
}

} // namespace

bool parseTexts(const SourceFile& source, WordsOut& words, std::vector<Fault>& faults) {
    const size_t faultsBefore = faults.size();
    std::vector<Line> lines;
    // A line cut at a malformed byte would be misread (as a quote left open); say only what is wrong.
    if (!decodeLines(source, lines, faults)) return false;
    WordsOut out;
    std::map<std::string, int> seen; // key -> line

    for (const Line& line : lines) {
        if (line.cps.empty() || line.cps[0] == U'#') continue;
        if (line.cps.find_first_not_of(U' ') == std::u32string::npos) continue;
        // The first '=' on the line ends the key, so the quoted text may contain more of them.
        const size_t eq = line.cps.find(U'=');
        if (eq == std::u32string::npos) {
            addFault(faults, source.name, line.number, 1, "expected key = \"text\"");
            continue;
        }
        const WordKey* known = lineKey(source, line, eq, seen, faults);
        if (!known) continue;
        Line value;
        std::vector<int> columns;
        if (!quotedValue(source, line, eq, value, columns, faults)) continue;
        std::string bytes;
        const bool good = wordBytes(source, *known, value, columns, bytes, faults);
        // good means that every character gave a byte, and quotedValue refuses empty text, so
        // bytes.back() and columns.back() exist.
        if (good && known->kind == WordKind::IntroFeature && bytes.back() != ' ')
            addFault(faults, source.name, line.number, columns.back(),
                     "a feature line ends in a space (or \"----- \") so the next one stays apart");
        // Stored even when faulty, which does no harm: out reaches the caller only if the whole
        // file added no fault.
        wordField(out, *known) = bytes;
    }

    for (const WordKey& k : WordKeys)
        if (!seen.count(k.key))
            addFault(faults, source.name, 0, 0, std::string("missing key '") + k.key + "'");

    sortFaults(faults, faultsBefore);
    if (faults.size() != faultsBefore) return false;
    words = std::move(out);
    return true;
}

namespace {

// The page numbers after a key's '=', each with its column. False (with a fault) on anything else.
bool pageNumbers(const SourceFile& source, const Line& line, size_t eq,
                 std::vector<std::pair<int, int>>& numbers, std::vector<Fault>& faults) {
    // An empty list is accepted here and returns true, so a menu may have no rows; a caller that
    // needs a number must check the count itself.
    size_t i = eq + 1;
    bool good = true;
    while (i < line.cps.size()) {
        if (line.cps[i] == U' ') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < line.cps.size() && line.cps[end] != U' ')
            ++end;
        // Anything that is not a plain number gives -1 and fails the range test with the same
        // message. Pages that pass are within the bounds of the arrays indexed by page.
        const int n = number(line.cps, i, end);
        if (n < FirstPage || n > MaxPages) {
            addFault(faults, source.name, line.number, static_cast<int>(i) + 1,
                     "'" + narrow(line.cps.substr(i, end - i)) + "' is not a page number 1-" +
                         std::to_string(MaxPages));
            good = false;
        } else {
            numbers.emplace_back(n, static_cast<int>(i) + 1);
        }
        i = end;
    }
    return good;
}

// A title or label in code page 437, at most limit characters.
bool menuText(const SourceFile& source, const Line& line, size_t eq, size_t limit, std::string& bytes,
              std::vector<Fault>& faults) {
    // Appends to bytes, so the target must start empty. Its content is of use only when the result
    // is true.
    Line value;
    std::vector<int> columns;
    if (!quotedValue(source, line, eq, value, columns, faults)) return false;
    bool good = true;
    for (size_t k = 0; k < value.cps.size(); ++k) {
        const int byte = value.cps[k] == U'\t' ? -1 : cp437From(value.cps[k]);
        if (byte < 0) {
            addFault(faults, source.name, line.number, columns[k],
                     described(value.cps[k]) + " has no code page 437 form");
            good = false;
        } else {
            bytes.push_back(static_cast<char>(byte));
        }
    }
    // Code page 437 takes one byte per character, so limit bounds the stored bytes too.
    // columns[limit] is the first character too many: with a limit of 3, "abcd" is reported at the
    // d.
    if (good && value.cps.size() > limit) {
        addFault(faults, source.name, line.number, columns[limit],
                 "text is longer than " + std::to_string(limit) + " characters");
        good = false;
    }
    return good;
}

} // namespace

bool parseMenu(const SourceFile& source, MenuOut& menu, std::vector<Fault>& faults) {
    const size_t faultsBefore = faults.size();
    std::vector<Line> lines;
    if (!decodeLines(source, lines, faults)) return false;
    MenuOut out;
    std::map<std::string, int> seen; // key -> line
    // Where each page was named, for the checks after the whole file is read.
    std::map<int, int> labelLine, menuLine, hiddenLine;
    auto fault = [&](int line, int column, std::string message) {
        addFault(faults, source.name, line, column, std::move(message));
    };

    for (const Line& line : lines) {
        if (line.cps.empty() || line.cps[0] == U'#') continue;
        if (line.cps.find_first_not_of(U' ') == std::u32string::npos) continue;
        const size_t eq = line.cps.find(U'=');
        if (eq == std::u32string::npos) {
            fault(line.number, 1, "expected key = value");
            continue;
        }
        size_t keyEnd = eq;
        while (keyEnd > 0 && line.cps[keyEnd - 1] == U' ')
            --keyEnd;
        const std::string key = narrow(line.cps.substr(0, keyEnd));
        if (auto it = seen.find(key); it != seen.end()) {
            fault(line.number, 1, "key '" + key + "' already set on line " + std::to_string(it->second));
            continue;
        }
        // Recorded before the key is recognised and before its value is read, so a known key with
        // a bad value does not also count as missing.
        seen[key] = line.number;
        std::vector<std::pair<int, int>> numbers;
        if (key == "title") {
            menuText(source, line, eq, MaxTitleLength, out.title, faults);
        } else if (key == "intro.name" || key == "intro.issue" || key == "intro.date") {
            std::string& text = key == "intro.name"    ? out.introName
                                : key == "intro.issue" ? out.introIssue
                                                       : out.introDate;
            menuText(source, line, eq, MaxIntroLineLength, text, faults);
        } else if (key == "switch.charts" || key == "switch.articles") {
            menuText(source, line, eq, MaxLabelLength, key == "switch.charts" ? out.toCharts : out.toArticles,
                     faults);
        } else if (key == "pages") {
            if (pageNumbers(source, line, eq, numbers, faults)) {
                if (numbers.size() == 1)
                    out.pageCount = numbers[0].first;
                else
                    fault(line.number, numbers.size() > 1 ? numbers[1].second : static_cast<int>(eq) + 2,
                          "expected one number: the issue's page count");
            }
        } else if (key == "charts" || key == "articles") {
            if (!pageNumbers(source, line, eq, numbers, faults)) continue;
            if (numbers.size() > size_t(MenuRows)) {
                // The index is that of the first number beyond the last row, which exists because
                // the list is longer than MenuRows.
                fault(line.number, numbers[MenuRows].second,
                      "a menu has at most " + std::to_string(MenuRows) + " rows");
                continue;
            }
            std::vector<int>& rows = key == "charts" ? out.charts : out.articles;
            for (auto [page, column] : numbers) {
                // Both menus share menuLine, so a page may appear once in the two together. With
                // "charts = 4 9" a later "articles = 9" is a fault at its 9.
                if (auto it = menuLine.find(page); it != menuLine.end()) {
                    fault(line.number, column,
                          "page " + std::to_string(page) + " is already in a menu on line " +
                              std::to_string(it->second));
                    continue;
                }
                menuLine[page] = line.number;
                rows.push_back(page);
            }
        } else if (key == "hidden") {
            if (!pageNumbers(source, line, eq, numbers, faults)) continue;
            for (auto [page, column] : numbers) {
                (void)column;
                // Only marks the page; whether it is in a menu at all is checked after the loop.
                // Naming a page twice here changes nothing.
                out.hidden[page] = true;
                hiddenLine[page] = line.number;
            }
        } else if (key.size() > 5 && key.compare(0, 5, "label") == 0) {
            // Everything after the five letters must be digits: label12 names page 12, while
            // "label 12" gives -1 and is refused. The range check has to come before page is used
            // as an index.
            const std::u32string digits = line.cps.substr(5, keyEnd - 5);
            const int page = number(digits, 0, digits.size());
            if (page < FirstPage || page > MaxPages) {
                fault(line.number, 6, "'" + key + "' names no page 1-" + std::to_string(MaxPages));
                continue;
            }
            // Only a label with good text is entered, so a faulty one does not bring further
            // faults about menus or the page count.
            if (menuText(source, line, eq, MaxLabelLength, out.labels[page], faults))
                labelLine[page] = line.number;
        } else {
            fault(line.number, 1, "unknown key '" + key + "'");
        }
    }

    // hidden and the label keys are not in this list: no hidden page is needed, and labels are
    // checked against the menus below.
    for (const char* required : {"title", "pages", "charts", "articles", "switch.charts", "switch.articles",
                                 "intro.name", "intro.issue", "intro.date"})
        if (!seen.count(required)) fault(0, 0, std::string("missing key '") + required + "'");
    // Without a valid page count there is nothing to compare with, and every page would look as if
    // it were past the end.
    if (out.pageCount > 0) {
        auto pastTheEnd = [&](const std::map<int, int>& where) {
            for (auto [page, line] : where)
                if (page > out.pageCount)
                    fault(line, 1,
                          "page " + std::to_string(page) + " is past the issue's last page, " +
                              std::to_string(out.pageCount));
        };
        pastTheEnd(labelLine);
        pastTheEnd(menuLine);
        pastTheEnd(hiddenLine);
    }
    // Looks in seen and not in labelLine, so a label line with bad text counts as present and gets
    // only the fault for its text.
    for (auto [page, line] : menuLine)
        if (!seen.count("label" + std::to_string(page)))
            fault(line, 1,
                  "page " + std::to_string(page) + " is in a menu but has no label" + std::to_string(page) +
                      " line");
    for (auto [page, line] : labelLine)
        if (!menuLine.count(page))
            fault(line, 1, "label" + std::to_string(page) + " is for a page in no menu");
    for (auto [page, line] : hiddenLine)
        if (!menuLine.count(page)) fault(line, 1, "hidden page " + std::to_string(page) + " is in no menu");

    sortFaults(faults, faultsBefore);
    if (faults.size() != faultsBefore) return false;
    // The three maps were walked in page order, so the sort above restores file order for the
    // user. The caller's menu changes only when nothing was wrong.
    menu = std::move(out);
    return true;
}

bool compileIssue(const std::vector<SourceFile>& pages, const SourceFile& texts, const SourceFile& menu,
                  IssueOut& issue, std::vector<Fault>& faults) {
    const size_t faultsBefore = faults.size();
    IssueOut out;
    // A failed menu does not stop the work: pages and texts are still parsed so that one run shows
    // the faults of all files. The page count is compared only if the menu was read.
    const bool menuRead = parseMenu(menu, out.menu, faults);
    for (const SourceFile& source : pages) {
        PageOut page;
        if (!parsePage(source, page, faults)) continue;
        if (menuRead && page.number > out.menu.pageCount) {
            addFault(faults, source.name, 0, 0,
                     "page " + std::to_string(page.number) + " is past the issue's last page, " +
                         std::to_string(out.menu.pageCount) + " (" + menu.name + ": pages)");
            continue;
        }
        PageOut& slot = out.pages[page.number];
        // A slot number of 0 means free. The first file to claim a page keeps it, and each later
        // one gets a fault that names the first.
        if (slot.number != 0) {
            addFault(faults, source.name, 0, 0,
                     "page " + std::to_string(page.number) + " is also defined in " + slot.file);
            continue;
        }
        slot = std::move(page);
    }
    parseTexts(texts, out.words, faults);
    // Looked for only when all else is in order, because a page file with a fault leaves its slot
    // empty and would be reported a second time as missing.
    if (faults.size() == faultsBefore) {
        for (int n = FirstPage; n <= out.menu.pageCount; ++n)
            if (out.pages[n].number == 0)
                addFault(faults, "pagec", 0, 0, "no source file holds page " + std::to_string(n));
    }
    if (faults.size() != faultsBefore) return false;
    // issue is filled only when the list did not grow, so the caller never sees a partly built
    // one.
    issue = std::move(out);
    return true;
}

namespace {

std::string literal(const std::string& bytes) {
    std::string out = "\"";
    for (char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        // Octal escapes end after three digits, so a digit that follows is not swallowed: byte E9
        // and then 1 gives \3511, read as \351 and 1. The question mark is escaped so that no
        // trigraph can form.
        if (b < 0x20 || b >= 0x7F || b == '"' || b == '\\' || b == '?') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", b);
            out += buf;
        } else {
            out.push_back(ch);
        }
    }
    out += "\"";
    return out;
}

// Distinct strings, each emitted once as a named constant.
struct StringPool {
    // order points at the keys inside index. Map nodes stay put when others are added, so the
    // pointers last as long as the pool does, but a copied pool would still point into the
    // original.
    std::map<std::string, int> index;
    std::vector<const std::string*> order;
    std::string name(const std::string& s) {
        // The next number is the count of strings so far and is used only if s is new, so string
        // Sn is always order[n]. Lines with equal maps share one constant.
        auto [it, added] = index.emplace(s, static_cast<int>(order.size()));
        if (added) order.push_back(&it->first);
        return "S" + std::to_string(it->second);
    }
};

} // namespace

std::string emitSource(const IssueOut& issue) {
    // Pages and words are written to buffers first, because the pool learns its strings only while
    // they are being written. The constants must then stand above them in the output.
    StringPool pool;
    std::ostringstream pages;
    for (int n = FirstPage; n <= issue.menu.pageCount; ++n) {
        const PageOut& page = issue.pages[n];
        // The table of pages further down uses the same test. The two must agree, or the table
        // would name an array that was never written.
        if (page.lines.empty()) continue;
        pages << "const PageLine Page" << n << "[] = {\n";
        for (const LineOut& l : page.lines)
            pages << "    {" << pool.name(l.text) << ", " << pool.name(l.colourMap) << ", "
                  << pool.name(l.styleMap) << ", " << pool.name(l.ruleFlag) << "},\n";
        pages << "};\n";
    }
    const WordsOut& w = issue.words;
    std::ostringstream words;
    auto list = [&](const std::string* items, int count) {
        // Slot 0 is written as an empty entry to match the indexes that start at 1: a count of 5
        // gives {{}, S1, S2, S3, S4} with four names from the pool.
        std::string s = "{{}";
        for (int k = 1; k < count; ++k)
            s += ", " + pool.name(items[k]);
        return s + "}";
    };
    // The values have no names in the output, so their order must follow the order of the members
    // of the structure they initialise.
    words << "    {\n"
          << "        " << list(w.tuneTitles, 5) << ",\n"
          << "        " << list(w.tuneComposers, 5) << ",\n"
          << "        " << pool.name(w.welcome) << ",\n"
          << "        " << pool.name(w.magazine) << ",\n"
          << "        " << pool.name(w.release) << ",\n"
          << "        " << list(w.features, 6) << ",\n"
          << "        " << pool.name(w.composer) << ",\n"
          << "        " << pool.name(w.programmer) << ",\n"
          << "        " << pool.name(w.sidAuthor) << ",\n"
          << "    },\n";

    std::ostringstream o;
    o << "// The issue's pages and words, generated by pagec from assets/issue. Edit the sources, not this.\n"
      << "#include \"content/issue_data.h\"\n\n"
      << "using namespace std::string_view_literals;\n\n"
      << "namespace {\n\n";
    // The sv suffix takes the length from the literal itself, so a zero byte within the text would
    // not cut it short.
    for (size_t i = 0; i < pool.order.size(); ++i)
        o << "constexpr std::string_view S" << i << " = " << literal(*pool.order[i]) << "sv;\n";
    o << "\n" << pages.str() << "\n} // namespace\n\n";
    // The empty first entry stands for page 0, which puts page n at index n.
    o << "const IssueData CompiledIssue = {\n    {\n        {},\n";
    for (int n = FirstPage; n <= issue.menu.pageCount; ++n) {
        const PageOut& page = issue.pages[n];
        if (page.lines.empty())
            o << "        {},\n";
        else
            o << "        {Page" << n << ", " << page.lines.size() << "},\n";
    }
    o << "    },\n" << words.str() << "};\n";
    return o.str();
}

std::string emitFacts(const IssueOut& issue) {
    const MenuOut& m = issue.menu;
    // Fills up to MenuRows entries, since the generated arrays have a fixed size: pages 4 and 9
    // give {4, 9, 0, ...}. parseMenu has already refused longer lists.
    auto rows = [](const std::vector<int>& pages) {
        std::string s = "{";
        for (int k = 0; k < MenuRows; ++k)
            s += (k ? ", " : "") + std::to_string(k < static_cast<int>(pages.size()) ? pages[size_t(k)] : 0);
        return s + "}";
    };
    std::ostringstream o;
    o << "// The issue's facts, generated by pagec from assets/issue/menu.txt. Edit the source, not this.\n"
      << "#pragma once\n\n"
      << "// Pages 1 .. IssuePageCount.\n"
      << "constexpr int IssuePageCount = " << m.pageCount << ";\n"
      << "// Over the menu, in code page 437.\n"
      << "constexpr const char* IssueTitle = " << literal(m.title) << ";\n"
      << "// The mode switch's label, in the menu that switches to the charts and to the articles.\n"
      << "constexpr const char* IssueSwitchToCharts = " << literal(m.toCharts) << ";\n"
      << "constexpr const char* IssueSwitchToArticles = " << literal(m.toArticles) << ";\n"
      << "// The intro's title block: the name between rows of stars, the issue line, the date.\n"
      << "constexpr const char* IssueIntroName = " << literal(m.introName) << ";\n"
      << "constexpr const char* IssueIntroIssue = " << literal(m.introIssue) << ";\n"
      << "constexpr const char* IssueIntroDate = " << literal(m.introDate) << ";\n\n"
      << "// The page of each menu row: the left column's five rows, then the right column's four; 0 for\n"
      << "// an empty row.\n"
      << "constexpr int IssueMenuRows = " << MenuRows << ";\n"
      << "constexpr int IssueChartsMenu[IssueMenuRows] = " << rows(m.charts) << ";\n"
      << "constexpr int IssueArticlesMenu[IssueMenuRows] = " << rows(m.articles) << ";\n\n"
      << "// The entries that have a label, by page; a hidden one is neither shown nor clickable.\n"
      << "struct IssueMenuLabel {\n    int page;\n    const char* label;\n    bool enabled;\n};\n"
      << "constexpr IssueMenuLabel IssueMenuLabels[] = {\n";
    // Labels come out in page order, whatever their order in the menu file. Pages without one are
    // left out, so a reader has to search by the page field and not by index.
    for (int page = FirstPage; page <= m.pageCount; ++page)
        if (!m.labels[page].empty())
            o << "    {" << page << ", " << literal(m.labels[page]) << ", "
              << (m.hidden[page] ? "false" : "true") << "},\n";
    o << "};\n";
    return o.str();
}

int runPagec(const std::vector<std::string>& args, std::ostream& err) {
    // An empty path means that the option was not given. Returns 2 for a bad command line, 1 for
    // faults in the input or a failed write, and 0 on success.
    std::string textsPath, menuPath, outPath, factsPath;
    std::vector<std::string> pagePaths;
    const std::pair<const char*, std::string*> options[] = {
        {"--texts", &textsPath}, {"--menu", &menuPath}, {"--out", &outPath}, {"--facts", &factsPath}};
    for (size_t i = 0; i < args.size(); ++i) {
        std::string* value = nullptr;
        for (auto [name, target] : options)
            if (args[i] == name) value = target;
        // An option is taken only with an argument behind it, and that argument is used whatever
        // it looks like. When an option is repeated, the last value counts.
        if (value && i + 1 < args.size()) {
            *value = args[i + 1];
            // Steps over the value so that it is not read again as a page file.
            ++i;
        } else if (!args[i].empty() && args[i][0] == '-') {
            err << "pagec: unknown option " << args[i] << "\n";
            return 2;
        } else {
            pagePaths.push_back(args[i]);
        }
    }
    if (textsPath.empty() || menuPath.empty() || outPath.empty() || factsPath.empty() || pagePaths.empty()) {
        err << "usage: pagec --texts TEXTS_FILE --menu MENU_FILE --out OUTPUT.cpp --facts OUTPUT.h "
               "PAGE_FILE...\n";
        return 2;
    }

    // Every input is opened before any is compiled, so all unreadable files are listed in one run.
    std::vector<Fault> faults;
    std::vector<SourceFile> pages;
    for (const std::string& path : pagePaths) {
        SourceFile s{path, {}};
        Fault fault;
        if (!toolio::readText(path, s.text, fault))
            faults.push_back(fault);
        else
            pages.push_back(std::move(s));
    }
    SourceFile texts{textsPath, {}};
    Fault fault;
    if (!toolio::readText(textsPath, texts.text, fault)) faults.push_back(fault);
    SourceFile menu{menuPath, {}};
    if (!toolio::readText(menuPath, menu.text, fault)) faults.push_back(fault);

    // Large: the pages' slots and the menu's labels.
    auto issue = std::make_unique<IssueOut>();
    // With a file unread, compiling would only add follow-up faults such as missing pages or keys.
    if (faults.empty()) compileIssue(pages, texts, menu, *issue, faults);
    if (!faults.empty()) {
        for (const Fault& f : faults)
            err << formatFault(f) << "\n";
        // Nothing has been opened for writing at this point, so earlier output files are still as
        // they were.
        err << "pagec: " << faults.size() << (faults.size() == 1 ? " fault" : " faults")
            << "; nothing written\n";
        return 1;
    }

    // Written beside the target and renamed, so a failed run never leaves half a file behind.
    toolio::OutputSet out;
    // Both outputs come from the same checked issue and are committed together, so the page count
    // in the facts agrees with the table of pages.
    out.add(outPath, emitSource(*issue));
    out.add(factsPath, emitFacts(*issue));
    return toolio::commitReported(out, err) ? 0 : 1;
}

} // namespace pagec
