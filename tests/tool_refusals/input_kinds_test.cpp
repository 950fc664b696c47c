// Every input of every tool, run as the program an editor runs: a pipe, an endless device and a file
// past the 64 MiB limit are refused at once; a text source with a byte-order mark gives the same
// output as without; malformed UTF-8 is named by line and column in a message that is itself valid
// UTF-8. Then output sets under a real failed rename and a real kill, injected by strace.
#include "tool_io.h"
#include "tool_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace tool_runner; // readFile, writeFile, quote, Result, ScratchTest

// Runs one table of tool inputs through a shared cycle: clear the folders, put something at the
// input path, run the tool, then judge exit status, stderr and what the output folder holds. The
// clearing has to come before the input is placed, because it deletes that path too. Tests that
// need a valid source skip the table rows without one. The second fixture works on six chart pages
// instead: it seeds old text, makes strace disturb a chosen rename, and checks that the pages are
// all old after a failure, or all new once a later run has followed a kill.
const fs::path Source = QUILL_SOURCE_DIR;

// Every page source but one, as command-line words.
std::string pagesExcept(const std::string& prefix) {
    std::string words;
    // rfind with position 0 matches at the start of the name only, so "11-" drops 11-editorial.txt
    // while a prefix that begins no page name, as the callers intend with "none", keeps them all.
    // Each word brings its own leading space, so the result can be appended straight to a command.
    for (const auto& entry : fs::directory_iterator(Source / "assets/issue/pages"))
        if (entry.path().extension() == ".txt" && entry.path().filename().string().rfind(prefix, 0) != 0)
            words += " " + quote(entry.path());
    return words;
}

// One input of one tool: where the test puts it (a name under the scratch folder), a good file
// for it (text sources only), and the command line reading it and writing under an output folder.
struct Slot {
    const char* what;
    // May hold a subfolder, as in "notes/03-group-of-the-month.txt", for tools that are given a
    // folder rather than a file.
    const char* name;
    // An empty path marks an input with no good text file; the byte-order mark and UTF-8 tests
    // skip such a slot.
    fs::path good;
    // Only builds the command line and runs nothing. A tool that needs no work folder, or prints
    // instead of writing, ignores the arguments it has no use for.
    std::function<std::string(const fs::path& in, const fs::path& out, const fs::path& work)> command;
};

