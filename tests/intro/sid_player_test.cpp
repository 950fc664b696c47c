// The SID player: what it renders, how far ahead, which song, and how it starts and stops.
#include "intro/sid_emulation.h"
#include "intro/sid_player.h"
#include "platform/headless/headless.h"
#include "sid_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Puts the player and the headless platform back to their starting state around each test. The
// tests name streams 0 and 1 outright and count message boxes from zero, which holds only because
// reset() starts both afresh.
class SidPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        initSidPlayer();
        headless::reset();
    }
    void TearDown() override { initSidPlayer(); }

    // Stream ids follow the order of opening, so the newest is the count minus one; with nothing
    // opened yet this gives -1.
    static int lastStream() { return headless::streamsOpened() - 1; }

    // Pulls count samples from the player's stream in uneven chunks, across buffer boundaries.
    static std::vector<int16_t> pull(size_t count) {
        // One pass over these sizes is 22608 samples, so a request for 44100 takes sixteen pulls,
        // the last cut from 7057 to 5941.
        static const int chunks[] = {1, 441, 882, 5000, 7056, 123, 2048, 7057};
        std::vector<int16_t> out;
        for (size_t i = 0; out.size() < count; ++i) {
            // The cap on the last chunk makes the result exactly count samples long when every
            // pull is served.
            int n = static_cast<int>(std::min<size_t>(chunks[i % std::size(chunks)], count - out.size()));
            // A refused pull adds nothing to out, so without this break the loop would not end.
            // The caller then gets a short vector, which is why sizes are asserted before
            // contents.
            if (!headless::pullAudio(lastStream(), n, &out)) break;
        }
        return out;
    }

    static size_t firstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
        // The four-iterator form stops at the end of the shorter vector. Equal data therefore
        // yields the shorter length, and a result equal to the expected total means no sample
        // differed up to there.
        auto m = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        return static_cast<size_t>(m.first - a.begin());
    }
};

// The library dithers with the C runtime's generator, so both renders start from one seed.
constexpr unsigned DitherSeed = 1234;

// The parameter is the tune's number, counted from 1 as committedTune() takes it.
class SidPlayerTunes : public SidPlayerTest, public ::testing::WithParamInterface<int> {};

TEST_P(SidPlayerTunes, HeadlessAudioMatchesADirectLibraryRenderSampleForSample) {
    const std::vector<uint8_t> tune = sidtest::committedTune(GetParam());
    ASSERT_FALSE(tune.empty());
    const size_t total = 44100; // six refills past the two buffers rendered at start

    // The seed is set directly before each render, because every draw from the generator moves its
    // sequence on.
    std::srand(DitherSeed);
    sidPlayer.start(tune.data(), tune.size(), 0);
    ASSERT_TRUE(sidPlayer.isOpen());
    sidPlayer.resume();
    std::vector<int16_t> heard = pull(total);
    // The player is stopped before the generator is seeded again, so the direct render has the
    // sequence to itself.
    sidPlayer.stop();

    std::srand(DitherSeed);
    // Sub-tune 0 of the player is song 1 of the library, whose songs count from 1; song 0 would
    // ask for the file's own start song, which is another one for a tune such as number 10.
    std::vector<int16_t> direct = sidtest::directRender(tune.data(), tune.size(), 1, total);
    ASSERT_EQ(heard.size(), total);
    ASSERT_EQ(direct.size(), total);
    EXPECT_EQ(firstDifference(heard, direct), total) << "first sample that differs";
    // Two silent renders would also match, so at least one sample must be non-zero.
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](int16_t s) { return s != 0; }));
}

// Range leaves out its upper end, so this runs tunes 1 to 12; a thirteenth tune needs the bound
// raised to 14.
INSTANTIATE_TEST_SUITE_P(EveryTune, SidPlayerTunes, ::testing::Range(1, 13));

TEST_F(SidPlayerTest, StreamIs44100HzMonoAndPausedUntilResume) {
    const auto tune = sidtest::committedTune(1);
    sidPlayer.start(tune.data(), tune.size(), 0);
    ASSERT_EQ(headless::streamsOpened(), 1);
    EXPECT_EQ(headless::streamRate(0), 44100);
    EXPECT_EQ(headless::streamChannels(0), 1);
    // start() opens the stream paused, and a paused stream refuses the pull instead of handing out
    // silence.
    EXPECT_FALSE(headless::pullAudio(0, 100)) << "output held paused";
    sidPlayer.resume();
    EXPECT_TRUE(headless::pullAudio(0, 100));
    EXPECT_TRUE(headless::messageBoxes().empty());
}

