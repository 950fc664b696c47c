// Every limit a notation states, tried at its edge: the last value it allows is accepted and the
// first one past it is refused with the line that passes it.
#include "chartgen.h"
#include "font_builder.h"
#include "glyph_source.h"
#include "pagec.h"
#include "psid_builder.h"
#include "sidc.h"
#include "song.h"
#include "to_xm.h"
#include "tool_io.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One limit: the source at the limit and the source one past it, and the line the refusal names
// (0 for a limit of the file as a whole).
struct Edge {
    // Shown as the trace of a failing check, so it should name the limit well enough to find the
    // case.
    const char* limit;
    std::string atLimit;
    std::string pastLimit;
    int line;
};

// Compiles a source: 0 when accepted, else the line its fault names (-1 when it names none);
// message gets the fault.
using Compile = std::function<int(const std::string& source, std::string& message)>;

// Tries both sources of each edge. A line of 0 in the table is expected as -1, because a Compile
// function returns 0 only for acceptance and a refusal without a line must stay distinct from it.
void expectEdges(const Compile& compile, const std::vector<Edge>& edges) {
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.limit);
        std::string message;
        EXPECT_EQ(compile(e.atLimit, message), 0) << "refused at the limit: " << message;
        // Cleared so that the last check sees only what the refused source reported.
        message.clear();
        EXPECT_EQ(compile(e.pastLimit, message), e.line == 0 ? -1 : e.line) << message;
        EXPECT_FALSE(message.empty());
    }
}

// Puts the gap between items but not after the last: repeated("A", 3) gives "A A A", and n = 0
// gives an empty string.
std::string repeated(const std::string& item, int n, const std::string& gap = " ") {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? gap : "") + item;
    return s;
}

// ---- songc ---------------------------------------------------------------------------------------

int songLine(const std::string& source, std::string& message) {
    try {
        // The compiled result is dropped; only whether it throws matters. An exception of another
        // type is not caught here and fails the test.
        songc::compileToXm(source);
    } catch (const toolio::DiagnosticError& e) {
        message = e.diagnostic.message;
        // Source lines count from 1, so a line of 0 or less means the fault names none.
        return e.diagnostic.line > 0 ? e.diagnostic.line : -1;
    }
    return 0;
}

// A song with one setting varied; every other line stays as it is. A pattern's channel lines
// belong to its statement: their faults name the pattern's line (8).
struct SongParts {
    // The defaults fit together: an 8-row phrase on instrument 1 fills an 8-row pattern. An edit
    // that changes one of them often has to change another to stay valid.
    std::string title = "T", channels = "2", speed = "6", bpm = "125", rows = "8";
    std::string inst = "1 \"sq\" lead rate=8000 wave=square";
    std::string phrase = "c4@1:8";
    // Holds the name and the colon, so that an edit can put rows= between them.
    std::string pattern = "A:";
    std::string item = "p";
    std::string more; // extra lines before the order, from line 10
    std::string order = "A";
    // The line numbers in the edges depend on this layout: title 1, channels 2, speed 3, bpm 4,
    // rows 5, inst 6, phrase 7, pattern 8, its channel 9, and the order on 10 when there are no
    // extra lines.
    std::string text() const {
        return "title \"" + title + "\"\nchannels " + channels + "\nspeed " + speed + "\nbpm " + bpm +
               "\nrows " + rows + "\ninst " + inst + "\nphrase p: " + phrase + "\npattern " + pattern +
               "\n  1: " + item + "\n" + more + "order " + order + "\n";
    }
};

// Applies the edit to a fresh set of defaults, so the cases do not affect each other.
std::string song(const std::function<void(SongParts&)>& edit) {
    SongParts p;
    edit(p);
    return p.text();
}

// n patterns B1..Bn, one line each with its channel line: 2n lines from line 10.
std::string manyPatterns(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "pattern B" + std::to_string(i) + ":\n  1: p\n";
    return s;
}