// The lambdas outlive this function, so those using tass, sid or issue capture by value; a
// reference would dangle once the vector is returned.
std::vector<Slot> slots() {
    const std::string tass = TASS_PATH;
    const fs::path sid = Source / "assets/music/sid", issue = Source / "assets/issue";
    return {
        {"songc source", "in.song", Source / "assets/music/tune1.song",
         [](auto in, auto out, auto) {
             return std::string(SONGC_PATH) + " " + quote(in) + " " + quote(out / "t.xm");
         }},
        {"sidc source", "in.sng", sid / "tune01.sng",
         [=](auto in, auto out, auto work) {
             return std::string(SIDC_PATH) + " --tass " + quote(tass) + " --driver " +
                    quote(sid / "driver.asm") + " --work " + quote(work) + " " + quote(in) + " " +
                    quote(out / "tune01.sid");
         }},
        {"sidc driver", "driver.asm", sid / "driver.asm",
         [=](auto in, auto out, auto work) {
             // Here the driver is the file under test and the tune is the good one from the source
             // tree, so a refusal has to name the driver.
             return std::string(SIDC_PATH) + " --tass " + quote(tass) + " --driver " + quote(in) +
                    " --work " + quote(work) + " " + quote(sid / "tune01.sng") + " " +
                    quote(out / "tune01.sid");
         }},
        {"sidc --lengths source",
         "in.sng",
         {},
         [](auto in, auto, auto) { return std::string(SIDC_PATH) + " --lengths " + quote(in); }},
        {"psid program",
         "in.prg",
         {},
         [](auto in, auto out, auto) {
             return std::string(PSID_PATH) + " --init 0x1000 --play 0x1003 " + quote(in) + " " +
                    quote(out / "t.sid");
         }},
        {"glyphgen source", "glyphs.txt", Source / "assets/font/glyphs.txt",
         [](auto in, auto out, auto) {
             return std::string(GLYPHGEN_PATH) + " build " + quote(in) + " " + quote(out);
         }},
        {"glyphgen font",
         "thin.psf",
         {},
         [](auto in, auto out, auto) {
             // The same file is given as both fonts, so the expected path in the message is the
             // same whichever of the two is read first.
             return std::string(GLYPHGEN_PATH) + " import " + quote(in) + " " + quote(in) + " " +
                    quote(out / "g.txt");
         }},
        {"introfont source", "intro_font.txt", Source / "assets/intro/intro_font.txt",
         [](auto in, auto out, auto) {
             return std::string(INTROFONT_PATH) + " " + quote(in) + " " + quote(out);
         }},
        {"pagec page", "11-editorial.txt", issue / "pages/11-editorial.txt",
         [=](auto in, auto out, auto) {
             // The page under test takes the place of the one left out by "11-", which keeps the
             // set of pages complete and without a duplicate.
             return std::string(PAGEC_PATH) + " --texts " + quote(issue / "texts.txt") + " --menu " +
                    quote(issue / "menu.txt") + " --out " + quote(out / "issue_data.cpp") + " --facts " +
                    quote(out / "issue_facts.h") + pagesExcept("11-") + " " + quote(in);
         }},
        {"pagec texts", "texts.txt", issue / "texts.txt",
         [=](auto in, auto out, auto) {
             return std::string(PAGEC_PATH) + " --texts " + quote(in) + " --menu " +
                    quote(issue / "menu.txt") + " --out " + quote(out / "issue_data.cpp") + " --facts " +
                    quote(out / "issue_facts.h") + pagesExcept("none");
         }},
        {"pagec menu", "menu.txt", issue / "menu.txt",
         [=](auto in, auto out, auto) {
             return std::string(PAGEC_PATH) + " --texts " + quote(issue / "texts.txt") + " --menu " +
                    quote(in) + " --out " + quote(out / "issue_data.cpp") + " --facts " +
                    quote(out / "issue_facts.h") + pagesExcept("none");
         }},
        {"chartgen releases", "releases.csv", issue / "releases.csv",
         [=](auto in, auto out, auto) {
             return std::string(CHARTGEN_PATH) + " --releases " + quote(in) + " --notes " +
                    quote(issue / "chartnotes") + " --out " + quote(out);
         }},
        {"chartgen notes", "notes/03-group-of-the-month.txt", issue / "chartnotes/03-group-of-the-month.txt",
         [=](auto in, auto out, auto) {
             // The tool takes a folder of notes, so it gets the input's parent. That folder holds
             // just the one file the test put there, and the message must still name the file
             // itself.
             return std::string(CHARTGEN_PATH) + " --releases " + quote(issue / "releases.csv") +
                    " --notes " + quote(in.parent_path()) + " --out " + quote(out);
         }},
        {"skingen font",
         "fonts/DejaVuSans-Bold.ttf",
         {},
         [](auto in, auto out, auto) {
             return std::string(SKINGEN_PATH) + " " + quote(in.parent_path()) + " " + quote(out);
         }},
        {"songstat module",
         "in.xm",
         {},
         [](auto in, auto, auto) { return std::string(SONGSTAT_PATH) + " " + quote(in); }},
        {"sidstat tune",
         "in.sid",
         {},
         [](auto in, auto, auto) { return std::string(SIDSTAT_PATH) + " " + quote(in); }},
    };
}

class InputKinds : public ScratchTest {
  protected:
    fs::path out() const { return dir / "out"; }
    fs::path work() const { return dir / "work"; }
    // The path is the same for each round of a slot, which is why clear() has to run between
    // rounds.
    fs::path input(const Slot& s) const { return dir / s.name; }

    // A fresh output folder and an input slot with nothing in it yet.
    void clear(const Slot& s) {
        fs::remove_all(out());
        fs::remove_all(work());
        // remove_all accepts a missing path and does not follow a symlink, so after the device
        // round the link goes and /dev/zero stays.
        fs::remove_all(input(s));
        fs::create_directories(out());
        // Creates "notes" or "fonts" for the slots whose name has a subfolder; for the others the
        // parent is the scratch folder, which is no error when it exists.
        fs::create_directories(input(s).parent_path());
    }
    // timeout exits with 124 when it has to stop the command, which lets a test tell a hang from
    // an ordinary refusal.
    Result runSlot(const Slot& s) {
        // A tool that waited on a pipe would be stopped here rather than hang the suite.
        return run("timeout 60 " + s.command(input(s), out(), work()));
    }
    // Maps each path relative to out() to its bytes, so comparing two maps compares both the names
    // and the contents of two runs. A tool that only prints gives an empty map.
    std::map<std::string, std::string> outputs() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(out()))
            if (e.is_regular_file()) files[fs::relative(e.path(), out()).string()] = readFile(e.path());
        return files;
    }
};

