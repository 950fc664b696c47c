// Bad input to the editor's tools: malformed files give a message naming the file and line and
// write nothing; a seeded random-input run over each parser finds no crash.
#include "chartgen.h"
#include "pagec.h"
#include "psid_builder.h"
#include "sidc.h"
#include "song.h"
#include "tool_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace tool_runner; // readFile, writeFile, quote, Result, ScratchTest

// Root of the source tree, set by the build. The tests read the real pages, tables, songs and
// tunes under it, as seeds and as valid companions to the bad input.
const fs::path Source = QUILL_SOURCE_DIR;

using Scratch = ScratchTest;

// A malformed source and the line its first message must name.
struct LineCase {
    const char* what;
    // Held as a std::string because some cases contain NUL bytes, which a C string would end at.
    std::string text;
    // Counted from 1. The tune helpers keep 0 for a source that compiles and -1 for an error
    // without a line, so neither value can stand for a real line here.
    int line;
};

// Counts newlines plus one, so text that ends in a newline counts the empty line after it: "a\n"
// gives 2. The fuzz runs use it as the upper bound for a reported line, which leaves room for an
// error found at the very end of the text.
int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// Random bytes, NUL and invalid UTF-8 included.
std::string garbage(std::mt19937& rng, size_t size) {
    // The string is sized first and then overwritten in place, so a size of 0 gives an empty
    // input, which the parsers must take as well.
    std::string s(size, '\0');
    for (char& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

// A copy of text with a few random edits: bytes flipped, inserted or deleted, a stretch cut off,
// repeated or filled with digits.
std::string mutate(const std::string& text, std::mt19937& rng) {
    std::string s = text;
    // Gives a position from 0 to the size inclusive. The last value is the append position: valid
    // for insert and resize, but past the last byte, which is why the edits that read, overwrite
    // or erase check at < s.size() first. Empty text gives 0.
    auto pos = [&] { return s.empty() ? size_t{0} : static_cast<size_t>(rng() % (s.size() + 1)); };
    // One to six edits, each applied to the result of the one before, so a position is drawn
    // afresh from the current length every time.
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
        const size_t at = pos();
        switch (rng() % 7) {
        case 0:
            if (at < s.size()) s[at] = static_cast<char>(rng() & 0xFF);
            break;
        case 1: s.insert(at, 1, static_cast<char>(rng() & 0xFF)); break;
        case 2:
            // Removes one to eight bytes; erase stops at the end of the string when fewer are
            // left.
            if (at < s.size()) s.erase(at, 1 + rng() % 8);
            break;
        // Can only shorten, as at is never more than the size. At 0 it empties the text, and later
        // edits can then only insert.
        case 3: s.resize(at); break;
        // Puts in one to twelve copies of a single digit. Next to an existing number this makes
        // values too large for an integer type, such as 4 becoming 4777777777777.
        case 4: s.insert(at, std::string(1 + rng() % 12, static_cast<char>('0' + rng() % 10))); break;
        case 5: s.insert(at, rng() % 2 ? "\n" : " -"); break;
        case 6:
            // Doubles up to 40 bytes in place. substr makes a separate string before the insert,
            // so the source of the copy is not moved while it is read.
            if (at < s.size()) s.insert(at, s.substr(at, 1 + rng() % 40));
            break;
        }
    }
    return s;
}

// ---- page compiler ---------------------------------------------------------------------------

std::vector<std::string> realPagesExcept(int page) {
    // Collects the real page files, leaving out the one whose number is given so that a test's bad
    // page can take its place. The number is read from the first two characters of the name, as in
    // 11-editorial.txt, so a .txt file there must start with a digit or std::stoi throws. The
    // files come in directory order, which is not sorted.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(Source / "assets/issue/pages")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".txt" && std::stoi(name.substr(0, 2)) != page)
            files.push_back(entry.path().string());
    }
    return files;
}

