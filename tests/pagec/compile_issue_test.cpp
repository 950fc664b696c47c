// The texts file, the whole-issue checks, the command line's all-or-nothing output, and the round trip
// from the committed sources to the program's stores.
#include "content/issue_content.h"
#include "content/issue_data.h"
#include "pagec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using pagec::Fault;
using pagec::SourceFile;

// Feeds generated page, texts and menu sources to the issue compiler and compares the faults it
// reports, word for word, with the expected lines. The helpers build a complete, valid set of
// sources, and a test then changes one part of it, so the fixed layout of the generated text is
// what makes the expected line and column numbers right. The parser and the whole-issue check are
// called directly, while the command line runs on files in a scratch folder to show that it writes
// both outputs or neither. The last test compiles the committed sources afresh and compares them
// with the data built into the program.
const char* const TextKeys[] = {
    "tune1.title",       "tune1.composer",    "tune2.title",         "tune2.composer",    "tune3.title",
    "tune3.composer",    "tune4.title",       "tune4.composer",      "scroller.welcome",  "scroller.magazine",
    "scroller.release",  "scroller.feature1", "scroller.feature2",   "scroller.feature3", "scroller.feature4",
    "scroller.feature5", "credits.music",     "credits.programming", "credits.sidreplay",
};

// A complete texts file; replace swaps in other lines for the keys it names (an empty line drops one).
std::string textsFile(const std::vector<std::pair<std::string, std::string>>& replace = {}) {
    std::string out = "# words\n";
    for (const char* key : TextKeys) {
        // Tune texts may hold lower-case letters. The other default is in capitals, since 'a' is a
        // marker in the scroller, and ends in the space that feature lines need.
        std::string line = std::string(key) + " = \"" +
                           (std::string(key).rfind("tune", 0) == 0 ? "Some Tune" : "WORDS ") + "\"";
        for (const auto& [k, v] : replace)
            if (k == key) line = v;
        // Dropping a key moves the later ones up a line. A key that is not in TextKeys is ignored
        // by replace, so unknown keys have to be appended after the call.
        if (!line.empty()) out += line + "\n";
    }
    return out;
}

// Turns faults into the text a user would see, so one comparison covers file, line, column and
// wording.
std::vector<std::string> formatted(const std::vector<Fault>& faults) {
    std::vector<std::string> out;
    for (const Fault& f : faults)
        out.push_back(pagec::formatFault(f));
    return out;
}

// A menu file for an issue of count pages; the first 18 are in the menus, with labels.
std::string menuFile(int count = 20) {
    std::string charts = "charts =", articles = "articles =", labels;
    // Pages 1 to 9 go to the charts and 10 to 18 to the articles; in an issue of 20, pages 19 and
    // 20 are in neither menu and get no label.
    for (int n = 1; n <= std::min(count, 18); ++n) {
        (n <= 9 ? charts : articles) += " " + std::to_string(n);
        labels += "label" + std::to_string(n) + " = \"> Page " + std::to_string(n) + "\"\n";
    }
    return "title = \"AN ISSUE\"\nswitch.charts = \"> C\"\nswitch.articles = \"> A\"\n"
           "intro.name = \"*AN*\"\nintro.issue = \"issue 1\"\nintro.date = \"01-01-2010\"\npages = " +
           std::to_string(count) + "\n" + charts + "\n" + articles + "\n" + labels;
}

SourceFile menuSource(int count = 20) { return SourceFile{"m.txt", menuFile(count)}; }

// The smallest valid page is its number line and the end marker. The compiler takes the number
// from the text, not from the file name.
std::vector<SourceFile> twentyPages() {
    std::vector<SourceFile> pages;
    for (int n = 1; n <= 20; ++n)
        pages.push_back(
            SourceFile{"p" + std::to_string(n) + ".txt", "page " + std::to_string(n) + "\n|<END>\n"});
    return pages;
}

