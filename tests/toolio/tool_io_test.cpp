// The tools' input and output layer: what it refuses to read, how an output set survives a failed
// or interrupted rename, and the one message format.
#include "png_encode.h"
#include "tool_io.h"
#include "tool_runner.h"

#include <png.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace tool_runner; // readFile, writeFile, ScratchTest

// ---- reading -------------------------------------------------------------------------------------

using ToolioRead = ScratchTest;

// A blocking open of a FIFO waits for a writer, and none ever comes here, so a reader that opened
// it blindly would hang the test instead of failing it. Both readFile and readText must refuse
// each case with the same message.
TEST_F(ToolioRead, RefusesWhatIsNoFileAtOnce) {
    const fs::path fifo = dir / "pipe.csv", big = dir / "big.csv", folder = dir / "folder.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder);
    {
        // 65 MiB, sparse: past the limit without costing the disk.
        std::FILE* f = std::fopen(big.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The stream has written nothing, so resizing through its descriptor is enough: 65 << 20
        // is 68157440 bytes, one MiB over the limit named in the message.
        ASSERT_EQ(::ftruncate(fileno(f), off_t{65} << 20), 0);
        std::fclose(f);
    }
    struct Case {
        const char* what;
        std::string path;
        const char* why;
    };
    // The path goes in front of each reason when the message is compared, so these strings hold
    // the part after "path: ".
    const Case cases[] = {
        {"a FIFO with no writer", fifo.string(), "cannot read: a pipe, not a file"},
        {"an endless device", "/dev/zero", "cannot read: a device, not a file"},
        {"a 65 MiB file", big.string(), "cannot read: larger than 64 MiB"},
        {"a folder", folder.string(), "cannot read: a folder, not a file"},
        {"a missing file", (dir / "none.csv").string(), "cannot read: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        toolio::Diagnostic fault;
        EXPECT_FALSE(toolio::readFile(c.path, text, fault));
        EXPECT_EQ(toolio::format(fault), c.path + ": " + c.why);
        EXPECT_FALSE(toolio::readText(c.path, text, fault));
        EXPECT_EQ(toolio::format(fault), c.path + ": " + c.why);
    }
}

// The limit is inclusive: a file of exactly MaxInputBytes must be read whole. This goes through
// the overload that fills a byte vector.
TEST_F(ToolioRead, FileAtTheLimitIsRead) {
    const fs::path edge = dir / "edge.bin";
    std::FILE* f = std::fopen(edge.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Extending an empty file this way gives zero bytes up to the exact size without writing them.
    ASSERT_EQ(::ftruncate(fileno(f), off_t(toolio::MaxInputBytes)), 0);
    std::fclose(f);
    std::vector<uint8_t> bytes;
    toolio::Diagnostic fault;
    EXPECT_TRUE(toolio::readFile(edge.string(), bytes, fault)) << toolio::format(fault);
    EXPECT_EQ(bytes.size(), toolio::MaxInputBytes);
}

// An empty message marks a case that must be accepted, and then out is compared; otherwise only
// the formatted fault is.
TEST(ToolioText, ByteOrderMarkDroppedAndMalformedUtf8Located) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;     // the text a parser gets, when accepted
        std::string message; // the formatted fault, when refused
    };
    const Case cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBFkey = 1\n", "key = 1\n", ""},
        {"no byte-order mark", "key = 1\n", "key = 1\n", ""},
        {"a mark inside the text stays", "a\xEF\xBB\xBF\n", "a\xEF\xBB\xBF\n", ""},
        {"a lone continuation byte", "ab\n\xC3\xA9x\x80y\n", "", "f.txt:2: malformed UTF-8 at column 3"},
        {"a byte that never starts UTF-8", "\xFF\xFEtitle\n", "", "f.txt:1: malformed UTF-8 at column 1"},
        {"an overlong slash", "a\xC0\xAF\n", "", "f.txt:1: malformed UTF-8 at column 2"},
        {"a surrogate", "\xED\xA0\x80\n", "", "f.txt:1: malformed UTF-8 at column 1"},
        {"cut short at the end", "ok\n\xE2\x82", "", "f.txt:2: malformed UTF-8 at column 1"},
        {"after a mark, columns from the text",
         "\xEF\xBB\xBF"
         "ab\xFF",
         "", "f.txt:1: malformed UTF-8 at column 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // checkText drops the mark in the string it is given, so it works on a copy of the const
        // case.
        std::string text = c.in;
        toolio::Diagnostic fault;
        const bool ok = toolio::checkText("f.txt", text, fault);
        EXPECT_EQ(ok, c.message.empty());
        if (ok)
            EXPECT_EQ(text, c.out);
        else
            EXPECT_EQ(toolio::format(fault), c.message);
    }
}

TEST(ToolioFormat, OneShapeAndNeverARawByte) {
    struct Case {
        toolio::Diagnostic d;
        std::string shown;
    };
    const Case cases[] = {
        {{"a.song", 3, 7, "unknown note"}, "a.song:3:7: unknown note"},
        {{"a.song", 3, 0, "unknown note"}, "a.song:3: unknown note"},
        {{"a.song", 0, 0, "no order"}, "a.song: no order"},
        {{"a.song", 0, 9, "no order"}, "a.song: no order"},
        {{"a.song", 1, 0, "unknown word \xFF\xFE!"}, "a.song:1: unknown word \xEF\xBF\xBD\xEF\xBF\xBD!"},
        {{"a.song", 1, 0, "tab\there\x1B[2J"}, "a.song:1: tab?here?[2J"},
        {{"b\xC3\xA4\xFF.song", 2, 0, "caf\xC3\xA9"}, "b\xC3\xA4\xEF\xBF\xBD.song:2: caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(toolio::format(c.d), c.shown);
        int line = 0, column = 0;
        // Whatever bytes went in, the finished line must itself be well-formed UTF-8; false means
        // that nothing malformed was found.
        EXPECT_FALSE(toolio::findMalformedUtf8(toolio::format(c.d), line, column));
    }
}

// ---- output sets ---------------------------------------------------------------------------------

// The rename that fails (or ends the process), counted from 1; every other one is real.
int renameCalls = 0;
// At 0 no call fails, because the counter is raised before it is compared and so starts at 1.
int failingRename = 0;
bool killAtFailure = false;

// The match is on equality, so just one call fails and the renames that undo a set afterwards are
// real again. A failing call touches no file.
int countedRename(const char* from, const char* to) {
    if (++renameCalls == failingRename) {
        // _exit runs no destructors or exit handlers, so no cleanup code gets a chance to tidy the
        // folder, much as in a kill. Status 9 is what the parent looks for.
        if (killAtFailure) ::_exit(9);
        errno = EIO;
        return -1;
    }
    return std::rename(from, to);
}

class OutputSetTest : public ScratchTest {
  protected:
    // The counters are globals shared by all tests in the process, so each test starts them
    // afresh. The base goes first because it creates dir.
    void SetUp() override {
        ScratchTest::SetUp();
        renameCalls = 0;
        failingRename = 0;
        killAtFailure = false;
        toolio::setRenameForTests(countedRename);
    }
    // The hook is process-wide too, so it is taken out before the next test can run.
    void TearDown() override {
        toolio::setRenameForTests(nullptr);
        ScratchTest::TearDown();
    }

    // Three targets, two of which hold old files; the third is new to the folder.
    std::vector<std::string> targets() const {
        // The order matters: the tests find the journal through the first target, and the recovery
        // notices name that one.
        return {(dir / "a.idx").string(), (dir / "b.pal").string(), (dir / "c.png").string()};
    }
    void writeOld() {
        writeFile(dir / "a.idx", "old a");
        writeFile(dir / "b.pal", "old b");
        // An earlier commit may have created c.png. Left in place it would count as an old file
        // and change the number of renames; removing an absent file is no error.
        fs::remove(dir / "c.png");
    }
    // Each file's text is the tag and its own stem, such as "new a" for a.idx, so a check can tell
    // which run wrote it and whether two files were swapped.
    bool commitNew(toolio::Diagnostic& fault, const std::string& tag = "new") {
        toolio::OutputSet set;
        for (const std::string& t : targets())
            set.add(t, tag + " " + fs::path(t).stem().string());
        return set.commit(fault);
    }
    void expectOld() {
        EXPECT_EQ(readFile(dir / "a.idx"), "old a");
        EXPECT_EQ(readFile(dir / "b.pal"), "old b");
        EXPECT_FALSE(fs::exists(dir / "c.png"));
    }
    void expectAll(const std::string& tag) {
        for (const char* name : {"a.idx", "b.pal", "c.png"})
            EXPECT_EQ(readFile(dir / name), tag + " " + fs::path(name).stem().string()) << name;
    }
    // Nothing but the targets (and the captured stderr).
    void expectNoLeftovers() {
        // Partial files, journals and old files moved aside would all show up here under other
        // names.
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "a.idx" || name == "b.pal" || name == "c.png" || name == ErrFile)
                << "left behind: " << name;
        }
    }
};

