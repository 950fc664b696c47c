// The module player: memory file, note numbering, the heard row, restart, and a silent device.
#include "music/module_player.h"
#include "platform/headless/headless.h"
#include "xm_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// ---- memory file ---------------------------------------------------------------------------

TEST(MemoryFile, ReadsCopyNoMoreThanIsLeft) {
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryFile f{bytes, sizeof bytes, 0};
    uint8_t dest[16];
    std::memset(dest, 0xEE, sizeof dest);

    EXPECT_EQ(4u, memoryFileRead(dest, 1, 4, &f));
    EXPECT_EQ(4, memoryFileTell(&f));
    EXPECT_EQ(3, dest[3]);
    // Three 2-byte elements ask for 6 bytes; 6 are left.
    EXPECT_EQ(3u, memoryFileRead(dest, 2, 3, &f));
    EXPECT_EQ(9, dest[5]);
    EXPECT_EQ(10, memoryFileTell(&f));
    std::memset(dest, 0xEE, sizeof dest);
    EXPECT_EQ(0u, memoryFileRead(dest, 1, 8, &f));
    EXPECT_EQ(0xEE, dest[0]) << "nothing copied at the end";

    // A read across the end copies only what is left and counts whole elements.
    ASSERT_EQ(0, memoryFileSeek(&f, 7, SEEK_SET));
    EXPECT_EQ(1u, memoryFileRead(dest, 2, 4, &f));
    EXPECT_EQ(7, dest[0]);
    EXPECT_EQ(9, dest[2]);
    EXPECT_EQ(0xEE, dest[3]) << "copied past the end of the bytes";
    EXPECT_EQ(10, memoryFileTell(&f));
}

TEST(MemoryFile, SeeksFromEachOriginClampToTheSize) {
    const uint8_t bytes[10] = {};
    struct Case {
        long start;
        long offset;
        int whence;
        int result;
        long position;
    } cases[] = {
        {3, 5, SEEK_SET, 0, 5},   {3, 50, SEEK_SET, 0, 10},  {3, 4, SEEK_CUR, 0, 7},
        {3, 9, SEEK_CUR, 0, 10},  {3, -2, SEEK_CUR, 0, 1},   {3, -3, SEEK_END, 0, 7},
        {3, 6, SEEK_END, 0, 10},  {3, 0, SEEK_END, 0, 10},   {3, -1, SEEK_SET, -1, 3},
        {3, -4, SEEK_CUR, -1, 3}, {3, -11, SEEK_END, -1, 3}, {3, 0, 42, -1, 3},
    };
    for (const Case& c : cases) {
        MemoryFile f{bytes, sizeof bytes, static_cast<size_t>(c.start)};
        EXPECT_EQ(c.result, memoryFileSeek(&f, c.offset, c.whence)) << c.offset << " from " << c.whence;
        EXPECT_EQ(c.position, memoryFileTell(&f)) << c.offset << " from " << c.whence;
    }
}

