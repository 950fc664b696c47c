// Bad input to each editor tool, run as the program an editor runs: every refusal exits non-zero,
// names the file (and the line, where there is one) and leaves no output file, not even a partial
// one; a set of outputs appears together or not at all.
#include "tool_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace tool_runner; // readFile, writeFile, quote, Result, ScratchTest

// Gives each tool small faulty sources, folders in place of files and output names that are
// already taken, then checks the exit status, the place named in stderr and what is left on disk.
// Each test writes its input under the scratch folder, runs the tool, and hands the result to one
// shared check for the message and another for leftover files. The leftover check works from a
// list of permitted paths, so a test has to list everything it created itself and remove any work
// folder first. Expected line numbers are counted from fixed heads put before each faulty line.
const fs::path Source = QUILL_SOURCE_DIR;

class ToolRefusals : public ScratchTest {
  protected:
    // No file under dir but the inputs the case wrote (and the captured stderr).
    void expectNothingWritten(const std::vector<fs::path>& inputs) {
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.path().filename() == ErrFile) continue;
            // An entry passes if it is a listed path or a folder above one: with out/glyphs.pal
            // listed, out passes too. It does not work downwards, so listing out alone still
            // reports a file inside it. The added "/" keeps a folder "ou" from passing as a parent
            // of "out".
            bool input = false;
            for (const fs::path& in : inputs)
                input = input || entry.path() == in || in.string().rfind(entry.path().string() + "/", 0) == 0;
            EXPECT_TRUE(input) << "left behind: " << entry.path();
        }
    }
};

// One faulty source for a tool, with the place its message has to name.
struct TextCase {
    const char* what;
    std::string text;
    int line; // 0: a whole-file fault, the message names the file alone
};

// Every case: a non-zero exit without a signal, "FILE:LINE:" (pagec adds the column) or "FILE: ".
void expectRefusal(const char* what, const Result& r, const std::string& file, int line) {
    SCOPED_TRACE(what);
    // A crash also ends without success, so it is ruled out separately; a refusal is an exit the
    // tool chose.
    EXPECT_FALSE(r.signalled) << r.err;
    EXPECT_NE(r.status, 0) << r.err;
    // The closing colon makes the number exact: ":5:" is not found in ":52:".
    if (line > 0)
        EXPECT_THAT(r.err, HasSubstr(file + ":" + std::to_string(line) + ":"));
    else
        EXPECT_THAT(r.err, HasSubstr(file + ": "));
    // Guards against a message that repeats its input, such as the 5000-letter glyph name or the
    // 200000 nested groups used below.
    EXPECT_LT(r.err.size(), 2000u) << "the message should be short";
}

const std::string SongHead = "title \"t\"\nchannels 2\nrows 8\ninst 1 \"sq\" lead rate=8000 wave=square\n";
const std::string SongTail = "phrase p: c4@1:2 d4\npattern A:\n  1: p\norder A\n";