TEST(Limits, SongCompiler) {
    std::string message;
    // Checked first, because if the base song were refused every edge built on it would fail for
    // that reason.
    ASSERT_EQ(songLine(SongParts{}.text(), message), 0) << "the base song must compile: " << message;
    // The default instrument again, for the cases that append one more option to it; their lambdas
    // capture it by value.
    const std::string inst = "1 \"sq\" lead rate=8000 wave=square";
    // Most ranges get two entries, one for the upper end and one for the lower. Where a larger
    // value needs company, the accepted source changes the other settings too, while the refused
    // one may leave them alone if its fault is named on an earlier line.
    const std::vector<Edge> edges = {
        {"title of 20 characters", song([](auto& p) { p.title = std::string(20, 't'); }),
         song([](auto& p) { p.title = std::string(21, 't'); }), 1},
        {"channels 1..32", song([](auto& p) { p.channels = "32"; }), song([](auto& p) { p.channels = "33"; }),
         2},
        {"channels from 1", song([](auto& p) { p.channels = "1"; }), song([](auto& p) { p.channels = "0"; }),
         2},
        {"speed 1..31", song([](auto& p) { p.speed = "31"; }), song([](auto& p) { p.speed = "32"; }), 3},
        {"speed from 1", song([](auto& p) { p.speed = "1"; }), song([](auto& p) { p.speed = "0"; }), 3},
        {"bpm 32..255", song([](auto& p) { p.bpm = "255"; }), song([](auto& p) { p.bpm = "256"; }), 4},
        {"bpm from 32", song([](auto& p) { p.bpm = "32"; }), song([](auto& p) { p.bpm = "31"; }), 4},
        {"rows 1..256", song([](auto& p) {
             p.rows = "256";
             // The phrase grows with the pattern so that it still fills it.
             p.phrase = "c4@1:256";
         }),
         song([](auto& p) { p.rows = "257"; }), 5},
        {"a pattern's rows= 1..256", song([](auto& p) {
             // The song's own rows setting stays at 8; the pattern's rows= overrides it.
             p.pattern = "A rows=256:";
             p.phrase = "c4@1:256";
         }),
         song([](auto& p) { p.pattern = "A rows=257:"; }), 8},
        {"a token's :N 1..256", song([](auto& p) {
             p.rows = "256";
             p.phrase = "c4@1:256";
         }),
         song([](auto& p) {
             p.rows = "256";
             p.phrase = "c4@1:257";
         }),
         7},
        {"a phrase of 256 rows", song([](auto& p) {
             p.rows = "256";
             // Each token is within its own limit of 256, so only the sum is tested: 128 + 128 =
             // 256 passes and 128 + 129 = 257 does not.
             p.phrase = "c4@1:128 d4:128";
         }),
         song([](auto& p) {
             p.rows = "256";
             p.phrase = "c4@1:128 d4:129";
         }),
         7},
        {"a pattern item of 256 rows, repeats included", song([](auto& p) {
             p.rows = "256";
             // The phrase has 8 rows, so x32 gives 256 rows and x33 gives 264.
             p.item = "p x32";
         }),
         song([](auto& p) {
             p.rows = "256";
             p.item = "p x33";
         }),
         8},
        {"a channel of 256 rows", song([](auto& p) {
             p.rows = "256";
             p.item = "p x32";
         }),
         song([](auto& p) {
             p.rows = "256";
             // The first item alone is exactly 256 rows and allowed; the second one takes the
             // channel to 264.
             p.item = "p x32 p";
         }),
         8},
        {"a repeat of 64", song([](auto& p) {
             p.rows = "64";
             // A one-row phrase keeps 64 repeats at 64 rows, well below the 256-row limit, so the
             // repeat count can be tried on its own.
             p.phrase = "c4@1";
             p.item = "p x64";
         }),
         song([](auto& p) {
             p.rows = "64";
             p.phrase = "c4@1";
             p.item = "p x65";
         }),
         8},
        {"instrument slots 1..128", song([](auto& p) {
             p.inst = "128 \"sq\" lead rate=8000 wave=square";
             // The phrase has to name the moved instrument, since slot 1 is no longer defined.
             p.phrase = "c4@128:8";
         }),
         song([](auto& p) { p.inst = "129 \"sq\" lead rate=8000 wave=square"; }), 6},
        {"instrument name of 22 characters",
         song([](auto& p) { p.inst = "1 \"" + std::string(22, 'n') + "\" lead rate=8000 wave=square"; }),
         song([](auto& p) { p.inst = "1 \"" + std::string(23, 'n') + "\" lead rate=8000 wave=square"; }), 6},
        {"vib type 0..3", song([=](auto& p) { p.inst = inst + " vib=3,0,0,0"; }),
         song([=](auto& p) { p.inst = inst + " vib=4,0,0,0"; }), 6},
        {"vib sweep 0..255", song([=](auto& p) { p.inst = inst + " vib=0,255,0,0"; }),
         song([=](auto& p) { p.inst = inst + " vib=0,256,0,0"; }), 6},
        {"vib depth 0..15", song([=](auto& p) { p.inst = inst + " vib=0,0,15,0"; }),
         song([=](auto& p) { p.inst = inst + " vib=0,0,16,0"; }), 6},
        {"vib rate 0..63", song([=](auto& p) { p.inst = inst + " vib=0,0,0,63"; }),
         song([=](auto& p) { p.inst = inst + " vib=0,0,0,64"; }), 6},
        {"vol 0..64", song([=](auto& p) { p.inst = inst + " vol=64"; }),
         song([=](auto& p) { p.inst = inst + " vol=65"; }), 6},
        {"notes up to b7", song([](auto& p) { p.phrase = "b7@1:8"; }),
         song([](auto& p) { p.phrase = "c8@1:8"; }), 7},
        {"notes from c0", song([](auto& p) { p.phrase = "c0@1:8"; }), song([](auto& p) {
             p.phrase = "c0@1:8";
             p.item = "p -1";
         }),
         8},
        {"256 patterns", song([](auto& p) {
             p.more = manyPatterns(255);
             p.order = "A";
         }),
         song([](auto& p) {
             p.more = manyPatterns(256);
             p.order = "A";
         }),
         10 + 2 * 255},
        {"256 orders", song([](auto& p) { p.order = repeated("A", 256); }),
         song([](auto& p) { p.order = repeated("A", 257); }), 10},
    };
    expectEdges(songLine, edges);
}

