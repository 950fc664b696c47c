// A skin the program does not have, handed to the unchanged drawing code as one more SkinLayout:
// every place and colour the viewer draws differently per skin must come from the record, so each
// value below is chosen away from both real skins' and checked where the record puts it.
#include "chrome/analyzer.h"
#include "chrome/buttons.h"
#include "chrome/mouse_state.h"
#include "chrome/status_scroller.h"
#include "content/issue_content.h"
#include "content/prepared_page.h"
#include "display/frame_buffer.h"
#include "display/skins.h"
#include "viewer/font_sheet.h"
#include "viewer/scrolling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t Backdrop = 0x202020;

// Per channel (colour x alpha + old x (256 - alpha)) div 256, over the uniform backdrop.
uint32_t blendOverBackdrop(int alpha, int r, int g, int b) {
    auto channel = [&](int shift, int value) {
        const int old = static_cast<int>((Backdrop >> shift) & 0xFF);
        return static_cast<uint32_t>((value * alpha + old * (256 - alpha)) / 256) << shift;
    };
    return channel(16, r) | channel(8, g) | channel(0, b);
}

class ThirdSkin : public ::testing::Test {
  protected:
    void SetUp() override {
        initIssueContent();
        initFontSheet();
        initSkins();
        initButtons();
        initAnalyzer();
        initScrolling();
        initStatusScroller();
        mouseState = MouseState{};

        std::fill(std::begin(picture.background.pixels), std::end(picture.background.pixels), Backdrop);
        third.picture = &picture;
        // A row of small plates across the middle of the screen, where neither real skin has any.
        for (int i = 1; i <= ButtonCount; ++i)
            third.buttons[i] = {200 + 45 * (i - 1), 300, 40, 10};
        third.buttonSelected = {64, 255, 0, 0};
        third.buttonGlow = {0, 0, 255, 0};
        third.statusRow = 130;
        third.panelBottom = 560;
        third.scrollbar = {700, 5, {128, 0, 0, 255}, {0, 255, 255, 0}, 690, 712};
        for (int k = 0; k < AnalyzerGradientRows; ++k)
            third.analyzer.gradient[k] = 0x010000u * uint32_t(200 + k) + 7;
        third.analyzer.rowOffset = 5;
        skinState.layout = &third;
        std::fill(std::begin(screenBuffer.pixels), std::end(screenBuffer.pixels), 0u);
    }
    void TearDown() override { chooseSkin(SkinGrunge); }

    static uint32_t px(int x, int y) { return screenBuffer.at(x, y); }

    SkinPicture picture;
    SkinLayout third;
};

TEST_F(ThirdSkin, BackgroundAndButtonsComeFromTheRecord) {
    restoreBackground();
    EXPECT_EQ(px(0, 0), Backdrop);
    EXPECT_EQ(px(799, 599), Backdrop);

    // At start ARTICLES (3) and MUSIC 1 (7) are selected; QUIT (1) glows at 100, which drops by 3.
    buttonState.buttons[ButtonQuit].hoverGlow = 100;
    drawButtons();
    const uint32_t selected = blendOverBackdrop(64, 255, 0, 0);
    for (int i : {ButtonArticles, ButtonMusic1}) {
        const SkinRect r = third.buttons[i];
        EXPECT_EQ(px(r.x, r.y), selected) << i;
        EXPECT_EQ(px(r.x + r.width, r.y + r.height), selected) << i;
        EXPECT_EQ(px(r.x + r.width + 1, r.y), Backdrop) << i;
        EXPECT_EQ(px(r.x, r.y + r.height + 1), Backdrop) << i;
    }
    const SkinRect quit = third.buttons[ButtonQuit];
    EXPECT_EQ(px(quit.x + 3, quit.y + 3), blendOverBackdrop(97, 0, 255, 0));
    // Where the Grunge skin's ARTICLES plate is, nothing is drawn.
    EXPECT_EQ(px(36, 91), Backdrop);

    // Hit tests are strict, on the record's rectangles.
    EXPECT_TRUE(insideButton(ButtonQuit, quit.x + 1, quit.y + 1));
    EXPECT_FALSE(insideButton(ButtonQuit, quit.x, quit.y + 1));
    EXPECT_FALSE(insideButton(ButtonQuit, quit.x + quit.width, quit.y + 1));
    EXPECT_FALSE(insideButton(ButtonQuit, 36 + 44, 40 + 9)) << "the Grunge plate's centre";
}