using PageCompiler = Scratch;

// Runs the whole compiler on the real texts, menu and pages, with page 11 swapped for a bad one,
// so the bad page is the one input that differs from the real issue. Each case must fail, name its
// line and leave no output behind.
TEST_F(PageCompiler, MalformedPageNamesFileAndLineAndWritesNothing) {
    const std::string head = "page 11\n";
    const LineCase cases[] = {
        {"truncated: no end marker", head + "|  text\n|  more text", 3},
        {"truncated inside a setting", head + "|  text\n@ colour 3-", 3},
        {"page number not a number", "page eleven\n|<END>\n", 1},
        {"page number out of range", "page 100\n|<END>\n", 1},
        {"page number zero", "page 0\n|<END>\n", 1},
        {"second page line", head + "page 12\n|<END>\n", 2},
        {"colour span past the line", head + "|  x\n@ colour 70-81:D\n|<END>\n", 3},
        {"colour span backwards", head + "|  x\n@ colour 9-3:D\n|<END>\n", 3},
        {"colour code outside the alphabet", head + "|  x\n@ colour W\n|<END>\n", 3},
        {"rule flag out of range", head + "|  x\n@ rule 12\n|<END>\n", 3},
        {"style out of range", head + "|  x\n@ style 7\n|<END>\n", 3},
        {"huge number", head + "|  x\n@ colour 99999999999999999999-3:D\n|<END>\n", 3},
        {"page line longer than 80", head + "|" + std::string(81, 'x') + "\n|<END>\n", 2},
        {"huge line", head + "|" + std::string(1 << 20, 'x') + "\n|<END>\n", 2},
        {"mask longer than 80", head + "|  x\nc" + std::string(90, '4') + "\n|<END>\n", 3},
        {"character without a glyph", head + "|  price 5 \xE2\x82\xAC\n|<END>\n", 2},
        {"tab in a page line", head + "|\tx\n|<END>\n", 2},
        {"invalid UTF-8", head + "|  \xC3\x28 \xFF\xFE\n|<END>\n", 2},
        {"NUL bytes", head + "|  a" + std::string(3, '\0') + "b\n|<END>\n", 2},
        {"lines after the end marker", head + "|<END>\n|  more\n", 3},
        {"setting before any page line", head + "@ colour 4\n|<END>\n", 2},
        {"unknown line kind", head + "%% what\n|<END>\n", 2},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The same paths serve all cases: the bad page is overwritten each time, while an output
        // written by one case would stay and fail the later ones too.
        const fs::path bad = dir / "bad.txt";
        const fs::path out = dir / "issue_data.cpp";
        writeFile(bad, c.text);
        std::vector<std::string> args = {"--texts", (Source / "assets/issue/texts.txt").string(),
                                         "--menu",  (Source / "assets/issue/menu.txt").string(),
                                         "--out",   out.string(),
                                         "--facts", (dir / "issue_facts.h").string()};
        for (const std::string& f : realPagesExcept(11))
            args.push_back(f);
        args.push_back(bad.string());
        std::ostringstream err;
        EXPECT_NE(pagec::runPagec(args, err), 0);
        EXPECT_THAT(err.str(), HasSubstr(bad.string() + ":" + std::to_string(c.line) + ":"));
        // Keeps the compiler from echoing the offending line, which in one case is a million
        // characters long.
        EXPECT_LT(err.str().size(), 4000u) << "the message should be short";
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(dir / "issue_facts.h"));
        // An output under the temporary .partial name counts as something written too.
        EXPECT_FALSE(fs::exists(out.string() + ".partial"));
    }
}