// ---- sidc ----------------------------------------------------------------------------------------

int sidLine(const std::string& source, std::string& message) {
    sidc::SongFile file;
    sidc::Compiled compiled;
    toolio::Diagnostic fault;
    // Parsing and compiling share one fault, and compile runs only when the parse succeeded, so
    // the fault comes from the stage that failed.
    if (sidc::parseSource(source, file, fault) && sidc::compile(file, compiled, fault)) return 0;
    message = fault.message;
    return fault.line > 0 ? fault.line : -1;
}

// Lines 1..3 the header, 4 the instrument, 5 the pattern, 6 the song; more lines from 6 on.
std::string tune(const std::string& head, const std::string& pattern, const std::string& more = "",
                 const std::string& songs = "song \"s\" speed=6 v1 p v2 p v3 p\n") {
    return head + "instrument lead ad=09 sr=a0 wave 41\npattern p @lead " + pattern + "\n" + more + songs;
}

const std::string SidHead = "title \"t\"\nauthor \"a\"\nreleased \"r\"\n";

// Wraps the inner steps from the inside out: nested(2, "C-4") gives "[ [ C-4 ]*2 ]*2". Nine levels
// make only 2^9 = 512 steps, far below the 4096-step limit, so depth alone is tested.
std::string nested(int depth, const std::string& inner) {
    std::string s = inner;
    for (int i = 0; i < depth; ++i)
        s = "[ " + s + " ]*2";
    return s;
}

// One line per instrument with names i1..in, none of which clashes with the "lead" that tune()
// defines.
std::string instruments(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "instrument i" + std::to_string(i) + " ad=09 sr=a0 wave 41\n";
    return s;
}