TEST_F(SidPlayerTest, RendersTwoBuffersAheadAndRefillsOneAtATime) {
    const auto tune = sidtest::committedTune(4);
    sidPlayer.start(tune.data(), tune.size(), 0);
    // Opening the stream renders nothing; the count moves once the resumed stream is pulled.
    EXPECT_EQ(sidPlayer.samplesRendered(), 0) << "the main thread renders nothing";
    sidPlayer.resume();

    int64_t pulled = 0;
    // The running totals are 7055, 7056, 7057, 10057, 14112, 21168, 31168, 31169 and 32051. With a
    // buffer of 7056 samples, the first three fall one short of, on and one past a buffer's end.
    const int chunks[] = {7055, 1, 1, 3000, 4055, 7056, 10000, 1, 882};
    for (int n : chunks) {
        ASSERT_TRUE(headless::pullAudio(0, n));
        pulled += n;
        // The lead is what has been rendered but not yet pulled. It may shrink to about one buffer
        // before a refill and may not exceed two, which for 7056 samples means 7055 to 14112.
        int64_t lead = sidPlayer.samplesRendered() - pulled;
        EXPECT_GE(lead, SidBufferSamples - 1) << "after " << pulled;
        EXPECT_LE(lead, 2 * SidBufferSamples) << "after " << pulled;
        EXPECT_EQ(sidPlayer.samplesRendered() % SidBufferSamples, 0) << "whole buffers only";
    }
}

TEST_F(SidPlayerTest, SubTuneZeroPlaysTheFirstSongWhateverStartSongTheFileNames) {
    const std::vector<uint8_t> tune = sidtest::pitchTune();
    ASSERT_FALSE(tune.empty());
    // At 44100 Hz this skips the first tenth of a second and measures the pitch over the following
    // half second.
    const size_t settle = 4410, span = 22050;

    // The fixture's songs really differ, and the library's own default would be song 3.
    auto song1 = sidtest::directRender(tune.data(), tune.size(), 1, settle + span);
    auto song3 = sidtest::directRender(tune.data(), tune.size(), 3, settle + span);
    // Song 0 leaves the choice to the file. That it sounds like song 3 gives the later check its
    // force: a player passing its 0 straight on would be caught.
    auto fileStart = sidtest::directRender(tune.data(), tune.size(), 0, settle + span);
    ASSERT_EQ(song1.size(), settle + span);
    EXPECT_NEAR(sidtest::pitchOf(song1.data() + settle, span), sidtest::PitchOfSong[1], 15.0);
    EXPECT_NEAR(sidtest::pitchOf(song3.data() + settle, span), sidtest::PitchOfSong[3], 30.0);
    EXPECT_NEAR(sidtest::pitchOf(fileStart.data() + settle, span), sidtest::PitchOfSong[3], 30.0);

    sidPlayer.start(tune.data(), tune.size(), 0);
    sidPlayer.resume();
    auto heard = pull(settle + span);
    ASSERT_EQ(heard.size(), settle + span);
    EXPECT_NEAR(sidtest::pitchOf(heard.data() + settle, span), sidtest::PitchOfSong[1], 15.0);

    // Starting again without a stop opens a new stream, and pull() follows it through
    // lastStream(). Sub-tune 1 must sound as song 2, since the player counts from 0.
    sidPlayer.start(tune.data(), tune.size(), 1);
    sidPlayer.resume();
    heard = pull(settle + span);
    EXPECT_NEAR(sidtest::pitchOf(heard.data() + settle, span), sidtest::PitchOfSong[2], 20.0) << "sub-tune 1";
}

TEST_F(SidPlayerTest, StopWithNothingPlayingDoesNothing) {
    sidPlayer.stop();
    sidPlayer.resume();
    sidPlayer.stop();
    EXPECT_FALSE(sidPlayer.isOpen());
    EXPECT_EQ(headless::streamsOpened(), 0);
    EXPECT_TRUE(headless::messageBoxes().empty());
    EXPECT_EQ(sidPlayer.samplesRendered(), 0);
}

