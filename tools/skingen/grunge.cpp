// The Grunge skin: rusted plate, brass buttons, dark recessed screens.
#include "layout.h"
#include "noise.h"
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace skingen {

namespace {

// Mixes are laid one over another, so their order decides which colour wins: amber can cover rust,
// and rust can cover brown. The result depends only on x and y, which lets consoleMetal sample the
// same pattern at shifted coordinates.
Rgb rustyPlate(int x, int y) {
    const float fx = float(x), fy = float(y);
    const float large = fbm(fx / 170, fy / 150, 4, 11);
    const float mid = fbm(fx / 38, fy / 34, 4, 12);
    const float fine = fbm(fx / 5, fy / 5, 2, 13);
    const float grain = lattice(x, y, 14);
    const Rgb steel{70, 62, 55}, brown{84, 52, 30}, rust{132, 62, 22}, amber{170, 108, 40};
    Rgb c = mix(steel, brown, smoothstep(0.35f, 0.7f, large * 0.65f + mid * 0.35f));
    c = mix(c, rust, smoothstep(0.56f, 0.78f, mid * 0.75f + fine * 0.25f) * 0.8f);
    c = mix(c, amber, smoothstep(0.64f, 0.86f, fbm(fx / 80 + 40, fy / 70, 3, 15)) * 0.45f);
    // Rain streaks run down the plate.
    const float streak = fbm(fx / 2.5f, fy / 140, 3, 16);
    // The noise is stretched 56 times further down than across (140 against 2.5), which turns its
    // blobs into vertical streaks. A streak takes away at most 28 percent of the brightness.
    c = c * (1.0f - smoothstep(0.55f, 0.8f, streak) * 0.28f);
    // Pitting and grain.
    const float pit = lattice(x / 2, y / 2, 17);
    // Halving the coordinates gives a 2 by 2 block one shared value, so a pit is two pixels wide
    // instead of a single speck.
    if (pit > 0.985f) c = c * 0.55f;
    c = c * (0.84f + 0.3f * fine) + Rgb{1, 1, 1} * (grain * 10 - 5);
    return c;
}

Rgb railMetal(int x, int y) {
    const float fx = float(x), fy = float(y);
    // Dividing x but multiplying y makes the noise change slowly along a row and quickly between
    // rows, which reads as horizontal brushing.
    const float brushed =
        valueNoise(fx / 60, fy * 1.7f, 21) * 0.6f + valueNoise(fx / 9, fy * 2.3f, 22) * 0.4f;
    const float dirt = fbm(fx / 45, fy / 12, 4, 23);
    Rgb c = mix(Rgb{116, 98, 76}, Rgb{88, 68, 48}, dirt);
    c = mix(c, Rgb{132, 64, 24}, smoothstep(0.56f, 0.82f, fbm(fx / 26, fy / 9, 3, 24)) * 0.8f);
    c = mix(c, Rgb{60, 40, 26}, smoothstep(0.6f, 0.9f, fbm(fx / 60, fy / 60, 3, 26)) * 0.5f);
    return c * (0.86f + 0.24f * brushed) + Rgb{1, 1, 1} * (lattice(x, y, 25) * 8 - 4);
}

Rgb consoleMetal(int x, int y) {
    const float fx = float(x), fy = float(y);
    // The shift picks another part of the rust pattern than the background shows at this pixel, so
    // a console does not look like a darkened window onto the plate behind it.
    Rgb c = rustyPlate(x + 311, y + 97) * 0.78f;
    const float oil = fbm(fx / 30, fy / 30, 3, 31);
    return mix(c, Rgb{40, 30, 24}, smoothstep(0.6f, 0.9f, oil) * 0.5f);
}

// The gradient follows r, but the noise follows canvas coordinates, so buttons of equal size still
// wear differently.
Rgb brassFace(int x, int y, Rect r) {
    const float fx = float(x), fy = float(y);
    // The last row belongs to r, hence the + 1: on a button of 20 rows t runs from 0 at the top to
    // 0.95 at the bottom.
    const float t = float(y - r.y0) / float(r.y1 - r.y0 + 1);
    const float brushed =
        valueNoise(fx / 14, fy * 1.1f, 41) * 0.5f + valueNoise(fx / 3, fy * 0.9f, 42) * 0.5f;
    const float wear = fbm(fx / 9, fy / 9, 3, 43);
    Rgb c = mix(Rgb{150, 106, 52}, Rgb{104, 68, 34}, t);
    c = mix(c, Rgb{96, 50, 22}, smoothstep(0.6f, 0.82f, wear) * 0.7f);
    return c * (0.88f + 0.2f * brushed) + Rgb{1, 1, 1} * (lattice(x, y, 44) * 8 - 4);
}

Rgb screenInside(int x, int y) {
    const float n = fbm(float(x) / 24, float(y) / 24, 3, 51);
    const float scan = (y & 1) ? 0.92f : 1.0f;
    const float dx = (float(x) - 397) / 300, dy = (float(y) - 95) / 90;
    // The glow is centred on the middle of the menu screen. 300 pixels to the side it has fallen
    // to exp(-1.5), about 0.22.
    const float glow = std::exp(-(dx * dx + dy * dy) * 1.5f);
    return (Rgb{15, 10, 7} + Rgb{9, 5, 1} * glow) * ((0.8f + 0.4f * n) * scan) +
           Rgb{1, 1, 1} * (lattice(x, y, 52) * 2 - 1);
}

// The seed fixes the whole pattern. Every scratch takes its values from the same generator, so
// adding or moving a draw changes the scratches that follow. Only the starting point is kept
// within area; the far end may lie up to 38 pixels away.
void scratches(Canvas& c, Rect area, int count, uint32_t seed) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const float x = rng.range(float(area.x0), float(area.x1));
        const float y = rng.range(float(area.y0), float(area.y1));
        const float len = rng.range(4, 38);
        // Most scratches stay within half a radian of horizontal; the 1.3 added to the others
        // makes them steep, between 0.8 and 1.8 radians.
        const float ang = rng.range(-0.5f, 0.5f) + (rng.uniform() < 0.3f ? 1.3f : 0.0f);
        const float x1 = x + std::cos(ang) * len, y1 = y + std::sin(ang) * len;
        // The dark copy goes first, shifted down and right, so that the bright scratch lies on top
        // and keeps a shadow on one side.
        line(c, x + 0.7f, y + 0.8f, x1 + 0.7f, y1 + 0.8f, 0.8f, Rgb{20, 12, 6}, 0.25f);
        line(c, x, y, x1, y1, 0.7f, Rgb{214, 180, 130}, rng.range(0.12f, 0.35f));
    }
}