TEST_F(PageCompiler, MalformedTextsFileNamesFileAndLine) {
    const std::string good = readFile(Source / "assets/issue/texts.txt");
    const LineCase cases[] = {
        {"unterminated quote", "tune1.title = \"A Tune\n" + good, 1},
        {"unknown key", "tune9.title = \"x\"\n" + good, 1},
        {"value not quoted", "tune1.title = 12\n" + good, 1},
        {"no equals sign", "tune1.title \"x\"\n" + good, 1},
        {"garbage", std::string("\x01\x02\xFF=\"\n", 6) + good, 1},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        pagec::WordsOut words;
        std::vector<pagec::Fault> faults;
        EXPECT_FALSE(pagec::parseTexts({"texts.txt", c.text}, words, faults));
        ASSERT_FALSE(faults.empty());
        // Here the first fault is the one that counts; later ones may follow from it and are not
        // checked.
        EXPECT_EQ(faults[0].file, "texts.txt");
        EXPECT_EQ(faults[0].line, c.line) << pagec::formatFault(faults[0]);
    }
}

// Feeds 2000 inputs to the page parser and as many to the texts parser. Every fifth is pure
// garbage, which tests the first checks; the rest are edits of real files, which get deeper into
// the grammar. Success and failure are both fine, as long as the result agrees with the return
// value. The fixed seed and the input number in the messages let a failing input be found again.
TEST(PageCompilerFuzz, RandomPageSourcesNeverCrashTheParser) {
    const std::string seedPage = readFile(Source / "assets/issue/pages/11-editorial.txt");
    const std::string seedTexts = readFile(Source / "assets/issue/texts.txt");
    std::mt19937 rng(1138);
    for (int i = 0; i < 2000; ++i) {
        const std::string text = i % 5 == 0 ? garbage(rng, rng() % 400) : mutate(seedPage, rng);
        const int lines = lineCount(text);
        pagec::PageOut page;
        std::vector<pagec::Fault> faults;
        // An accepted page must come without faults and keep its bounds: text of at most 80 bytes,
        // and both maps exactly 80 long however short the text is.
        if (pagec::parsePage({"fuzz.txt", text}, page, faults)) {
            ASSERT_TRUE(faults.empty()) << "input " << i;
            ASSERT_LE(page.lines.size(), 5000u) << "input " << i;
            for (const pagec::LineOut& l : page.lines) {
                ASSERT_LE(l.text.size(), 80u) << "input " << i;
                ASSERT_EQ(l.colourMap.size(), 80u) << "input " << i;
                ASSERT_EQ(l.styleMap.size(), 80u) << "input " << i;
            }
        } else {
            ASSERT_FALSE(faults.empty()) << "input " << i << ": failed without a message";
            for (const pagec::Fault& f : faults) {
                ASSERT_EQ(f.file, "fuzz.txt") << "input " << i;
                ASSERT_TRUE(f.line >= 0 && f.line <= lines) << "input " << i << ": " << pagec::formatFault(f);
                ASSERT_FALSE(f.message.empty()) << "input " << i;
            }
        }
        pagec::WordsOut words;
        // The list may still hold the page parser's faults. Without the clear, a texts failure
        // that gave no message would pass the check below.
        faults.clear();
        // In garbage rounds the texts parser gets the same bytes as the page parser. In the others
        // it draws new edits from the shared generator, so changing this call also changes the
        // page inputs of later rounds.
        if (!pagec::parseTexts({"texts.txt", i % 5 == 0 ? text : mutate(seedTexts, rng)}, words, faults)) {
            ASSERT_FALSE(faults.empty()) << "texts input " << i;
        }
    }
}

// ---- chart generator --------------------------------------------------------------------------

using ChartGenerator = Scratch;

