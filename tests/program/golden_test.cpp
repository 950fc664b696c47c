// Presented frames of scripted scenes hash to the committed values: drawing changes no pixel.
#include "golden_frames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

std::string committedList() {
    std::ifstream in(std::string(QUILL_SOURCE_DIR) + "/tests/program/golden_frames.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One capture serves the tests that only read it.
const std::vector<GoldenFrame>& captured() {
    static const std::vector<GoldenFrame> frames = captureGoldenFrames();
    return frames;
}

TEST(GoldenFrames, EveryFrameMatchesTheCommittedHash) {
    const std::vector<GoldenFrame> expected = parseGoldenFrames(committedList());
    ASSERT_FALSE(expected.empty()) << "tests/program/golden_frames.txt is missing or empty";
    const std::vector<GoldenFrame>& actual = captured();
    std::map<std::string, const GoldenFrame*> byName;
    for (const GoldenFrame& f : actual)
        byName[f.name] = &f;

    for (const GoldenFrame& e : expected) {
        SCOPED_TRACE(e.name);
        auto it = byName.find(e.name);
        ASSERT_NE(it, byName.end()) << "the scenes no longer capture this frame";
        const GoldenFrame& a = *it->second;
        ASSERT_FALSE(a.pixels.empty()) << "the scene ended before this frame was shown";
        // A moved view means the content changed; a changed hash alone means the drawing did.
        EXPECT_EQ(a.lineCount, e.lineCount) << "page length changed: regenerate with `make golden`";
        EXPECT_EQ(a.scrollTop, e.scrollTop);
        EXPECT_EQ(a.subLineOffset, e.subLineOffset);
        if (e.name.rfind("intro/", 0) != 0) {
            EXPECT_TRUE(a.muted) << "the scene's MUTE click missed the button";
        }
        if (a.hash != e.hash) {
            std::string file = e.name;
            for (char& c : file)
                if (c == '/') c = '-';
            file = std::string(QUILL_GOLDEN_OUT_DIR) + "/" + file + ".ppm";
            writePpm(file, a.pixels);
            ADD_FAILURE() << std::hex << "hash " << a.hash << ", committed " << e.hash
                          << "; the frame is written to " << file
                          << ". After a change of content (pages, pictures)"
                             " regenerate with `make golden` in a commit of its own.";
        }
    }
    EXPECT_EQ(actual.size(), expected.size()) << "the scenes capture frames the list lacks: `make golden`";
}

// The same scenes twice in one process give the same frames: nothing carries over between runs
// and nothing depends on the host's timing.
TEST(GoldenFrames, ScenesAreRepeatable) {
    const std::vector<GoldenFrame>& a = captured();
    const std::vector<GoldenFrame> b = captureGoldenFrames();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].hash, b[i].hash) << a[i].name;
}

// Different scenes show different frames; a scene that stopped drawing would give one hash many times.
TEST(GoldenFrames, FramesDifferFromEachOther) {
    const std::vector<GoldenFrame>& frames = captured();
    std::set<uint64_t> hashes;
    for (const GoldenFrame& f : frames)
        EXPECT_TRUE(hashes.insert(f.hash).second) << f.name;
}

TEST(GoldenFrames, ListRoundTripsAndHashSeesEveryByte) {
    GoldenFrame f;
    f.name = "grunge/x";
    f.hash = 0x0123456789ABCDEFull;
    f.scrollTop = 12;
    f.subLineOffset = 6;
    f.lineCount = 140;
    const std::vector<GoldenFrame> back = parseGoldenFrames(formatGoldenFrames({f}));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, f.name);
    EXPECT_EQ(back[0].hash, f.hash);
    EXPECT_EQ(back[0].scrollTop, 12);
    EXPECT_EQ(back[0].subLineOffset, 6);
    EXPECT_EQ(back[0].lineCount, 140);

    uint32_t pixels[4] = {0x00112233, 0, 0, 0};
    const uint64_t base = frameHash(pixels, 4);
    for (int i = 0; i < 4; ++i)
        for (uint32_t bit : {1u, 0x100u, 0x10000u, 0x1000000u}) {
            pixels[i] ^= bit;
            EXPECT_NE(frameHash(pixels, 4), base) << i << " " << bit;
            pixels[i] ^= bit;
        }
}

} // namespace