TEST_F(ToolRefusals, SongCompiler) {
    std::string manyNotes = "phrase long:";
    for (int i = 0; i < 6000; ++i)
        manyNotes += " c4@1:99";
    const TextCase cases[] = {
        {"channels lowered after a pattern", SongHead + SongTail + "channels 1\n", 9},
        {"channels raised after a pattern", SongHead + SongTail + "channels 4\n", 9},
        {"loop of a fraction of a frame", SongHead + "inst 2 \"p\" pad voices=4 loop=0.00001\n" + SongTail,
         5},
        {"infinite length", SongHead + "inst 2 \"k\" kick len=inf\n" + SongTail, 5},
        {"fadeout past its range", SongHead + "inst 2 \"k\" kick fadeout=1e10\n" + SongTail, 5},
        {"volume not a number", SongHead + "inst 2 \"k\" kick vol=nan\n" + SongTail, 5},
        {"negative length", SongHead + "inst 2 \"k\" kick len=-1\n" + SongTail, 5},
        {"negative rate", SongHead + "inst 2 \"k\" kick rate=-5\n" + SongTail, 5},
        {"length not a number", SongHead + "inst 2 \"k\" kick len=nan\n" + SongTail, 5},
        {"a kick of a day", SongHead + "inst 2 \"k\" kick len=100000\n" + SongTail, 5},
        {"6000 long notes in one phrase", SongHead + manyNotes + "\n" + SongTail, 5},
        {"copy volume not a number", SongHead + "inst 2 \"c\" copy of=1 vol=loud\n" + SongTail, 5},
        {"copy panning past its range", SongHead + "inst 2 \"c\" copy of=1 pan=300\n" + SongTail, 5},
        {"instrument name longer than 22",
         SongHead + "inst 2 \"" + std::string(23, 'n') + "\" kick\n" + SongTail, 5},
        {"title longer than 20", "title \"" + std::string(21, 't') + "\"\n" + SongTail, 1},
        {"chord voice above b7",
         SongHead + "chords c center=b6 seq=16: C@1:8\npattern A:\n  1: c.seq\norder A\n", 6},
        {"vibrato type above 3", SongHead + "inst 2 \"v\" lead vib=4,0,0,0\n" + SongTail, 5},
        {"unknown instrument key", SongHead + "inst 2 \"k\" kick lenght=1\n" + SongTail, 5},
        {"undefined instrument played", SongHead + "phrase p: c4@9\npattern A:\n  1: p\norder A\n", 6},
        {"empty source", "", 1},
    };
    for (const TextCase& c : cases) {
        // Both names are reused, so each case overwrites the source before it, and an output left
        // by one case would be reported at once.
        const fs::path in = dir / "bad.song", out = dir / "bad.xm";
        writeFile(in, c.text);
        const Result r = run(std::string(SONGC_PATH) + " " + quote(in.string()) + " " + quote(out.string()));
        expectRefusal(c.what, r, in.string(), c.line);
        expectNothingWritten({in});
    }
    // A folder given as the source.
    fs::create_directories(dir / "folder.song");
    const Result r = run(std::string(SONGC_PATH) + " " + quote((dir / "folder.song").string()) + " " +
                         quote((dir / "out.xm").string()));
    expectRefusal("a folder as the source", r, (dir / "folder.song").string(), 0);
    EXPECT_THAT(r.err, HasSubstr("cannot read"));
    // The last bad.song is still there from the loop, so it has to be listed.
    expectNothingWritten({dir / "bad.song", dir / "folder.song"});
}

// Opens depth groups around one note and closes each with the repeat: depth 2 and "*3" give "[ [
// C-4 ]*3 ]*3 ", which stands for 9 notes.
std::string nestedGroups(int depth, const std::string& repeat) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "[ ";
    s += "C-4 ";
    for (int i = 0; i < depth; ++i)
        s += "]" + repeat + " ";
    return s;
}

