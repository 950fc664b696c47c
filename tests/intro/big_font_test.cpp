// The intro's big font: the embedded glyphs, the wave and colour tables, title lines, scroller glyphs.
#include "content/issue_content.h"
#include "display/frame_buffer.h"
#include "intro/big_font.h"
#include "intro/intro.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Checks the intro's big font from its embedded pixels up to the moving scroller, comparing
// screenBuffer with the font and with the tables in bigFont. The glyphs are 32 by 32 cells in one
// strip that begins with the space, so 'A' starts at column 32 * 33 = 1056. computeIntroTables
// turns introTiming.introPhase into wave heights and row colours, which the drawing functions then
// look up, so a new phase takes effect only after the tables are computed again. Some tests
// overwrite the wave tables by hand to get known positions and must not recompute them before
// drawing. The scroller tests add the headless clock, which decides when a hold ends.
int glyphColumn(char c) { return 32 * (c - 32); }

bool glyphEmpty(char c) {
    for (int col = 0; col < 32; ++col)
        for (int r = 0; r < 32; ++r)
            if (introFontPixelSet(glyphColumn(c) + col, r)) return false;
    return true;
}

class BigFont : public ::testing::Test {
  protected:
    // The font and the tables must be ready before any glyph is drawn. The tables are computed for
    // the phase that initialisation leaves, which the test at phase zero expects to be 0.
    void SetUp() override {
        headless::reset();
        initIntro();
        prepareIntroFont();
        computeIntroTables();
        clearScreen();
    }
    static int drawnPixels() {
        int n = 0;
        for (uint32_t p : screenBuffer.pixels)
            n += p != 0;
        return n;
    }
    // Searches upwards from the bottom, so the first hit is the answer. An empty screen gives -1,
    // which satisfies any upper limit.
    static int lowestDrawnRow() {
        for (int y = 599; y >= 0; --y)
            for (int x = 0; x < 800; ++x)
                if (screenBuffer.at(x, y)) return y;
        return -1;
    }
};

TEST_F(BigFont, EmbeddedFontHasTheLayoutOfFiftyNineGlyphs) {
    for (int i = 0; i < IntroFontPixels; ++i) {
        const int v = bigFont.fontIndices[i];
        ASSERT_TRUE(v == 0 || v == 255) << "index " << v << " at " << i;
    }
    EXPECT_EQ(bigFont.fontColours[0], 0u);
    EXPECT_EQ(bigFont.fontColours[255], 0xFFFFFFu);
    for (int code = 32; code <= 90; ++code) {
        const char c = static_cast<char>(code);
        // strchr would also match the terminating zero, but c runs from 32 to 90 here and is never
        // zero.
        const bool mustBeEmpty = std::strchr(" #<>@", c) != nullptr;
        EXPECT_EQ(glyphEmpty(c), mustBeEmpty) << "glyph '" << c << "'";
        // A clear first and last column keeps the shadow and the highlight off the neighbours.
        for (int r = 0; r < 32; ++r) {
            EXPECT_FALSE(introFontPixelSet(glyphColumn(c), r)) << "glyph '" << c << "' row " << r;
            EXPECT_FALSE(introFontPixelSet(glyphColumn(c) + 31, r)) << "glyph '" << c << "' row " << r;
        }
    }
}

TEST_F(BigFont, WaveTablesStayInTheirBandsAndStepEveryTwoColumns) {
    for (double phase : {0.0, 17.3, 250.0, 1234.5, 99999.0}) {
        introTiming.introPhase = phase;
        computeIntroTables();
        // The wave tables have an entry for x = 800 as well, one past the last screen column.
        for (int x = 0; x <= 800; ++x) {
            ASSERT_GE(bigFont.WaveTop[x], 137) << "phase " << phase << " x " << x;
            ASSERT_LE(bigFont.WaveTop[x], 483) << "phase " << phase << " x " << x;
            ASSERT_GE(bigFont.WaveReflection[x], 514) << "phase " << phase << " x " << x;
            // A reflection may start well below the 600 screen rows. The drawing code has to cut
            // it off, as a later test checks.
            ASSERT_LE(bigFont.WaveReflection[x], 670) << "phase " << phase << " x " << x;
        }
        // The pairs that share a height are (1, 2), (3, 4) up to (799, 800), which leaves column 0
        // on its own.
        for (int x = 1; x < 800; x += 2) {
            EXPECT_EQ(bigFont.WaveTop[x], bigFont.WaveTop[x + 1]) << "phase " << phase << " x " << x;
            EXPECT_EQ(bigFont.WaveReflection[x], bigFont.WaveReflection[x + 1]);
        }
    }
}

