// The spectrum bars: feed from the heard row, cap, sinking, colours and the Carbon offset.
#include "chrome/analyzer.h"
#include "display/frame_buffer.h"
#include "display/skins.h"
#include "music/module_player.h"
#include "music/music.h"
#include "platform/headless/headless.h"
#include "xm_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Differs from every bar colour, black included, so a pixel still holding it was not drawn on.
constexpr uint32_t Backdrop = 0x00ABCDEF;

// The player, the bars, the skin and the screen are globals shared by all tests, so each test
// starts from a fresh setup and a painted backdrop.
class Analyzer : public ::testing::Test {
  protected:
    void SetUp() override {
        initMusic();
        headless::reset();
        headless::setAutoPullAudio(false); // nothing heard: the player reports order 0, row 0
        initAnalyzer();
        initSkins(); // the bar gradients are the skins'
        std::fill(std::begin(screenBuffer.pixels), std::end(screenBuffer.pixels), Backdrop);
    }
    void TearDown() override {
        initMusic();
        // Puts back the skin that a Carbon test changed, so later tests do not inherit it.
        chooseSkin(SkinGrunge);
    }
    // Plays a module whose first row holds these notes, one channel each (at least one channel).
    void playRow(const std::vector<uint8_t>& notes) {
        xm::Module m;
        m.channels = std::max<int>(1, static_cast<int>(notes.size()));
        m.orders = {0};
        m.patterns.emplace_back(64, m.channels);
        // The notes are repeated on all 64 rows, so they stay the heard notes whichever row is
        // reported.
        for (size_t c = 0; c < notes.size(); ++c)
            for (int row = 0; row < 64; ++row)
                m.patterns[0].at(row, static_cast<int>(c)).note = notes[c];
        // Kept in a member so that the bytes last as long as the test rather than just this call.
        module = xm::write(m);
        ASSERT_NE(0, modulePlayer.loadFromMemory(module.data(), module.size()));
        ASSERT_TRUE(modulePlayer.play());
        musicState.channelCount = modulePlayer.channelCount();
    }
    // Returns a copy, so a test can keep the heights from before a frame and compare all bars at
    // once.
    static std::vector<double> tops() {
        return {std::begin(analyzerState.barTops), std::end(analyzerState.barTops)};
    }
    std::vector<uint8_t> module;
};

TEST_F(Analyzer, ColourTablesHoldBlackRowsThenEachSkinsGradient) {
    const struct {
        int row;
        uint32_t grunge, carbon;
    } rows[] = {
        {133, 0x000000, 0x000000}, {134, 0x000000, 0x000000}, {135, 0xEEBB33, 0x33BBEE},
        {136, 0xDDAA33, 0x33AADD}, {137, 0xCC9933, 0x3399CC}, {138, 0xBB8833, 0x3388BB},
        {139, 0xAA7733, 0x3377AA}, {140, 0x996622, 0x226699}, {141, 0x885522, 0x225588},
        {142, 0x774422, 0x224477}, {143, 0x663322, 0x223366}, {144, 0x552211, 0x221155},
        {145, 0x441111, 0x111144}, {146, 0x331111, 0x111133}, {147, 0x221111, 0x111122},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(barColour(skinState.grunge.analyzer, r.row), r.grunge) << "Grunge row " << r.row;
        EXPECT_EQ(barColour(skinState.carbon.analyzer, r.row), r.carbon) << "Carbon row " << r.row;
    }
}

// A note's bar is its number less 45, so 60 lifts bar 15. Only bars with a neighbour on both sides
// take a note: 46 (bar 1) and 83 (bar 38) are the outermost, while 45 and 84 lift nothing.
TEST_F(Analyzer, NotesLiftTheirBarAndBothNeighbours) {
    struct Case {
        std::vector<uint8_t> notes;
        std::vector<std::pair<int, double>> lifted; // bar, rows raised by one feed
    } cases[] = {
        {{60}, {{15, 4}, {14, 3}, {16, 3}}},
        {{46}, {{1, 4}, {0, 3}, {2, 3}}},
        {{83}, {{38, 4}, {37, 3}, {39, 3}}},
        {{45}, {}},
        {{84}, {}},
        {{0}, {}},
        {{xm::KeyOff}, {}}, // stored as 255
        {{96}, {}},
        {{60, 60}, {{15, 8}, {14, 6}, {16, 6}}}, // channels on one note add up
        {{60, 61}, {{15, 7}, {16, 7}, {14, 3}, {17, 3}}},
    };
    for (const Case& c : cases) {
        // Lifts add up on the current heights, so each case has to begin at the baseline.
        resetAnalyzer();
        playRow(c.notes);
        // The feed alone lifts and does not sink, so the full 4 and 3 rows show. For notes 60 and
        // 61, bars 15 and 16 each get 4 + 3 = 7. Heights are row numbers, so rising means
        // subtracting.
        feedAnalyzer();
        std::vector<double> expected(BarCount, BarBaseline);
        for (auto [bar, rows] : c.lifted)
            expected[static_cast<size_t>(bar)] -= rows;
        EXPECT_EQ(expected, tops()) << "first note " << int(c.notes[0]) << " of " << c.notes.size();
    }
}