TEST_F(ToolRefusals, SidCompiler) {
    const std::string head = "title \"t\"\ninstrument lead ad=09 sr=a0 wave 41\n";
    const std::string song = "song \"s\" speed=6 v1 p v2 p v3 p\n";
    const TextCase cases[] = {
        {"five groups of 64 nested", head + "pattern p @lead " + nestedGroups(5, "*64") + "\n" + song, 3},
        {"200000 nested groups", head + "pattern p @lead " + nestedGroups(200000, "") + "\n" + song, 3},
        {"groups nested 9 deep", head + "pattern p @lead " + nestedGroups(9, "*2") + "\n" + song, 3},
        {"huge repeat", head + "pattern p @lead [ C-4 ]*99999999999\n" + song, 3},
        {"length zero", head + "pattern p @lead C-4:0\n" + song, 3},
        {"voices out of step",
         head + "pattern p @lead C-4:4\npattern q @lead C-4:2\n" + "song \"s\" speed=6 v1 p v2 q v3 p\n", 5},
        {"no song", head, 0},
    };
    const std::string driver = (Source / "assets/music/sid/driver.asm").string();
    for (const TextCase& c : cases) {
        const fs::path in = dir / "bad.sng", out = dir / "bad.sid", work = dir / "work";
        writeFile(in, c.text);
        const Result r =
            run(std::string(SIDC_PATH) + " --tass " + quote(TASS_PATH) + " --driver " + quote(driver) +
                " --work " + quote(work.string()) + " " + quote(in.string()) + " " + quote(out.string()));
        expectRefusal(c.what, r, in.string(), c.line);
        // Looks for the output and its ".partial" by name, so a failure here says which case left
        // them.
        EXPECT_FALSE(fs::exists(out)) << c.what;
        EXPECT_FALSE(fs::exists(out.string() + ".partial")) << c.what;
        // The tool may have made its work folder before refusing; it is no output, and the check
        // below would report it.
        fs::remove_all(work);
        expectNothingWritten({in});
    }
    // The work folder below a file, and a folder as the source.
    const fs::path good = dir / "good.sng", blocker = dir / "blocker";
    // A valid source, so that the work folder is the one thing wrong with the run.
    writeFile(good, head + "pattern p @lead C-4:4\n" + song);
    // No folder can be created below a regular file, whatever the permissions.
    writeFile(blocker, "a file");
    Result r = run(std::string(SIDC_PATH) + " --tass " + quote(TASS_PATH) + " --driver " + quote(driver) +
                   " --work " + quote((blocker / "work").string()) + " " + quote(good.string()) + " " +
                   quote((dir / "good.sid").string()));
    // The message must name the work folder, not the source that was read without trouble.
    expectRefusal("work folder below a file", r, (blocker / "work").string(), 0);
    fs::create_directories(dir / "folder.sng");
    // Reads the source by the --lengths way, which needs no driver, assembler or output name.
    r = run(std::string(SIDC_PATH) + " --lengths " + quote((dir / "folder.sng").string()));
    expectRefusal("a folder as the source", r, (dir / "folder.sng").string(), 0);
    EXPECT_THAT(r.err, HasSubstr("cannot read"));
    // good.sid is not listed, so a file from the run with the blocked work folder would show up
    // here.
    expectNothingWritten({dir / "bad.sng", good, blocker, dir / "folder.sng"});
}

TEST_F(ToolRefusals, PsidBuilder) {
    fs::create_directories(dir / "folder.prg");
    const fs::path out = dir / "out.sid";
    // Both addresses are given and well formed, which leaves the folder as the only cause for
    // refusal.
    const Result r = run(std::string(PSID_PATH) + " --init 0x1000 --play 0x1003 " +
                         quote((dir / "folder.prg").string()) + " " + quote(out.string()));
    expectRefusal("a folder as the program", r, (dir / "folder.prg").string(), 0);
    EXPECT_THAT(r.err, HasSubstr("cannot read"));
    expectNothingWritten({dir / "folder.prg"});
}

// A version 2 screen font header: width, height, glyph count, bytes per glyph.
std::string screenFontHeader(uint32_t width, uint32_t height, uint32_t count, uint32_t charSize) {
    // Eight fields of four bytes make the 32 that the third one states. Height goes before width
    // here, the reverse of the parameters.
    const uint32_t fields[8] = {0x864AB572u, 0, 32, 1, count, charSize, height, width};
    std::string s;
    for (uint32_t f : fields)
        for (int b = 0; b < 4; ++b)
            s.push_back(static_cast<char>((f >> (8 * b)) & 0xFF));
    return s;
}

