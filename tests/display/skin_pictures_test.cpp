// The compiled-in pictures fit the program: button plates and labels under the highlight rectangles,
// dark calm areas where text, rules, bars and the scrollbar are drawn.
#include "display/frame_buffer.h"
#include "display/skins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Place {
    const char* label;
    int x, y, w, h; // highlight covers columns x..x+w, rows y..y+h
};

// The button table's rectangles, button 1 to 10.
const Place GrungePlaces[] = {
    {"QUIT", 35, 40, 88, 19},      {"CHARTS", 35, 65, 88, 19},   {"ARTICLES", 35, 90, 88, 19},
    {"RULES", 672, 65, 88, 19},    {"HELP", 672, 90, 88, 19},    {"MUTE", 672, 40, 88, 19},
    {"MUSIC 1", 9, 132, 57, 19},   {"MUSIC 2", 73, 132, 57, 19}, {"MUSIC 3", 665, 132, 57, 19},
    {"MUSIC 4", 729, 132, 57, 19},
};
const Place CarbonPlaces[] = {
    {"QUIT", 25, 49, 76, 19},     {"CHARTS", 25, 73, 76, 19},  {"ARTICLES", 25, 97, 76, 19},
    {"RULES", 698, 73, 76, 19},   {"HELP", 698, 97, 76, 19},   {"MUTE", 698, 49, 76, 19},
    {"MUSIC 1", 18, 137, 43, 8},  {"MUSIC 2", 79, 137, 44, 8}, {"MUSIC 3", 669, 137, 44, 8},
    {"MUSIC 4", 733, 137, 43, 8},
};

struct Skin {
    const char* name;
    const FrameBuffer* picture;
    const Place* places;
    int alpha, r, g, b;         // selected highlight
    int hoverR, hoverG, hoverB; // hover highlight, drawn with up to alpha 122
};

double luma(uint32_t p) { return 0.299 * (p >> 16 & 255) + 0.587 * (p >> 8 & 255) + 0.114 * (p & 255); }
int maxChannel(uint32_t p) { return int(std::max({p >> 16 & 255, p >> 8 & 255, p & 255})); }

uint32_t blend(uint32_t d, int a, int r, int g, int b) {
    const int nr = (r * a + int(d >> 16 & 255) * (256 - a)) / 256;
    const int ng = (g * a + int(d >> 8 & 255) * (256 - a)) / 256;
    const int nb = (b * a + int(d & 255) * (256 - a)) / 256;
    return uint32_t(nr) << 16 | uint32_t(ng) << 8 | uint32_t(nb);
}

class SkinPictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        initSkins();
        renderSkinBackgrounds(0, 0, 799, 599, 0, 0);
    }
    static std::vector<Skin> skins() {
        return {
            {"Grunge", &skinState.grungePicture.background, GrungePlaces, 125, 125, 70, 20, 30, 50, 125},
            {"Carbon", &skinState.carbonPicture.background, CarbonPlaces, 95, 100, 150, 250, 50, 100, 250}};
    }
};

double meanLuma(const FrameBuffer& f, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x, ++n)
            sum += luma(f.at(x, y));
    return sum / n;
}

TEST_F(SkinPictures, EveryPlateEndsExactlyAtItsHighlightRectangle) {
    // Each side of the rectangle is a lit or shaded plate edge; one pixel further out is the socket.
    for (const Skin& s : skins()) {
        for (int i = 0; i < 10; ++i) {
            const Place& p = s.places[i];
            const FrameBuffer& f = *s.picture;
            const int x1 = p.x + p.w, y1 = p.y + p.h;
            struct Side {
                const char* name;
                double edge, outside;
            };
            const Side sides[] = {
                {"top", meanLuma(f, p.x, p.y, x1, p.y), meanLuma(f, p.x, p.y - 1, x1, p.y - 1)},
                {"bottom", meanLuma(f, p.x, y1, x1, y1), meanLuma(f, p.x, y1 + 1, x1, y1 + 1)},
                {"left", meanLuma(f, p.x, p.y, p.x, y1), meanLuma(f, p.x - 1, p.y, p.x - 1, y1)},
                {"right", meanLuma(f, x1, p.y, x1, y1), meanLuma(f, x1 + 1, p.y, x1 + 1, y1)},
            };
            for (const Side& side : sides)
                EXPECT_LT(side.outside, side.edge * 0.6)
                    << s.name << " " << p.label << " " << side.name << ": edge " << side.edge << ", outside "
                    << side.outside;
        }
    }
}