TEST_F(Analyzer, HeldNote60RisesUntilTheDrawnTopReachesRow133AndStays) {
    playRow({60});
    // A frame both feeds and sinks by 2, so the note's bar gains 4 - 2 = 2 rows and its neighbours
    // 3 - 2 = 1. They reach row 133 at frames 7 and 14, and the remaining frames show that they
    // stay there.
    for (int frame = 1; frame <= 24; ++frame) {
        analyzerFrame();
        EXPECT_EQ(std::max(133, 147 - 2 * frame), analyzerState.barTops[15]) << "frame " << frame;
        EXPECT_EQ(std::max(133, 147 - frame), analyzerState.barTops[14]) << "frame " << frame;
        EXPECT_EQ(std::max(133, 147 - frame), analyzerState.barTops[16]) << "frame " << frame;
        EXPECT_EQ(149, analyzerState.barTops[17]) << "an untouched bar sinks past the baseline";
    }
    // At full height: two black rows, then the gradient down to the baseline.
    const int x = BarLeft + BarPitch * 15;
    // A bar fills columns x + 1 to x + 11 of its pitch of 12, and column x is the gap. Row 132 is
    // just above the highest top and row 148 just below the baseline, so both must keep the
    // backdrop.
    EXPECT_EQ(Backdrop, screenBuffer.at(x + 1, 132));
    EXPECT_EQ(0u, screenBuffer.at(x + 1, 133));
    EXPECT_EQ(0u, screenBuffer.at(x + 11, 134));
    EXPECT_EQ(0xEEBB33u, screenBuffer.at(x + 6, 135));
    EXPECT_EQ(0x221111u, screenBuffer.at(x + 11, 147));
    EXPECT_EQ(Backdrop, screenBuffer.at(x, 140)) << "the gap column";
    EXPECT_EQ(Backdrop, screenBuffer.at(x + 12, 140)) << "the next bar's gap column";
    EXPECT_EQ(Backdrop, screenBuffer.at(x + 1, 148));
}

TEST_F(Analyzer, WithoutNotesBarsSinkTwoRowsAFramePastTheBaselineAndVanish) {
    playRow({0});
    for (int i = 0; i < BarCount; ++i)
        analyzerState.barTops[i] = 133 + (i % 2); // 133 and 134
    std::vector<double> expected = tops();
    // A bar sinks only while its top is at or above the baseline, row 147. From 133 the last step
    // is 147 to 149, from 134 it is 146 to 148, so twelve frames are more than enough for both to
    // come to rest.
    for (int frame = 1; frame <= 12; ++frame) {
        analyzerFrame();
        for (double& t : expected)
            if (t <= BarBaseline) t += 2;
        EXPECT_EQ(expected, tops()) << "frame " << frame;
    }
    EXPECT_EQ(149, analyzerState.barTops[0]);
    EXPECT_EQ(148, analyzerState.barTops[1]);
    // Once below the baseline, nothing is drawn.
    std::fill(std::begin(screenBuffer.pixels), std::end(screenBuffer.pixels), Backdrop);
    // The backdrop was repainted because earlier frames left their bars on the screen; this frame
    // must add nothing.
    analyzerFrame();
    for (int y = 120; y < 160; ++y)
        for (int x = 150; x < 650; ++x)
            ASSERT_EQ(Backdrop, screenBuffer.at(x, y)) << x << "," << y;
}

