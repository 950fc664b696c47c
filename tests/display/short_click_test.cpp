// The left button as the program reads it after each present: a press released within the same
// pump still reads as held for exactly one frame; longer presses keep their level.
#include "display/display_window.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

enum Step { Down, Up, Off, On };

struct Case {
    const char* name;
    // What arrives before each present, one entry per frame.
    std::vector<std::vector<Step>> frames;
    // mouseLeft() after each of those presents.
    std::string reads;
};

const Case Cases[] = {
    {"press and release in one pump is held one frame", {{Down, Up}, {}, {}}, "100"},
    {"held across frames keeps the level", {{Down}, {}, {Up}, {}}, "1100"},
    {"release in the next pump ends it there", {{Down}, {Up}, {}}, "100"},
    {"two short clicks in a row are two frames held", {{Down, Up}, {}, {Down, Up}, {}}, "1010"},
    {"short clicks in consecutive pumps stay held", {{Down, Up}, {Down, Up}, {}}, "110"},
    {"down, up, down in one pump stays down", {{Down, Up, Down}, {}, {Up}, {}}, "1100"},
    {"a second short click in one pump is still one frame", {{Down, Up, Down, Up}, {}}, "10"},
    {"losing the focus drops a pending short click", {{Down, Up, Off}, {On}, {}}, "000"},
    {"a release with no press before is nothing", {{Up}, {}}, "00"},
};

// Named in test listings by what it shows, not by its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ShortClicks : public ::testing::TestWithParam<Case> {};

TEST_P(ShortClicks, ButtonAsReadAfterEachPresent) {
    const Case& c = GetParam();
    headless::reset();
    ASSERT_EQ(displayOpen("short clicks", 800, 600), 1);
    std::vector<uint32_t> frame(800 * 600, 0);
    // The headless window is active from its first pump; frame 0 is that pump.
    displayPresent(frame.data());
    std::string reads;
    for (size_t f = 0; f < c.frames.size(); ++f) {
        const int at = static_cast<int>(f) + 1;
        for (Step s : c.frames[f]) {
            switch (s) {
            case Down: headless::leftDown(at); break;
            case Up: headless::leftUp(at); break;
            case Off: headless::activate(at, false); break;
            case On: headless::activate(at, true); break;
            }
        }
        displayPresent(frame.data());
        reads += mouseLeft() ? '1' : '0';
    }
    EXPECT_EQ(reads, c.reads) << c.name;
    displayClose();
}

INSTANTIATE_TEST_SUITE_P(Pumps, ShortClicks, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

} // namespace
