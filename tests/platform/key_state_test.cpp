// The asynchronous key state keeps the Win32 meaning on the headless platform.
#include "display/display_window.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

namespace {

using platform::Key;

class KeyState : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::reset();
        ASSERT_EQ(displayOpen("test", 800, 600), 1);
    }
    void TearDown() override { displayClose(); }
    // One present: runs the message pump that delivers the events scheduled for this frame.
    static void frame() {
        static uint32_t black[800 * 600] = {};
        displayPresent(black);
    }
};

TEST_F(KeyState, EdgeIsConsumedByTheQueryThatSeesIt) {
    headless::keyDown(0, Key::Escape);
    frame();
    EXPECT_EQ(platform::asyncKeyState(Key::Escape), 0x8001);
    EXPECT_EQ(platform::asyncKeyState(Key::Escape), 0x8000);
    frame();
    EXPECT_EQ(platform::asyncKeyState(Key::Escape), 0x8000);
}

TEST_F(KeyState, TapBetweenTwoQueriesGivesPressedBitOnly) {
    headless::keyDown(0, Key::F5);
    headless::keyUp(0, Key::F5);
    frame();
    EXPECT_EQ(platform::asyncKeyState(Key::F5), 0x0001);
    EXPECT_EQ(platform::asyncKeyState(Key::F5), 0);
}

TEST_F(KeyState, ReleaseClearsTheDownBit) {
    headless::keyTap(0, Key::Home, 2);
    frame();
    EXPECT_EQ(platform::asyncKeyState(Key::Home), 0x8001);
    frame();
    EXPECT_EQ(platform::asyncKeyState(Key::Home), 0x8000);
    frame();
    EXPECT_EQ(platform::asyncKeyState(Key::Home), 0);
}

TEST_F(KeyState, KeysAreIndependent) {
    headless::keyDown(0, Key::F3);
    frame();
    EXPECT_EQ(platform::asyncKeyState(Key::F7), 0);
    EXPECT_EQ(platform::asyncKeyState(Key::F3), 0x8001);
}

// keyEdge is true only for a press the query has not seen yet; keyHeld for any set bit, a tap
// between two queries included. Each call is a query and consumes the press bit.
TEST_F(KeyState, EdgeAndHeldReadTheStateAsTheControlsNeed) {
    headless::keyDown(0, Key::Down);
    headless::keyDown(1, Key::PageDown);
    headless::keyUp(1, Key::PageDown);
    frame();
    EXPECT_TRUE(platform::keyEdge(Key::Down));
    EXPECT_FALSE(platform::keyEdge(Key::Down)) << "a held key gives one edge";
    EXPECT_TRUE(platform::keyHeld(Key::Down));
    frame();
    EXPECT_FALSE(platform::keyEdge(Key::PageDown)) << "a tap that is already up is no edge (0x0001)";
    EXPECT_FALSE(platform::keyHeld(Key::PageDown)) << "the edge query consumed the press bit";
    headless::keyTap(2, Key::Up);
    frame();
    frame();
    EXPECT_TRUE(platform::keyHeld(Key::Up)) << "pressed and let go since the last query";
    EXPECT_FALSE(platform::keyHeld(Key::Up));
}

} // namespace