TEST_F(InputKinds, PipeDeviceAndOversizedFileRefusedAtOnce) {
    struct Kind {
        const char* what;
        const char* why;
        // Returns void because the ASSERT macros inside the lambdas need a void function.
        std::function<void(const fs::path&)> make;
    };
    const Kind kinds[] = {
        {"a FIFO", "cannot read: a pipe, not a file",
         [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"/dev/zero", "cannot read: a device, not a file",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a 65 MiB file", "cannot read: larger than 64 MiB",
         [](const fs::path& p) {
             std::FILE* f = std::fopen(p.c_str(), "wb");
             ASSERT_NE(f, nullptr);
             // Sets the length without writing data, so the file is sparse and quick to make: 65
             // << 20 is 68157440 bytes against a limit of 64 << 20, or 67108864.
             ASSERT_EQ(::ftruncate(fileno(f), off_t{65} << 20), 0);
             std::fclose(f);
         }},
    };
    // Sixteen slots by three kinds make 48 runs, each starting from cleared folders.
    for (const Slot& s : slots())
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(s.what) + " is " + k.what);
            clear(s);
            k.make(input(s));
            const Result r = runSlot(s);
            EXPECT_FALSE(r.signalled) << r.err;
            EXPECT_NE(r.status, 0) << r.err;
            // 124 is non-zero as well, so without this line a tool stopped by timeout would pass
            // the status check above.
            EXPECT_NE(r.status, 124) << "the tool waited on its input";
            EXPECT_THAT(r.err, HasSubstr(input(s).string() + ": " + k.why));
            EXPECT_TRUE(outputs().empty()) << "written from a refused input";
        }
}

TEST_F(InputKinds, ByteOrderMarkGivesTheSameOutputs) {
    for (const Slot& s : slots()) {
        if (s.good.empty()) continue;
        SCOPED_TRACE(s.what);
        clear(s);
        const std::string text = readFile(s.good);
        writeFile(input(s), text);
        const Result plain = runSlot(s);
        // Fatal, since output from a failed plain run would be no measure for the marked one.
        ASSERT_EQ(plain.status, 0) << plain.err;
        const auto expected = outputs();
        // Two empty sets would compare equal and prove nothing.
        ASSERT_FALSE(expected.empty());
        // Without this the files of the plain run would still be there, and a marked run that
        // wrote nothing would seem to match.
        clear(s);
        writeFile(input(s), "\xEF\xBB\xBF" + text);
        const Result marked = runSlot(s);
        EXPECT_EQ(marked.status, 0) << marked.err;
        EXPECT_EQ(outputs(), expected) << "a byte-order mark changed the output";
    }
}

TEST_F(InputKinds, MalformedUtf8NamedByLineAndColumn) {
    for (const Slot& s : slots()) {
        if (s.good.empty()) continue;
        SCOPED_TRACE(s.what);
        clear(s);
        // Two bytes that never start UTF-8, after the first character of the third line.
        std::string text = readFile(s.good);
        size_t at = text.find('\n', text.find('\n') + 1) + 1;
        int column = 1;
        // Steps over one byte only if it is a whole ASCII character: a line starting with "d" gets
        // the bad bytes at column 2. An empty line, or one starting with a multi-byte character,
        // gets them at column 1, because one step would split that character and move the fault.
        if (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80 && text[at] != '\n')
            ++at, column = 2;
        text.insert(at, "\xFF\xFE");
        writeFile(input(s), text);
        const Result r = runSlot(s);
        EXPECT_FALSE(r.signalled) << r.err;
        EXPECT_NE(r.status, 0) << r.err;
        EXPECT_THAT(r.err,
                    HasSubstr(input(s).string() + ":3: malformed UTF-8 at column " + std::to_string(column)));
        int line = 0, col = 0;
        // A message that quoted the source line raw would carry the two bad bytes along. The line
        // and col results are not looked at.
        EXPECT_FALSE(toolio::findMalformedUtf8(r.err, line, col)) << "the message itself is not UTF-8";
        EXPECT_TRUE(outputs().empty());
    }
}

// ---- output sets under strace ---------------------------------------------------------------------