TEST(Limits, SidCompiler) {
    std::string message;
    ASSERT_EQ(sidLine(tune(SidHead, "C-4:4"), message), 0) << message;
    // tune() adds a song of its own, so 84 here make the 85 allowed.
    const std::string manySongs84 = repeated("song \"s\" speed=6 v1 p v2 p v3 p", 84, "\n") + "\n";
    const std::vector<Edge> edges = {
        {"title of 32 bytes",
         tune("title \"" + std::string(32, 't') + "\"\nauthor \"a\"\nreleased \"r\"\n", "C-4"),
         tune("title \"" + std::string(33, 't') + "\"\nauthor \"a\"\nreleased \"r\"\n", "C-4"), 1},
        {"author of 32 bytes",
         tune("title \"t\"\nauthor \"" + std::string(32, 'a') + "\"\nreleased \"r\"\n", "C-4"),
         tune("title \"t\"\nauthor \"" + std::string(33, 'a') + "\"\nreleased \"r\"\n", "C-4"), 2},
        {"released of 32 bytes",
         tune("title \"t\"\nauthor \"a\"\nreleased \"" + std::string(32, 'r') + "\"\n", "C-4"),
         tune("title \"t\"\nauthor \"a\"\nreleased \"" + std::string(33, 'r') + "\"\n", "C-4"), 3},
        {"a group repeated 64 times", tune(SidHead, "[ C-4 ]*64"), tune(SidHead, "[ C-4 ]*65"), 5},
        {"groups nested 8 deep", tune(SidHead, nested(8, "C-4")), tune(SidHead, nested(9, "C-4")), 5},
        {"a pattern of 4096 steps", tune(SidHead, "[ [ C-4 ]*64 ]*64"),
         tune(SidHead, "[ [ C-4 ]*64 ]*64 C-4"), 5},
        {"64 instruments", tune(SidHead, "C-4", instruments(63)), tune(SidHead, "C-4", instruments(64)),
         6 + 63},
        {"85 songs", tune(SidHead, "C-4", manySongs84),
         tune(SidHead, "C-4", manySongs84 + "song \"s\" speed=6 v1 p v2 p v3 p\n"), 6 + 85},
        {"start song up to the last song", "start 1\n" + tune(SidHead, "C-4"),
         "start 2\n" + tune(SidHead, "C-4"), 1},
    };
    expectEdges(sidLine, edges);
}

// ---- the page compiler ---------------------------------------------------------------------------

int pageLine(const std::string& source, std::string& message) {
    pagec::PageOut page;
    std::vector<pagec::Fault> faults;
    // Faults are collected in a list; the first one gives the message and the line.
    if (pagec::parsePage({"p.txt", source}, page, faults)) return 0;
    message = faults.empty() ? "" : faults[0].message;
    return faults.empty() || faults[0].line <= 0 ? -1 : faults[0].line;
}

TEST(Limits, PageCompiler) {
    // Page lines count from 0 on the line after the header: 4999 of them put the marker at 4999.
    std::string lines4999;
    // These take the numbers 0..4998. One more text line in the refused source would push the
    // marker to 5000.
    for (int i = 0; i < 4999; ++i)
        lines4999 += "|x\n";
    const std::vector<Edge> edges = {
        {"page numbers up to 99", "page 99\n|<END>\n", "page 100\n|<END>\n", 1},
        {"pages from 1", "page 1\n|<END>\n", "page 0\n|<END>\n", 1},
        {"a line of 80 characters", "page 11\n|" + std::string(80, 'x') + "\n|<END>\n",
         "page 11\n|" + std::string(81, 'x') + "\n|<END>\n", 2},
        {"a colour span up to position 80", "page 11\n|  x\n@ colour 1-80:D\n|<END>\n",
         "page 11\n|  x\n@ colour 1-81:D\n|<END>\n", 3},
        {"the end marker on line 4999", "page 11\n" + lines4999 + "|<END>\n",
         "page 11\n" + lines4999 + "|x\n|<END>\n", 0},
    };
    // Not expectEdges, because a line of 0 is looser here: the refusal may name whichever line it
    // likes, as long as the page is not accepted.
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.limit);
        std::string message;
        EXPECT_EQ(pageLine(e.atLimit, message), 0) << message;
        const int line = pageLine(e.pastLimit, message);
        if (e.line > 0)
            EXPECT_EQ(line, e.line) << message;
        else
            EXPECT_NE(line, 0) << "accepted past the limit";
    }
}

// Same convention as pageLine: 0 for acceptance, the first fault's line, or -1 when there is none
// to name.
int menuLine(const std::string& source, std::string& message) {
    pagec::MenuOut menu;
    std::vector<pagec::Fault> faults;
    if (pagec::parseMenu({"m.txt", source}, menu, faults)) return 0;
    message = faults.empty() ? "" : faults[0].message;
    return faults.empty() || faults[0].line <= 0 ? -1 : faults[0].line;
}

