// The committed intro tunes: what a listener of song 1 must get, file shapes, and no two alike.
#include "psid_builder.h"
#include "tune_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <thread>

extern char** environ;

namespace {

using tunetest::committedSid;
using tunetest::tuneName;

constexpr int SecondsChecked = 60;

struct Expected {
    size_t bytes;
    int songs, startSong;
};
// The sizes the magazine's tunes are to resemble, and the songs each file holds.
constexpr Expected Table[13] = {{0, 0, 0},     {2641, 2, 1}, {2686, 1, 1},  {2347, 1, 1}, {5216, 2, 1},
                                {12478, 1, 1}, {3295, 1, 1}, {14460, 1, 1}, {3690, 6, 1}, {3624, 2, 1},
                                {4193, 5, 3},  {2392, 3, 1}, {5585, 2, 1}};

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The intro credits' composer, from the texts file ("credits.music").
std::string creditedComposer() {
    const std::string texts = tunetest::readText(std::string(QUILL_SOURCE_DIR) + "/assets/issue/texts.txt");
    const std::string key = "credits.music = \"";
    const size_t at = texts.find(key);
    if (at == std::string::npos) return "(no credits.music)";
    std::string name = texts.substr(at + key.size(), texts.find('"', at + key.size()) - at - key.size());
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return upper(name);
}

class EveryTune : public ::testing::TestWithParam<int> {};

// One 60 s render per tune, all checks on it.
TEST_P(EveryTune, SongOneSoundsAtOnceNeverFallsSilentNeverClipsAndUsesEveryVoice) {
    const int n = GetParam();
    const auto file = committedSid(n);
    ASSERT_FALSE(file.empty()) << tuneName(n);
    const sidcheck::Render r = sidcheck::renderSong(file.data(), file.size(), 1, SecondsChecked * 50);
    ASSERT_FALSE(r.samples.empty()) << tuneName(n) << " does not play";
    const sidcheck::Measures m = sidcheck::measure(r);
    EXPECT_GE(m.firstSoundSeconds, 0.0) << tuneName(n);
    EXPECT_LE(m.firstSoundSeconds, 0.5) << tuneName(n);
    EXPECT_LE(m.longestSilenceSeconds, 2.0) << tuneName(n);
    EXPECT_EQ(m.clippedSamples, 0u) << tuneName(n) << " peak " << m.peak;
    EXPECT_LT(m.peak, 30000) << tuneName(n) << ": no headroom";
    for (int v = 0; v < 3; ++v) {
        EXPECT_GT(m.noteStarts[v], 4) << tuneName(n) << " voice " << v + 1;
        EXPECT_GT(m.gatedFrames[v], SecondsChecked * 50 / 10) << tuneName(n) << " voice " << v + 1;
        EXPECT_EQ(m.silencedFrames[v], 0)
            << tuneName(n) << " voice " << v + 1 << " routed to a filter of no mode";
    }
}

TEST_P(EveryTune, FileIsAPsidOfTheRightShapeAndSongOneLastsAMinuteBeforeItLoops) {
    const int n = GetParam();
    const auto file = committedSid(n);
    auto h = psid::readPsidHeader(file);
    ASSERT_TRUE(h) << tuneName(n);
    EXPECT_EQ(h->version, 2);
    EXPECT_EQ(h->dataOffset, 0x7C);
    EXPECT_EQ(h->loadAddress, 0);
    EXPECT_EQ(h->effectiveLoadAddress, sidc::LoadAddress);
    EXPECT_EQ(h->initAddress, sidc::InitAddress);
    EXPECT_EQ(h->playAddress, sidc::PlayAddress);
    EXPECT_EQ(h->speed, 0u);
    EXPECT_EQ(h->songs, Table[n].songs) << tuneName(n);
    EXPECT_EQ(h->startSong, Table[n].startSong) << tuneName(n);
    EXPECT_FALSE(h->name.empty());
    // A reader opening the file in a SID player sees the composer the magazine credits and the
    // magazine's own release: issue 38, January 2010, with tunes written for it in 2009.
    EXPECT_EQ(upper(h->author), creditedComposer()) << tuneName(n);
    EXPECT_TRUE(h->released.rfind("2009 ", 0) == 0 || h->released.rfind("2010 ", 0) == 0)
        << tuneName(n) << ": " << h->released;
    // Of the same order of size as the magazine's own files.
    EXPECT_GT(file.size() * 4, Table[n].bytes) << tuneName(n) << ": " << file.size() << " bytes";
    EXPECT_LT(file.size(), Table[n].bytes * 4) << tuneName(n) << ": " << file.size() << " bytes";

    sidc::SongFile source;
    sidc::Compiled compiled;
    toolio::Diagnostic error;
    ASSERT_TRUE(sidc::parseSource(tunetest::readText(tunetest::sourcePath(n)), source, error))
        << error.message;
    ASSERT_TRUE(sidc::compile(source, compiled, error)) << error.message;
    EXPECT_GE(compiled.timing[0].totalFrames, 60 * 50) << tuneName(n) << ": song 1 loops too soon";
    for (size_t s = 0; s < compiled.timing.size(); ++s)
        EXPECT_GE(compiled.timing[s].totalFrames, 2 * 50) << tuneName(n) << " song " << s + 1;
}

// Every song of a multi-song file plays and differs from song 1.
TEST_P(EveryTune, EverySongStartsAndTheSongsDiffer) {
    const int n = GetParam();
    const auto file = committedSid(n);
    const int songs = Table[n].songs;
    std::vector<sidcheck::Fingerprint> prints;
    for (int s = 1; s <= songs; ++s) {
        const sidcheck::Render r =
            sidcheck::renderSong(file.data(), file.size(), static_cast<unsigned>(s), 150);
        ASSERT_FALSE(r.samples.empty());
        const sidcheck::Measures m = sidcheck::measure(r);
        EXPECT_GE(m.firstSoundSeconds, 0.0) << tuneName(n) << " song " << s;
        EXPECT_LE(m.firstSoundSeconds, 0.5) << tuneName(n) << " song " << s;
        EXPECT_EQ(m.clippedSamples, 0u) << tuneName(n) << " song " << s;
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(m.silencedFrames[v], 0) << tuneName(n) << " song " << s << " voice " << v + 1;
        prints.push_back(sidcheck::fingerprint(r));
    }
    for (int s = 1; s < songs; ++s)
        EXPECT_GT(sidcheck::difference(prints[0], prints[static_cast<size_t>(s)]), 0.05)
            << tuneName(n) << " song " << s + 1 << " is song 1 again";
}

// The command-line player of the same library renders song 1 as the library does for the intro
// (told to play song 1: by itself it starts with the song the file names, 3 in tune 10).
TEST_P(EveryTune, CommandLinePlayerRenderAgreesWithTheLibraryRender) {
    const int n = GetParam();
    const std::string sid = std::string(QUILL_SOURCE_DIR) + "/assets/sid/" + tuneName(n) + ".sid";
    const std::string wav = tunetest::workDir("cli") + "/" + tuneName(n) + ".wav";
    std::vector<std::string> args = {
        QUILL_SIDPLAYFP_PATH, "-q", "-t4", "-o1", "--delay=0", "-m", "-mof", "-vpf", "-f44100",
        "-w" + wav,           sid};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const auto bytes = tunetest::readBytes(wav);
    // Find the data chunk of the WAV file.
    size_t at = 12, dataAt = 0, dataSize = 0;
    while (at + 8 <= bytes.size()) {
        const uint32_t size =
            bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) | (bytes[at + 7] << 24);
        if (std::equal(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4,
                       "data")) {
            dataAt = at + 8;
            dataSize = std::min<size_t>(size, bytes.size() - dataAt);
            break;
        }
        at += 8 + size;
    }
    const size_t compared = 3 * 44100;
    ASSERT_GE(dataSize / 2, compared) << "the command line wrote too little";
    const auto r =
        sidcheck::renderSong(tunetest::readBytes(sid).data(), tunetest::readBytes(sid).size(), 1, 150);
    ASSERT_GE(r.samples.size(), compared);
    double diff = 0, level = 0;
    for (size_t i = 0; i < compared; ++i) {
        const int16_t cli = static_cast<int16_t>(bytes[dataAt + 2 * i] | (bytes[dataAt + 2 * i + 1] << 8));
        const double d = static_cast<double>(cli) - r.samples[i];
        diff += d * d;
        level += static_cast<double>(r.samples[i]) * r.samples[i];
    }
    ASSERT_GT(level, 0.0);
    EXPECT_LT(std::sqrt(diff / level), 0.01) << tuneName(n);
    std::filesystem::remove(wav);
}