TEST(NoteConversion, LibxmpNumbersBecomeXmNumbers) {
    struct Case {
        uint8_t libxmp;
        uint8_t xm;
    } cases[] = {{0, 0}, {13, 1}, {60, 48}, {108, 96}, {0x81, 255}, {0x82, 0}, {0x83, 0}, {5, 0}, {109, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.xm, xmNoteFromLibxmp(c.libxmp)) << int(c.libxmp);
}

// ---- player ----------------------------------------------------------------------------------

xm::Instrument beep() {
    xm::Instrument ins;
    ins.name = "beep";
    xm::Sample s;
    for (int i = 0; i < 32; ++i)
        s.frames.push_back(static_cast<int16_t>(i < 16 ? 90 : -90));
    s.loop = xm::LoopType::Forward;
    s.loopLength = 32;
    ins.samples = {s};
    return ins;
}

// Two channels at 6 ticks per row and 125 BPM, so a row lasts 6 x 882 = 5292 sample frames.
// Orders {1, 0}: pattern 1 holds note row + 50 on channel 0, pattern 0 holds row + 1; channel 1 has
// instrument 2 under every note and a key-off in row 3 of pattern 1.
constexpr int FramesPerRow = 5292;

std::vector<uint8_t> countingModule(bool speedChange = false) {
    xm::Module m;
    m.name = "counting";
    m.channels = 2;
    m.ticksPerRow = 6;
    m.bpm = 125;
    m.orders = {1, 0};
    m.instruments = {beep(), beep()};
    for (int p = 0; p < 2; ++p) {
        xm::Pattern pat(32, 2);
        for (int row = 0; row < 32; ++row) {
            pat.at(row, 0) = {static_cast<uint8_t>(row + (p == 1 ? 50 : 1)), 1, 0, 0, 0};
            pat.at(row, 1) = {static_cast<uint8_t>(row + 10), 2, 0, 0, 0};
        }
        m.patterns.push_back(pat);
    }
    m.patterns[1].at(3, 1) = {xm::KeyOff, 0, 0, 0, 0};
    m.patterns[0].at(31, 0).note = 96;
    if (speedChange) {
        // Later rows change speed, BPM and global volume; a restart must undo all three.
        m.patterns[1].at(2, 1).effect = 0x0F;
        m.patterns[1].at(2, 1).param = 2;
        m.patterns[1].at(3, 0).effect = 0x0F;
        m.patterns[1].at(3, 0).param = 200;
        m.patterns[1].at(4, 0).effect = 0x10; // Gxx: global volume
        m.patterns[1].at(4, 0).param = 0x10;
    }
    return xm::write(m);
}

class Player : public ::testing::Test {
  protected:
    void SetUp() override {
        initModulePlayer();
        headless::reset();
        headless::setAutoPullAudio(false);
    }
    void TearDown() override { initModulePlayer(); }
    // The stream the last play opened.
    static int stream() { return headless::streamsOpened() - 1; }
    static void pull(int frames) {
        while (frames > 0) {
            const int n = std::min(frames, 1000); // device-sized pieces, as a real device asks
            ASSERT_TRUE(headless::pullAudio(stream(), n));
            frames -= n;
        }
    }
};

TEST_F(Player, NoteAtReportsTheRowBeingHeardNotTheRowMixedAhead) {
    const std::vector<uint8_t> bytes = countingModule();
    ASSERT_NE(0, modulePlayer.loadFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(2, modulePlayer.channelCount());
    ASSERT_TRUE(modulePlayer.play());
    EXPECT_EQ(44100, headless::streamRate(stream()));
    EXPECT_EQ(2, headless::streamChannels(stream()));

    // Frames played so far -> the order's pattern and the row expected under the listener.
    int played = 0;
    struct Step {
        int midOfRow; // rows of the song since its start; heard at the middle of that row
        uint16_t channel0;
        uint16_t channel1;
    } steps[] = {
        {0, 1 << 8 | 50, 2 << 8 | 10},  {1, 1 << 8 | 51, 2 << 8 | 11},  {3, 1 << 8 | 53, 255},
        {7, 1 << 8 | 57, 2 << 8 | 17},  {31, 1 << 8 | 81, 2 << 8 | 41}, {32, 1 << 8 | 1, 2 << 8 | 10},
        {63, 1 << 8 | 96, 2 << 8 | 41}, {64, 1 << 8 | 50, 2 << 8 | 10}, // the song loops to order 0
    };
    EXPECT_EQ(steps[0].channel0, modulePlayer.noteAt(0)) << "before any sound: the first row";
    for (const Step& s : steps) {
        const int target = s.midOfRow * FramesPerRow + FramesPerRow / 2;
        pull(target - played);
        played = target;
        EXPECT_EQ(s.channel0, modulePlayer.noteAt(0)) << "row " << s.midOfRow;
        EXPECT_EQ(s.channel1, modulePlayer.noteAt(1)) << "row " << s.midOfRow;
    }
    EXPECT_EQ(0, modulePlayer.noteAt(2));
    EXPECT_EQ(0, modulePlayer.noteAt(-1));

    // Something was audible on both sides.
    const std::vector<int16_t>& audio = headless::capturedAudio(stream());
    int16_t left = 0, right = 0;
    for (size_t i = 0; i + 1 < audio.size(); i += 2) {
        left = std::max<int16_t>(left, static_cast<int16_t>(std::abs(audio[i])));
        right = std::max<int16_t>(right, static_cast<int16_t>(std::abs(audio[i + 1])));
    }
    EXPECT_GT(left, 100);
    EXPECT_GT(right, 100);
}

TEST_F(Player, PlayAfterStopStartsOverWithTheHeadersSpeedAndVolume) {
    const std::vector<uint8_t> bytes = countingModule(true);
    ASSERT_NE(0, modulePlayer.loadFromMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(modulePlayer.play());
    const int first = stream();
    pull(10 * FramesPerRow);
    EXPECT_NE(1 << 8 | 50, modulePlayer.noteAt(0));

    modulePlayer.stop();
    EXPECT_FALSE(headless::streamOpen(first));
    EXPECT_EQ(0, modulePlayer.noteAt(0)) << "nothing is heard while stopped";
    ASSERT_TRUE(modulePlayer.play());
    const int second = stream();
    ASSERT_NE(first, second);
    EXPECT_EQ(1 << 8 | 50, modulePlayer.noteAt(0));
    pull(10 * FramesPerRow);
    // Same start, same sound: order 0, row 0, default speed, BPM and global volume again.
    const std::vector<int16_t>& a = headless::capturedAudio(first);
    const std::vector<int16_t>& b = headless::capturedAudio(second);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b);

    // play while playing restarts too.
    ASSERT_TRUE(modulePlayer.play());
    EXPECT_FALSE(headless::streamOpen(second));
    EXPECT_EQ(1 << 8 | 50, modulePlayer.noteAt(0));
}

TEST_F(Player, NoDeviceMeansSilenceAndALaterPlayStillWorks) {
    const std::vector<uint8_t> bytes = countingModule();
    ASSERT_NE(0, modulePlayer.loadFromMemory(bytes.data(), bytes.size()));
    headless::failAudioOpen("no sound card");
    EXPECT_FALSE(modulePlayer.play());
    EXPECT_FALSE(modulePlayer.isPlaying());
    EXPECT_EQ(0, modulePlayer.noteAt(0));
    EXPECT_EQ(0, headless::streamsOpened());
    EXPECT_TRUE(modulePlayer.play());
    EXPECT_EQ(1 << 8 | 50, modulePlayer.noteAt(0));
}

TEST_F(Player, BadBytesLoadNothingAndReleaseForgetsTheModule) {
    const uint8_t junk[64] = {'E', 'x', 't', 'e', 'n', 'd', 'e', 'd'};
    EXPECT_EQ(0, modulePlayer.loadFromMemory(junk, sizeof junk));
    EXPECT_EQ(0, modulePlayer.channelCount());
    EXPECT_FALSE(modulePlayer.play());
    // A truncated module fails the same way, without reading past its end.
    std::vector<uint8_t> bytes = countingModule();
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 400);
    EXPECT_EQ(0, modulePlayer.loadFromMemory(cut.data(), cut.size()));

    ASSERT_NE(0, modulePlayer.loadFromMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(modulePlayer.play());
    const int s = stream();
    modulePlayer.release();
    EXPECT_FALSE(headless::streamOpen(s));
    EXPECT_EQ(0, modulePlayer.channelCount());
    EXPECT_EQ(0, modulePlayer.noteAt(0));
    EXPECT_FALSE(modulePlayer.play());
    modulePlayer.stop(); // harmless when nothing plays
    modulePlayer.release();
}

} // namespace
