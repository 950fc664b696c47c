// Sharp scaling: integer nearest-neighbour stage and linear stage folded into one table per axis.
#include "platform/sdl/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Each run of set bits in a chunk mask, as the output columns [j0, j1) of its chunks.
template <class Run> void forEachRun(uint64_t mask, int count, const std::vector<int>& start, Run run) {
    for (int c = 0; c < count;) {
        if (!((mask >> c) & 1)) {
            ++c;
            continue;
        }
        int e = c + 1;
        while (e < count && ((mask >> e) & 1))
            ++e;
        run(start[static_cast<size_t>(c)], start[static_cast<size_t>(e)]);
        c = e;
    }
}

uint64_t allChunks(int count) { return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1; }

} // namespace

void Scaler::configure(int w, int h, int bytesPerPixel, uint32_t redMask, uint32_t greenMask,
                       uint32_t blueMask, const Picture& p) {
    srcW = w;
    srcH = h;
    bpp = bytesPerPixel;
    spread = (greenMask << 16) | redMask | blueMask;
    where = p;
    columns = taps(srcW, where.w, where.factor);
    rows = taps(srcH, where.h, where.factor);

    chunkWidth = std::max(32, (srcW + 63) / 64);
    chunkCount = (srcW + chunkWidth - 1) / chunkWidth;
    chunkStart.assign(static_cast<size_t>(chunkCount) + 1, where.w);
    for (int c = 0, j = 0; c < chunkCount; ++c) {
        while (j < where.w && columns[static_cast<size_t>(j)].a < c * chunkWidth)
            ++j;
        chunkStart[static_cast<size_t>(c)] = j;
    }

    pairStart.clear();
    pairWeights.clear();
    if (bpp == 4 && srcW >= 2) {
        pairStart.resize(static_cast<size_t>(where.w));
        pairWeights.resize(static_cast<size_t>(where.w) * 8);
        for (size_t j = 0; j < columns.size(); ++j) {
            // A mixed column's taps are neighbours (b == a + 1). An unmixed one reads its pixel and
            // the next, or, at the row's end, the one before and its pixel.
            const Tap& t = columns[j];
            int first = t.a, wa = 256 - t.w, wb = t.w;
            if (t.w == 0 && t.a + 1 >= srcW) {
                first = t.a - 1;
                wa = 0;
                wb = 256;
            }
            pairStart[j] = first;
            std::fill_n(pairWeights.begin() + static_cast<std::ptrdiff_t>(j * 8), 4,
                        static_cast<uint16_t>(wa));
            std::fill_n(pairWeights.begin() + static_cast<std::ptrdiff_t>(j * 8 + 4), 4,
                        static_cast<uint16_t>(wb));
        }
    }

    home.assign(static_cast<size_t>(srcH), -1);
    for (int y = 0; y < where.h; ++y) {
        const Tap& t = rows[static_cast<size_t>(y)];
        if (t.w == 0 && home[static_cast<size_t>(t.a)] < 0) home[static_cast<size_t>(t.a)] = y;
    }

    previous.assign(static_cast<size_t>(srcW) * srcH * bpp, 0);
    primed = false;
    changed.assign(static_cast<size_t>(srcH), 0);
    for (auto& slot : ring)
        slot.assign(static_cast<size_t>(where.w) * bpp, 0);
    written.assign(static_cast<size_t>(where.h), 0);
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

// Output columns [j0, j1) of one source row.
void Scaler::scaleColumns(const uint8_t* src, uint8_t* out, int j0, int j1) const {
    int j = j0;
#if defined(__SSE2__)
    if (!pairStart.empty()) {
        // Four columns a step: each column's pair widened to 16-bit channels, both pixels weighed
        // at once, and the two halves summed.
        const __m128i zero = _mm_setzero_si128();
        const auto column = [&](int k) {
            const auto i = static_cast<size_t>(k);
            const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + pairStart[i] * 4));
            const __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&pairWeights[i * 8]));
            return _mm_mullo_epi16(_mm_unpacklo_epi8(pair, zero), weights);
        };
        for (; j + 4 <= j1; j += 4) {
            const __m128i m0 = column(j), m1 = column(j + 1), m2 = column(j + 2), m3 = column(j + 3);
            const __m128i s01 =
                _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(m0, m1), _mm_unpackhi_epi64(m0, m1)), 8);
            const __m128i s23 =
                _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(m2, m3), _mm_unpackhi_epi64(m2, m3)), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(j) * 4),
                             _mm_packus_epi16(s01, s23));
        }
    }