TEST_F(ChartGenerator, MalformedReleaseTableNamesFileAndLineAndWritesNothing) {
    const std::string header = "date,group,title,kind,platform\n";
    const std::string good = "2001-01-02,OAKTONE,Amber Tunes 9,musicdisk,C64\n";
    const LineCase cases[] = {
        {"no header", good, 1},
        {"wrong header", "when,who,what\n" + good, 1},
        {"truncated line", header + good + "2001-01-03,MOTHBALLERS,Vel", 3},
        {"too many fields", header + good + "2001-01-03,A,B,demo,C64,extra\n", 3},
        {"month out of range", header + "2001-13-02,A,B,demo,C64\n", 2},
        {"day out of range", header + "2001-02-31,A,B,demo,C64\n", 2},
        {"date not a date", header + "yesterday,A,B,demo,C64\n", 2},
        {"huge year", header + "99999999999999-01-02,A,B,demo,C64\n", 2},
        {"unknown kind", header + "2001-01-02,A,B,demoo,C64\n", 2},
        {"empty group", header + "2001-01-02,,B,demo,C64\n", 2},
        {"unclosed quote", header + "2001-01-02,\"A,B,demo,C64\n" + good, 2},
        {"binary garbage", header + std::string("\x00\xFF\x01,\x80\x81,\xFE", 9) + "\n", 2},
        {"huge line", header + "2001-01-02,A," + std::string(1 << 20, 'x') + ",demo,C64,\n", 2},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path table = dir / "releases.csv";
        const fs::path out = dir / "pages";
        // Starts each case with an empty directory, so that the is_empty check speaks for this
        // case alone.
        fs::remove_all(out);
        fs::create_directories(out);
        writeFile(table, c.text);
        std::ostringstream err;
        EXPECT_NE(chartgen::runChartgen({"--releases", table.string(), "--out", out.string()}, err), 0);
        EXPECT_THAT(err.str(), HasSubstr(table.string() + ":" + std::to_string(c.line) + ":"));
        EXPECT_TRUE(fs::is_empty(out)) << "pages written from a bad table";
    }
}

TEST(ChartGeneratorFuzz, RandomTablesNeverCrashTheParserOrThePages) {
    // The first hundred releases keep each round quick.
    std::istringstream full(readFile(Source / "assets/issue/releases.csv"));
    std::string seed, line;
    // Takes 101 lines: the header and a hundred releases. getline drops the newline, so it is put
    // back on each.
    for (int i = 0; i < 101 && std::getline(full, line); ++i)
        seed += line + "\n";
    std::mt19937 rng(4077);
    for (int i = 0; i < 1500; ++i) {
        const std::string text = i % 6 == 0 ? garbage(rng, rng() % 300) : mutate(seed, rng);
        const int lines = lineCount(text);
        std::vector<chartgen::Release> releases;
        std::vector<chartgen::TableFault> faults;
        if (chartgen::parseReleases(text, releases, faults)) {
            // Edited tables that still parse go on to the page builder, whose result is dropped:
            // the point is that odd but accepted releases don't bring it down. An accepted table
            // without releases is not passed on.
            if (!releases.empty()) chartgen::buildChartPages(releases, {});
        } else {
            ASSERT_FALSE(faults.empty()) << "input " << i;
            for (const chartgen::TableFault& f : faults)
                ASSERT_TRUE(f.line >= 1 && f.line <= lines)
                    << "input " << i << ": line " << f.line << " " << f.message;
        }
    }
}

// ---- the two tune compilers: errors that name their line ---------------------------------------

// The line a compile error names, 0 when the source compiles, -1 when the error names none; message
// gets the error.
using ErrorLine = int (*)(const std::string& source, std::string* message);

// Each case's error names the case's line, in a short message.
void expectErrorLines(ErrorLine errorLine, std::span<const LineCase> cases) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string message;
        // A source that compiles by mistake returns 0 and fails here too, since the expected lines
        // start at 1. The checks don't stop the loop, so one run shows all the cases that are
        // wrong.
        EXPECT_EQ(errorLine(c.text, &message), c.line) << message;
        EXPECT_LT(message.size(), 400u) << "the message should be short";
    }
}