INSTANTIATE_TEST_SUITE_P(Tunes, EveryTune, ::testing::ValuesIn(tunetest::tunesWithSources()),
                         [](const ::testing::TestParamInfo<int>& info) { return tuneName(info.param); });

// Tempo, key, sound and shape: the tunes are told apart by a fingerprint of their first 16 s.
TEST(AllTunes, NoTwoTunesAlike) {
    const std::vector<int> tunes = tunetest::tunesWithSources();
    std::vector<sidcheck::Fingerprint> prints(tunes.size());
    auto render = [&](size_t i) {
        const auto file = committedSid(tunes[i]);
        prints[i] = sidcheck::fingerprint(sidcheck::renderSong(file.data(), file.size(), 1, 16 * 50));
    };
    // The library builds its shared filter tables on first use without a lock: one render first.
    render(0);
    std::vector<std::thread> workers;
    for (size_t i = 1; i < tunes.size(); ++i)
        workers.emplace_back(render, i);
    for (auto& w : workers)
        w.join();
    for (size_t a = 0; a < tunes.size(); ++a)
        for (size_t b = a + 1; b < tunes.size(); ++b)
            EXPECT_GT(sidcheck::difference(prints[a], prints[b]), 0.5)
                << tuneName(tunes[a]) << " and " << tuneName(tunes[b]) << " sound alike";
}