#endif
    for (; j < j1; ++j) {
        const Tap& t = columns[static_cast<size_t>(j)];
        const uint32_t a = load(src + static_cast<size_t>(t.a) * bpp);
        store(out + static_cast<size_t>(j) * bpp,
              t.w ? blend(a, load(src + static_cast<size_t>(t.b) * bpp), t.w) : a);
    }
}

// Output columns [j0, j1) of two rows scaled across, b weighing w/256.
void Scaler::blendBytes(const uint8_t* a, const uint8_t* b, int w, uint8_t* out, int j0, int j1) const {
    if (bpp == 2) {
        for (int j = j0; j < j1; ++j) {
            const size_t i = static_cast<size_t>(j) * 2;
            store(out + i, blend(load(a + i), load(b + i), w));
        }
        return;
    }
    // 8-bit channels: every byte is a channel, whatever the layout.
    size_t i = static_cast<size_t>(j0) * bpp;
    const size_t end = static_cast<size_t>(j1) * bpp;
    const auto wb = static_cast<unsigned>(w);
    const unsigned wa = 256 - wb;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i va = _mm_set1_epi16(static_cast<short>(wa));
    const __m128i vb = _mm_set1_epi16(static_cast<short>(wb));
    for (; i + 16 <= end; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), va),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), vb));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), va),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), vb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
#endif
    for (; i < end; ++i)
        out[i] = static_cast<uint8_t>((a[i] * wa + b[i] * wb) >> 8);
}

// Output chunk c reads source chunk c, and its last column may read the first pixel of chunk c + 1.
Scaler::ChunkMask Scaler::outputChunks(ChunkMask sourceChunks) const {
    return sourceChunks | (sourceChunks >> 1);
}

void Scaler::scaleAcross(const uint8_t* srcRow, uint8_t* out, ChunkMask chunks) const {
    forEachRun(chunks, chunkCount, chunkStart, [&](int j0, int j1) { scaleColumns(srcRow, out, j0, j1); });
}

void Scaler::blendDown(const uint8_t* a, const uint8_t* b, int w, uint8_t* out, ChunkMask chunks) const {
    forEachRun(chunks, chunkCount, chunkStart, [&](int j0, int j1) { blendBytes(a, b, w, out, j0, j1); });
}

void Scaler::copyChunks(const uint8_t* from, uint8_t* to, ChunkMask chunks) const {
    forEachRun(chunks, chunkCount, chunkStart, [&](int j0, int j1) {
        std::memcpy(to + static_cast<size_t>(j0) * bpp, from + static_cast<size_t>(j0) * bpp,
                    static_cast<size_t>(j1 - j0) * bpp);
    });
}

// Compares each chunk of source row r with the last frame's and keeps the new one.
void Scaler::findRowChanges(const uint8_t* src, int srcPitch, int r, bool everything) {
    const size_t rowBytes = static_cast<size_t>(srcW) * bpp;
    const size_t chunkBytes = static_cast<size_t>(chunkWidth) * bpp;
    const uint8_t* now = src + static_cast<size_t>(r) * srcPitch;
    uint8_t* before = previous.data() + static_cast<size_t>(r) * rowBytes;
    ChunkMask m = 0;
    if (everything) {
        std::memcpy(before, now, rowBytes);
        m = allChunks(chunkCount);
    } else {
        for (int c = 0; c < chunkCount; ++c) {
            const size_t at = static_cast<size_t>(c) * chunkBytes;
            const size_t n = std::min(chunkBytes, rowBytes - at);
            if (std::memcmp(now + at, before + at, n) == 0) continue;
            std::memcpy(before + at, now + at, n);
            m |= ChunkMask{1} << c;
        }
    }
    changed[static_cast<size_t>(r)] = m;
}

void Scaler::findChanges(const uint8_t* src, int srcPitch, bool everything) {
    for (int r = 0; r < srcH; ++r)
        findRowChanges(src, srcPitch, r, everything || !primed);
    primed = true;
}