TEST_F(OutputSetTest, EveryFailedRenameLeavesEveryTargetAsItWas) {
    // A set of three, two with old files, takes five renames: a failure at any of them is undone.
    toolio::Diagnostic fault;
    writeOld();
    ASSERT_TRUE(commitNew(fault, "first"));
    // SetUp left the counter at 0, so it now holds the renames of this one set. The loop below
    // relies on it to reach every step.
    const int renamesPerSet = renameCalls;
    ASSERT_EQ(renamesPerSet, 3 + 2) << "three placed, two old files moved aside";
    for (int k = 1; k <= renamesPerSet; ++k) {
        SCOPED_TRACE("rename " + std::to_string(k) + " fails");
        writeOld();
        // Without this reset the counter would already be past k and no rename would fail.
        renameCalls = 0;
        failingRename = k;
        EXPECT_FALSE(commitNew(fault));
        EXPECT_THAT(toolio::format(fault), HasSubstr(": cannot write: Input/output error"));
        expectOld();
        expectNoLeftovers();
    }
}

// With no old files nothing is moved aside, so three renames place the set. Undoing one means
// deleting what was already placed, since there is nothing to put back.
TEST_F(OutputSetTest, TargetsNeverSeenBeforeAreRemovedOnFailure) {
    toolio::Diagnostic fault;
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE("rename " + std::to_string(k) + " fails");
        for (const std::string& t : targets())
            fs::remove(t);
        renameCalls = 0;
        failingRename = k;
        EXPECT_FALSE(commitNew(fault));
        for (const std::string& t : targets())
            EXPECT_FALSE(fs::exists(t)) << t;
        expectNoLeftovers();
    }
}