// Light falls from the top left across every plate.
float sweep(Rect r, int x, int y) {
    const float u = float(x - r.x0) / float(r.x1 - r.x0 + 1), v = float(y - r.y0) / float(r.y1 - r.y0 + 1);
    // The factor falls from 1.1 in the top left corner to just above 0.88 in the bottom right one.
    return 1.1f - 0.1f * u - 0.12f * v;
}

// The rubbed edges come last because they are mixed over the finished bevel; filling the face
// afterwards would wipe out both.
void plate(Canvas& c, Rect r, const Shader& face, int bw, float light, float dark, float shadow) {
    dropShadow(c, r, 3, 3, 6, shadow);
    fill(c, r, [&](int x, int y) { return face(x, y) * sweep(r, x, y); });
    bevel(c, r, bw, light, dark, true);
    // Bare steel shows where the edges have been rubbed.
    fill(c, r, [&](int x, int y) {
        const int m = std::min({x - r.x0, y - r.y0, r.x1 - x, r.y1 - y});
        const Rgb p = c.at(x, y);
        // With bw 2 the pixels at distance 0, 1 and 2 can be rubbed, one pixel further in than the
        // bevel. The shader reads only the pixel it replaces, so no neighbour's new colour leaks
        // in.
        if (m >= bw + 1) return p;
        const float rub = smoothstep(0.55f, 0.8f, fbm(float(x) / 7, float(y) / 7, 3, 91));
        return mix(p, Rgb{176, 164, 146} * sweep(r, x, y), rub * 0.55f);
    });
}

// A rust run trickling down from (x, y).
void rustRun(Canvas& c, float x, float y, float length, uint32_t seed) {
    Rng rng(seed);
    const float w = rng.range(2.0f, 4.5f);
    for (int py = int(y); py < int(y + length) && py < Height; ++py) {
        const float t = (float(py) - y) / length;
        const float wob = (valueNoise(float(py) / 6, float(seed), seed) - 0.5f) * 2.0f;
        for (int px = int(x - w - 2); px <= int(x + w + 2); ++px) {
            if (!Canvas::inside(px, py)) continue;
            // The half-width shrinks to 40 percent at the lower end while the opacity fades to
            // nothing. For w = 4, halfway down, it is 4 * 0.7 = 2.8 pixels.
            const float d = std::abs(float(px) - x - wob) / (w * (1 - 0.6f * t));
            const float a = clamp01(1 - d) * (1 - t) * 0.8f;
            c.at(px, py) = mix(c.at(px, py), Rgb{120, 52, 18} * (0.8f + 0.4f * lattice(px, py, seed)), a);
        }
    }
}