// rounds random sources, every eighth pure garbage and the others edits of seed: each compiles or
// gives an error naming a line of its own text (lineless, if given: the errors that may name
// none), and nothing is thrown past the compiler.
void expectRandomSourcesNameALine(ErrorLine errorLine, const std::string& seed, unsigned rngSeed, int rounds,
                                  bool (*lineless)(const std::string& message) = nullptr) {
    std::mt19937 rng(rngSeed);
    for (int i = 0; i < rounds; ++i) {
        const std::string text = i % 8 == 0 ? garbage(rng, rng() % 200) : mutate(seed, rng);
        std::string message;
        int line = 0;
        try {
            line = errorLine(text, &message);
        } catch (const std::exception& e) {
            // An exception that gets this far was not turned into a diagnostic by errorLine. The
            // whole input is printed, as an edited source can't be read from its number. FAIL
            // returns from this helper, which ends the run.
            FAIL() << "input " << i << " threw a " << typeid(e).name() << " without a line: " << e.what()
                   << "\n"
                   << text;
        }
        // A result of -1 passes only when the caller gave a lineless function and it accepts the
        // message.
        ASSERT_TRUE(line != -1 || (lineless && lineless(message))) << "input " << i << ": " << message;
        // Only the upper bound is checked; 0 for a source that compiled and an accepted -1 pass as
        // well.
        ASSERT_LE(line, lineCount(text)) << "input " << i << ": " << message;
    }
}

// ---- song compiler ----------------------------------------------------------------------------

const std::string SongHead = "title \"t\"\nchannels 2\nrows 8\n"
                             "inst 1 \"sq\" lead wave=square\n";
const std::string SongBody = "phrase p: c4@1:2 d4 ^:1 e4%20!A04& .:2\npattern A:\n  1: p\norder A\n";

// The line a compile error names, or -1 when it names none.
int songErrorLine(const std::string& source, std::string* message = nullptr) {
    // The song compiler reports errors by throwing. Only its diagnostic is caught here; other
    // exceptions pass through, so the random run can report them as failures. A diagnostic without
    // a positive line becomes -1, because 0 means that the source compiled.
    try {
        songc::compileSong(source);
    } catch (const toolio::DiagnosticError& e) {
        if (message) *message = e.diagnostic.message;
        return e.diagnostic.line > 0 ? e.diagnostic.line : -1;
    }
    return 0;
}

TEST(SongCompilerInput, MalformedSongsNameTheirLine) {
    const LineCase cases[] = {
        {"truncated name", "title \"t\"\ninst 1 \"sq", 2},
        {"truncated phrase", SongHead + "phrase p: c4@", 5},
        {"channels not a number", "channels two\n", 1},
        {"channels zero", "channels 0\n", 1},
        {"channels too many", "channels 1000\n", 1},
        {"rows zero", "rows 0\n", 1},
        {"rows too many", "rows 100000\n", 1},
        {"speed zero", "speed 0\n", 1},
        {"bpm out of range", "bpm 100000\n", 1},
        {"huge number", "speed 99999999999999999999\n", 1},
        {"huge instrument number", SongHead + "phrase p: c4@99999999999999\n", 5},
        {"huge length", SongHead + "phrase p: c4@1:99999999999999\n", 5},
        {"huge volume", SongHead + "phrase p: c4@1%99999999999999\n", 5},
        {"instrument slot out of range", "inst 999 \"x\" lead\n", 1},
        {"instrument volume not a number", "inst 1 \"x\" lead vol=loud\n", 1},
        {"binary garbage", std::string("\x01\xFF\xFE\x00\x80 zz", 8) + "\n", 1},
        {"huge line", SongHead + "phrase p: " + std::string(1 << 20, 'q') + "\n", 5},
        {"channel with nothing in it", SongHead + "phrase p: c4@1\npattern A:\n  1:\norder A\n", 6},
        {"broken chord step zero", SongHead + "chords c step=0 seq=1,2: C@1\n", 5},
    };
    expectErrorLines(songErrorLine, cases);
}