TEST(Limits, MenuFile) {
    // A menu file with one page per menu (or nine in the charts); the case's lines go first.
    auto menu = [](const std::string& first, const std::string& charts = "1") {
        // The case's lines come first so that their line numbers are known. A setting the case
        // already gives is left out below, or it would appear twice. Labels 3 to 10 are added only
        // for the long charts list, while label 2 belongs to the articles page.
        return first + "\ncharts = " + charts + "\narticles = 2\nswitch.charts = \"> C\"\n" +
               "switch.articles = \"> A\"\n" +
               (first.find("intro.name") == std::string::npos ? "intro.name = \"*N*\"\n" : "") +
               "intro.issue = \"issue 1\"\nintro.date = \"01-01-2010\"\n" +
               (first.find("label1") == std::string::npos ? "label1 = \"> 1\"\n" : "") +
               "label2 = \"> 2\"\n" +
               (charts == "1" ? ""
                              : "label3 = \"> 3\"\nlabel4 = \"> 4\"\nlabel5 = \"> 5\"\nlabel6 = \"> 6\"\n"
                                "label7 = \"> 7\"\nlabel8 = \"> 8\"\nlabel9 = \"> 9\"\nlabel10 = \"> 10\"\n");
    };
    const std::string pages = "title = \"T\"\npages = 20";
    const std::vector<Edge> edges = {
        {"up to 99 pages", "title = \"T\"\npages = 99", "title = \"T\"\npages = 100", 2},
        {"a title of 50 characters", "pages = 20\ntitle = \"" + std::string(50, 'T') + "\"",
         "pages = 20\ntitle = \"" + std::string(51, 'T') + "\"", 2},
        {"a label of 27 characters", pages + "\nlabel1 = \"" + std::string(27, 'x') + "\"",
         pages + "\nlabel1 = \"" + std::string(28, 'x') + "\"", 3},
        {"an intro line of 25 characters", pages + "\nintro.name = \"" + std::string(25, 'N') + "\"",
         pages + "\nintro.name = \"" + std::string(26, 'N') + "\"", 3},
        {"nine rows in a menu", pages, pages, 0},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.limit);
        std::string message;
        // Here 0 marks the one case whose two sources are the same; what differs is the charts
        // list passed to menu().
        if (e.line == 0) {
            // Rows: nine pages in the charts menu are taken, ten are not.
            EXPECT_EQ(menuLine(menu(e.atLimit, "1 3 4 5 6 7 8 9 10"), message), 0) << message;
            EXPECT_EQ(menuLine(menu(e.pastLimit, "1 3 4 5 6 7 8 9 10 11"), message), 3) << message;
            continue;
        }
        EXPECT_EQ(menuLine(menu(e.atLimit), message), 0) << message;
        EXPECT_EQ(menuLine(menu(e.pastLimit), message), e.line) << message;
    }
}

// ---- the chart generator -------------------------------------------------------------------------

int tableLine(const std::string& csv, std::string& message) {
    std::vector<chartgen::Release> releases;
    std::vector<chartgen::TableFault> faults;
    // Only the parse is tried; the releases it fills are not looked at.
    if (chartgen::parseReleases(csv, releases, faults)) return 0;
    message = faults.empty() ? "" : faults[0].message;
    return faults.empty() || faults[0].line <= 0 ? -1 : faults[0].line;
}

std::string table(const std::string& rows) { return "date,group,title,kind,platform\n" + rows; }

// One release per group with a new name each time, G0, G1 and so on, so n rows give n different
// groups.
std::string groups(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "2009-01-02,G" + std::to_string(i) + ",T,demo,PC\n";
    return s;
}

TEST(Limits, ChartGenerator) {
    using chartgen::MaxGroupName, chartgen::MaxTitle, chartgen::MaxPlatform, chartgen::MaxGroups;
    // Converted once to int for the counts and line numbers below.
    const int groupLimit = int(MaxGroups);
    const std::vector<Edge> edges = {
        {"a group name of 12", table("2009-01-02," + std::string(MaxGroupName, 'G') + ",T,demo,PC\n"),
         table("2009-01-02," + std::string(MaxGroupName + 1, 'G') + ",T,demo,PC\n"), 2},
        {"a title of 36", table("2009-01-02,G," + std::string(MaxTitle, 't') + ",demo,PC\n"),
         table("2009-01-02,G," + std::string(MaxTitle + 1, 't') + ",demo,PC\n"), 2},
        {"a platform of 10", table("2009-01-02,G,T,demo," + std::string(MaxPlatform, 'P') + "\n"),
         table("2009-01-02,G,T,demo," + std::string(MaxPlatform + 1, 'P') + "\n"), 2},
        {"years up to 2099", table("2099-12-31,G,T,demo,PC\n"), table("2100-01-01,G,T,demo,PC\n"), 2},
        {"years from 1980", table("1980-01-01,G,T,demo,PC\n"), table("1979-12-31,G,T,demo,PC\n"), 2},
        {"ten years", table("2000-01-02,G,T,demo,PC\n2009-12-02,G,T,demo,PC\n"),
         table("2000-01-02,G,T,demo,PC\n2010-01-02,G,T,demo,PC\n"), 3},
        {"150 groups", table(groups(groupLimit)), table(groups(groupLimit + 1)), groupLimit + 2},
    };
    expectEdges(tableLine, edges);
}