TEST(ParseTexts, ReadsEveryKeyWithEscapesAndCodePage437) {
    pagec::WordsOut words;
    std::vector<Fault> faults;
    const std::string source = textsFile({
        {"tune2.title", "tune2.title   =   \"Caf\xC3\xA9 \\\"Noir\\\" \\\\ 2\"   "},
        {"scroller.feature3", "scroller.feature3 = \"STATS ----- \""},
        {"credits.music", "credits.music = \"the composer \""},
    });
    ASSERT_TRUE(pagec::parseTexts(SourceFile{"t.txt", source}, words, faults))
        << ::testing::PrintToString(formatted(faults));
    // Titles and features are indexed from 1, matching the number in the key.
    EXPECT_EQ(words.tuneTitles[1], "Some Tune");
    // The two UTF-8 bytes of é become the one code page 437 byte 0x82.
    EXPECT_EQ(words.tuneTitles[2], "Caf\x82 \"Noir\" \\ 2");
    EXPECT_EQ(words.features[3], "STATS ----- ");
    EXPECT_EQ(words.composer, "the composer ")
        << "other lowercase letters are fine: the intro upper-cases them";
    EXPECT_EQ(words.sidAuthor, "WORDS ");
}

TEST(ParseTexts, Faults) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> replace;
        std::string extra;
        // Columns count from 1 and by character, not by byte. In the scroller.release case the
        // opening quote is column 20, é is 21, T is 22 and É is 23, although é takes two bytes.
        std::vector<std::string> faults;
    } cases[] = {
        {"hold marker in scroller words",
         {{"scroller.welcome", "scroller.welcome = \"WELCOME a\""}},
         "",
         {"t.txt:10:29: lowercase 'a' is the scroller's hold marker: write 'A'"}},
        {"character the intro font lacks",
         {{"credits.music", "credits.music = \"X{\""}},
         "",
         {"t.txt:18:19: character '{' (U+007B) is not in the intro font (space to Z, letters upper-cased)"}},
        {"non-ASCII in scroller words",
         {{"scroller.release", "scroller.release = \"\xC3\xA9T\xC3\x89 \""}},
         "",
         {"t.txt:12:21: character '\xC3\xA9' (U+00E9) is not in the intro font (space to Z, letters "
          "upper-cased)",
          "t.txt:12:23: character '\xC3\x89' (U+00C9) is not in the intro font (space to Z, letters "
          "upper-cased)"}},
        {"character without a code page 437 form",
         {{"tune4.title", "tune4.title = \"5 \xE2\x82\xAC\""}},
         "",
         {"t.txt:8:18: character '\xE2\x82\xAC' (U+20AC) has no code page 437 form"}},
        {"feature without a trailing space",
         {{"scroller.feature2", "scroller.feature2 = \"X -----\""}},
         "",
         {"t.txt:14:28: a feature line ends in a space (or \"----- \") so the next one stays apart"}},
        {"missing key", {{"tune3.composer", ""}}, "", {"t.txt: missing key 'tune3.composer'"}},
        {"unknown key", {}, "tune5.title = \"x\"\n", {"t.txt:21:1: unknown key 'tune5.title'"}},
        {"key set twice",
         {},
         "tune1.title = \"x\"\n",
         {"t.txt:21:1: key 'tune1.title' already set on line 2"}},
        {"unquoted text",
         {{"tune1.title", "tune1.title = Some Tune"}},
         "",
         {"t.txt:2:15: expected the text in double quotes"}},
        {"unclosed quote",
         {{"tune1.title", "tune1.title = \"Some Tune"}},
         "",
         {"t.txt:2:15: text has no closing double quote"}},
        {"words after the quote",
         {{"tune1.title", "tune1.title = \"A\" B"}},
         "",
         {"t.txt:2:19: unexpected characters after the closing quote"}},
        {"empty text", {{"tune1.title", "tune1.title = \"\""}}, "", {"t.txt:2:15: text is empty"}},
        {"no equals sign", {}, "just words\n", {"t.txt:21:1: expected key = \"text\""}},
    };
    for (const auto& c : cases) {
        pagec::WordsOut words;
        // A marker value: a failed parse must leave the caller's words as they were, even where
        // some keys were read well.
        words.welcome = "untouched";
        std::vector<Fault> faults;
        EXPECT_FALSE(pagec::parseTexts(SourceFile{"t.txt", textsFile(c.replace) + c.extra}, words, faults))
            << c.name;
        // Compares the full list, so an extra follow-on fault fails the case as much as a missing
        // one.
        EXPECT_EQ(formatted(faults), c.faults) << c.name;
        EXPECT_EQ(words.welcome, "untouched") << c.name;
    }
}