using SongCompilerTool = Scratch;

// Runs the built program rather than the library, to check that the source path is put before the
// line, that the exit status is exactly 1 and that no module is left.
TEST_F(SongCompilerTool, BadSourceNamesTheFileAndWritesNoModule) {
    const fs::path bad = dir / "bad.song", out = dir / "bad.xm";
    writeFile(bad, SongHead + "phrase p: c4@1%65\n");
    const Result r = run(std::string(SONGC_PATH) + " " + quote(bad) + " " + quote(out));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr(bad.string() + ":5: "));
    EXPECT_FALSE(fs::exists(out));
}

TEST(SongCompilerFuzz, RandomSongsGiveALineOrCompile) {
    // Uses aliases, chords, repeats, a pattern with its own row count and a restart, so that edits
    // reach many parts of the grammar. Of SongBody just the text before "pattern" is taken, which
    // is the phrase p line, since the seed has its own patterns and order.
    const std::string seed =
        SongHead +
        "inst 2 \"soft\" lead wave=sine vol=40 adsr=5,40,32,80\n"
        "alias hit = c#4@2%30\nchords c center=c4: C@2 Am F G\n" +
        "phrase q: hit . hit%50 .\n" + SongBody.substr(0, SongBody.find("pattern")) +
        "pattern A:\n  1: p\n  2: q x2\npattern B rows=4:\n  1: q\norder A B A\nrestart 1\n";
    std::string seedError;
    // A seed that didn't compile would make most edits stop at the same early error, and the run
    // would test little.
    ASSERT_EQ(songErrorLine(seed, &seedError), 0) << "the seed song must compile: " << seedError;
    expectRandomSourcesNameALine(songErrorLine, seed, 2600, 2000);
}

// ---- SID tune compiler ------------------------------------------------------------------------

// The line a parse or compile error names, 0 when the source is good, -1 when the error names none.
int sidErrorLine(const std::string& source, std::string* message = nullptr) {
    sidc::SongFile file;
    sidc::Compiled compiled;
    toolio::Diagnostic fault;
    // This compiler returns false and fills in the fault instead of throwing. The compile step
    // runs only after a good parse, so the fault comes from the step that failed.
    if (sidc::parseSource(source, file, fault) && sidc::compile(file, compiled, fault)) return 0;
    if (message) *message = fault.message;
    return fault.line > 0 ? fault.line : -1;
}

// Limits of the whole file name no line.
bool wholeFileLimit(const std::string& message) {
    // "no song" must match whole, the pattern limit only at the start, so its message may go on
    // with details. Both depend on the compiler's wording: if a message is reworded, the random
    // run fails on it.
    return message == "no song" || message.rfind("more than 128 patterns", 0) == 0;
}

const std::string SidHead = "title \"t\"\ninstrument lead ad=09 sr=a0 wave 41\n";
const std::string SidBody = "pattern p @lead C-4:4 r:4\nsong \"one\" speed=6 v1 p*2 v2 p*2 v3 p*2\n";

