// The chrome's drawn values, skin by skin, against the numbers the viewer is specified with: the
// selected button, the hover glow, the menu row band and red mark, the status line's row and the
// transition comb's last row. Expected colours are worked out here from those numbers and the skin
// background under them, never read back from the drawing code.
#include "program/whole_program.h"

#include "chrome/status_scroller.h"
#include "display/skins.h"
#include "viewer/font_sheet.h"

#include <string>

namespace {

struct Rgb {
    int r, g, b;
};
struct Rect {
    int x, y, w, h;
};

// One skin's numbers.
struct SkinValues {
    const char* name;
    int skin;
    Rect quit, articles;
    int selectedAlpha;
    Rgb selected;
    Rgb hover;
    int statusRow;
    int panelBottom;
};

const SkinValues Skins[] = {
    {"Grunge", SkinGrunge, {35, 40, 88, 19}, {35, 90, 88, 19}, 125, {125, 70, 20}, {30, 50, 125}, 123, 569},
    {"Carbon", SkinCarbon, {25, 49, 76, 19}, {25, 97, 76, 19}, 95, {100, 150, 250}, {50, 100, 250}, 124, 570},
};

void PrintTo(const SkinValues& v, std::ostream* os) { *os << v.name; }

// Per channel (colour x alpha + old x (256 - alpha)) div 256.
uint32_t blend(uint32_t old, int alpha, Rgb c) {
    auto channel = [&](int shift, int value) {
        const int o = static_cast<int>((old >> shift) & 0xFF);
        return static_cast<uint32_t>((value * alpha + o * (256 - alpha)) / 256) << shift;
    };
    return channel(16, c.r) | channel(8, c.g) | channel(0, c.b);
}

class ChromeValues : public ViewerTest, public ::testing::WithParamInterface<SkinValues> {
  protected:
    void SetUp() override {
        ViewerTest::SetUp();
        chooseSkin(GetParam().skin);
    }
    static uint32_t background(int x, int y) {
        const FrameBuffer& b = GetParam().skin == SkinGrunge ? skinState.grungePicture.background
                                                             : skinState.carbonPicture.background;
        return b.at(x, y) & 0xFFFFFF;
    }
};

TEST_P(ChromeValues, SelectedButtonIsTintedOverItsRectangleOnePixelWiderAndTaller) {
    const SkinValues& v = GetParam();
    const Rect a = v.articles; // selected at start
    std::map<std::string, uint32_t> seen, expected;
    at(2, [&](const uint32_t* p) {
        for (auto [x, y] : {std::pair{a.x, a.y}, {a.x + a.w, a.y + a.h}, {a.x + a.w / 2, a.y + a.h / 2}}) {
            const std::string at = std::to_string(x) + "," + std::to_string(y);
            seen[at] = pixel(p, x, y);
            expected[at] = blend(background(x, y), v.selectedAlpha, v.selected);
        }
        for (auto [x, y] : {std::pair{a.x - 1, a.y}, {a.x + a.w + 1, a.y + 5}, {a.x + 5, a.y + a.h + 1}}) {
            const std::string at = std::to_string(x) + "," + std::to_string(y) + " (outside)";
            seen[at] = pixel(p, x, y);
            expected[at] = background(x, y);
        }
    });
    runUntil(3);
    EXPECT_EQ(seen, expected);
}

TEST_P(ChromeValues, HoverGlowSettlesAtAlpha122InTheSkinsHoverColour) {
    const SkinValues& v = GetParam();
    const Rect q = v.quit;
    headless::mouseMove(0, q.x + q.w - 20, q.y + 10); // the pointer's 11 x 11 cells stay clear of the samples
    uint32_t inside = 0, corner = 0;
    at(40, [&](const uint32_t* p) {
        inside = pixel(p, q.x + 3, q.y + 3);
        corner = pixel(p, q.x + q.w, q.y + q.h);
    });
    runUntil(41);
    EXPECT_EQ(inside, blend(background(q.x + 3, q.y + 3), 122, v.hover));
    EXPECT_EQ(corner, blend(background(q.x + q.w, q.y + q.h), 122, v.hover));
}

// Right rows 1 to 4 of the articles menu are disabled: no label, so the band lies on the background.
TEST_P(ChromeValues, MenuRowBandsAreGreyAndTheHoveredOneBlue) {
    headless::mouseMove(0, 600, 66); // right row 1 (band rows 61..71)
    uint32_t hovered = 0, plain = 0, hoveredEdge = 0, below = 0;
    at(3, [&](const uint32_t* p) {
        hovered = pixel(p, 450, 65);
        hoveredEdge = pixel(p, 402 + 245, 71);
        plain = pixel(p, 450, 80); // right row 2 (band rows 73..83)
        below = pixel(p, 450, 72);
    });
    runUntil(4);
    EXPECT_EQ(hovered, blend(background(450, 65), 125, {100, 100, 132}));
    EXPECT_EQ(hoveredEdge, blend(background(647, 71), 125, {100, 100, 132}));
    EXPECT_EQ(plain, blend(background(450, 80), 60, {100, 100, 100}));
    EXPECT_EQ(below, background(450, 72)) << "row 72 lies between two bands";
}

// The editorial (left row 1) is selected at start: its red mark covers rows 60..70 from x 148 to 393,
// one row above its band (61..71). x 380 lies past the end of its label.
TEST_P(ChromeValues, RedMarkOfTheViewedEntry) {
    headless::mouseMove(0, 400, 400);
    std::map<int, uint32_t> seen;
    at(3, [&](const uint32_t* p) {
        for (int y : {60, 65, 70, 71})
            seen[y] = pixel(p, 380, y);
        seen[1000 + 65] = pixel(p, 394, 65);
    });
    runUntil(4);
    const Rgb red = {200, 100, 100}, grey = {100, 100, 100};
    EXPECT_EQ(seen[60], blend(background(380, 60), 90, red));
    EXPECT_EQ(seen[65], blend(blend(background(380, 65), 60, grey), 90, red));
    EXPECT_EQ(seen[70], blend(blend(background(380, 70), 60, grey), 90, red));
    EXPECT_EQ(seen[71], blend(background(380, 71), 60, grey)) << "the band's last row has no red";
    EXPECT_EQ(seen[1065], background(394, 65)) << "both end at x 393";
}

// The status line's glyphs (style 2, colour variant 2) with their cell tops on the skin's row.
TEST_P(ChromeValues, StatusLineGlyphsSitOnTheSkinsRow) {
    const SkinValues& v = GetParam();
    // Character 66 is the "F" of "F1 To select": the window starts with it, at x 146.
    statusScroller.characterPosition = 66;
    statusScroller.pixelOffset = 0.0;
    int checked = 0, wrong = 0;
    at(0, [&](const uint32_t* p) {
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 9; ++c) {
                const uint32_t sheet = fontTables.FontSheet[glyphPixelIndex(2, 'F', r, c)];
                if (sheet == 0) continue;
                ++checked;
                wrong += pixel(p, 146 + c, v.statusRow + r) != fontTables.TextColourTable[sheet][2];
            }
    });
    runUntil(1);
    EXPECT_GT(checked, 10) << "the F has ink";
    EXPECT_EQ(wrong, 0);
}