TEST(CompileIssue, EveryPageOnceAndOnlyOnce) {
    pagec::IssueOut issue;
    std::vector<Fault> faults;
    ASSERT_TRUE(
        pagec::compileIssue(twentyPages(), SourceFile{"t.txt", textsFile()}, menuSource(), issue, faults));
    // Pages are stored under their own number, from 1 to 20.
    EXPECT_EQ(issue.pages[20].file, "p20.txt");

    std::vector<SourceFile> missing = twentyPages();
    // Index 6 holds page 7.
    missing.erase(missing.begin() + 6);
    faults.clear();
    EXPECT_FALSE(pagec::compileIssue(missing, SourceFile{"t.txt", textsFile()}, menuSource(), issue, faults));
    // No source can be blamed for a page that is absent, so the message starts with the program's
    // name.
    EXPECT_EQ(formatted(faults), std::vector<std::string>{"pagec: no source file holds page 7"});

    std::vector<SourceFile> twice = twentyPages();
    // Added last, so the fault is laid on this file and p3.txt is named as the earlier holder of
    // the page.
    twice.push_back(SourceFile{"again.txt", "page 3\n|<END>\n"});
    faults.clear();
    EXPECT_FALSE(pagec::compileIssue(twice, SourceFile{"t.txt", textsFile()}, menuSource(), issue, faults));
    EXPECT_EQ(formatted(faults), std::vector<std::string>{"again.txt: page 3 is also defined in p3.txt"});
}

// The command line in a scratch folder of its own.
class PagecCommand : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process number keep tests that run at the same time out of each
        // other's folder.
        dir = fs::path(::testing::TempDir()) /
              ("pagec_" + std::string(info->name()) + "_" + std::to_string(getpid()));
        // Clears what an earlier run that ended early may have left under the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const SourceFile& p : twentyPages())
            write(p.name, p.text);
        write("texts.txt", textsFile());
        write("menu.txt", menuFile());
    }
    void TearDown() override { fs::remove_all(dir); }
    // Replaces an existing file. Binary mode keeps the bytes as given, and the stream closes at
    // the end of the statement, so the content is on disk before the command runs.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // A missing file reads as an empty string, so tests that care about the difference ask
    // fs::exists as well.
    std::string read(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the command in-process on the scratch files and returns its exit status; err is
    // overwritten with what that run printed.
    int run(std::string& err) {
        std::vector<std::string> args = {
            "--texts", (dir / "texts.txt").string(), "--menu",  (dir / "menu.txt").string(),
            "--out",   (dir / "out.cpp").string(),   "--facts", (dir / "facts.h").string()};
        // The twenty names are passed whether or not the files exist, which lets a test delete one
        // and see it reported.
        for (int n = 1; n <= 20; ++n)
            args.push_back((dir / ("p" + std::to_string(n) + ".txt")).string());
        std::ostringstream e;
        const int status = pagec::runPagec(args, e);
        err = e.str();
        return status;
    }
};

TEST_F(PagecCommand, WritesTheSourceWhenAllIsWell) {
    std::string err;
    EXPECT_EQ(run(err), 0);
    EXPECT_EQ(err, "");
    const std::string out = read("out.cpp");
    EXPECT_NE(out.find("const IssueData CompiledIssue"), std::string::npos);
    EXPECT_NE(read("facts.h").find("constexpr int IssuePageCount = 20;"), std::string::npos);
    // No partial file may stay beside the finished output.
    EXPECT_FALSE(fs::exists(dir / "out.cpp.partial"));
}

TEST_F(PagecCommand, WritesNothingWhenAnySourceHasAFault) {
    // Stands for the result of an earlier good run, which a failed run must leave untouched.
    write("out.cpp", "previous output");
    // Two faults in one page: the end marker is missing, and the euro sign has no code page 437
    // form. The bar is column 1 and the twelve characters after it end at 13, so the sign is at
    // 14.
    write("p5.txt", "page 5\n|fine\n|line with a \xE2\x82\xAC sign\n");
    // One fault per 'a' in the word: the opening quote is column 21, which puts them at 23, 25 and
    // 27.
    write("texts.txt", textsFile({{"scroller.magazine", "scroller.magazine = \"banana\""}}));
    std::string err;
    EXPECT_EQ(run(err), 1);
    EXPECT_EQ(read("out.cpp"), "previous output");
    EXPECT_FALSE(fs::exists(dir / "out.cpp.partial"));
    // The second output is held back too, although the faults concern other files.
    EXPECT_FALSE(fs::exists(dir / "facts.h"));

    const std::string p5 = (dir / "p5.txt").string();
    const std::string texts = (dir / "texts.txt").string();
    // The faults of the pages come before those of the texts, and by position within a file. A
    // fault in one source does not stop the others from being checked: 2 + 3 make the 5 in the
    // last line.
    EXPECT_EQ(err, p5 + ":3:1: no end marker: finish the page with a line |<END>\n" + p5 +
                       ":3:14: character '\xE2\x82\xAC' (U+20AC) has no code page 437 form\n" + texts +
                       ":11:23: lowercase 'a' is the scroller's hold marker: write 'A'\n" + texts +
                       ":11:25: lowercase 'a' is the scroller's hold marker: write 'A'\n" + texts +
                       ":11:27: lowercase 'a' is the scroller's hold marker: write 'A'\n"
                       "pagec: 5 faults; nothing written\n");

    // The second run starts without an earlier output, where a file opened too soon would show up
    // as an empty one.
    fs::remove(dir / "out.cpp");
    EXPECT_EQ(run(err), 1);
    EXPECT_FALSE(fs::exists(dir / "out.cpp")) << "no output at all, not even an empty file";
}