// A rename that fails is rolled back, but a run that dies is carried forward: even when killed at
// rename 1, with its own renames not yet done, the next run must end with all the new files.
TEST_F(OutputSetTest, RunKilledAtEveryRenameIsFinishedByTheNextRun) {
    toolio::Diagnostic fault;
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("killed at rename " + std::to_string(k));
        writeOld();
        // The child gets its own copy of the globals, so arming the kill there leaves the parent's
        // renames real.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            renameCalls = 0;
            failingRename = k;
            killAtFailure = true;
            toolio::Diagnostic f;
            // This should not return. If it did, the exit with 0 below would fail the parent's
            // check for status 9.
            commitNew(f, "killed");
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the child must die at the rename";
        // The killed run's new files were complete: the next run puts all of them in place first.
        std::vector<toolio::Diagnostic> notices;
        renameCalls = 0;
        failingRename = 0;
        // Recovery gets the same targets in the same order and must report one notice for the
        // whole set, not one per file.
        ASSERT_TRUE(toolio::recoverSet(targets(), notices, fault)) << toolio::format(fault);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(toolio::format(notices[0]),
                  targets()[0] + ": finished the set of 3 files an interrupted run left");
        expectAll("killed");
        expectNoLeftovers();
    }
}

TEST_F(OutputSetTest, RunKilledWhileWritingIsUndoneByTheNextRun) {
    // What a run leaves when it dies before its journal: part of the new files, old files untouched.
    writeOld();
    writeFile(toolio::partialOf(targets()[0]), "new a");
    // This text is cut short on purpose, so placing it would leave a damaged b.pal. With no
    // journal, nothing vouches for the partial files.
    writeFile(toolio::partialOf(targets()[1]), "ne");
    toolio::Diagnostic fault;
    toolio::OutputSet set;
    for (const std::string& t : targets())
        set.add(t, "next " + fs::path(t).stem().string());
    // commit deals with the leftovers itself before placing its own set, so no separate recoverSet
    // call is needed and the notice comes from the set.
    ASSERT_TRUE(set.commit(fault)) << toolio::format(fault);
    ASSERT_EQ(set.notices().size(), 1u);
    EXPECT_EQ(toolio::format(set.notices()[0]),
              targets()[0] + ": undid the unfinished set an interrupted run left");
    expectAll("next");
    expectNoLeftovers();
    // A journal cut short is no journal: the set is undone, not finished from half-written files.
    writeOld();
    writeFile(toolio::partialOf(targets()[0]), "new a");
    // The journal has its heading and one of the three targets, then stops.
    writeFile(toolio::journalOf(targets()[0]), "toolio output set\n" + targets()[0] + "\n");
    std::vector<toolio::Diagnostic> notices;
    ASSERT_TRUE(toolio::recoverSet(targets(), notices, fault));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_THAT(notices[0].message, HasSubstr("undid"));
    // Undoing removes the partial file and keeps the old ones; recoverSet alone writes no new set.
    expectOld();
    expectNoLeftovers();
}