TEST_F(BigFont, TablesAtPhaseZero) {
    EXPECT_EQ(bigFont.WaveTop[0], 310);
    EXPECT_EQ(bigFont.WaveReflection[0], 592);
    // Colours are packed with red in bits 16 to 23, green in bits 8 to 15 and blue in the lowest
    // byte.
    EXPECT_EQ(bigFont.TitleColours[0], 125 << 16 | 170 << 8 | 203);
    EXPECT_EQ(bigFont.ScrollColours[0], 150 << 16 | 247 << 8 | 200);
    EXPECT_EQ(bigFont.ReflectionColours[0], 87 << 16 | 64 << 8 | 148); // floored, not rounded
}

TEST_F(BigFont, TitleColoursMoveUpOneRowPerPhaseUnit) {
    introTiming.introPhase = 0.0;
    computeIntroTables();
    // A copy is needed because computeIntroTables overwrites the table in place.
    int32_t before[ColourRows];
    std::memcpy(before, bigFont.TitleColours, sizeof before);
    introTiming.introPhase = 10.0;
    computeIntroTables();
    int same = 0;
    // After 10 units row y must hold what row y + 10 held before. The last 10 rows have no partner
    // to compare with, and the limit below allows 5 more to differ.
    for (int y = 0; y + 10 < ColourRows; ++y)
        same += bigFont.TitleColours[y] == before[y + 10];
    // Rounding of a sum in a different order may flip an odd channel by one.
    EXPECT_GE(same, ColourRows - 10 - 5);
}

TEST_F(BigFont, ReflectionFadesToBlackFromRow588) {
    for (int y = 0; y <= 521; ++y) {
        const int red = bigFont.ReflectionColours[y] >> 16;
        ASSERT_GE(red, 50) << "unfaded row " << y;
        ASSERT_LE(red, 150) << "row " << y;
    }
    for (int y = 588; y < ColourRows; ++y)
        ASSERT_EQ(bigFont.ReflectionColours[y], 0) << "row " << y;
    // The fade darkens steadily in between.
    EXPECT_LT(bigFont.ReflectionColours[560] >> 16, 100);
    EXPECT_GT(bigFont.ReflectionColours[530], 0);
}

TEST_F(BigFont, FixedGlyphHasShadowHighlightAndTitleColouredBody) {
    const int x = 300, y = 200;
    drawFixedGlyph(glyphColumn('H'), x, y);
    int body = 0, shadow = 0, highlight = 0;
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            if (introFontPixelSet(glyphColumn('H') + c, r)) {
                // The colour comes from the screen row, not the glyph row: row 5 of a glyph at y =
                // 200 takes TitleColours[205]. Since every set pixel is checked, the body must
                // also cover the shadow and highlight of its neighbours.
                EXPECT_EQ(screenBuffer.at(x + c, y + r), static_cast<uint32_t>(bigFont.TitleColours[y + r]));
                ++body;
            }
    for (uint32_t p : screenBuffer.pixels) {
        shadow += p == 0x444444;
        highlight += p == 0xFFFFFF;
    }
    EXPECT_GT(body, 200);
    EXPECT_GT(shadow, 0);
    EXPECT_GT(highlight, 0);
    // The highlight sits up and left of the first letter pixel, the shadow down and right of the last.
    int first = -1, last = -1;
    // i walks the glyph row by row, with i % 32 as the column and i / 32 as the row. No set pixel
    // comes before first or after last, so the diagonal neighbours checked below cannot belong to
    // the body.
    for (int i = 0; i < 32 * 32; ++i)
        if (introFontPixelSet(glyphColumn('H') + i % 32, i / 32)) {
            if (first < 0) first = i;
            last = i;
        }
    EXPECT_EQ(screenBuffer.at(x + first % 32 - 1, y + first / 32 - 1), 0xFFFFFFu);
    EXPECT_EQ(screenBuffer.at(x + last % 32 + 1, y + last / 32 + 1), 0x444444u);
}

