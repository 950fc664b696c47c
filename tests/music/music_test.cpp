// Tune selection and mute: the embedded tunes, startTune, mute on and off, and switches under load.
#include "music/module_player.h"
#include "music/music.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

// Drives tune selection and mute through startTune, muteOn and muteOff, then checks the outcome in
// musicState, in modulePlayer and in the streams of the headless audio device. The fixture turns
// automatic pulling off, so in the single-threaded tests the music advances just as far as a test
// pulls it. Streams are told apart by the order in which they were opened, which shows whether a
// tune was restarted on a new stream or left on the old one. The last test moves the pulling to a
// second thread while the main thread switches, mutes, stops and releases.
class Music : public ::testing::Test {
  protected:
    void SetUp() override {
        initMusic();
        // The opened-stream count starts from 0 again here; stream() and the checks on stream
        // numbers rely on it.
        headless::reset();
        headless::setAutoPullAudio(false);
    }
    void TearDown() override { initMusic(); }
    // Streams are numbered from 0 in opening order, so the newest is the count less one; before
    // the first open this gives -1.
    static int stream() { return headless::streamsOpened() - 1; }
};

// Low byte first, as XM stores its numbers: bytes 0x7D 0x00 give 125. The caller must keep offset
// + 1 inside the tune.
int u16At(const EmbeddedTune& t, size_t offset) { return t.bytes[offset] | t.bytes[offset + 1] << 8; }

TEST_F(Music, EmbeddedTunesAreWholeXmFilesWithTheirChannelsAndTempo) {
    struct Expect {
        int channels, ticks, bpm;
    } expect[TuneCount] = {{20, 3, 96}, {4, 6, 125}, {4, 6, 125}, {4, 6, 125}};
    for (int n = 1; n <= TuneCount; ++n) {
        const EmbeddedTune& t = embeddedTune(n);
        // A file that cannot be opened leaves onDisk empty, so the size check reports it. That
        // check must also come before memcmp, which would otherwise read past the shorter buffer.
        std::ifstream file(std::string(QUILL_SOURCE_DIR) + "/assets/music/xm/tune" + std::to_string(n) +
                               ".xm",
                           std::ios::binary);
        const std::vector<char> onDisk{std::istreambuf_iterator<char>(file), {}};
        ASSERT_EQ(onDisk.size(), t.size) << "tune " << n;
        ASSERT_EQ(0, std::memcmp(onDisk.data(), t.bytes, t.size)) << "tune " << n;
        EXPECT_EQ(expect[n - 1].channels, u16At(t, 68)) << "tune " << n;
        EXPECT_EQ(expect[n - 1].ticks, u16At(t, 76)) << "tune " << n;
        EXPECT_EQ(expect[n - 1].bpm, u16At(t, 78)) << "tune " << n;

        startTune(n);
        EXPECT_EQ(n, musicState.currentTune);
        EXPECT_EQ(expect[n - 1].channels, musicState.channelCount) << "tune " << n;
        EXPECT_TRUE(modulePlayer.isPlaying()) << "tune " << n;
        // Only one tune plays: the previous stream is closed.
        EXPECT_EQ(n, headless::streamsOpened());
        // After n starts the streams are 0 to n - 1, so the one just replaced is n - 2: for tune 3
        // that is stream 1.
        if (n > 1) {
            EXPECT_FALSE(headless::streamOpen(n - 2));
        }
    }
}

TEST_F(Music, EveryTuneSoundsOnBothSides) {
    for (int n = 1; n <= TuneCount; ++n) {
        startTune(n);
        std::vector<int16_t> audio;
        ASSERT_TRUE(headless::pullAudio(stream(), 3 * 44100, &audio));
        int left = 0, right = 0;
        // Samples are interleaved, left then right, so the index steps by two.
        for (size_t i = 0; i + 1 < audio.size(); i += 2) {
            left = std::max(left, std::abs(int{audio[i]}));
            right = std::max(right, std::abs(int{audio[i + 1]}));
        }
        EXPECT_GT(left, 500) << "tune " << n;
        EXPECT_GT(right, 500) << "tune " << n;
    }
}