void rustyScrew(Canvas& c, float x, float y, float radius, uint32_t seed) {
    // The run is painted before the screw so that the head covers its start. Its length is 14 to
    // 36 pixels: seed 150 gives 14 + 12 = 26.
    rustRun(c, x, y + radius * 0.5f, 14 + float(seed % 23), seed);
    screw(c, x, y, radius, Rgb{146, 122, 94}, true, float(seed) * 0.61f);
}

void well(Canvas& c, Rect r, const Shader& inside, int bw) {
    fill(c, r, inside);
    bevel(c, r, bw, 0.28f, 0.6f, false);
}

void hazard(Canvas& c, Rect r) {
    fill(c, r, [&](int x, int y) {
        // Pixels with equal x + y share a stripe, so the stripes slant. Sums 16 to 23 are yellow,
        // 24 to 31 dark, and so on.
        const bool band = ((x + y) / 8) % 2 == 0;
        const Rgb paint = band ? Rgb{196, 140, 36} : Rgb{26, 20, 14};
        const float chip = fbm(float(x) / 6, float(y) / 6, 3, 61);
        const Rgb under = railMetal(x, y);
        return mix(paint * (0.85f + 0.2f * lattice(x, y, 62)), under, smoothstep(0.6f, 0.72f, chip));
    });
    bevel(c, r, 1, 0.2f, 0.5f, false);
}

void button(Canvas& c, const Fonts& fonts, const ButtonPlace& b) {
    const Rect r = b.rect();
    // Socket: a dark recess one and two pixels around the plate.
    shade(c, r.grown(3), [&](int x, int y) { return r.grown(1).contains(x, y) ? 0.12f : 0.45f; });
    // This overwrites the part of the socket shading that lies under the button, leaving only the
    // ring around it.
    fill(c, r, [&](int x, int y) { return brassFace(x, y, r); });
    bevel(c, r, 2, 0.45f, 0.55f, true);
    const Mask label =
        centredIn(fitText(fonts.condensedBold, b.label, r.x1 - r.x0 - 10, r.y1 - r.y0 - 7, 13, 0.6f), r);
    paintMask(c, label, Rgb{28, 16, 6}, 0.85f, 1, 1);
    paintMask(c, label, Rgb{246, 222, 168}, 1.0f);
}

// A line cut into the metal: dark in the cut, lit on its lower edge.
void engrave(Canvas& c, const Mask& m) {
    // The light copy must come first: the dark one then covers all of it but the lower right edge.
    paintMask(c, m, Rgb{236, 214, 176}, 0.35f, 1, 1);
    paintMask(c, m, Rgb{16, 10, 6}, 0.85f);
}

// The lit lines fall one pixel right of and below the dark ones, and Canvas::at does not check its
// arguments, so r needs a spare column and row inside the canvas.
void groove(Canvas& c, Rect r) {
    for (int x = r.x0; x <= r.x1; ++x) {
        c.at(x, r.y0) = c.at(x, r.y0) * 0.45f;
        c.at(x, r.y1) = c.at(x, r.y1) * 0.45f;
        c.at(x, r.y0 + 1) = mix(c.at(x, r.y0 + 1), Rgb{200, 180, 150}, 0.25f);
        c.at(x, r.y1 + 1) = mix(c.at(x, r.y1 + 1), Rgb{200, 180, 150}, 0.25f);
    }
    for (int y = r.y0; y <= r.y1; ++y) {
        c.at(r.x0, y) = c.at(r.x0, y) * 0.45f;
        c.at(r.x1, y) = c.at(r.x1, y) * 0.45f;
        c.at(r.x0 + 1, y) = mix(c.at(r.x0 + 1, y), Rgb{200, 180, 150}, 0.25f);
        c.at(r.x1 + 1, y) = mix(c.at(r.x1 + 1, y), Rgb{200, 180, 150}, 0.25f);
    }
}

} // namespace

