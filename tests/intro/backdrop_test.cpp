// The intro backdrop: star layers, drawing and wrap, raster bars, the background fade.
#include "display/frame_buffer.h"
#include "intro/backdrop.h"
#include "intro/intro.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs the star field, raster bars and background fade one at a time on a headless platform and
// reads the outcome from shared globals: star positions in backdrop, pixels in screenBuffer. Each
// test starts from a reset platform, an initialised intro and a cleared screen, then sets
// positions, frame ticks or phase before it calls a drawing function. drawStars paints the stars
// at their current positions and then moves them, so one call changes both the picture and the
// state. Tests that draw several cases clear the screen between them, because pixel counts cover
// the whole buffer.
class Backdrop : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::reset();
        initIntro();
        clearScreen();
    }
    // Only star i at (x, y); every other star parked far left, where it is never drawn nor wrapped.
    static void onlyStar(int i, double x, double y) {
        // Stars are numbered from 1, so slot 0 is left alone. From x = -1e6 even the fastest
        // layer, at 1.8 pixels per tick, stays far off the screen for the few ticks used here.
        for (int k = 1; k <= 300; ++k) {
            backdrop.starX[k] = -1e6;
            backdrop.starY[k] = 100.0;
        }
        backdrop.starX[i] = x;
        backdrop.starY[i] = y;
    }
    // Counts non-black pixels, so it gives the size of a drawing only on a screen that was cleared
    // first.
    static int drawnPixels() {
        int n = 0;
        for (uint32_t p : screenBuffer.pixels)
            n += p != 0;
        return n;
    }
};

TEST_F(Backdrop, InitStarsPlacesEveryStarOnItsRows) {
    initStars();
    double minY = 1e9, maxY = -1e9, minX = 1e9, maxX = -1e9;
    for (int i = 1; i <= 300; ++i) {
        minX = std::min(minX, backdrop.starX[i]);
        maxX = std::max(maxX, backdrop.starX[i]);
        minY = std::min(minY, backdrop.starY[i]);
        maxY = std::max(maxY, backdrop.starY[i]);
    }
    EXPECT_GE(minX, 0.0);
    EXPECT_LT(maxX, 800.0);
    // A dot reaches from one row above its floored y to two rows below, so these limits keep the
    // stars on rows 21 to 493.
    EXPECT_GE(minY, 22.0);
    EXPECT_LT(maxY, 492.0);
    EXPECT_GT(maxX - minX, 600.0) << "stars should spread over the width";
    EXPECT_EQ(backdrop.starX[0], 0.0);
}

TEST_F(Backdrop, StarIsAFourByFourDotWithoutCornersInItsLayerColours) {
    // Takes the first and last star of each layer (1 to 100, 101 to 200, 201 to 300), so a layer
    // boundary that is off by one shows up as a wrong colour.
    struct Case {
        int star;
        uint32_t core, rim;
    } cases[] = {{1, 0x222222, 0x111111},   {100, 0x222222, 0x111111}, {101, 0x444444, 0x222222},
                 {200, 0x444444, 0x222222}, {201, 0x999999, 0x444444}, {300, 0x999999, 0x444444}};
    for (const Case& c : cases) {
        clearScreen();
        // The fractions tell flooring from rounding: 100.7 and 200.9 must become 100 and 200,
        // where rounding would shift the dot by one pixel each way.
        onlyStar(c.star, 100.7, 200.9);
        drawStars();
        const char* shape[] = {".rr.", "rccr", "rccr", ".rr."}; // rows 199..202, columns 99..102
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx) {
                const char want = shape[dy][dx];
                const uint32_t expect = want == 'c' ? c.core : want == 'r' ? c.rim : 0;
                EXPECT_EQ(screenBuffer.at(99 + dx, 199 + dy), expect)
                    << "star " << c.star << " at dx " << dx << " dy " << dy;
            }
        // Sixteen cells less four corners. The count also proves that nothing was drawn outside
        // the 4 by 4 area.
        EXPECT_EQ(drawnPixels(), 12) << "star " << c.star;
    }
}

TEST_F(Backdrop, LayersMoveByTheirSpeedTimesTicksAndKeepTheirRow) {
    introTiming.introFrameTicks = 10.0;
    initStars();
    double x0[301], y0[301];
    for (int i = 1; i <= 300; ++i) {
        backdrop.starX[i] = 100.25; // far from the wrap
        x0[i] = backdrop.starX[i];
        y0[i] = backdrop.starY[i];
    }
    drawStars();
    for (int i : {1, 100, 101, 200, 201, 300}) {
        const double speed = i <= 100 ? 0.6 : i <= 200 ? 1.2 : 1.8;
        EXPECT_DOUBLE_EQ(backdrop.starX[i], x0[i] + speed * 10.0) << "star " << i;
        EXPECT_EQ(backdrop.starY[i], y0[i]);
    }
}

// The ticks are not set here, so the test relies on the zero that the fixture's set-up leaves.
// Adding zero is exact, hence the plain equality.
TEST_F(Backdrop, FirstFrameTicksZeroLeavesStarsWhereTheyAre) {
    initStars();
    double x0[301];
    for (int i = 1; i <= 300; ++i)
        x0[i] = backdrop.starX[i];
    drawStars();
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(backdrop.starX[i], x0[i]);
}

TEST_F(Backdrop, StarsNearTheEdgesAreNotDrawn) {
    // The x is floored before the edge test: 4.9 counts as 4 and is hidden, while 795.9 counts as
    // 795 and is drawn. Visible dots therefore cover columns 4 to 797.
    struct Case {
        double x;
        bool drawn;
    } cases[] = {{4.9, false}, {5.0, true}, {795.9, true}, {796.0, false}, {0.3, false}, {-0.5, false}};
    for (const Case& c : cases) {
        clearScreen();
        onlyStar(250, c.x, 300.0);
        drawStars();
        EXPECT_EQ(drawnPixels() > 0, c.drawn) << "x " << c.x;
    }
}