// The intro switches tunes with F1 to F12: none may be much quieter or louder than the others.
TEST(AllTunes, EveryTuneWithinThreeDecibelsOfTheMedianOverItsFirstMinute) {
    const std::vector<int> tunes = tunetest::tunesWithSources();
    std::vector<double> rms(tunes.size());
    auto render = [&](size_t i) {
        const auto file = committedSid(tunes[i]);
        rms[i] =
            sidcheck::measure(sidcheck::renderSong(file.data(), file.size(), 1, SecondsChecked * 50)).rms;
    };
    render(0); // the library's shared filter tables are built on first use without a lock
    std::vector<std::thread> workers;
    for (size_t i = 1; i < tunes.size(); ++i)
        workers.emplace_back(render, i);
    for (auto& w : workers)
        w.join();
    std::vector<double> sorted = rms;
    std::sort(sorted.begin(), sorted.end());
    const size_t half = sorted.size() / 2;
    const double median = sorted.size() % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
    ASSERT_GT(median, 0.0);
    for (size_t i = 0; i < tunes.size(); ++i) {
        const double db = 20 * std::log10(rms[i] / median);
        EXPECT_LE(std::abs(db), 3.0) << tuneName(tunes[i]) << " is " << db << " dB from the median";
    }
}

// Acid Basement's line is the filter: every note opens the low-pass and lets it fall, accents
// from near the top at full resonance, so the cutoff moves through the 6581's audible range
// (its low register values all sound alike) many times a second instead of drifting slowly.
TEST(AllTunes, AcidBasementOpensItsResonantFilterOnEveryNote) {
    const auto file = committedSid(11);
    // One snapshot a frame over the first 40 s: the line comes in after 7.7 s.
    const auto frames =
        sidcheck::registerSnapshots(file.data(), file.size(), 1, sidcheck::Rate * 40, sidcheck::FrameSamples);
    ASSERT_FALSE(frames.empty());
    int lowest = 0xff, highest = 0, openings = 0, resonant = 0, counted = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        const auto& r = frames[i].regs;
        if (!(r[0x17] & 1)) continue; // voice 1 not through the filter
        ++counted;
        lowest = std::min<int>(lowest, r[0x16]);
        highest = std::max<int>(highest, r[0x16]);
        openings += r[0x16] >= frames[i - 1].regs[0x16] + 0x18;
        resonant += (r[0x17] >> 4) >= 0xd;
    }
    ASSERT_GT(counted, 50 * 25) << "voice 1 is filtered from its entry on";
    EXPECT_LE(lowest, 0x40);
    EXPECT_GE(highest, 0xd0);
    EXPECT_GE(openings, 150) << "the filter opens on the notes, not once a sweep";
    EXPECT_GE(resonant, counted * 9 / 10);
}

TEST(AllTunes, EveryTuneOfTheIntroHasItsSource) { EXPECT_EQ(tunetest::tunesWithSources().size(), 12u); }

TEST(AllTunes, HalfOrMoreUseTheFilter) {
    int filtered = 0;
    for (int n : tunetest::tunesWithSources()) {
        sidc::SongFile source;
        toolio::Diagnostic error;
        ASSERT_TRUE(sidc::parseSource(tunetest::readText(tunetest::sourcePath(n)), source, error))
            << error.message;
        bool routed = false;
        for (const auto& ins : source.instruments)
            routed = routed || ins.route;
        filtered += routed;
    }
    EXPECT_GE(filtered * 2, static_cast<int>(tunetest::tunesWithSources().size()));
}

} // namespace
