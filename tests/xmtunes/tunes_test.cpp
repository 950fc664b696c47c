// The four committed tunes, rendered with libxmp: form (channels, tempo, length) and sound (level,
// clipping, silences, every channel used, enough notes in the analyzer's range).
#include "tune_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>

namespace {

struct TuneForm {
    const char* file;
    int channels, speed, bpm, instruments;
    double minSeconds;
};

const TuneForm Tunes[] = {
    {"tune1.xm", 20, 3, 96, 0, 150},
    {"tune2.xm", 4, 6, 125, 31, 110}, // with its solo and varied last chorus
    {"tune3.xm", 4, 6, 125, 31, 90},
    {"tune4.xm", 4, 6, 125, 31, 90},
};

void PrintTo(const TuneForm& form, std::ostream* os) { *os << form.file; }

std::vector<uint8_t> readTune(const char* name) {
    std::ifstream in(std::string(QUILL_SOURCE_DIR) + "/assets/music/xm/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CommittedTune : public ::testing::TestWithParam<TuneForm> {};

TEST_P(CommittedTune, HasItsFormAndSoundsRight) {
    const TuneForm& form = GetParam();
    std::vector<uint8_t> bytes = readTune(form.file);
    ASSERT_FALSE(bytes.empty()) << form.file;
    EXPECT_LT(bytes.size(), 2u * 1024 * 1024) << "the program embeds it";

    songc::TuneReport r = songc::checkTune(bytes);
    ASSERT_TRUE(r.loaded) << r.error;
    EXPECT_EQ(r.channels, form.channels);
    EXPECT_EQ(r.speed, form.speed);
    EXPECT_EQ(r.bpm, form.bpm);
    if (form.instruments) {
        EXPECT_EQ(r.instruments, form.instruments) << "converted-module instrument slots";
    }
    EXPECT_GE(r.seconds, form.minSeconds) << "length before the song loops";

    EXPECT_EQ(r.clipped, 0) << "samples at full scale";
    EXPECT_LT(r.peak, 32767);
    EXPECT_GE(r.rmsDb, -24.0);
    EXPECT_LE(r.rmsDb, -10.0);
    EXPECT_LE(r.longestSilence, 2.0) << "seconds of silence in one stretch";
    for (size_t c = 0; c < r.channelSounded.size(); ++c)
        EXPECT_TRUE(r.channelSounded[c]) << "channel " << c + 1;
    // The viewer's analyzer only moves for notes 46..83.
    EXPECT_GE(r.analyzerRowShare, 0.4);
    // The parts stand apart in the room: none of the tunes is close to mono.
    EXPECT_LT(r.stereoCorrelation, 0.93) << "left and right nearly the same";
}

INSTANTIATE_TEST_SUITE_P(Tunes, CommittedTune, ::testing::ValuesIn(Tunes),
                         [](const ::testing::TestParamInfo<TuneForm>& info) {
                             return std::string(info.param.file).substr(0, 5);
                         });

} // namespace