TEST(SidCompilerInput, MalformedTunesNameTheirLine) {
    ASSERT_EQ(sidErrorLine(SidHead + SidBody), 0) << "the base tune must compile";
    const LineCase cases[] = {
        {"truncated title", "title \"t", 1},
        {"truncated instrument", SidHead + "instrument bass ad=", 3},
        {"ad not hex", SidHead + "instrument bass ad=zz\n" + SidBody, 3},
        {"ad out of range", SidHead + "instrument bass ad=1ff\n" + SidBody, 3},
        {"huge number", SidHead + "instrument bass pspeed=99999999999999999999\n" + SidBody, 3},
        {"unknown instrument", SidHead + "pattern p @none C-4:4\n", 3},
        {"note out of range", SidHead + "pattern p @lead C-9:4\n", 3},
        {"length zero", SidHead + "pattern p @lead C-4:0\n", 3},
        {"huge length", SidHead + "pattern p @lead C-4:99999999999\n", 3},
        {"huge repeat", SidHead + "pattern p @lead [ C-4 ]*99999999999\n", 3},
        {"unknown pattern in a song", SidHead + "song \"s\" speed=6 v1 q v2 q v3 q\n", 3},
        {"speed zero", SidHead + "pattern p @lead C-4:4\nsong \"s\" speed=0 v1 p v2 p v3 p\n", 4},
        {"start song past the songs", "start 5\n" + SidHead + SidBody, 1},
        {"title too long", "title \"" + std::string(40, 't') + "\"\n" + SidBody, 1},
        {"binary garbage", std::string("\x01\xFF\xFE\x00\x80 zz", 8) + "\n", 1},
        {"huge line", SidHead + "pattern p @lead " + std::string(1 << 20, 'C') + "\n", 3},
    };
    expectErrorLines(sidErrorLine, cases);
}

using SidCompilerTool = Scratch;

TEST_F(SidCompilerTool, BadSourceNamesTheFileAndWritesNoTune) {
    const fs::path bad = dir / "bad.sng", out = dir / "bad.sid";
    writeFile(bad, SidHead + "pattern p @lead C-4:0\n");
    // /bin/false stands in for the assembler: it prints nothing and fails, so the message with
    // file and line has to come from the compiler's own check of the source.
    const Result r = run(std::string(SIDC_PATH) + " --tass /bin/false --driver " +
                         quote(Source / "assets/music/sid/driver.asm") + " --work " + quote(dir / "work") +
                         " " + quote(bad) + " " + quote(out));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr(bad.string() + ":3: "));
    EXPECT_FALSE(fs::exists(out));
}

TEST(SidCompilerFuzz, RandomTunesGiveALineOrCompile) {
    const std::string seed = readFile(Source / "assets/music/sid/tune01.sng");
    ASSERT_EQ(sidErrorLine(seed), 0);
    // Passes wholeFileLimit because an edit can cut the song away, and that error has no line to
    // name.
    expectRandomSourcesNameALine(sidErrorLine, seed, 6510, 1500, wholeFileLimit);
}

// ---- PSID builder -----------------------------------------------------------------------------

TEST(PsidBuilderInput, OutOfRangeFieldsAndBadCodeGiveAReason) {
    // The first two bytes are the load address, low byte first: 00 10 is 0x1000.
    const std::vector<uint8_t> prg = {0x00, 0x10, 0x60}; // RTS at 0x1000
    // Gives each case a fresh set with init and play inside the code, so a case changes just the
    // field it is about.
    auto fields = [] {
        psid::PsidFields f;
        f.initAddress = 0x1000;
        f.playAddress = 0x1000;
        return f;
    };
    struct Case {
        const char* what;
        psid::PsidFields fields;
        std::vector<uint8_t> prg;
    };
    std::vector<Case> cases;
    cases.push_back({"empty prg", fields(), {}});
    cases.push_back({"prg without code", fields(), {0x00}});
    cases.push_back({"code past 0xFFFF", fields(), std::vector<uint8_t>(0x2000, 0xEA)});
    // Overwrites the first two bytes with load address 0xF000. The other 0x1FFE bytes would end at
    // 0x10FFE, while only 0x1000 fit below 0x10000.
    cases.back().prg[0] = 0x00, cases.back().prg[1] = 0xF0;
    cases.push_back({"init 0", fields(), prg});
    cases.back().fields.initAddress = 0;
    cases.push_back({"play 0", fields(), prg});
    cases.back().fields.playAddress = 0;
    cases.push_back({"no songs", fields(), prg});
    cases.back().fields.songs = 0;
    cases.push_back({"too many songs", fields(), prg});
    // One more than the 256 songs a PSID file may hold.
    cases.back().fields.songs = 257;
    cases.push_back({"start song past the songs", fields(), prg});
    // Past the end as long as the default number of songs is 1.
    cases.back().fields.startSong = 2;
    cases.push_back({"start song 0", fields(), prg});
    cases.back().fields.startSong = 0;
    cases.push_back({"name too long", fields(), prg});
    // One character more than the 32 bytes of the header's text field.
    cases.back().fields.name = std::string(33, 'n');
    cases.push_back({"author too long", fields(), prg});
    cases.back().fields.author = std::string(1000, 'a');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toolio::Diagnostic error;
        // An empty result is how the builder signals failure; the reason must then be in the
        // diagnostic.
        EXPECT_TRUE(psid::buildPsidFromPrg(c.fields, c.prg, error).empty());
        EXPECT_FALSE(error.message.empty());
    }
}