class ChartSetUnderStrace : public ScratchTest {
  protected:
    // The base class goes first because out is built from dir. The skip returns from SetUp and the
    // test body does not run.
    void SetUp() override {
        ScratchTest::SetUp();
        out = dir / "pages";
        if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0)
            GTEST_SKIP()
                << "strace cannot trace here (tools/install-deps.sh installs it; ptrace may be barred)";
        fs::create_directories(out);
        // The set chartgen writes, replacing six old pages.
        for (const char* name : Pages)
            writeFile(out / name, std::string("old ") + name);
    }
    std::string chartgen() const {
        const fs::path issue = Source / "assets/issue";
        return std::string(CHARTGEN_PATH) + " --releases " + quote(issue / "releases.csv") + " --notes " +
               quote(issue / "chartnotes") + " --out " + quote(out);
    }
    // strace injecting `what` at the nth rename of the run. LeakSanitizer cannot stop a traced
    // process's threads, so a sanitizer build looks for leaks in the other runs only.
    Result runInjected(const std::string& what, int nth) {
        // The trace goes to /dev/null so that stderr holds the tool's own messages. All three
        // calls are listed because the C library may use any of them for a rename. With
        // "error=EIO" and 3 the option ends in "error=EIO:when=3", which touches that one call and
        // lets later ones through, including those that undo the set.
        return run("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 strace -o /dev/null -e "
                   "trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:" +
                   what + ":when=" + std::to_string(nth) + " " + chartgen());
    }
    void expectOld() {
        for (const char* name : Pages)
            EXPECT_EQ(readFile(out / name), std::string("old ") + name) << name;
    }
    // Compares with the pages in the source tree, so those must be exactly what chartgen makes
    // from the current releases and notes.
    void expectCommitted() {
        for (const char* name : Pages)
            EXPECT_EQ(readFile(out / name), readFile(Source / "assets/issue/pages" / name)) << name;
    }
    void expectOnlyPages() {
        size_t files = 0;
        for (const auto& e : fs::directory_iterator(out)) {
            ++files;
            // The first dot from position 3 on must be the one of ".txt". "01-monthly-chart.txt"
            // has 20 characters and its dot at 16, which is 20 - 4; with ".partial" added the dot
            // is still at 16 but the size less 4 is 24, so it is reported.
            EXPECT_EQ(e.path().filename().string().find('.', 3), e.path().filename().string().size() - 4)
                << "left behind: " << e.path();
        }
        EXPECT_EQ(files, 6u);
    }

    // The first entry matters: the message about a finished set begins with its path.
    static constexpr const char* Pages[6] = {"01-monthly-chart.txt",     "03-group-of-the-month.txt",
                                             "04-release-stats.txt",     "05-yearly-stats.txt",
                                             "07-group-of-the-year.txt", "08-alltime-stats.txt"};
    fs::path out;
};

TEST_F(ChartSetUnderStrace, FailedRenameAnywhereLeavesEveryPageAsItWas) {
    // Six old pages aside and six new in place: twelve renames, any of which may fail.
    for (int nth = 1; nth <= 12; ++nth) {
        SCOPED_TRACE("rename " + std::to_string(nth) + " fails");
        // The failed call changes nothing on disk. At nth 12 eleven renames have already taken
        // effect, so the tool has to take them back to pass the checks below.
        const Result r = runInjected("error=EIO", nth);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_THAT(r.err, HasSubstr(": cannot write: Input/output error"));
        // The pages are not seeded again between rounds; this check also assures the next round of
        // its starting state.
        expectOld();
        expectOnlyPages();
    }
}

TEST_F(ChartSetUnderStrace, KilledAtARenameTheNextRunFinishesTheSet) {
    // The first rename, one in between and the last. Even at 1 the next run must report finishing
    // the set, so what it needs for that has to be on disk before any rename.
    for (int nth : {1, 4, 12}) {
        SCOPED_TRACE("killed at rename " + std::to_string(nth));
        // The round before ended with the new pages in place, so the old ones have to be written
        // again.
        for (const char* name : Pages)
            writeFile(out / name, std::string("old ") + name);
        const Result killed = runInjected("signal=SIGKILL", nth);
        EXPECT_NE(killed.status, 0);
        // SIGKILL gives the tool no chance to tidy up, so this run, without strace, has to do it
        // from what lies in the folder.
        const Result next = run(chartgen());
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_THAT(next.err, HasSubstr((out / Pages[0]).string() +
                                        ": finished the set of 6 files an interrupted run left"));
        expectCommitted();
        expectOnlyPages();
    }
}

} // namespace