// Source row r scaled across, at least in the given output chunks, from the ring.
const uint8_t* Scaler::acrossRow(const uint8_t* src, int srcPitch, int r, ChunkMask chunks) {
    const uint8_t* row = src + static_cast<size_t>(r) * srcPitch;
    for (int slot = 0; slot < 2; ++slot) {
        if (ringRow[slot] != r) continue;
        const ChunkMask missing = chunks & ~ringDone[slot];
        if (missing) scaleAcross(row, ring[slot].data(), missing);
        ringDone[slot] |= missing;
        return ring[slot].data();
    }
    // Output rows use their source rows in order, so the older slot is the one done with.
    const int slot = ringRow[0] < ringRow[1] ? 0 : 1;
    ringRow[slot] = r;
    ringDone[slot] = chunks;
    scaleAcross(row, ring[slot].data(), chunks);
    return ring[slot].data();
}

const std::vector<std::pair<int, int>>& Scaler::scale(const uint8_t* src, int srcPitch, uint8_t* out,
                                                      int outPitch, bool everything) {
    findChanges(src, srcPitch, everything);
    return scaleChanged(src, srcPitch, out, outPitch);
}

const std::vector<std::pair<int, int>>& Scaler::scaleRows(const uint8_t* src, int srcPitch, uint8_t* out,
                                                          int outPitch, const std::pair<int, int>* rowBands,
                                                          int bandCount) {
    if (!primed) return scale(src, srcPitch, out, outPitch, true);
    std::fill(changed.begin(), changed.end(), ChunkMask{0});
    for (int b = 0; b < bandCount; ++b)
        for (int r = std::max(rowBands[b].first, 0); r < std::min(rowBands[b].second, srcH); ++r)
            findRowChanges(src, srcPitch, r, false);
    return scaleChanged(src, srcPitch, out, outPitch);
}

const std::vector<std::pair<int, int>>& Scaler::scaleChanged(const uint8_t* src, int srcPitch, uint8_t* out,
                                                             int outPitch) {
    const auto line = [&](int y) {
        return out + static_cast<size_t>(where.y + y) * outPitch + static_cast<size_t>(where.x) * bpp;
    };
    std::fill(written.begin(), written.end(), uint8_t{0});

    // Unmixed rows first: the first one of each source row is scaled across in place, any further
    // one (at factors of 2 and more) copied from it.
    for (int y = 0; y < where.h; ++y) {
        const Tap& t = rows[static_cast<size_t>(y)];
        if (t.w != 0) continue;
        const ChunkMask chunks = outputChunks(changed[static_cast<size_t>(t.a)]);
        if (!chunks) continue;
        const int first = home[static_cast<size_t>(t.a)];
        if (first == y)
            scaleAcross(src + static_cast<size_t>(t.a) * srcPitch, line(y), chunks);
        else
            copyChunks(line(first), line(y), chunks);
        written[static_cast<size_t>(y)] = 1;
    }

    // Mixed rows: their two source rows come from their unmixed rows, which are whole now, or else
    // from the ring.
    ringRow[0] = ringRow[1] = -1;
    ringDone[0] = ringDone[1] = 0;
    const auto across = [&](int r, ChunkMask chunks) {
        const int first = home[static_cast<size_t>(r)];
        return first >= 0 ? line(first) : acrossRow(src, srcPitch, r, chunks);
    };
    for (int y = 0; y < where.h; ++y) {
        const Tap& t = rows[static_cast<size_t>(y)];
        if (t.w == 0) continue;
        const ChunkMask chunks =
            outputChunks(changed[static_cast<size_t>(t.a)] | changed[static_cast<size_t>(t.b)]);
        if (!chunks) continue;
        const uint8_t* a = across(t.a, chunks);
        const uint8_t* b = across(t.b, chunks);
        blendDown(a, b, t.w, line(y), chunks);
        written[static_cast<size_t>(y)] = 1;
    }

    bands.clear();
    for (int y = 0; y < where.h; ++y) {
        if (!written[static_cast<size_t>(y)]) continue;
        const int oy = where.y + y;
        if (!bands.empty() && bands.back().second == oy)
            bands.back().second = oy + 1;
        else
            bands.emplace_back(oy, oy + 1);
    }
    return bands;
}

} // namespace sharp