TEST_F(BigFont, GlyphsAtTheScreenEdgesStayOnTheScreen) {
    // Cells partly or wholly off screen draw only their visible columns; nothing wraps into the
    // neighbouring row, which would show up far from the cell.
    auto outsideCell = [](int x0, int top, int bottom) {
        // The cell is widened by one pixel on each side, because the highlight lies one pixel up
        // and left of the body and the shadow one pixel down and right.
        int n = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (screenBuffer.at(x, y) && (x < x0 - 1 || x > x0 + 32 || y < top || y > bottom)) ++n;
        return n;
    };
    // -40 and 830 lie wholly off the screen. -31 leaves only the glyph's last column visible and
    // 799 only its first, the tightest cases for clipping.
    for (int x0 : {-40, -31, -16, 0, 1, 784, 790, 799, 830}) {
        clearScreen();
        drawFixedGlyph(glyphColumn('M'), x0, 300);
        // Glyph rows 300 to 331 plus one pixel for highlight and shadow give 299 to 332.
        EXPECT_EQ(outsideCell(x0, 299, 332), 0) << "fixed glyph at " << x0;
        clearScreen();
        drawWaveGlyph(glyphColumn('M'), x0);
        // Only the columns are limited here, since the wave and the reflection may put the glyph
        // on widely separated rows.
        EXPECT_EQ(outsideCell(x0, 0, 599), 0) << "wave glyph at " << x0;
    }
    clearScreen();
    drawFixedGlyph(glyphColumn('M'), -40, 300);
    drawFixedGlyph(glyphColumn('M'), 830, 300);
    drawWaveGlyph(glyphColumn('M'), -40);
    drawWaveGlyph(glyphColumn('M'), 830);
    EXPECT_EQ(drawnPixels(), 0);
}

// The literal is split after \x89 because a hex escape takes every hex digit that follows, and B
// is one.
TEST_F(BigFont, CentredLineSkipsCharactersOutsideTheFontButKeepsTheirPlace) {
    // "A\xC3\x89B" is A, E-acute, B: three characters, so the line starts at 400 - 48 = 352 and B
    // follows A directly.
    drawCentredLine("A\xC3\x89"
                    "B",
                    200);
    // The copy holds 800 * 600 pixels of 4 bytes, almost 2 MB, so it lives on the heap instead of
    // the stack. The checks before the delete are EXPECTs, which do not leave the test early.
    FrameBuffer* expected = new FrameBuffer;
    std::memcpy(expected->pixels, screenBuffer.pixels, sizeof screenBuffer.pixels);
    clearScreen();
    drawFixedGlyph(glyphColumn('A'), 352, 200);
    drawFixedGlyph(glyphColumn('B'), 384, 200);
    EXPECT_EQ(std::memcmp(expected->pixels, screenBuffer.pixels, sizeof screenBuffer.pixels), 0);

    // Lower case is drawn as capitals.
    clearScreen();
    drawCentredLine("Quill 38", 250);
    std::memcpy(expected->pixels, screenBuffer.pixels, sizeof screenBuffer.pixels);
    clearScreen();
    drawCentredLine("QUILL 38", 250);
    EXPECT_EQ(std::memcmp(expected->pixels, screenBuffer.pixels, sizeof screenBuffer.pixels), 0);
    delete expected;

    clearScreen();
    drawCentredLine("", 250);
    EXPECT_EQ(drawnPixels(), 0);
}

TEST_F(BigFont, TitleLinesSitAtTheirRows) {
    for (int k = 1; k <= 9; ++k)
        issueContent.introTitleLines[k] = k == 4 ? "I" : "";
    drawIntroTitle();
    // Line 4's top row is 33 * 4 + 60 = 192; the I is centred on column 400.
    int top = 600, bottom = -1, left = 800, right = -1;
    // Shadow and highlight colours are skipped so that the box encloses the letter's body alone,
    // which has to fit the 32 rows from 192 to 223.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (screenBuffer.at(x, y) && screenBuffer.at(x, y) != 0x444444 &&
                screenBuffer.at(x, y) != 0xFFFFFF) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GE(top, 192);
    EXPECT_LE(bottom, 192 + 31);
    EXPECT_NEAR((left + right) / 2.0, 400.0, 2.0);
}