TEST_F(Analyzer, AllFortyBarsCoverColumns158To636) {
    playRow({0});
    for (double& t : analyzerState.barTops)
        t = 140;
    drawAnalyzer();
    for (int x = 150; x < 645; ++x) {
        // Gap columns are 157, 169 and so on, one every 12, which leaves 158 as the first bar
        // column and 636 as the last.
        const bool inBar = x >= 158 && x <= 636 && (x - 157) % 12 != 0;
        EXPECT_EQ(inBar, screenBuffer.at(x, 145) != Backdrop) << "column " << x;
    }
    // Drawn from floor(top): the bar top sank from 140 to 142.
    EXPECT_EQ(Backdrop, screenBuffer.at(160, 141));
    EXPECT_EQ(0x774422u, screenBuffer.at(160, 142));
}

TEST_F(Analyzer, CarbonDrawsTheSameHeightsTwoRowsLowerInTheUnshiftedRowsColours) {
    // An empty row keeps the feed out, so only the heights set by hand and the sinking decide what
    // is drawn.
    playRow({0});
    chooseSkin(SkinCarbon);
    analyzerState.barTops[3] = 131;   // sinks to 133: full height
    analyzerState.barTops[4] = 145.5; // sinks to 147.5: drawn from row 147
    // Drawing sinks each bar by 2 rows before painting it, which is why the heights above are set
    // 2 rows higher than they should appear.
    drawAnalyzer();
    const int x3 = BarLeft + BarPitch * 3;
    EXPECT_EQ(Backdrop, screenBuffer.at(x3 + 1, 134));
    EXPECT_EQ(0u, screenBuffer.at(x3 + 1, 135)) << "row 133's black, 2 rows lower";
    EXPECT_EQ(0u, screenBuffer.at(x3 + 1, 136));
    // The colour is looked up by the unshifted row j and painted at j + 2; looking it up by the
    // screen row would move the gradient. Row 135's colour thus lands on 137, and 147's on 149.
    for (int j = 135; j <= 147; ++j)
        EXPECT_EQ(barColour(skinState.carbon.analyzer, j), screenBuffer.at(x3 + 5, j + 2)) << "row " << j;
    EXPECT_EQ(0x33BBEEu, screenBuffer.at(x3 + 5, 137));
    EXPECT_EQ(0x111122u, screenBuffer.at(x3 + 5, 149));
    EXPECT_EQ(Backdrop, screenBuffer.at(x3 + 5, 150));
    const int x4 = BarLeft + BarPitch * 4;
    EXPECT_EQ(Backdrop, screenBuffer.at(x4 + 5, 148));
    EXPECT_EQ(0x111122u, screenBuffer.at(x4 + 5, 149));

    // The same state on Grunge lands on the rows themselves.
    std::fill(std::begin(screenBuffer.pixels), std::end(screenBuffer.pixels), Backdrop);
    chooseSkin(SkinGrunge);
    // Set again because the Carbon draw already sank this bar to 133.
    analyzerState.barTops[3] = 131;
    drawAnalyzer();
    EXPECT_EQ(0u, screenBuffer.at(x3 + 1, 133));
    EXPECT_EQ(0xEEBB33u, screenBuffer.at(x3 + 5, 135));
    EXPECT_EQ(Backdrop, screenBuffer.at(x3 + 5, 148));
}

TEST_F(Analyzer, TheFeedFollowsTheHeardRow) {
    // Row 0 is empty, row 1 onwards holds note 70: nothing moves until row 1 is heard.
    xm::Module m;
    // Built by hand rather than with playRow, which would put the note on row 0 too.
    m.channels = 1;
    m.orders = {0};
    m.patterns.emplace_back(64, 1);
    for (int row = 1; row < 64; ++row)
        m.patterns[0].at(row, 0).note = 70;
    module = xm::write(m);
    ASSERT_NE(0, modulePlayer.loadFromMemory(module.data(), module.size()));
    ASSERT_TRUE(modulePlayer.play());
    musicState.channelCount = 1;
    // Sound is pulled from the stream opened last, the one this playback uses. Half of 5292 is
    // enough to get row 1 mixed but not heard, so a feed reading the mixer's position would
    // already lift the bar.
    ASSERT_TRUE(headless::pullAudio(headless::streamsOpened() - 1, 5292 / 2));
    feedAnalyzer();
    EXPECT_EQ(147, analyzerState.barTops[25]) << "row 1 is mixed already but not yet heard";
    ASSERT_TRUE(headless::pullAudio(headless::streamsOpened() - 1, 5292));
    feedAnalyzer();
    // Note 70 belongs to bar 70 - 45 = 25, and one feed without sinking takes it from 147 to 143.
    EXPECT_EQ(143, analyzerState.barTops[25]);
}

} // namespace