TEST_F(ToolRefusals, GlyphGenerator) {
    const std::string good = readFile(Source / "assets/font/glyphs.txt");
    // The second case has five dots where the other half of the row has eight. The glyph cut short
    // is reported at its last line, since nothing follows to point at. The missing glyph has no
    // line at all, so the file alone is named.
    const TextCase cases[] = {
        {"header not a glyph code", "=ZZ\n", 1},
        {"row of the wrong width", "=41 A\n" + std::string("..#.. ........\n"), 2},
        {"glyph cut short", "=41 A\n........ ........\n", 2},
        {"a thin glyph missing", "# nothing\n", 0},
    };
    const fs::path outDir = dir / "out";
    for (const TextCase& c : cases) {
        const fs::path in = dir / "glyphs.txt";
        writeFile(in, c.text);
        // Made by the test and therefore listed below, but a file inside it would still be
        // reported.
        fs::create_directories(outDir);
        const Result r =
            run(std::string(GLYPHGEN_PATH) + " build " + quote(in.string()) + " " + quote(outDir.string()));
        expectRefusal(c.what, r, in.string(), c.line);
        expectNothingWritten({in, outDir});
    }
    // One of the three outputs cannot be written (a folder holds its name): none of them appears.
    const fs::path in = dir / "glyphs.txt";
    writeFile(in, good);
    // A folder cannot be replaced by a file of the same name, so this output fails even for a user
    // with full rights, where a permission bit might not stop the write.
    fs::create_directories(outDir / "glyphs.pal");
    Result r =
        run(std::string(GLYPHGEN_PATH) + " build " + quote(in.string()) + " " + quote(outDir.string()));
    // The shared refusal check is not used because the message names an output here, and the
    // source is good.
    EXPECT_NE(r.status, 0);
    EXPECT_THAT(r.err, HasSubstr((outDir / "glyphs.pal").string() + ": cannot write"));
    // Catches the other outputs too, if they were put in place before the palette failed.
    expectNothingWritten({in, outDir, outDir / "glyphs.pal"});
    // A font header claiming four thousand million glyphs, and a folder given as a font.
    const fs::path font = dir / "huge.psf", out = dir / "imported.txt";
    // The count fits in 32 bits, whose largest value is 4294967295. With 0 bytes per glyph the
    // product of count and size is 0, so comparing that product with the 64 bytes of data would
    // not show the header to be wrong; the fields have to be checked themselves.
    writeFile(font, screenFontHeader(8, 14, 4000000000u, 0) + std::string(64, '\0'));
    r = run(std::string(GLYPHGEN_PATH) + " import " + quote(font.string()) + " " + quote(font.string()) +
            " " + quote(out.string()));
    expectRefusal("a header claiming 4x10^9 glyphs", r, font.string(), 0);
    fs::create_directories(dir / "folder.psf");
    // The folder comes first and the huge font second, and the message has to name the folder.
    r = run(std::string(GLYPHGEN_PATH) + " import " + quote((dir / "folder.psf").string()) + " " +
            quote(font.string()) + " " + quote(out.string()));
    expectRefusal("a folder as a font", r, (dir / "folder.psf").string(), 0);
    EXPECT_THAT(r.err, HasSubstr("cannot read"));
    // Takes away the folder the test put there, so that out must now be empty; imported.txt is
    // covered by the same check.
    fs::remove_all(outDir / "glyphs.pal");
    expectNothingWritten({in, outDir, font, dir / "folder.psf"});
}