TEST_F(BigFont, ReflectionNeverReachesBelowRow598) {
    // Flat tables replace the wave so that the expected rows are plain numbers. They hold until
    // computeIntroTables runs again.
    for (int32_t& b : bigFont.WaveReflection)
        b = 590;
    for (int32_t& t : bigFont.WaveTop)
        t = 200;
    drawWaveGlyph(glyphColumn('W'), 300);
    // The last body row is 597 and its shadow falls one row lower, which gives the limit of 598.
    EXPECT_LE(lowestDrawnRow(), 598);
    // Its body rows are those with b + r < 598: 590..597, upside down, so the glyph's rows 31..24.
    int reflectionRows = 0;
    // Starts at row 560 to leave out the upright glyph, which ends near row 232, and counts rows
    // that have any pixel, not the pixels themselves.
    for (int y = 560; y < 600; ++y)
        for (int x = 290; x < 340; ++x)
            if (screenBuffer.at(x, y)) {
                ++reflectionRows;
                break;
            }
    EXPECT_GT(reflectionRows, 0);

    // With the reflection's top at row 598 or lower none of it is drawn.
    clearScreen();
    // With b = 598 the condition b + r < 598 already fails at r = 0, so only the upright glyph is
    // left: rows 200 to 231 and one row of shadow.
    for (int32_t& b : bigFont.WaveReflection)
        b = 598;
    drawWaveGlyph(glyphColumn('W'), 300);
    EXPECT_LE(lowestDrawnRow(), 200 + 32);
}

TEST_F(BigFont, WaveGlyphBendsAlongTheWaveAndReflectsUpsideDown) {
    // Neighbouring columns get different tops, for example 206 at x = 300 and 200 at x = 301, so a
    // column drawn at its neighbour's height would fail. The reflection stays flat at 520, clear
    // of both the upright glyph and the cut at row 598.
    for (int x = 0; x <= 800; ++x) {
        bigFont.WaveTop[x] = 200 + x % 7;
        bigFont.WaveReflection[x] = 520;
    }
    const int x0 = 300;
    drawWaveGlyph(glyphColumn('T'), x0);
    for (int c = 0; c < 32; ++c)
        for (int r = 0; r < 32; ++r) {
            if (introFontPixelSet(glyphColumn('T') + c, r)) {
                const int t = bigFont.WaveTop[x0 + c];
                EXPECT_EQ(screenBuffer.at(x0 + c, t + r),
                          static_cast<uint32_t>(bigFont.ScrollColours[t + r]));
            }
            // The reflection is mirrored vertically: screen row 520 shows glyph row 31 and row 551
            // shows glyph row 0.
            if (introFontPixelSet(glyphColumn('T') + c, 31 - r)) {
                EXPECT_EQ(screenBuffer.at(x0 + c, 520 + r),
                          static_cast<uint32_t>(bigFont.ReflectionColours[520 + r]))
                    << "c " << c << " r " << r;
            }
        }
}

TEST_F(BigFont, ScrollerRowTreatsTheHoldMarkerAsABlankCellAndSkipsOthers) {
    // "aT" puts T in the second cell; "\x01T" skips the unknown character and puts T in the first.
    drawScrollerRow("aT", 100);
    // Each probe reads column 16, row 10 of a cell: x = 148 lies in the second cell and x = 116 in
    // the first. The height is looked up for the probed column because the wave shifts each
    // column.
    const uint32_t atSecond = screenBuffer.at(100 + 32 + 16, bigFont.WaveTop[148] + 10);
    clearScreen();
    // T is not a hex digit, so the escape ends before it and the string has two characters.
    drawScrollerRow("\x01T", 100);
    const uint32_t atFirst = screenBuffer.at(100 + 16, bigFont.WaveTop[116] + 10);
    EXPECT_NE(atSecond, 0u);
    EXPECT_NE(atFirst, 0u);
    // The second cell must now be dark, which shows that the skipped character took up no cell.
    EXPECT_EQ(screenBuffer.at(100 + 32 + 16, bigFont.WaveTop[148] + 10), 0u);

    // Lower case other than the marker is drawn as capitals.
    clearScreen();
    drawScrollerRow("bcd", 200);
    FrameBuffer* lower = new FrameBuffer;
    std::memcpy(lower->pixels, screenBuffer.pixels, sizeof screenBuffer.pixels);
    clearScreen();
    drawScrollerRow("BCD", 200);
    EXPECT_EQ(std::memcmp(lower->pixels, screenBuffer.pixels, sizeof screenBuffer.pixels), 0);
    delete lower;
}