// At the last closing step (s = 740) the comb paints even columns from 20 on, over rows 192 to the
// skin's last panel row, and nothing above or below. The skin pictures are black around the panel,
// so this test lays a grey background to tell the comb from them.
TEST_P(ChromeValues, TransitionCombCoversThePanelRowsOfTheSkin) {
    const int bottom = GetParam().panelBottom;
    constexpr uint32_t Grey = 0x404040;
    for (FrameBuffer* b : {&skinState.grungePicture.background, &skinState.carbonPicture.background})
        std::fill(std::begin(b->pixels), std::end(b->pixels), Grey);
    clickAt(2, 200, 78); // left row 2: page 13; the closing steps are frames 3 to 77
    std::map<int, uint32_t> seen;
    at(3 + 74, [&](const uint32_t* p) {
        for (int y : {191, 192, bottom, bottom + 1})
            seen[y] = pixel(p, 20, y);
    });
    runUntil(3 + 150 + 1);
    EXPECT_EQ(seen[192], 0u);
    EXPECT_EQ(seen[bottom], 0u);
    EXPECT_EQ(seen[191], Grey);
    EXPECT_EQ(seen[bottom + 1], Grey);
}

INSTANTIATE_TEST_SUITE_P(BothSkins, ChromeValues, ::testing::ValuesIn(Skins),
                         [](const ::testing::TestParamInfo<SkinValues>& i) {
                             return std::string(i.param.name);
                         });

// A point is inside a button only strictly within its rectangle, on every side, for the current skin.
TEST(InsideButton, StrictEdgesOfEveryButtonOnBothSkins) {
    initButtons();
    const struct {
        int button;
        Rect grunge, carbon;
    } table[] = {
        {1, {35, 40, 88, 19}, {25, 49, 76, 19}},    {2, {35, 65, 88, 19}, {25, 73, 76, 19}},
        {3, {35, 90, 88, 19}, {25, 97, 76, 19}},    {4, {672, 65, 88, 19}, {698, 73, 76, 19}},
        {5, {672, 90, 88, 19}, {698, 97, 76, 19}},  {6, {672, 40, 88, 19}, {698, 49, 76, 19}},
        {7, {9, 132, 57, 19}, {18, 137, 43, 8}},    {8, {73, 132, 57, 19}, {79, 137, 44, 8}},
        {9, {665, 132, 57, 19}, {669, 137, 44, 8}}, {10, {729, 132, 57, 19}, {733, 137, 43, 8}},
    };
    for (const auto& row : table)
        for (int skin : {SkinGrunge, SkinCarbon}) {
            chooseSkin(skin);
            const Rect r = skin == SkinGrunge ? row.grunge : row.carbon;
            SCOPED_TRACE("button " + std::to_string(row.button) +
                         (skin == SkinGrunge ? " Grunge" : " Carbon"));
            const struct {
                int x, y;
                bool inside;
            } points[] = {
                {r.x + 1, r.y + 1, true},
                {r.x + r.w - 1, r.y + r.h - 1, true},
                {r.x, r.y + 1, false},
                {r.x + 1, r.y, false},
                {r.x + r.w, r.y + 1, false},
                {r.x + 1, r.y + r.h, false},
                {r.x + r.w - 1, r.y + r.h, false},
                {r.x + r.w, r.y + r.h - 1, false},
            };
            for (const auto& pt : points)
                EXPECT_EQ(insideButton(row.button, pt.x, pt.y), pt.inside) << pt.x << "," << pt.y;
        }
    chooseSkin(SkinGrunge);
}

} // namespace