TEST_F(SkinPictures, EveryLabelSitsCentredOnItsPlateAndStaysReadableUnderTheHighlights) {
    for (const Skin& s : skins()) {
        for (int i = 0; i < 10; ++i) {
            const Place& p = s.places[i];
            const FrameBuffer& f = *s.picture;
            // Plate face: the median brightness of the rectangle's strict interior.
            std::vector<double> inner;
            for (int y = p.y + 1; y < p.y + p.h; ++y)
                for (int x = p.x + 1; x < p.x + p.w; ++x)
                    inner.push_back(luma(f.at(x, y)));
            std::nth_element(inner.begin(), inner.begin() + long(inner.size() / 2), inner.end());
            const double face = inner[inner.size() / 2];
            // Label ink: clearly brighter than the face, looked for inside the plate's 2-pixel edge
            // (the lit edge is bright too). Its box must be centred on the rectangle.
            int minX = 800, maxX = -1, minY = 600, maxY = -1, ink = 0;
            for (int y = p.y + 2; y <= p.y + p.h - 2; ++y)
                for (int x = p.x + 2; x <= p.x + p.w - 2; ++x)
                    if (luma(f.at(x, y)) > face + 70) {
                        ++ink;
                        minX = std::min(minX, x), maxX = std::max(maxX, x);
                        minY = std::min(minY, y), maxY = std::max(maxY, y);
                    }
            const std::string what = std::string(s.name) + " " + p.label;
            ASSERT_GE(ink, 20) << what;
            EXPECT_NEAR((minX + maxX) / 2.0, p.x + p.w / 2.0, 2.5) << what;
            EXPECT_NEAR((minY + maxY) / 2.0, p.y + p.h / 2.0, 2.0) << what;
            // Tall enough to read, and wide enough to be the word rather than a speck: at least 4
            // pixels per letter.
            EXPECT_GE(maxY - minY + 1, 5) << what;
            EXPECT_GE(maxX - minX + 1, 4 * int(std::string(p.label).size())) << what;

            // Under the selected highlight and under full hover the ink still stands out.
            for (int look = 0; look < 2; ++look) {
                double inkSum = 0, faceSum = 0;
                int inkN = 0, faceN = 0;
                for (int y = p.y + 2; y <= p.y + p.h - 2; ++y)
                    for (int x = p.x + 2; x <= p.x + p.w - 2; ++x) {
                        const uint32_t src = f.at(x, y);
                        const uint32_t lit = look == 0 ? blend(src, s.alpha, s.r, s.g, s.b)
                                                       : blend(src, 122, s.hoverR, s.hoverG, s.hoverB);
                        if (luma(src) > face + 70)
                            inkSum += luma(lit), ++inkN;
                        else if (std::abs(luma(src) - face) < 12)
                            faceSum += luma(lit), ++faceN;
                    }
                ASSERT_GT(inkN, 0) << what;
                ASSERT_GT(faceN, 0) << what;
                EXPECT_GT(inkSum / inkN - faceSum / faceN, 45)
                    << what << (look == 0 ? " selected" : " hovered");
            }
        }
    }
}

TEST_F(SkinPictures, AreasWhereTheProgramDrawsAreDark) {
    struct Area {
        const char* name;
        int x0, y0, x1, y1;
        int maxLevel;
    };
    const Area areas[] = {
        {"menu labels and status line", 146, 40, 649, 145, 40},
        {"upper separator", 144, 56, 651, 58, 40},
        {"lower separator", 144, 121, 651, 123, 40},
        {"spectrum bars", 158, 131, 636, 149, 40},
        {"scrollbar track", 776, 195, 792, 576, 40},
        {"page panel with rules", 20, 175, 770, 575, 0},
    };
    for (const Skin& s : skins())
        for (const Area& a : areas) {
            int worst = 0;
            for (int y = a.y0; y <= a.y1; ++y)
                for (int x = a.x0; x <= a.x1; ++x)
                    worst = std::max(worst, maxChannel(s.picture->at(x, y)));
            EXPECT_LE(worst, a.maxLevel) << s.name << " " << a.name;
        }
}

TEST_F(SkinPictures, TheTwoSkinsDiffer) {
    // Warm Grunge against cool Carbon, away from the black page well.
    double warm = 0, cool = 0;
    for (int y = 0; y < 165; ++y)
        for (int x = 0; x < 800; ++x) {
            const uint32_t g = skinState.grungePicture.background.at(x, y),
                           c = skinState.carbonPicture.background.at(x, y);
            warm += double(g >> 16 & 255) - double(g & 255);
            cool += double(c & 255) - double(c >> 16 & 255);
        }
    EXPECT_GT(warm / (800 * 165), 10.0);
    EXPECT_GT(cool / (800 * 165), 5.0);
}

} // namespace
