// The intro sequence: release wait, static, the intro loop in its fixed order, and the silent hand-over.
#include "intro/intro.h"

#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "intro/backdrop.h"
#include "intro/big_font.h"
#include "intro/sid_player.h"
#include "intro/sid_tunes.h"
#include "platform/platform.h"

#include <cmath>
#include <initializer_list>

IntroTiming introTiming;

namespace {

bool shutdownRequested() { return platform::quitSignalled(); }

bool escapeHeld() { return platform::keyHeld(platform::Key::Escape); }
bool escapeEdge() { return platform::keyEdge(platform::Key::Escape); }

uint32_t randomChannel() { return static_cast<uint32_t>(std::nearbyint(platform::randomUnit() * 255.0)); }

void presentScreen() { displayPresent(screenBuffer.pixels); }

// Black until Escape and the left button are let go, so a press from before cannot end the intro.
void waitForRelease() {
    // Present once first: the window messages of a button already down arrive with the pump.
    clearScreen();
    presentScreen();
    while (escapeHeld() || mouseLeft() == 1) {
        if (shutdownRequested()) return;
        clearScreen();
        presentScreen();
    }
    clearScreen();
    presentScreen();
}

// Static until the bursts are done or a shutdown is requested; false for the latter.
bool staticBursts(std::initializer_list<int> heights) {
    for (int h : heights) {
        staticTransition(h);
        if (shutdownRequested()) return false;
    }
    return true;
}

} // namespace

void introFrame() {
    introTiming.introFrameStart = platform::clockSeconds();
    pollSidTuneKeys();
    drawRasterBars();
    computeIntroTables();
    drawStars();
    drawIntroTitle();
    runIntroScroller();
    presentScreen();
    layIntroBackground();
    platform::sleepMs(1);
    introTiming.introFrameTicks = (platform::clockSeconds() - introTiming.introFrameStart) * 250.0;
    introTiming.introPhase += (platform::clockSeconds() - introTiming.introFrameStart) * 50.0;
}

void initIntro() {
    introTiming = IntroTiming{};
    initBackdrop();
    initBigFont();
}

void staticTransition(int h) {
    if (h <= 0) return;
    const double end = platform::clockSeconds() + 0.5;
    while (platform::clockSeconds() < end && !shutdownRequested()) {
        for (int y0 = 0; y0 <= ScreenHeight - h; y0 += h) {
            const uint32_t r = randomChannel();
            const uint32_t g = randomChannel();
            const uint32_t b = randomChannel();
            const uint32_t colour = r << 16 | g << 8 | b;
            for (int y = y0; y < y0 + h; ++y)
                fillRowSpan(y, 0, ScreenWidth - 1, colour);
        }
        presentScreen();
        platform::sleepMs(1);
    }
}

void runIntro() {
    prepareIntroFont();
    waitForRelease();
    if (shutdownRequested()) return;
    initStars();
    platform::sleepMs(150);
    if (!staticBursts({10, 10, 2})) return;

    platform::seedRandom(platform::clockSeconds());
    bigFont.scrollPauseUntil = platform::clockSeconds();
    startFirstSidTune();
    while (!shutdownRequested()) {
        if (escapeEdge() || mouseLeft() != 0) break;
        introFrame();
    }

    sidPlayer.stop();
    if (shutdownRequested()) return;
    if (!staticBursts({10, 10, 2, 10, 2, 2})) return;
    platform::sleepMs(10);
}
