// Sharp scaling: integer nearest-neighbour stage and linear stage folded into one table per axis.
#include "platform/sdl/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sharp {

Picture picture(int srcW, int srcH, int outW, int outH) {
    Picture p;
    const double s = std::min(static_cast<double>(outW) / srcW, static_cast<double>(outH) / srcH);
    p.w = std::max(1, static_cast<int>(std::lround(srcW * s)));
    p.h = std::max(1, static_cast<int>(std::lround(srcH * s)));
    p.x = (outW - p.w) / 2;
    p.y = (outH - p.h) / 2;
    p.factor = std::max(1, static_cast<int>(std::ceil(s - 1e-9)));
    return p;
}

std::vector<Tap> taps(int src, int dst, int factor) {
    std::vector<Tap> out(static_cast<size_t>(std::max(0, dst)));
    const int prescaled = src * factor;
    const double step = static_cast<double>(prescaled) / dst;
    for (int j = 0; j < dst; ++j) {
        double u = (j + 0.5) * step - 0.5;
        u = std::clamp(u, 0.0, static_cast<double>(prescaled - 1));
        const int i0 = static_cast<int>(std::floor(u));
        const int i1 = std::min(i0 + 1, prescaled - 1);
        Tap t{i0 / factor, i1 / factor, static_cast<int>(std::lround((u - i0) * 256.0))};
        if (t.w >= 256) t.a = t.b;
        if (t.a == t.b || t.w <= 0) t = {t.a, t.a, 0};
        out[static_cast<size_t>(j)] = t;
    }
    return out;
}

void Scaler::configure(int w, int h, int bytesPerPixel, uint32_t redMask, uint32_t greenMask,
                       uint32_t blueMask, const Picture& p) {
    srcW = w;
    srcH = h;
    bpp = bytesPerPixel;
    spread = (greenMask << 16) | redMask | blueMask;
    where = p;
    columns = taps(srcW, where.w, where.factor);
    rows = taps(srcH, where.h, where.factor);
    hashes.assign(static_cast<size_t>(srcH), 0);
    for (auto& slot : ring)
        slot.assign(static_cast<size_t>(where.w) * bpp, 0);
    dirty.assign(static_cast<size_t>(srcH), 1);
}