// ---- the two font generators ---------------------------------------------------------------------

int glyphLine(const std::string& source, std::string& message) {
    glyphgen::GlyphSource out;
    toolio::Diagnostic fault;
    // Reports in the same way as sidLine, so expectEdges can use it directly.
    if (glyphgen::parseGlyphSource(source, out, fault)) return 0;
    message = fault.message;
    return fault.line > 0 ? fault.line : -1;
}

std::string glyph(const std::string& code) {
    std::string s = "=" + code + " x\n";
    for (int i = 0; i < 12; ++i)
        s += "........ ........\n";
    return s;
}

TEST(Limits, GlyphSource) {
    // The codes are hexadecimal and both ends are allowed, 21 and FE.
    const std::vector<Edge> edges = {
        {"codes up to FE", glyph("FE"), glyph("FF"), 1},
        {"codes from 21", glyph("21"), glyph("20"), 1},
    };
    expectEdges(glyphLine, edges);
}

int introLine(const std::string& source, std::string& message) {
    introfont::BuiltFont font;
    toolio::Diagnostic fault;
    if (introfont::buildFont(source, font, fault)) return 0;
    message = fault.message;
    // The font as a whole lacks glyphs in these small sources: only a fault with a line counts.
    return fault.line > 0 ? fault.line : 0;
}

TEST(Limits, IntroFont) {
    // Taken from the generator's grid size, so the edges move with it. The width leaves two
    // columns of the grid free and the height one row.
    const int width = introfont::GridSize - 2, rows = introfont::GridSize - 1;
    const std::vector<Edge> edges = {
        {"a row as wide as the grid allows", "glyph A\n" + std::string(size_t(width), '#') + "\n",
         "glyph A\n" + std::string(size_t(width) + 1, '#') + "\n", 2},
        {"as many rows as the grid allows", "glyph A\n" + repeated("#", rows, "\n") + "\n",
         "glyph A\n" + repeated("#", rows + 1, "\n") + "\n", 2 + rows},
    };
    expectEdges(introLine, edges);
}

} // namespace

// ---- the PSID builder: its fields come from the command line, so its limits name no line --------

TEST(Limits, PsidFields) {
    // The load address low byte first, then a single byte of code.
    const std::vector<uint8_t> prg = {0x00, 0x10, 0x60}; // RTS at 0x1000
    struct FieldEdge {
        const char* limit;
        // Sets the field to its limit, or to the first value beyond it when past is true.
        std::function<void(psid::PsidFields&, bool past)> set;
    };
    const FieldEdge edges[] = {
        {"songs 1..256", [](auto& f, bool past) { f.songs = past ? 257 : 256; }},
        {"start song up to the songs",
         [](auto& f, bool past) {
             // Four songs, so start song 5 is well within 1..256 and is refused only for being
             // past the last song.
             f.songs = 4;
             f.startSong = past ? 5 : 4;
         }},
        {"a name of 32 bytes", [](auto& f, bool past) { f.name = std::string(past ? 33 : 32, 'n'); }},
        {"an author of 32 bytes", [](auto& f, bool past) { f.author = std::string(past ? 33 : 32, 'a'); }},
        {"a release of 32 bytes", [](auto& f, bool past) { f.released = std::string(past ? 33 : 32, 'r'); }},
    };
    for (const FieldEdge& e : edges) {
        SCOPED_TRACE(e.limit);
        for (bool past : {false, true}) {
            psid::PsidFields f;
            // The code is one byte long, so 0x1000 is the only address that init and play can
            // have.
            f.initAddress = f.playAddress = 0x1000;
            e.set(f, past);
            toolio::Diagnostic fault;
            // The file must be empty exactly when the value is past the limit, and the message
            // below the other way round, so one pair of checks serves both passes.
            EXPECT_EQ(psid::buildPsidFromPrg(f, prg, fault).empty(), past) << fault;
            EXPECT_EQ(fault.message.empty(), !past);
        }
    }
}
