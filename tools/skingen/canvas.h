// Float RGB canvas and the painting primitives the skin pictures are built from.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace skingen {

constexpr int Width = 800;
constexpr int Height = 600;

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
inline float luma(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
float clamp01(float v);
float smoothstep(float e0, float e1, float v);

// Rectangles name their first and last pixel (both included).
struct Rect {
    int x0, y0, x1, y1;
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    Rect grown(int d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
};

struct Canvas {
    std::vector<Rgb> px = std::vector<Rgb>(Width * Height);
    Rgb& at(int x, int y) { return px[y * Width + x]; }
    const Rgb& at(int x, int y) const { return px[y * Width + x]; }
    static bool inside(int x, int y) { return x >= 0 && y >= 0 && x < Width && y < Height; }
};

// A coverage mask (0..1) placed with its top-left corner at (ox, oy).
struct Mask {
    int ox = 0, oy = 0, w = 0, h = 0;
    std::vector<float> a;
    float at(int x, int y) const { return a[y * w + x]; }
    float& at(int x, int y) { return a[y * w + x]; }
};

using Shader = std::function<Rgb(int x, int y)>;

void fill(Canvas& c, Rect r, const Shader& shader);
// Multiplies the colour of every pixel in r by f(x, y).
void shade(Canvas& c, Rect r, const std::function<float(int x, int y)>& f);

// Edge light: within bw pixels of the border, the top and left sides are lit and the bottom and right
// sides shaded (raised), or the other way round (inset). Light comes from the top left.
void bevel(Canvas& c, Rect r, int bw, float light, float dark, bool raised);
// Soft shadow of r cast towards the bottom right, outside r only.
void dropShadow(Canvas& c, Rect r, int dx, int dy, float radius, float strength);
// Darkens the inside of r near its top and left edges, as a recess does.
void innerShadow(Canvas& c, Rect r, float radius, float strength);

// Paints colour through a mask with the given opacity; (dx, dy) shifts the mask.
void paintMask(Canvas& c, const Mask& m, Rgb colour, float opacity, int dx = 0, int dy = 0);
void paintMask(Canvas& c, const Mask& m, const Shader& shader, float opacity, int dx = 0, int dy = 0);
// A mask grown by radius pixels (max filter over a disc) and one softened by a box blur.
Mask dilate(const Mask& m, int radius);
Mask blur(const Mask& m, int radius, int passes);

// Antialiased line of the given width; colour blended with opacity.
void line(Canvas& c, float x0, float y0, float x1, float y1, float width, Rgb colour, float opacity);
// Screw head or rivet: a lit dome with an optional slot at angle (radians).
void screw(Canvas& c, float cx, float cy, float radius, Rgb metal, bool slot, float angle);

} // namespace skingen