uint32_t Scaler::load(const uint8_t* p) const {
    if (bpp == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    if (bpp == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

void Scaler::store(uint8_t* p, uint32_t v) const {
    if (bpp == 4) {
        std::memcpy(p, &v, 4);
    } else if (bpp == 2) {
        const auto s = static_cast<uint16_t>(v);
        std::memcpy(p, &s, 2);
    } else {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
    }
}

// a and b mixed, b weighing w/256.
uint32_t Scaler::blend(uint32_t a, uint32_t b, int w) const {
    const auto wb = static_cast<uint32_t>(w);
    const uint32_t wa = 256 - wb;
    if (bpp == 2) {
        // Each channel gets room above it for the product of a 5-bit weight.
        const uint32_t xa = (a | a << 16) & spread;
        const uint32_t xb = (b | b << 16) & spread;
        const uint32_t w5 = (wb + 4) >> 3;
        const uint32_t m = ((xa * (32 - w5) + xb * w5) >> 5) & spread;
        return (m | m >> 16) & 0xFFFF;
    }
    // Two 8-bit channels at a time, each with 8 free bits above it.
    const uint32_t rb = (((a & 0x00FF00FF) * wa + (b & 0x00FF00FF) * wb) >> 8) & 0x00FF00FF;
    const uint32_t ag = (((a >> 8) & 0x00FF00FF) * wa + ((b >> 8) & 0x00FF00FF) * wb) & 0xFF00FF00;
    return rb | ag;
}

namespace {

// Two 8-bit channels at a time, each with 8 free bits above it; b weighs w/256.
inline uint32_t blend8(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t v = 256 - w;
    const uint32_t rb = (((a & 0x00FF00FF) * v + (b & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
    const uint32_t ag = (((a >> 8) & 0x00FF00FF) * v + ((b >> 8) & 0x00FF00FF) * w) & 0xFF00FF00;
    return rb | ag;
}

void scaleRow32(const Tap* taps, int n, const uint32_t* src, uint32_t* out) {
    for (int j = 0; j < n; ++j) {
        const Tap& t = taps[j];
        const uint32_t a = src[t.a];
        out[j] = t.w ? blend8(a, src[t.b], static_cast<uint32_t>(t.w)) : a;
    }
}

void blendRows32(const uint32_t* a, const uint32_t* b, int n, uint32_t w, uint32_t* out) {
    for (int i = 0; i < n; ++i)
        out[i] = blend8(a[i], b[i], w);
}

} // namespace

void Scaler::scaleRow(const uint8_t* src, uint8_t* out) const {
    if (bpp == 4) {
        // The surfaces' rows are 4-byte aligned.
        scaleRow32(columns.data(), where.w, reinterpret_cast<const uint32_t*>(src),
                   reinterpret_cast<uint32_t*>(out));
        return;
    }
    for (const Tap& t : columns) {
        const uint32_t a = load(src + static_cast<size_t>(t.a) * bpp);
        store(out, t.w ? blend(a, load(src + static_cast<size_t>(t.b) * bpp), t.w) : a);
        out += bpp;
    }
}

void Scaler::blendRows(const uint8_t* a, const uint8_t* b, int w, uint8_t* out) const {
    if (bpp == 4) {
        blendRows32(reinterpret_cast<const uint32_t*>(a), reinterpret_cast<const uint32_t*>(b), where.w,
                    static_cast<uint32_t>(w), reinterpret_cast<uint32_t*>(out));
        return;
    }
    for (int i = 0; i < where.w; ++i)
        store(out + i * bpp, blend(load(a + i * bpp), load(b + i * bpp), w));
}

namespace {

// FNV-1a over 8-byte words: which source rows changed, without keeping a copy of the frame.
uint64_t rowHash(const uint8_t* p, size_t n) {
    uint64_t h = 0xCBF29CE484222325ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
    }
    for (; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

} // namespace

const uint8_t* Scaler::scaledRow(const uint8_t* src, int srcPitch, int r) {
    for (int slot = 0; slot < 2; ++slot)
        if (ringRow[slot] == r) return ring[slot].data();
    // Output rows use their source rows in order, so the older slot is the one done with.
    const int slot = ringRow[0] < ringRow[1] ? 0 : 1;
    ringRow[slot] = r;
    scaleRow(src + static_cast<size_t>(r) * srcPitch, ring[slot].data());
    return ring[slot].data();
}

const std::vector<std::pair<int, int>>& Scaler::scale(const uint8_t* src, int srcPitch, uint8_t* out,
                                                      int outPitch, bool everything) {
    const size_t rowBytes = static_cast<size_t>(srcW) * bpp;
    const size_t scaledBytes = static_cast<size_t>(where.w) * bpp;
    for (int r = 0; r < srcH; ++r) {
        const uint64_t h = rowHash(src + static_cast<size_t>(r) * srcPitch, rowBytes);
        const auto i = static_cast<size_t>(r);
        dirty[i] = everything || dirty[i] || h != hashes[i];
        hashes[i] = h;
    }
    ringRow[0] = ringRow[1] = -1;
    bands.clear();
    for (int y = 0; y < where.h; ++y) {
        const Tap& t = rows[static_cast<size_t>(y)];
        if (!dirty[static_cast<size_t>(t.a)] && !dirty[static_cast<size_t>(t.b)]) continue;
        uint8_t* line =
            out + static_cast<size_t>(where.y + y) * outPitch + static_cast<size_t>(where.x) * bpp;
        const uint8_t* a = scaledRow(src, srcPitch, t.a);
        if (t.w == 0)
            std::memcpy(line, a, scaledBytes);
        else
            blendRows(a, scaledRow(src, srcPitch, t.b), t.w, line);
        const int oy = where.y + y;
        if (!bands.empty() && bands.back().second == oy)
            bands.back().second = oy + 1;
        else
            bands.emplace_back(oy, oy + 1);
    }
    std::fill(dirty.begin(), dirty.end(), uint8_t{0});
    return bands;
}

} // namespace sharp