TEST_F(SidPlayerTest, AfterStopNothingMoreIsRenderedAndALaterStartBeginsAgain) {
    const auto tune = sidtest::committedTune(7);
    // Seeding here and again before the second start makes the two recordings comparable sample
    // for sample.
    std::srand(DitherSeed);
    sidPlayer.start(tune.data(), tune.size(), 0);
    sidPlayer.resume();
    auto first = pull(30000);
    sidPlayer.stop();

    // The counter stays readable after stop(), so this value serves to show that neither the
    // refused pull nor the second stop renders anything.
    const int64_t rendered = sidPlayer.samplesRendered();
    EXPECT_FALSE(sidPlayer.isOpen());
    EXPECT_FALSE(headless::streamOpen(0)) << "the device is closed";
    EXPECT_FALSE(headless::pullAudio(0, 4000)) << "nothing queued remains";
    sidPlayer.stop();
    EXPECT_EQ(sidPlayer.samplesRendered(), rendered);

    std::srand(DitherSeed);
    sidPlayer.start(tune.data(), tune.size(), 0);
    sidPlayer.resume();
    // The closed stream's id is not used again, so the restarted tune plays on stream 1.
    ASSERT_EQ(lastStream(), 1);
    auto again = pull(30000);
    // Reaching first.size() also proves that the second recording is at least as long as the
    // first.
    EXPECT_EQ(firstDifference(first, again), first.size()) << "the tune starts from its beginning";
    EXPECT_TRUE(headless::messageBoxes().empty());
}

TEST_F(SidPlayerTest, StartWhilePlayingClosesTheOldStreamFirst) {
    const auto a = sidtest::committedTune(2), b = sidtest::committedTune(3);
    sidPlayer.start(a.data(), a.size(), 0);
    sidPlayer.resume();
    // No stop() comes between, so start() itself has to close stream 0.
    sidPlayer.start(b.data(), b.size(), 0);
    EXPECT_FALSE(headless::streamOpen(0));
    EXPECT_TRUE(headless::streamOpen(1));
}

TEST_F(SidPlayerTest, DeviceThatWillNotOpenIsReportedWithItsOwnTextAndPlayingGoesOn) {
    const auto tune = sidtest::committedTune(5);
    // The failure holds for a single open, as the second start below succeeds without any reset.
    headless::failAudioOpen("no audio device is plugged in");
    sidPlayer.start(tune.data(), tune.size(), 0);
    // Resuming after the failed start must be harmless: the count below allows one message for
    // both calls.
    sidPlayer.resume();
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_EQ(headless::messageBoxes()[0], "Error: no audio device is plugged in");
    EXPECT_FALSE(sidPlayer.isOpen());
    EXPECT_EQ(sidPlayer.samplesRendered(), 0);
    sidPlayer.stop();
    EXPECT_EQ(headless::messageBoxes().size(), 1u) << "stop after a failed start says nothing";

    sidPlayer.start(tune.data(), tune.size(), 0);
    sidPlayer.resume();
    EXPECT_TRUE(sidPlayer.isOpen());
    EXPECT_TRUE(headless::pullAudio(lastStream(), 882));
    EXPECT_EQ(headless::messageBoxes().size(), 1u);
}

TEST_F(SidPlayerTest, DataThatIsNoTuneIsReportedAndLeavesNoStreamOpen) {
    // At 300 bytes the junk is longer than the 124-byte header of the real tunes, so it is refused
    // for its content and not for being short.
    const std::vector<uint8_t> junk(300, 0x55);
    sidPlayer.start(junk.data(), junk.size(), 0);
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    // rfind with position 0 tests for a prefix. "Error: " has seven characters, so a longer text
    // carries a reason.
    EXPECT_EQ(headless::messageBoxes()[0].rfind("Error: ", 0), 0u);
    EXPECT_GT(headless::messageBoxes()[0].size(), 7u) << "the reason is given";
    EXPECT_FALSE(sidPlayer.isOpen());
    // The player may or may not open a stream before it finds the data bad; either way none may
    // stay open.
    for (int id = 0; id < headless::streamsOpened(); ++id)
        EXPECT_FALSE(headless::streamOpen(id));
    sidPlayer.start(nullptr, 0, 0);
    EXPECT_EQ(headless::messageBoxes().size(), 2u);
}