TEST_F(ThirdSkin, StatusLineSitsOnTheRecordsRow) {
    restoreBackground();
    // Past the 65 leading spaces, so that the window holds text.
    statusScroller.characterPosition = 66;
    statusScrollerFrame();
    bool above = false, on = false;
    for (int x = MenuBox.left; x <= MenuBox.right; ++x) {
        for (int y = 120; y < third.statusRow; ++y)
            above = above || px(x, y) != Backdrop;
        on = on || px(x, third.statusRow + 4) != Backdrop;
    }
    EXPECT_FALSE(above) << "nothing on the real skins' rows 123 and 124";
    EXPECT_TRUE(on);
}

TEST_F(ThirdSkin, TransparentPageGlyphsStopAtTheRecordsPanelBottom) {
    std::memset(preparedPage.characters, 0, sizeof preparedPage.characters);
    std::memset(preparedPage.colourVariants, 1, sizeof preparedPage.colourVariants);
    std::memset(preparedPage.glyphStyles, 1, sizeof preparedPage.glyphStyles);
    std::memset(preparedPage.ruleStyles, 0, sizeof preparedPage.ruleStyles);
    for (auto& flag : preparedPage.ruleFlags)
        flag = "1"; // a flagged line: transparent glyphs
    preparedPage.lineCount = 40;
    // Slot 32's cells cover rows 559..570: full blocks from column 2.
    for (int c = 1; c < PageColumns; ++c)
        preparedPage.characters[32][c] = 0xDB;
    scrollState.subLineOffset = 0;
    restoreBackground();
    drawPageText(0);
    const int x = PageLeftX + 2 * GlyphWidth + 4;
    EXPECT_NE(px(x, 560), Backdrop);
    EXPECT_EQ(px(x, 561), Backdrop);
    EXPECT_EQ(px(x, 569), Backdrop) << "the real skins' last row stays untouched";
}

TEST_F(ThirdSkin, ScrollbarThumbAndTrackFollowTheRecord) {
    preparedPage.lineCount = 100;
    scrollState.scrollTop = 0;
    restoreBackground();
    drawScrollThumb();
    // Thumb glow 0 leaves the thumb's own tint alone.
    const uint32_t thumb = blendOverBackdrop(128, 0, 0, 255);
    EXPECT_EQ(px(700, 195), thumb);
    EXPECT_EQ(px(705, 214), thumb);
    EXPECT_EQ(px(706, 195), Backdrop);
    EXPECT_EQ(px(699, 195), Backdrop);
    EXPECT_EQ(px(779, 200), Backdrop) << "the Grunge thumb's column";

    EXPECT_EQ(updateScrollbarDrag(691, 300, false), ThumbPointer::Over);
    EXPECT_EQ(updateScrollbarDrag(690, 300, false), ThumbPointer::Away);
    EXPECT_EQ(updateScrollbarDrag(711, 300, false), ThumbPointer::Over);
    EXPECT_EQ(updateScrollbarDrag(712, 300, false), ThumbPointer::Away);
    EXPECT_EQ(updateScrollbarDrag(780, 300, false), ThumbPointer::Away) << "inside both real tracks";
}

TEST_F(ThirdSkin, AnalyzerBarsUseTheRecordsGradientAndOffset) {
    restoreBackground();
    analyzerState.barTops[0] = BarCap; // sinks to 133: full height
    drawAnalyzer();
    const int x = BarLeft + 5;
    EXPECT_EQ(px(x, 132 + 5), Backdrop);
    EXPECT_EQ(px(x, 133 + 5), 0u) << "the black rows above the gradient";
    EXPECT_EQ(px(x, 134 + 5), 0u);
    for (int k = 0; k < AnalyzerGradientRows; ++k)
        EXPECT_EQ(px(x, GradientTop + k + 5), 0x010000u * uint32_t(200 + k) + 7) << "gradient row " << k;
    EXPECT_EQ(px(x, BarBaseline + 6), Backdrop);
}

} // namespace