// Adds a known pause state and a frame step to the font fixture, so that scrolling can be followed
// frame by frame.
class Scroller : public BigFont {
  protected:
    void SetUp() override {
        // The base set-up comes first because it resets the headless platform whose clock is read
        // next. A pause that ends now means no hold is pending.
        BigFont::SetUp();
        bigFont.scrollPauseUntil = platform::clockSeconds();
    }
    // One intro frame's worth of scroller at ticks per frame, the clock advancing by seconds.
    static void frame(double ticks, double seconds) {
        // Ticks and seconds are separate inputs: ticks set how far the text moves, while the clock
        // decides whether a hold is over. The clock is advanced before the scroller runs, so the
        // scroller sees the new time.
        introTiming.introFrameTicks = ticks;
        platform::sleepMs(static_cast<int>(seconds * 1000.0));
        runIntroScroller();
    }
};

TEST_F(Scroller, MovesByTicksButAtMostFivePixelsPerFrame) {
    issueContent.introScrollText = std::string(40, 'X');
    struct Case {
        double ticks, step;
    } cases[] = {{0.0, 0.0}, {4.0, 4.0}, {5.0, 5.0}, {7.75, 5.0}, {250.0, 5.0}};
    for (const Case& c : cases) {
        // Both values are reset for each case. From -10 the longest step ends at -15, well short
        // of -32, so no character is taken and only the step is measured.
        bigFont.scrollPos = 1;
        bigFont.scrollX = -10.0;
        frame(c.ticks, 0.016);
        EXPECT_DOUBLE_EQ(bigFont.scrollX, -10.0 - c.step) << "ticks " << c.ticks;
    }
}

TEST_F(Scroller, TakesOneCharacterWhenTheCellHasLeftAndRepeatsTheText) {
    issueContent.introScrollText = "ABC";
    bigFont.scrollX = -31.0;
    // -31 - 4 = -35 is past -32, so the position moves to the next character and one cell width is
    // added back: -35 + 32 = -3. Keeping the remainder makes the movement smooth.
    frame(4.0, 0.016); // -35: A has left
    EXPECT_EQ(bigFont.scrollPos, 2);
    EXPECT_DOUBLE_EQ(bigFont.scrollX, -3.0);
    bigFont.scrollX = -32.0;
    frame(0.0, 0.016); // exactly -32 stays
    EXPECT_EQ(bigFont.scrollPos, 2);
    // Position 3 is the last of the three characters, and -30 - 5 = -35 pushes it out, so the
    // count starts again at 1.
    bigFont.scrollPos = 3;
    bigFont.scrollX = -30.0;
    frame(5.0, 0.016); // past the end: back to position 1
    EXPECT_EQ(bigFont.scrollPos, 1);
    EXPECT_DOUBLE_EQ(bigFont.scrollX, -3.0);
}

TEST_F(Scroller, HoldMarkerStopsTheScrollerForFourSeconds) {
    issueContent.introScrollText = "XaYZ";
    bigFont.scrollX = -30.0;
    // X leaves at -34, which becomes -2 with the marker now in the first cell. That is the moment
    // the hold begins.
    frame(4.0, 0.016);
    ASSERT_EQ(bigFont.scrollPos, 2);
    const double held = bigFont.scrollX;
    EXPECT_GE(held, -5.0);
    EXPECT_LT(held, 0.0);
    const double pauseStart = platform::clockSeconds();
    // Every frame still brings 4 ticks, yet the position must stay exactly the same until the
    // clock ends the hold.
    while (platform::clockSeconds() < pauseStart + 3.99) {
        frame(4.0, 0.016);
        ASSERT_EQ(bigFont.scrollX, held) << "at " << platform::clockSeconds() - pauseStart << " s";
    }
    // The loop ends at 3.99 seconds or later, and two more frames of 16 ms carry the clock past 4
    // seconds, so the text has to have moved by then.
    frame(4.0, 0.016);
    frame(4.0, 0.016);
    EXPECT_LT(bigFont.scrollX, held);
}

TEST_F(Scroller, EmptyTextDrawsNothing) {
    issueContent.introScrollText.clear();
    for (int i = 0; i < 20; ++i)
        frame(5.0, 0.02);
    EXPECT_EQ(drawnPixels(), 0);
    // An empty text has no character to take, so the position stays at its start even after 20
    // frames at the full 5 ticks.
    EXPECT_EQ(bigFont.scrollPos, 1);
}

} // namespace