// The audio thread pulls as fast as it can while the main thread starts and stops tunes.
TEST_F(SidPlayerTest, StartAndStopFromTheMainThreadWhileTheAudioThreadRenders) {
    // The tunes are loaded before the thread starts and outlive it, so the pointers given to
    // start() stay valid throughout.
    std::vector<std::vector<uint8_t>> tunes;
    for (int n = 1; n <= 3; ++n)
        tunes.push_back(sidtest::committedTune(n));

    std::atomic<bool> done{false};
    std::atomic<int> pulls{0};
    // Nothing between here and join() may leave the test early, as an ASSERT would: destroying a
    // thread that is still joinable ends the program.
    std::thread audio([&] {
        std::vector<int16_t> scratch;
        while (!done.load()) {
            // The stream may be closed between this read and the pull. The pull is then refused,
            // and the loop yields and looks again.
            int id = headless::streamsOpened() - 1;
            scratch.clear();
            if (id >= 0 && headless::pullAudio(id, 2048, &scratch) && !scratch.empty())
                pulls.fetch_add(1);
            else
                std::this_thread::yield();
        }
    });

    for (int round = 0; round < 24; ++round) {
        const auto& tune = tunes[static_cast<size_t>(round) % tunes.size()];
        sidPlayer.start(tune.data(), tune.size(), 0);
        sidPlayer.resume();
        // Let the audio thread get going on this stream, then pull the rug.
        const int before = pulls.load();
        // The deadline turns a stalled audio thread into a failed count at the end instead of a
        // hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The wait is for one, two or three pulls by turns, so the stop arrives at different
        // depths into a stream.
        while (pulls.load() < before + 1 + round % 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (round % 4 != 3) sidPlayer.stop(); // every fourth round the next start stops it
    }
    sidPlayer.stop();
    const int64_t rendered = sidPlayer.samplesRendered();
    const int pullsAtStop = pulls.load();
    // The pause gives the audio thread time to render or pull again, if it still could, before the
    // counters are compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The flag must be set before join(), which would otherwise wait forever.
    done.store(true);
    audio.join();

    // Waiting for 1, 2 and 3 pulls over 24 rounds gives at least 48 when no deadline expires, so
    // 24 leaves room for a slow machine.
    EXPECT_GT(pullsAtStop, 24);
    EXPECT_LE(pulls.load(), pullsAtStop + 1) << "a closed stream gives nothing (one pull may be in flight)";
    EXPECT_EQ(sidPlayer.samplesRendered(), rendered) << "no render after stop";
    EXPECT_FALSE(sidPlayer.isOpen());
    EXPECT_TRUE(headless::messageBoxes().empty());
}

} // namespace

namespace {

// The machine the intro's tunes are written for, stated here on its own rather than read back
// from the shared set-up: a PAL C64 with one 6581, mono 16-bit at 44,100 Hz, the interpolating
// resampler and a fixed power-on delay.
TEST(SidEmulation, SharedSetUpIsThePalMachineWithOne6581) {
    SidConfig config;
    // The configuration keeps a plain pointer to the builder, so the builder has to exist for as
    // long as the configuration is used.
    ReSIDfpBuilder sids("oracle");
    sidemu::configure(config, &sids);
    EXPECT_EQ(config.frequency, 44100u);
    EXPECT_EQ(config.playback, SidConfig::MONO);
    EXPECT_EQ(config.defaultC64Model, SidConfig::PAL);
    // Without the force flags, a tune that names another machine or chip in its header would
    // override the defaults.
    EXPECT_TRUE(config.forceC64Model);
    EXPECT_EQ(config.defaultSidModel, SidConfig::MOS6581);
    EXPECT_TRUE(config.forceSidModel);
    EXPECT_EQ(config.samplingMethod, SidConfig::RESAMPLE_INTERPOLATE);
    // A delay that varied from run to run would shift one render against another and break the
    // sample-for-sample comparison.
    EXPECT_EQ(config.powerOnDelay, 0u);
    EXPECT_EQ(config.sidEmulation, &sids);
    EXPECT_EQ(sidemu::SidCount, 1u);
    EXPECT_EQ(sidemu::SampleRate, static_cast<uint_least32_t>(SidSampleRate));
}

} // namespace
