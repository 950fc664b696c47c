// The Carbon skin: twill carbon weave, brushed metal bezels, glassy keys and cyan light.
#include "layout.h"
#include "noise.h"
#include "paint.h"

#include <cmath>

namespace skingen {

namespace {

constexpr float Pi = 3.14159265f;

// 2/2 twill of 5-pixel tows: each visible stretch of a tow is two cells long, rounded across and
// dipping at its ends; horizontal and vertical tows catch the light from opposite sides of the screen.
Rgb weave(int x, int y) {
    const int s = 5;
    const int tx = x / s, ty = y / s;
    const float u = (float(x % s) + 0.5f) / float(s), v = (float(y % s) + 0.5f) / float(s);
    const int phase = (tx + ty) & 3;
    const bool horizontal = phase < 2;
    const float across = horizontal ? v : u;
    const float along = horizontal ? (float(phase) + u) / 2 : (float(phase - 2) + v) / 2;
    const float round = std::pow(std::sin(Pi * across), 0.6f) * std::pow(std::sin(Pi * along), 0.35f);
    const float fibre =
        valueNoise(float(horizontal ? x : y) / 9, float(horizontal ? y : x) * 1.9f, horizontal ? 201u : 202u);
    const float diag = (float(x) / 800 + float(y) / 600) * 0.5f; // 0 top left .. 1 bottom right
    const float light = horizontal ? 1.0f - 0.6f * diag : 0.45f + 0.5f * diag;
    const float gloss = 0.75f + 0.25f * std::sin((float(x) * 0.5f + float(y)) / 210.0f + 0.7f);
    const float sheen = round * (0.75f + 0.25f * fibre) * light * gloss;
    return Rgb{9, 10, 13} + Rgb{58, 64, 76} * sheen;
}

Rgb brushed(int x, int y, Rgb tint) {
    const float fx = float(x), fy = float(y);
    const float streak = valueNoise(fx / 90, fy * 2.1f, 211) * 0.45f +
                         valueNoise(fx / 12, fy * 3.3f, 212) * 0.35f + lattice(x / 3, y, 213) * 0.2f;
    const float sweep = 0.9f + 0.1f * std::sin(fx / 70.0f);
    return tint * ((0.82f + 0.3f * streak) * sweep);
}

Rgb gunmetal(int x, int y) { return brushed(x, y, Rgb{64, 70, 80}); }
Rgb aluminium(int x, int y) { return brushed(x, y, Rgb{150, 158, 170}) * (1.1f - float(y) / 34.0f * 0.25f); }

// Smoked glass over the weave, faintly lit from behind in the middle.
Rgb glass(int x, int y) {
    const float dx = (float(x) - 397) / 300, dy = (float(y) - 96) / 90;
    const float glow = std::exp(-(dx * dx + dy * dy) * 1.5f);
    return Rgb{3, 5, 8} + weave(x, y) * 0.2f + Rgb{3, 8, 14} * glow;
}

void plate(Canvas& c, Rect r, const Shader& face, int bw, float light, float dark, float shadow) {
    dropShadow(c, r, 3, 3, 7, shadow);
    fill(c, r, face);
    bevel(c, r, bw, light, dark, true);
}

void well(Canvas& c, Rect r, const Shader& inside, int bw) {
    fill(c, r, inside);
    bevel(c, r, bw, 0.3f, 0.6f, false);
}

void glowLine(Canvas& c, Rect r, Rgb colour) {
    for (int y = r.y0 - 3; y <= r.y1 + 3; ++y)
        for (int x = r.x0 - 3; x <= r.x1 + 3; ++x) {
            if (!Canvas::inside(x, y)) continue;
            const float dx = float(std::max({r.x0 - x, 0, x - r.x1})),
                        dy = float(std::max({r.y0 - y, 0, y - r.y1}));
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = d == 0 ? 0.95f : 0.35f * std::exp(-d * 0.9f);
            Rgb& p = c.at(x, y);
            p = p + (colour - p) * a;
        }
}

void key(Canvas& c, const Fonts& fonts, const ButtonPlace& b) {
    const Rect r = b.rect();
    const bool small = b.h < 12;
    shade(c, r.grown(3), [&](int x, int y) { return r.grown(1).contains(x, y) ? 0.1f : 0.4f; });
    fill(c, r, [&](int x, int y) {
        const float t = float(y - r.y0) / float(r.y1 - r.y0 + 1);
        Rgb face = mix(Rgb{74, 86, 104}, Rgb{30, 36, 46}, t);
        if (t < 0.45f) face = mix(face, Rgb{120, 140, 165}, (0.45f - t) * 0.6f);
        return face * (0.95f + 0.1f * valueNoise(float(x) / 20, float(y) * 2, 221));
    });
    bevel(c, r, small ? 1 : 2, 0.4f, 0.55f, true);
    const Mask label =
        small ? centredIn(tinyText(b.label), r)
              : centredIn(fitText(fonts.sansBold, b.label, r.x1 - r.x0 - 10, r.y1 - r.y0 - 7, 12, 0.6f), r);
    paintMask(c, blur(label, 1, 2), Rgb{40, 160, 230}, 0.45f);
    paintMask(c, label, Rgb{8, 12, 20}, 0.7f, 1, 1);
    paintMask(c, label, Rgb{200, 240, 255}, 1.0f);
}

// A hexagon socket bolt lit from the top left.
void bolt(Canvas& c, float cx, float cy) {
    screw(c, cx, cy, 4.2f, Rgb{150, 160, 175}, false, 0);
    for (int y = int(cy) - 3; y <= int(cy) + 3; ++y)
        for (int x = int(cx) - 3; x <= int(cx) + 3; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float hex = std::max(std::abs(dx) * 0.866f + std::abs(dy) * 0.5f, std::abs(dy));
            // The socket's far wall catches the light.
            const Rgb inside = (dx + dy > 0.8f) ? Rgb{70, 80, 94} : Rgb{10, 13, 18};
            c.at(x, y) = mix(c.at(x, y), inside, clamp01(2.3f - hex) * 0.9f);
        }
}

// Carbon surface inside a raised brushed-metal trim of width tw.
void trimmed(Canvas& c, Rect r, int tw) {
    plate(c, r, gunmetal, 2, 0.4f, 0.55f, 0.75f);
    const Rect inner = r.grown(-tw);
    fill(c, inner, [](int x, int y) { return weave(x, y) * 1.1f; });
    bevel(c, inner, 2, 0.25f, 0.6f, false);
}

} // namespace

Canvas paintCarbon(const Fonts& fonts) {
    Canvas c;
    fill(c, {0, 0, 799, 599}, weave);
    // A broad clear-coat reflection across the weave.
    shade(c, {0, 0, 799, 599}, [](int x, int y) {
        const float d = (float(x) - float(y) * 1.3f - 120) / 260;
        return 1.0f + 0.35f * std::exp(-d * d);
    });

    // Top bar of brushed aluminium with the title on a dark inlay.
    plate(c, {0, 0, 799, 33}, aluminium, 2, 0.4f, 0.5f, 0.7f);
    glowLine(c, {0, 34, 799, 34}, Rgb{60, 200, 255});
    const Rect inlay{262, 4, 537, 29};
    well(
        c, inlay,
        [](int x, int y) {
            return Rgb{4, 6, 10} + weave(x, y) * 0.35f;
        },
        2);
    const Mask title = centredIn(fonts.sansBold.render("QUILLMERE", 22, 5.0f), inlay);
    paintMask(c, blur(title, 2, 2), Rgb{30, 170, 255}, 0.9f);
    paintMask(c, dilate(title, 1), Rgb{2, 10, 24}, 0.9f);
    paintMask(
        c, title,
        [&](int, int y) {
            const float t = float(y - title.oy) / float(title.h);
            return t < 0.5f ? mix(Rgb{255, 255, 255}, Rgb{170, 230, 255}, t * 2)
                            : mix(Rgb{60, 180, 240}, Rgb{150, 225, 255}, (t - 0.5f) * 2);
        },
        1.0f);
    const Mask issue = fonts.sansBold.render("ISSUE 38", 11, 1.5f);
    const Mask engine = fonts.sansBold.render("THE CHART ENGINE", 11, 1.5f);
    for (const Mask& m : {centredIn(engine, {40, 4, 240, 29}), centredIn(issue, {560, 4, 760, 29})}) {
        paintMask(c, m, Rgb{230, 236, 244}, 0.6f, 1, 1);
        paintMask(c, m, Rgb{40, 46, 56}, 0.9f);
    }
    for (int x : {12, 787})
        bolt(c, float(x), 16.5f);

    // Side consoles: carbon inlays in brushed trims, the main keys on a darker plinth.
    for (Rect r : {Rect{6, 42, 130, 158}, Rect{662, 42, 793, 158}}) {
        trimmed(c, r, 4);
        glowLine(c, {r.x0 + 8, r.y1 - 7, r.x1 - 8, r.y1 - 7}, Rgb{40, 150, 230});
    }
    for (Rect r : {Rect{19, 45, 107, 122}, Rect{692, 45, 780, 122}}) {
        fill(c, r, [](int x, int y) { return Rgb{5, 7, 10} + weave(x, y) * 0.3f; });
        bevel(c, r, 2, 0.3f, 0.6f, false);
    }
    for (auto [x, y] : {std::pair{12.5f, 48.5f},
                        {124.5f, 48.5f},
                        {12.5f, 128.5f},
                        {668.5f, 48.5f},
                        {787.5f, 48.5f},
                        {787.5f, 128.5f}})
        bolt(c, x, y);

    // The menu screen hanging under the top bar.
    plate(c, {136, 36, 657, 160}, gunmetal, 2, 0.35f, 0.55f, 0.7f);
    well(c, {142, 38, 653, 154}, glass, 2);
    innerShadow(c, {144, 40, 651, 152}, 6, 0.5f);

    // Page frame: a metal trim around the text well and the scrollbar track, carbon around it.
    plate(c, {11, 168, 797, 584}, gunmetal, 2, 0.4f, 0.55f, 0.75f);
    glowLine(c, {14, 171, 14, 581}, Rgb{40, 150, 230});
    well(
        c, {18, 173, 794, 579},
        [](int, int) {
            return Rgb{0, 0, 0};
        },
        2);
    // The Carbon thumb runs at columns 783..792, so its groove starts at 780.
    fill(c, {771, 175, 779, 577}, [](int x, int y) { return gunmetal(x, y) * 0.33f; });
    bevel(c, {771, 175, 779, 577}, 1, 0.12f, 0.5f, true);
    fill(c, {780, 175, 792, 577}, [](int x, int y) {
        return (Rgb{6, 9, 14} + weave(x, y) * 0.3f) * (x == 780 ? 0.5f : 1.0f);
    });
    glowLine(c, {40, 591, 759, 591}, Rgb{40, 150, 230});
    for (int x : {20, 779})
        bolt(c, float(x), 591.5f);

    for (const ButtonPlace& b : CarbonButtons)
        key(c, fonts, b);
    return c;
}

} // namespace skingen