TEST_F(OutputSetTest, CleanRunSaysNothingAndLeavesOnlyTargets) {
    writeOld();
    toolio::Diagnostic fault;
    toolio::OutputSet set;
    for (const std::string& t : targets())
        set.add(t, "new " + fs::path(t).stem().string());
    ASSERT_TRUE(set.commit(fault));
    // Replacing old files is ordinary work; a notice is only for what an interrupted run left.
    EXPECT_TRUE(set.notices().empty());
    expectAll("new");
    expectNoLeftovers();
}

} // namespace

// ---- the PNG encoder -----------------------------------------------------------------------------

namespace png_check {

// The picture libpng reads back, as 0x00RRGGBB.
std::vector<uint32_t> decode(const std::vector<uint8_t>& png, int& width, int& height) {
    png_image image{};
    // libpng checks this field before it reads anything, so it must be set first.
    image.version = PNG_IMAGE_VERSION;
    // A failed read gives an empty vector, which can never equal the pictures compared below.
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    // Asking for RGB makes libpng expand palette pictures as well, so both encoders are checked
    // through the same three bytes per pixel. It must be set before PNG_IMAGE_SIZE, which depends
    // on the format.
    image.format = PNG_FORMAT_RGB;
    width = int(image.width);
    height = int(image.height);
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which the i * 3 indexing below needs. No colour
    // map is passed because the output is not palette-based.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    std::vector<uint32_t> px(size_t(width) * size_t(height));
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return px;
}

} // namespace png_check

TEST(ToolioPng, RgbAndPalettePicturesDecodeToTheirPixels) {
    // Flat areas, a short repeating pattern and noise; an odd width so rows do not align.
    const int w = 301, h = 61;
    std::vector<uint32_t> rgb(size_t(w) * h);
    std::vector<uint8_t> index(size_t(w) * h);
    // Filled with i * 37 + 11 modulo 256: entry 0 is 11, 48, 85 and entry 1 is 122, 159, 196. Reds
    // step by 111, which is odd, so no two of the 256 entries share one and a wrong index always
    // shows.
    std::array<uint8_t, 768> palette{};
    for (int i = 0; i < 768; ++i)
        palette[size_t(i)] = uint8_t(i * 37 + 11);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps by definition, so the fixed seed gives the same noise on
            // every platform. The top bits are used below because the low bits of such a generator
            // repeat quickly.
            seed = seed * 1103515245u + 12345u;
            const size_t i = size_t(y) * w + x;
            // Rows 0 to 19 are flat, 20 to 39 repeat every 7 pixels and the rest are noise. The
            // shift leaves 24 bits, so the top byte stays 0 as in decode's result.
            rgb[i] = y < 20 ? 0x102030u : y < 40 ? (x % 7) * 0x010203u : seed >> 8;
            index[i] = uint8_t(y < 30 ? x % 3 : seed >> 24);
        }
    int dw = 0, dh = 0;
    EXPECT_EQ(png_check::decode(toolio::encodePngRgb(w, h, rgb.data()), dw, dh), rgb);
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);
    std::vector<uint32_t> expected(index.size());
    // The expected colours are looked up by hand: index 1 reads palette bytes 3 to 5, giving
    // 0x7A9FC4.
    for (size_t i = 0; i < index.size(); ++i)
        expected[i] = uint32_t(palette[index[i] * 3u]) << 16 | uint32_t(palette[index[i] * 3u + 1]) << 8 |
                      palette[index[i] * 3u + 2];
    const std::vector<uint8_t> png = toolio::encodePngIndexed(w, h, palette, index.data());
    EXPECT_EQ(png_check::decode(png, dw, dh), expected);
    // Deterministic: the committed pictures regenerate byte for byte.
    EXPECT_EQ(toolio::encodePngIndexed(w, h, palette, index.data()), png);
}