TEST_F(PagecCommand, UnreadableFilesAndBadArguments) {
    fs::remove(dir / "p9.txt");
    std::string err;
    EXPECT_EQ(run(err), 1);
    // The unreadable file is reported once; there is no second complaint that page 9 is missing.
    EXPECT_EQ(err, (dir / "p9.txt").string() +
                       ": cannot read: No such file or directory\npagec: 1 fault; nothing written\n");
    EXPECT_FALSE(fs::exists(dir / "out.cpp"));

    std::ostringstream e;
    // Status 2 marks a wrong command line, as against 1 for faults in the sources.
    EXPECT_EQ(pagec::runPagec({"--out", "x.cpp"}, e), 2);
    EXPECT_NE(e.str().find("usage"), std::string::npos);
}

// The committed issue, read back through the program's stores, is exactly what its sources say.
TEST(IssueRoundTrip, CommittedSourcesReachTheStores) {
    const fs::path root = fs::path(QUILL_SOURCE_DIR) / "assets" / "issue";
    // Keeps just the file name, so fault messages do not depend on where the source tree lies.
    auto load = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return SourceFile{p.filename().string(), s.str()};
    };
    std::vector<SourceFile> pages;
    // The folder may be listed in any order; that does no harm, as the page number comes from the
    // text of the file.
    for (const auto& entry : fs::directory_iterator(root / "pages"))
        if (entry.path().extension() == ".txt") pages.push_back(load(entry.path()));
    pagec::IssueOut issue;
    std::vector<Fault> faults;
    ASSERT_TRUE(pagec::compileIssue(pages, load(root / "texts.txt"), load(root / "menu.txt"), issue, faults))
        << ::testing::PrintToString(formatted(faults));

    // Must run before the reads below, which take their lines from the stores that it fills.
    fillIssuePages();
    for (int n = 1; n <= 20; ++n) {
        const auto& lines = issue.pages[n].lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int line = static_cast<int>(i);
            // The accessors take the line first and the page second; swapped arguments would still
            // compile.
            EXPECT_EQ(pageText(line, n), lines[i].text) << "page " << n << " line " << line;
            EXPECT_EQ(pageColourMap(line, n), lines[i].colourMap) << "page " << n << " line " << line;
            EXPECT_EQ(pageStyleMap(line, n), lines[i].styleMap) << "page " << n << " line " << line;
            EXPECT_EQ(pageRuleFlag(line, n), lines[i].ruleFlag) << "page " << n << " line " << line;
        }
        // The compiled lines end with the marker, so their count is the index of the first line
        // after it.
        EXPECT_EQ(pageText(static_cast<int>(lines.size()), n), "") << "nothing after the marker, page " << n;
    }
    const pagec::WordsOut& w = issue.words;
    // The words built into the program, set against the ones just compiled; output that was not
    // regenerated after an edit to texts.txt fails here.
    const IssueWords& c = CompiledIssue.words;
    // Starts at 1 because the tune and feature arrays are used by number and entry 0 belongs to no
    // key.
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(c.tuneTitles[k], w.tuneTitles[k]);
        EXPECT_EQ(c.tuneComposers[k], w.tuneComposers[k]);
    }
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(c.features[k], w.features[k]);
    EXPECT_EQ(c.welcome, w.welcome);
    EXPECT_EQ(c.magazine, w.magazine);
    EXPECT_EQ(c.release, w.release);
    EXPECT_EQ(c.composer, w.composer);
    EXPECT_EQ(c.programmer, w.programmer);
    EXPECT_EQ(c.sidAuthor, w.sidAuthor);
}

} // namespace