// Painting order is depth order: what comes later covers what is there, and a plate's shadow falls
// on the layers already painted. Background scratches and edge darkening therefore come before the
// plates, which keep their own brightness.
Canvas paintGrunge(const Fonts& fonts) {
    Canvas c;
    fill(c, {0, 0, 799, 599}, rustyPlate);
    scratches(c, {0, 0, 799, 599}, 420, 101);
    // Darker towards the screen edges.
    shade(c, {0, 0, 799, 599}, [](int x, int y) {
        // The distance is 1 at the middle of a screen edge and about 1.41 in a corner, where the
        // full 35 percent is taken off.
        const float dx = (float(x) - 400) / 400, dy = (float(y) - 300) / 300;
        return 1.0f - 0.35f * smoothstep(0.55f, 1.4f, std::sqrt(dx * dx + dy * dy));
    });

    // Top rail with hazard ends and the stencilled name.
    plate(c, {0, 0, 799, 25}, railMetal, 2, 0.35f, 0.5f, 0.6f);
    hazard(c, {8, 6, 128, 19});
    hazard(c, {671, 6, 791, 19});
    const Mask name = centredIn(fonts.condensedBold.render("QUILLMERE", 17, 4.0f), {300, 3, 499, 22});
    // Only the coloured letters are worn; the shadow uses the untouched mask, so dark letter
    // shapes remain under the chipped paint.
    Mask worn = name;
    for (int y = 0; y < worn.h; ++y)
        for (int x = 0; x < worn.w; ++x)
            worn.at(x, y) *=
                1.0f -
                0.85f * smoothstep(0.66f, 0.76f, fbm(float(x + worn.ox) / 3, float(y + worn.oy) / 3, 3, 71));
    paintMask(c, name, Rgb{22, 14, 8}, 0.5f, 1, 1);
    paintMask(c, worn, Rgb{214, 150, 46}, 0.95f);
    for (int x : {150, 230, 570, 650})
        rustyScrew(c, float(x), 12.5f, 3.5f, uint32_t(x));

    // Side consoles that carry the buttons, the main three in a cut frame.
    for (Rect r : {Rect{3, 31, 134, 160}, Rect{661, 31, 796, 160}}) {
        plate(c, r, consoleMetal, 3, 0.3f, 0.55f, 0.65f);
        scratches(c, r.grown(-4), 40, uint32_t(r.x0 + 7));
    }
    // The frames stay six or seven pixels clear of the button rectangles, beyond the three pixels
    // that button darkens around each.
    groove(c, {28, 33, 129, 116});
    groove(c, {665, 33, 766, 116});
    for (auto [x, y] : {std::pair{13, 40}, {13, 118}, {126, 121}, {788, 40}, {788, 118}, {670, 121}})
        rustyScrew(c, float(x), float(y), 3.0f, uint32_t(x * 7 + y));

    // The menu screen: a raised bezel around a dark recessed glass.
    plate(c, {136, 29, 659, 160}, railMetal, 2, 0.35f, 0.55f, 0.6f);
    well(c, {142, 36, 653, 154}, screenInside, 2);
    // This starts two pixels inside the well, just past its bevel.
    innerShadow(c, {144, 38, 651, 152}, 6, 0.5f);

    // The page frame around the text well and the scrollbar track.
    plate(c, {6, 165, 797, 592}, railMetal, 3, 0.3f, 0.55f, 0.6f);
    scratches(c, {6, 165, 797, 592}, 60, 131);
    well(
        c, {18, 173, 794, 579},
        [](int, int) {
            return Rgb{0, 0, 0};
        },
        2);
    // The divider and the track together end at column 792 and row 577, just inside the well's
    // two-pixel bevel.
    fill(c, {771, 175, 775, 577}, [](int x, int y) { return railMetal(x, y) * 0.45f; });
    bevel(c, {771, 175, 775, 577}, 1, 0.2f, 0.5f, true);
    fill(c, {776, 175, 792, 577}, [](int x, int y) {
        const float edge = (x == 776 || x == 792) ? 0.7f : 1.0f;
        return Rgb{24, 17, 11} * edge * (0.9f + 0.2f * fbm(float(x) / 3, float(y) / 30, 2, 81));
    });
    for (int y : {230, 330, 430, 530})
        rustyScrew(c, 12, float(y), 3.0f, uint32_t(y));
    for (int x : {30, 250, 550, 770})
        rustyScrew(c, float(x), 586, 3.0f, uint32_t(x + 5));
    engrave(c, centredIn(fonts.condensedBold.render("THE CHART ENGINE  -  ISSUE 38", 9, 1.5f),
                         {260, 581, 539, 591}));

    // Buttons come last so that they cover rust reaching them: the run from the screw at (13, 118)
    // goes down to row 135, while MUSIC 1 begins at row 132.
    for (const ButtonPlace& b : GrungeButtons)
        button(c, fonts, b);
    return c;
}

} // namespace skingen