using PsidTool = Scratch;

TEST_F(PsidTool, BadArgumentsAndInputWriteNoFile) {
    const fs::path prg = dir / "tune.prg";
    const fs::path big = dir / "big.prg";
    const fs::path out = dir / "tune.sid";
    // The length is given because the data starts with a NUL, at which a plain C string would end.
    writeFile(prg, std::string("\x00\x10\x60", 3));
    writeFile(big, std::string("\x00\xF0", 2) + std::string(0x2000, '\xEA'));
    struct Case {
        const char* what;
        std::string args;
        std::string message; // what stderr must hold
    };
    // A bad option value must be answered with the option's name, while a song count of 300 reads
    // as a number and is reported against the input file.
    const Case cases[] = {
        {"address not a number", "--init 0x --play 0x1000 " + prg.string(), "--init"},
        {"address out of range", "--init 70000 --play 0x1000 " + prg.string(), "--init"},
        {"negative address", "--init -1 --play 0x1000 " + prg.string(), "--init"},
        {"songs out of range", "--init 0x1000 --play 0x1000 --songs 300 " + prg.string(), prg.string()},
        {"missing input", "--init 0x1000 --play 0x1000 " + (dir / "none.prg").string(), "none.prg"},
        {"code past the end of memory", "--init 0x1000 --play 0x1000 " + big.string(), big.string()},
        {"no output named", "--init 0x1000 --play 0x1000", "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected word "usage" also marks the case without an output: there the input is the
        // single file on the command line. In the others the input is already in args and the
        // output comes last.
        const bool withOutput = c.message != "usage";
        const Result r = run(std::string(PSID_PATH) + " " + c.args + " " + quote(withOutput ? out : prg));
        // Checked apart from the status, so that a crash doesn't pass as an ordinary refusal.
        EXPECT_FALSE(r.signalled) << r.err;
        EXPECT_NE(r.status, 0) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(PsidReaderFuzz, RandomFilesNeverCrashTheHeaderReader) {
    const std::string real = readFile(Source / "assets/sid/tune01.sid");
    ASSERT_GT(real.size(), psid::HeaderSize);
    std::mt19937 rng(6581);
    for (int i = 0; i < 2000; ++i) {
        const std::string text = i % 4 == 0 ? garbage(rng, rng() % 300) : mutate(real, rng);
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        const auto header = psid::readPsidHeader(bytes);
        // Refusing a file is a fine answer; the checks below are for headers the reader accepted.
        if (!header) continue;
        ASSERT_GE(bytes.size(), psid::HeaderSize) << "input " << i;
        // A caller may slice the tune data out of the file with these two values, so together they
        // must stay inside it, even when an edit changed the offset or cut the file short.
        ASSERT_LE(header->dataOffset + header->dataSize, bytes.size()) << "input " << i;
        ASSERT_LE(header->name.size(), psid::TextFieldSize) << "input " << i;
        ASSERT_LE(header->author.size(), psid::TextFieldSize) << "input " << i;
        ASSERT_LE(header->released.size(), psid::TextFieldSize) << "input " << i;
    }
}

} // namespace
