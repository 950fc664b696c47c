// Painting primitives over the float canvas.
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace skingen {

// Paints shapes, shadows and masks into a fixed-size float canvas. Apart from fill, which
// overwrites, the painting calls change the pixels already there, so their order shows in the
// result. Rectangles include both their corners and are cut to the canvas before the loops run;
// masks, lines and screws keep to it with bounds checks of their own. A Mask holds coverage with
// its own origin: dilate and blur return new masks that still line up with the source, and
// paintMask lays one on the canvas through a shader or a colour.
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// S-curve from 0 at e0 to 1 at e1, flat at both ends: smoothstep(0, 4, 1) has t = 0.25 and gives
// 0.15625. The edges must differ, as their distance is the divisor.
float smoothstep(float e0, float e1, float v) {
    const float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

namespace {

// Bounds are inclusive, hence Width - 1. A rectangle wholly off the canvas comes out with x0 > x1
// or y0 > y1, and the callers' loops then do nothing.
Rect clipped(Rect r) {
    return {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, Width - 1), std::min(r.y1, Height - 1)};
}

// Positive f moves the colour towards white, negative f scales it towards black: a channel of 100
// becomes 177.5 at 0.5 and 75 at -0.25.
Rgb lighten(Rgb c, float f) {
    if (f >= 0) return c + (Rgb{255, 255, 255} - c) * std::min(f, 1.0f);
    return c * std::max(0.0f, 1 + f);
}

} // namespace

void fill(Canvas& c, Rect r, const Shader& shader) {
    r = clipped(r);
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
            c.at(x, y) = shader(x, y);
}

void shade(Canvas& c, Rect r, const std::function<float(int, int)>& f) {
    r = clipped(r);
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
            c.at(x, y) = c.at(x, y) * f(x, y);
}

void bevel(Canvas& c, Rect r, int bw, float light, float dark, bool raised) {
    const Rect cr = clipped(r);
    for (int y = cr.y0; y <= cr.y1; ++y) {
        for (int x = cr.x0; x <= cr.x1; ++x) {
            // Measured from the uncut rectangle, so a panel reaching past the canvas gets no false
            // bevel at the canvas edge.
            const int dl = x - r.x0, dt = y - r.y0, dr = r.x1 - x, db = r.y1 - y;
            const int m = std::min({dl, dt, dr, db});
            if (m >= bw) continue;
            // The nearest side decides; the corners split along their diagonals.
            const bool litSide = (dt == m && dt <= dr) || (dl == m && dl <= db);
            // Full strength at the edge, weaker inwards: with bw 4 the factors are 1, 0.8625,
            // 0.725 and 0.5875.
            const float ramp = 1.0f - float(m) / float(bw) * 0.55f;
            const bool lit = raised ? litSide : !litSide;
            c.at(x, y) = lighten(c.at(x, y), lit ? light * ramp : -dark * ramp);
        }
    }
}

void dropShadow(Canvas& c, Rect r, int dx, int dy, float radius, float strength) {
    const Rect s{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
    const int rad = int(std::ceil(radius));
    const Rect area = clipped(s.grown(rad));
    for (int y = area.y0; y <= area.y1; ++y) {
        for (int x = area.x0; x <= area.x1; ++x) {
            if (r.contains(x, y)) continue;
            const float ex = float(std::max({s.x0 - x, 0, x - s.x1}));
            const float ey = float(std::max({s.y0 - y, 0, y - s.y1}));
            const float d = std::sqrt(ex * ex + ey * ey);
            if (d >= radius) continue;
            // Squared falloff: with radius 8 and strength 0.6, a pixel 4 away is scaled by 1 - 0.6
            // * 0.25 = 0.85. Radius 0 does not reach the division, as the test above skips first.
            const float t = 1 - d / radius;
            c.at(x, y) = c.at(x, y) * (1 - strength * t * t);
        }
    }
}

void innerShadow(Canvas& c, Rect r, float radius, float strength) {
    const Rect cr = clipped(r);
    for (int y = cr.y0; y <= cr.y1; ++y) {
        for (int x = cr.x0; x <= cr.x1; ++x) {
            // Only the left and top distances count, so the shade lies along those two sides.
            const float d = float(std::min(x - r.x0, y - r.y0));
            if (d >= radius) continue;
            const float t = 1 - d / radius;
            c.at(x, y) = c.at(x, y) * (1 - strength * t * t);
        }
    }
}

void paintMask(Canvas& c, const Mask& m, const Shader& shader, float opacity, int dx, int dy) {
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            const float a = m.at(x, y) * opacity;
            const int px = m.ox + x + dx, py = m.oy + y + dy;
            if (a <= 0 || !Canvas::inside(px, py)) continue;
            // The shader is asked at canvas positions, not mask positions. Opacity above 1 hardens
            // soft edges, since the product is capped: coverage 0.5 at opacity 2 paints solid.
            c.at(px, py) = mix(c.at(px, py), shader(px, py), std::min(a, 1.0f));
        }
    }
}

void paintMask(Canvas& c, const Mask& m, Rgb colour, float opacity, int dx, int dy) {
    paintMask(
        c, m, [colour](int, int) { return colour; }, opacity, dx, dy);
}