TEST_F(Music, MuteStopsAndMuteOffStartsTheSameTuneFromItsBeginning) {
    startTune(2);
    const uint16_t firstRow = modulePlayer.noteAt(0);
    // At 6 ticks and 125 BPM a row lasts 5292 frames, so this stops 100 frames into the sixth row,
    // well away from the start.
    ASSERT_TRUE(headless::pullAudio(stream(), 5 * 5292 + 100));
    const int playing = stream();
    EXPECT_TRUE(modulePlayer.isPlaying());

    muteOn();
    EXPECT_FALSE(modulePlayer.isPlaying());
    EXPECT_FALSE(modulePlayer.isPlaying());
    EXPECT_FALSE(headless::streamOpen(playing));
    EXPECT_EQ(4, musicState.channelCount) << "the channel count stays";

    muteOff();
    EXPECT_TRUE(modulePlayer.isPlaying());
    EXPECT_EQ(2, musicState.currentTune);
    EXPECT_NE(playing, stream());
    EXPECT_EQ(firstRow, modulePlayer.noteAt(0));
    // The same number of frames as before the mute, so the two captures can be equal in length as
    // well as in content.
    ASSERT_TRUE(headless::pullAudio(stream(), 5 * 5292 + 100));
    EXPECT_TRUE(headless::capturedAudio(playing) == headless::capturedAudio(stream()))
        << "mute off restarts rather than resumes";

    // A switch while muted releases the mute and starts the new tune.
    muteOn();
    startTune(1);
    EXPECT_TRUE(modulePlayer.isPlaying());
    EXPECT_TRUE(modulePlayer.isPlaying());
    EXPECT_EQ(20, musicState.channelCount);
}

TEST_F(Music, SilentDeviceLeavesTheTuneSelectedAndTheChannelCountSet) {
    headless::failAudioOpen("no sound card");
    startTune(3);
    EXPECT_FALSE(modulePlayer.isPlaying());
    EXPECT_EQ(3, musicState.currentTune);
    EXPECT_EQ(4, musicState.channelCount);
    EXPECT_EQ(0, modulePlayer.noteAt(0));
    // Numbers just outside the range at both ends; tune 3 must stay selected even though its
    // device failed to open.
    startTune(0);
    startTune(5);
    EXPECT_EQ(3, musicState.currentTune) << "tunes outside 1..4 are ignored";
}

// Run under the thread sanitizer in CI: the audio side mixes on its own thread while the main thread
// switches, mutes, stops and releases.
TEST_F(Music, SwitchesWhileTheAudioThreadMixes) {
    std::atomic<bool> done{false};
    std::atomic<int64_t> pulls{0};
    std::thread device([&] {
        while (!done.load()) {
            // Looked up again on each round, because the main thread may have replaced the stream
            // since the last pull.
            const int id = headless::streamsOpened() - 1;
            if (id >= 0 && headless::pullAudio(id, 441))
                pulls.fetch_add(1);
            else
                std::this_thread::yield();
        }
    });
    // A fixed seed makes the sequence of 300 actions the same in each run; just the interleaving
    // with the audio thread varies.
    uint32_t seed = 7;
    int64_t seen = 0;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        switch ((seed >> 16) % 6) {
        case 0:
        case 1: startTune(1 + static_cast<int>((seed >> 8) % 4)); break;
        case 2: muteOn(); break;
        case 3: muteOff(); break;
        case 4: modulePlayer.stop(); break;
        case 5:
            modulePlayer.release();
            // Release forgets the loaded module, so the tune has to go through startTune to be
            // heard again.
            startTune(musicState.currentTune);
            break;
        }
        // Let the device get some blocks in before the next change.
        for (int spin = 0; spin < 1000 && pulls.load() == seen; ++spin) {
            // Reads the heard notes from the main thread while the other thread mixes, so the
            // sanitizer sees that pairing too. The spin is bounded because after a mute or stop no
            // further pull may come.
            for (int c = 0; c < musicState.channelCount; ++c)
                modulePlayer.noteAt(c);
            std::this_thread::yield();
        }
        seen = pulls.load();
    }
    // Stops while the device thread is still pulling, so closing a stream under load is covered as
    // well; the thread is told to end afterwards.
    stopMusic();
    done.store(true);
    device.join();
    EXPECT_FALSE(modulePlayer.isPlaying());
    // Without a single successful pull the run would have tested no concurrency at all.
    EXPECT_GT(pulls.load(), 0);
}

} // namespace