TEST_F(ToolRefusals, IntroFontGenerator) {
    // The name of 5000 letters also tests the 2000-byte bound on the message. The last case is
    // well formed line by line and fails only as a whole, because other glyphs are absent, so it
    // names no line.
    const TextCase cases[] = {
        {"glyph without a slot", "glyph " + std::string(5000, 'x') + "\n", 1},
        {"row outside a glyph", "#.#\n", 1},
        {"foreign character in a row", "glyph A\n#.x\n", 2},
        {"a glyph not drawn", "glyph A\n###\n", 0},
    };
    const fs::path outDir = dir / "out";
    for (const TextCase& c : cases) {
        const fs::path in = dir / "intro_font.txt";
        writeFile(in, c.text);
        fs::create_directories(outDir);
        const Result r =
            run(std::string(INTROFONT_PATH) + " " + quote(in.string()) + " " + quote(outDir.string()));
        expectRefusal(c.what, r, in.string(), c.line);
        expectNothingWritten({in, outDir});
    }
    // The good source, but the palette's name is taken by a folder: no file of the set appears.
    const fs::path in = dir / "intro_font.txt";
    // The real source passes every check on its content, which brings the run as far as writing
    // its outputs.
    writeFile(in, readFile(Source / "assets/intro/intro_font.txt"));
    fs::create_directories(outDir / "intro_font.pal");
    Result r = run(std::string(INTROFONT_PATH) + " " + quote(in.string()) + " " + quote(outDir.string()));
    EXPECT_NE(r.status, 0);
    EXPECT_THAT(r.err, HasSubstr((outDir / "intro_font.pal").string() + ": cannot write"));
    expectNothingWritten({in, outDir, outDir / "intro_font.pal"});
    fs::create_directories(dir / "folder.txt");
    // The palette's name is still taken by a folder, so a message naming the source shows that the
    // input is read before the outputs are tried.
    r = run(std::string(INTROFONT_PATH) + " " + quote((dir / "folder.txt").string()) + " " +
            quote(outDir.string()));
    expectRefusal("a folder as the source", r, (dir / "folder.txt").string(), 0);
    EXPECT_THAT(r.err, HasSubstr("cannot read"));
}

TEST_F(ToolRefusals, PageCompiler) {
    // The remaining pages of the issue, without page 11: each run adds its own file for that page,
    // so the set is complete and the fault lies in that file.
    std::string pages;
    for (const auto& entry : fs::directory_iterator(Source / "assets/issue/pages"))
        if (entry.path().extension() == ".txt" && entry.path().filename().string().rfind("11-", 0) != 0)
            pages += " " + quote(entry.path().string());
    const fs::path texts = Source / "assets/issue/texts.txt", out = dir / "issue_data.cpp";
    // Carries --facts as well as --menu, so each run has two outputs, both under the scratch
    // folder where the leftover check sees them.
    const std::string menu = " --menu " + quote((Source / "assets/issue/menu.txt").string()) + " --facts " +
                             quote((dir / "issue_facts.h").string());
    const TextCase cases[] = {
        {"no end marker", "page 11\n|  text\n", 2},
        {"page number out of range", "page 100\n|<END>\n", 1},
        {"line longer than 80", "page 11\n|" + std::string(81, 'x') + "\n|<END>\n", 2},
    };
    for (const TextCase& c : cases) {
        const fs::path in = dir / "11-bad.txt";
        writeFile(in, c.text);
        const Result r = run(std::string(PAGEC_PATH) + " --texts " + quote(texts.string()) + menu +
                             " --out " + quote(out.string()) + pages + " " + quote(in.string()));
        expectRefusal(c.what, r, in.string(), c.line);
        expectNothingWritten({in});
    }
    // A folder given as a page or as the texts file is not an empty file: it cannot be read.
    fs::create_directories(dir / "11-folder.txt");
    Result r = run(std::string(PAGEC_PATH) + " --texts " + quote(texts.string()) + menu + " --out " +
                   quote(out.string()) + pages + " " + quote((dir / "11-folder.txt").string()));
    expectRefusal("a folder as a page", r, (dir / "11-folder.txt").string(), 0);
    EXPECT_THAT(r.err, HasSubstr("cannot read"));
    // If the failed read were taken for empty text, the complaint would be about what the text
    // lacks and would send the user looking in the wrong place.
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("missing key")));
    // The same folder now serves as the texts file, and the real page 11 is used so that the pages
    // are in order.
    r = run(std::string(PAGEC_PATH) + " --texts " + quote((dir / "11-folder.txt").string()) + menu +
            " --out " + quote(out.string()) + pages + " " +
            quote((Source / "assets/issue/pages/11-editorial.txt").string()));
    expectRefusal("a folder as the texts", r, (dir / "11-folder.txt").string(), 0);
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("missing key")));
    // Neither issue_data.cpp nor issue_facts.h is listed, so one of the pair appearing alone would
    // be reported.
    expectNothingWritten({dir / "11-bad.txt", dir / "11-folder.txt"});
}

} // namespace