Mask dilate(const Mask& m, int radius) {
    Mask out;
    out.ox = m.ox - radius;
    out.oy = m.oy - radius;
    out.w = m.w + 2 * radius;
    out.h = m.h + 2 * radius;
    out.a.assign(size_t(out.w) * size_t(out.h), 0.0f);
    for (int y = 0; y < out.h; ++y) {
        for (int x = 0; x < out.w; ++x) {
            float best = 0;
            for (int j = -radius; j <= radius; ++j) {
                for (int i = -radius; i <= radius; ++i) {
                    // The added radius rounds the disc out: radius 1 takes in the diagonals (2 <=
                    // 2), radius 2 takes (1, 2) but not (2, 2), as 5 <= 6 < 8.
                    if (i * i + j * j > radius * radius + radius) continue;
                    const int sx = x - radius + i, sy = y - radius + j;
                    if (sx < 0 || sy < 0 || sx >= m.w || sy >= m.h) continue;
                    best = std::max(best, m.at(sx, sy));
                }
            }
            out.at(x, y) = best;
        }
    }
    return out;
}

Mask blur(const Mask& m, int radius, int passes) {
    Mask out;
    // Each pass spreads coverage by radius, so this margin holds it all and none is lost at the
    // border.
    const int pad = radius * passes;
    out.ox = m.ox - pad;
    out.oy = m.oy - pad;
    out.w = m.w + 2 * pad;
    out.h = m.h + 2 * pad;
    out.a.assign(size_t(out.w) * size_t(out.h), 0.0f);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            out.at(x + pad, y + pad) = m.at(x, y);
    // Rows go from out to tmp and columns back, because averaging in place would read pixels
    // already changed.
    std::vector<float> tmp(out.a.size());
    const float norm = 1.0f / float(2 * radius + 1);
    for (int p = 0; p < passes; ++p) {
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x) {
                float s = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int sx = x + i;
                    if (sx >= 0 && sx < out.w) s += out.at(sx, y);
                }
                tmp[size_t(y) * size_t(out.w) + size_t(x)] = s * norm;
            }
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x) {
                float s = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int sy = y + i;
                    if (sy >= 0 && sy < out.h) s += tmp[size_t(sy) * size_t(out.w) + size_t(x)];
                }
                out.at(x, y) = s * norm;
            }
    }
    return out;
}

void line(Canvas& c, float x0, float y0, float x1, float y1, float width, Rgb colour, float opacity) {
    const int minX = int(std::floor(std::min(x0, x1) - width - 1)),
              maxX = int(std::ceil(std::max(x0, x1) + width + 1));
    const int minY = int(std::floor(std::min(y0, y1) - width - 1)),
              maxY = int(std::ceil(std::max(y0, y1) + width + 1));
    const float vx = x1 - x0, vy = y1 - y0;
    // Keeps the division below defined when both ends coincide; the line is then a dot.
    const float len2 = std::max(vx * vx + vy * vy, 1e-6f);
    for (int y = std::max(minY, 0); y <= std::min(maxY, Height - 1); ++y) {
        for (int x = std::max(minX, 0); x <= std::min(maxX, Width - 1); ++x) {
            const float t = clamp01(((float(x) - x0) * vx + (float(y) - y0) * vy) / len2);
            const float ex = float(x) - (x0 + vx * t), ey = float(y) - (y0 + vy * t);
            const float d = std::sqrt(ex * ex + ey * ey);
            // One pixel of soft edge: at width 1 a pixel on the line gets 1, half a pixel off 0.5,
            // a full pixel off 0.
            const float a = clamp01(width * 0.5f + 0.5f - d) * opacity;
            if (a > 0) c.at(x, y) = mix(c.at(x, y), colour, a);
        }
    }
}

void screw(Canvas& c, float cx, float cy, float radius, Rgb metal, bool slot, float angle) {
    // Shadow first, then the dome lit from the top left.
    for (int y = int(cy - radius - 3); y <= int(cy + radius + 4); ++y) {
        for (int x = int(cx - radius - 3); x <= int(cx + radius + 4); ++x) {
            if (!Canvas::inside(x, y)) continue;
            const float dx = float(x) - cx - 1.2f, dy = float(y) - cy - 1.4f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = clamp01(radius + 1.5f - d) * 0.55f;
            c.at(x, y) = c.at(x, y) * (1 - a);
        }
    }
    for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y) {
        for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x) {
            if (!Canvas::inside(x, y)) continue;
            const float dx = float(x) - cx, dy = float(y) - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float cover = clamp01(radius + 0.5f - d);
            if (cover <= 0) continue;
            const float nx = dx / radius, ny = dy / radius;
            // Runs from 1 at the upper left rim through 0.55 in the middle to 0.1 at the lower
            // right.
            const float lit = clamp01(0.55f - 0.45f * (nx + ny) * 0.7071f);
            const float rim = smoothstep(radius - 1.5f, radius, d);
            Rgb col = metal * (0.45f + 0.9f * lit);
            col = mix(col, metal * 0.35f, rim * 0.6f);
            const float glint = std::exp(-((nx + 0.4f) * (nx + 0.4f) + (ny + 0.45f) * (ny + 0.45f)) * 9.0f);
            col = mix(col, Rgb{255, 250, 240}, glint * 0.55f);
            c.at(x, y) = mix(c.at(x, y), col, cover);
        }
    }
    if (slot) {
        const float sx = std::cos(angle) * radius * 0.75f, sy = std::sin(angle) * radius * 0.75f;
        // Drawn first and half a pixel to the lower right, so the dark slot over it leaves a light
        // edge.
        line(c, cx - sx + 0.5f, cy - sy + 0.5f, cx + sx + 0.5f, cy + sy + 0.5f, 1.0f, metal * 1.3f, 0.35f);
        line(c, cx - sx, cy - sy, cx + sx, cy + sy, 1.1f, Rgb{12, 10, 8}, 0.8f);
    }
}

} // namespace skingen
