// The estimate of the audio heard that the real platforms give the program's clocks.
#include "platform/common.h"

#include <gtest/gtest.h>

namespace {

// One stream at 44,100 Hz with 1,024-frame device buffers: each call is one reading, in order, with
// the estimate carried from the one before.
TEST(FramesHeard, TwoBuffersBehindTheFillsNeverBackAndNeverPastThem) {
    struct Reading {
        int64_t delivered;
        double sinceLastFill;
        int64_t heard;
        const char* what;
    };
    const Reading readings[] = {
        {0, 5.0, 0, "nothing delivered: nothing heard"},
        {1024, 0.0, 0, "less than the two buffers ahead of the speaker: not below 0"},
        {4096, 0.0, 2048, "two buffers ahead of the speaker"},
        {4096, 0.01, 2489, "plus what played since the last fill"},
        {4096, 0.005, 2489, "a reading that would go back keeps the last one"},
        {4096, 1.0, 4096, "never more than delivered"},
        {5120, 0.0, 4096, "a new fill: still no step back"},
        {8192, 0.0, 6144, "further fills move it on"},
    };
    int64_t last = 0;
    for (const Reading& r : readings)
        EXPECT_EQ(platform::framesHeardEstimate(r.delivered, 1024, r.sinceLastFill, 44100, last), r.heard)
            << r.what;
}

} // namespace