TEST_F(Backdrop, StarWrapsOnlyPastTheRightEdge) {
    introTiming.introFrameTicks = 0.0;
    onlyStar(7, 800.0, 300.0);
    drawStars();
    EXPECT_EQ(backdrop.starX[7], 800.0) << "exactly 800.0 does not wrap";
    EXPECT_EQ(drawnPixels(), 0);

    onlyStar(7, 800.3, 300.0);
    drawStars();
    EXPECT_NEAR(backdrop.starX[7], 0.3, 1e-9) << "keeps its fraction";
    EXPECT_EQ(backdrop.starY[7], 300.0);

    // Drawn again only once its x exceeds 4: at 0.6 per tick it needs more than 4.7 / 0.6 ticks.
    introTiming.introFrameTicks = 1.0;
    // From 0.3 the star stands at 0.3 + 0.6n in frame n, so frames 0 to 7 stay dark and frame 8
    // draws it at 5.1. The limit of 100 keeps a star that never appears from looping forever.
    int framesHidden = 0;
    while (true) {
        clearScreen();
        drawStars();
        if (drawnPixels() > 0) break;
        ++framesHidden;
        ASSERT_LT(framesHidden, 100);
    }
    // The step is taken off again because drawStars has already moved the star after drawing it:
    // 5.7 - 0.6 = 5.1, which floors to 5.
    EXPECT_EQ(std::floor(backdrop.starX[7] - 0.6), 5.0) << "first drawn at x = 5";
}

TEST_F(Backdrop, RasterBarRowsRiseAndFallInWholeRows) {
    drawRasterBar(3, 100);
    for (int r = 0; r < 32; ++r) {
        // With step 3 the blue climbs from 3 to 48 on row 15, drops to 45 on row 16 and reaches 0
        // on row 31, so the last row of a bar is black.
        const uint32_t expect = r < 16 ? 3u * (r + 1) : 3u * (31 - r);
        EXPECT_EQ(screenBuffer.at(0, 100 + r), expect) << "row " << r;
        EXPECT_EQ(screenBuffer.at(799, 100 + r), expect) << "row " << r;
    }
    EXPECT_EQ(screenBuffer.at(0, 99), 0u);
    EXPECT_EQ(screenBuffer.at(0, 132), 0u);
}

TEST_F(Backdrop, BarAtRow590DrawsOnlyItsFirstTenRows) {
    drawRasterBar(14, 590);
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(screenBuffer.at(400, 590 + r), 14u * (r + 1));
    EXPECT_EQ(screenBuffer.at(0, 589), 0u);
    EXPECT_EQ(drawnPixels(), 10 * 800);
}

TEST_F(Backdrop, RasterBarsSwingOnTheirSines) {
    // At phase 0 bar i of the upper set starts at round(sin(4i * 3.14 / 90) * 100 + 375); the lower set
    // moves the other way. The last bar drawn (i = 7) is on top.
    introTiming.introPhase = 0.0;
    drawRasterBars();
    const int upper7 = static_cast<int>(std::nearbyint(std::sin(28 * 3.14 / 90) * 100.0 + 375.0));
    const int lower7 = static_cast<int>(std::nearbyint(std::sin(28 * 3.14 / 90) * -80.0 + 595.0));
    EXPECT_EQ(upper7, 458);
    EXPECT_EQ(lower7, 529);
    EXPECT_EQ(screenBuffer.at(10, upper7), 14u);
    EXPECT_EQ(screenBuffer.at(10, upper7 + 15), 14u * 16);
    // The lower set uses i as its colour step and the upper set 2i. Row 15 is the brightest,
    // giving 7 * 16 = 112 here and 224 for the upper bar.
    EXPECT_EQ(screenBuffer.at(10, lower7 + 15), 7u * 16);
    EXPECT_EQ(screenBuffer.at(10, 0), 0u);

    // Half a swing later (phase ~90) the upper bars have crossed to the other side of 375.
    clearScreen();
    introTiming.introPhase = 90.0;
    drawRasterBars();
    const int later = static_cast<int>(std::nearbyint(std::sin((28 + 90.0) * 3.14 / 90) * 100.0 + 375.0));
    EXPECT_LT(later, 375);
    EXPECT_EQ(screenBuffer.at(10, later + 15), 14u * 16);
}

TEST_F(Backdrop, BackgroundIsBlackWithABlueFadeOnRowsOneToFifty) {
    // Starts from a non-black screen, so a pixel that the background fails to overwrite is
    // noticed.
    for (uint32_t& p : screenBuffer.pixels)
        p = 0xABCDEF;
    layIntroBackground();
    EXPECT_EQ(screenBuffer.at(0, 0), 0u);
    EXPECT_EQ(screenBuffer.at(799, 0), 0u);
    for (int r = 1; r <= 50; ++r) {
        EXPECT_EQ(screenBuffer.at(0, r), 150u - 3u * (r - 1)) << "row " << r;
        EXPECT_EQ(screenBuffer.at(799, r), 150u - 3u * (r - 1)) << "row " << r;
    }
    EXPECT_EQ(screenBuffer.at(0, 1), 150u);
    EXPECT_EQ(screenBuffer.at(0, 50), 3u);
    // Samples one pixel per row along a diagonal, such as column 51 on row 51, instead of reading
    // the whole area.
    for (int r = 51; r < 600; ++r)
        ASSERT_EQ(screenBuffer.at(r % 800, r), 0u) << "row " << r;
}

} // namespace
