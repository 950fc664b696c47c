// Sharp scaling: integer nearest-neighbour stage and linear stage folded into one table per axis.
#include "platform/sdl/sharp_scaler.h"

#include "platform/sdl/sharp_scaler_simd.h"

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

bool simdRuns(Simd simd) {
    if (simd == Simd::Avx2) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init(); // the query then works whenever it runs, even before main
        return simd::avx2AcrossRow && simd::avx2BlendRows && simd::avx2ComparePixels &&
               __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
#if !defined(__SSE2__)
    if (simd == Simd::Sse2) return false;
#endif
    return true;
}

Simd widestSimd() {
    if (simdRuns(Simd::Avx2)) return Simd::Avx2;
    if (simdRuns(Simd::Sse2)) return Simd::Sse2;
    return Simd::Plain;
}

namespace {

// The first unit from `from` on whose bit is `set`, or past the last word.
template <size_t Words> int findUnit(const uint64_t (&word)[Words], int from, bool set) {
    for (int w = from >> 6; w < static_cast<int>(Words); ++w) {
        uint64_t bits = set ? word[w] : ~word[w];
        if (w == from >> 6) bits &= ~uint64_t{0} << (from & 63);
        if (bits) return w * 64 + __builtin_ctzll(bits);
    }
    return static_cast<int>(Words) * 64;
}

#if defined(__SSE2__)
bool sameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF) return false;
    }
    return std::memcmp(a + i, b + i, n - i) == 0;
}
#else
bool sameBytes(const uint8_t* a, const uint8_t* b, size_t n) { return std::memcmp(a, b, n) == 0; }
#endif

} // namespace

// Each run of units [c, e), in order. Runs a few units apart are taken as one: the columns between
// cost less than starting again (at 3840 x 2160 the intro has a third fewer runs so, and 3 % more
// columns).
template <class Run> void Scaler::forEachUnitRun(const Units& units, Run run) const {
    constexpr int gap = 8;
    for (int c = findUnit(units.word, 0, true); c < unitCount;) {
        int e = findUnit(units.word, c, false), next = findUnit(units.word, e, true);
        while (next < unitCount && next - e < gap) {
            e = findUnit(units.word, next, false);
            next = findUnit(units.word, e, true);
        }
        run(c, std::min(e, unitCount));
        c = next;
    }
}

// Each run of units as the output columns that read it.
template <class Run> void Scaler::forEachRun(const Units& units, Run run) const {
    forEachUnitRun(units, [&](int c, int e) {
        run(unitReads[static_cast<size_t>(c)], unitStart[static_cast<size_t>(e)]);
    });
}

// The units with the gaps inside their runs filled: what the runs cover.
Scaler::Units Scaler::filled(const Units& units) const {
    Units f;
    forEachUnitRun(units, [&](int c, int e) {
        for (int w = c >> 6; w <= (e - 1) >> 6; ++w) {
            uint64_t bits = ~uint64_t{0};
            if (w == c >> 6) bits &= ~uint64_t{0} << (c & 63);
            if (w == (e - 1) >> 6) bits &= ~uint64_t{0} >> (63 - ((e - 1) & 63));
            f.word[w] |= bits;
        }
    });
    return f;
}

void Scaler::configure(int w, int h, int bytesPerPixel, uint32_t redMask, uint32_t greenMask,
                       uint32_t blueMask, const Picture& p, Simd use) {
    srcW = w;
    srcH = h;
    bpp = bytesPerPixel;
    simd = simdRuns(use) ? use : Simd::Plain;
    spread = (greenMask << 16) | redMask | blueMask;
    where = p;
    columns = taps(srcW, where.w, where.factor);
    rows = taps(srcH, where.h, where.factor);

    unitWidth = std::max(1, (srcW + UnitWords * 64 - 1) / (UnitWords * 64));
    unitCount = (srcW + unitWidth - 1) / unitWidth;
    allUnits = {};
    for (int u = 0; u < unitCount; ++u)
        allUnits.set(u);
    unitStart.assign(static_cast<size_t>(unitCount) + 1, where.w);
    unitReads.assign(static_cast<size_t>(unitCount) + 1, where.w);
    for (int u = 0, j = 0, k = 0; u < unitCount; ++u) {
        while (j < where.w && columns[static_cast<size_t>(j)].a < u * unitWidth)
            ++j;
        while (k < where.w && columns[static_cast<size_t>(k)].b < u * unitWidth)
            ++k;
        unitStart[static_cast<size_t>(u)] = j;
        unitReads[static_cast<size_t>(u)] = std::min(j, k);
    }

    pairStart.clear();
    pairWeights.clear();
    pairSecond.clear();
    if (bpp == 4 && srcW >= 2) {
        pairStart.resize(static_cast<size_t>(where.w));
        pairWeights.resize(static_cast<size_t>(where.w) * 8);
        pairSecond.resize(static_cast<size_t>(where.w));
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
            pairSecond[j] = static_cast<uint32_t>(wb) * 0x10001u;
        }
    }

    home.assign(static_cast<size_t>(srcH), -1);
    unmixed.assign(static_cast<size_t>(srcH), 0);
    for (int y = 0; y < where.h; ++y) {
        const Tap& t = rows[static_cast<size_t>(y)];
        if (t.w != 0) continue;
        if (home[static_cast<size_t>(t.a)] < 0) home[static_cast<size_t>(t.a)] = y;
        ++unmixed[static_cast<size_t>(t.a)];
    }
    homeLines.assign(static_cast<size_t>(*std::max_element(unmixed.begin(), unmixed.end())) + 1, nullptr);

    previous.assign(static_cast<size_t>(srcW) * srcH * bpp, 0);
    primed = false;
    changed.assign(static_cast<size_t>(srcH), Units{});
    rowState.assign(static_cast<size_t>(srcH), Unreported);
    homeDone.assign(static_cast<size_t>(srcH), 0);
    for (auto& slot : ring)
        slot.assign(static_cast<size_t>(where.w) * bpp, 0);
    written.assign(static_cast<size_t>(where.h), 0);
    rowRuns.clear();
    rowRuns.reserve(static_cast<size_t>(unitCount) + 1);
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
// Output columns [j0, j1) of one source row, into each of the given rows.
void Scaler::scaleColumns(const uint8_t* src, uint8_t* const* outs, int count, int j0, int j1) const {
    if (simd == Simd::Avx2 && !pairStart.empty() && srcW >= 8 && where.w >= 8) {
        // Eight columns at least: the row around a shorter run is scaled with it, to the same
        // pixels, which costs less than finishing it column by column. Each result goes to every
        // row at once, so the rows' stores are under way together.
        if (j1 - j0 < 8) {
            j0 = std::min(j0, where.w - 8);
            j1 = j0 + 8;
        }
        simd::avx2AcrossRow(src, srcW, pairStart.data(), pairSecond.data(), outs, count, j0, j1);
        return;
    }
    scaleColumnsNarrow(src, outs[0], j0, j1);
    for (int o = 1; o < count; ++o)
        std::memcpy(outs[o] + static_cast<size_t>(j0) * bpp, outs[0] + static_cast<size_t>(j0) * bpp,
                    static_cast<size_t>(j1 - j0) * bpp);
}

// The SSE2 and plain forms, into one row.
void Scaler::scaleColumnsNarrow(const uint8_t* src, uint8_t* out, int j0, int j1) const {
    int j = j0;
#if defined(__SSE2__)
    if (simd != Simd::Plain && !pairStart.empty()) {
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
// Rows a and b are whole when both are unmixed output rows, so any of their columns can be read.
void Scaler::blendBytes(const uint8_t* a, const uint8_t* b, bool whole, int w, uint8_t* out, int j0,
                        int j1) const {
    if (bpp == 2) {
        for (int j = j0; j < j1; ++j) {
            const size_t i = static_cast<size_t>(j) * 2;
            store(out + i, blend(load(a + i), load(b + i), w));
        }
        return;
    }
    // 8-bit channels: every byte is a channel, whatever the layout.
    size_t i = static_cast<size_t>(j0) * bpp;
    size_t end = static_cast<size_t>(j1) * bpp;
    const auto wb = static_cast<unsigned>(w);
    const unsigned wa = 256 - wb;
    if (simd == Simd::Avx2) {
        const size_t rowBytes = static_cast<size_t>(where.w) * bpp;
        if (end - i < 32 && whole && rowBytes >= 32) {
            i = std::min(i, rowBytes - 32);
            end = i + 32;
        }
        if (end - i >= 32) {
            simd::avx2BlendRows(a, b, wb, out, i, end);
            return;
        }
    }
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i va = _mm_set1_epi16(static_cast<short>(wa));
    const __m128i vb = _mm_set1_epi16(static_cast<short>(wb));
    for (; simd != Simd::Plain && i + 16 <= end; i += 16) {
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

// The column runs of the units, for the row being written.
const Scaler::Runs& Scaler::runsOf(const Units& units) {
    rowRuns.clear();
    forEachRun(units, [&](int j0, int j1) { rowRuns.emplace_back(j0, j1); });
    return rowRuns;
}

void Scaler::scaleAcross(const uint8_t* srcRow, uint8_t* out, const Units& units) const {
    forEachRun(units, [&](int j0, int j1) { scaleColumns(srcRow, &out, 1, j0, j1); });
}

void Scaler::scaleAcross(const uint8_t* srcRow, uint8_t* const* outs, int count, const Runs& runs) const {
    for (const auto& [j0, j1] : runs)
        scaleColumns(srcRow, outs, count, j0, j1);
}

void Scaler::blendDown(const uint8_t* a, const uint8_t* b, bool whole, int w, uint8_t* out,
                       const Runs& runs) const {
    for (const auto& [j0, j1] : runs)
        blendBytes(a, b, whole, w, out, j0, j1);
}

// Compares each unit of source row r with the last frame's and keeps the new one.
void Scaler::findRowChanges(const uint8_t* src, int srcPitch, int r, bool everything) {
    const size_t rowBytes = static_cast<size_t>(srcW) * bpp;
    const uint8_t* now = src + static_cast<size_t>(r) * srcPitch;
    uint8_t* before = previous.data() + static_cast<size_t>(r) * rowBytes;
    Units& m = changed[static_cast<size_t>(r)];
    if (everything) {
        std::memcpy(before, now, rowBytes);
        m = allUnits;
        return;
    }
    m = Units{};
    int u = 0;
    if (unitWidth == 1 && bpp == 4) {
        // A pixel a unit: a block of them compared at once, and a block with a change kept whole.
        if (simd == Simd::Avx2) u = simd::avx2ComparePixels(now, before, srcW, m.word);
#if defined(__SSE2__)
        for (; simd != Simd::Plain && u + 4 <= srcW; u += 4) {
            const size_t at = static_cast<size_t>(u) * 4;
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + at));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + at));
            const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, y)));
            if (same == 0xF) continue;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(before + at), x);
            m.word[u >> 6] |= static_cast<uint64_t>(~same & 0xF) << (u & 63);
        }
#endif
    }
    // Otherwise eight units at once, and each of a block with a change on its own.
    const size_t unitBytes = static_cast<size_t>(unitWidth) * bpp;
    for (; u < unitCount; u += 8) {
        const size_t at = static_cast<size_t>(u) * unitBytes;
        const size_t end = std::min(at + 8 * unitBytes, rowBytes);
        if (sameBytes(now + at, before + at, end - at)) continue;
        for (int k = u; k < std::min(u + 8, unitCount); ++k) {
            const size_t from = static_cast<size_t>(k) * unitBytes;
            const size_t n = std::min(unitBytes, rowBytes - from);
            if (sameBytes(now + from, before + from, n)) continue;
            std::memcpy(before + from, now + from, n);
            m.set(k);
        }
    }
}

const Scaler::Units& Scaler::changedOf(const uint8_t* src, int srcPitch, int r) {
    uint8_t& state = rowState[static_cast<size_t>(r)];
    if (state == Unreported) return none;
    if (state == Reported) {
        // The next row's two copies are on their way while this one is scaled.
        if (r + 1 < srcH) {
            const size_t rowBytes = static_cast<size_t>(srcW) * bpp;
            const uint8_t* next = src + static_cast<size_t>(r + 1) * srcPitch;
            const uint8_t* before = previous.data() + static_cast<size_t>(r + 1) * rowBytes;
            for (size_t i = 0; i < rowBytes; i += 64) {
                __builtin_prefetch(next + i);
                __builtin_prefetch(before + i);
            }
        }
        findRowChanges(src, srcPitch, r, wholeFrame);
        state = Compared;
    }
    return changed[static_cast<size_t>(r)];
}

// Source row r scaled across, at least in the columns that read the given units, from the ring.
const uint8_t* Scaler::acrossRow(const uint8_t* src, int srcPitch, int r, const Units& asked) {
    const uint8_t* row = src + static_cast<size_t>(r) * srcPitch;
    // The reader takes whole runs, gaps and all.
    const Units units = filled(asked);
    for (int slot = 0; slot < 2; ++slot) {
        if (ringRow[slot] != r) continue;
        const Units missing = units & ~ringDone[slot];
        if (missing) scaleAcross(row, ring[slot].data(), missing);
        ringDone[slot] = ringDone[slot] | missing;
        return ring[slot].data();
    }
    // Output rows use their source rows in order, so the older slot is the one done with.
    const int slot = ringRow[0] < ringRow[1] ? 0 : 1;
    ringRow[slot] = r;
    ringDone[slot] = units;
    scaleAcross(row, ring[slot].data(), units);
    return ring[slot].data();
}

const std::vector<std::pair<int, int>>& Scaler::scale(const uint8_t* src, int srcPitch, uint8_t* out,
                                                      int outPitch, bool everything) {
    wholeFrame = everything || !primed;
    primed = true;
    std::fill(rowState.begin(), rowState.end(), Reported);
    return scaleChanged(src, srcPitch, out, outPitch);
}

const std::vector<std::pair<int, int>>& Scaler::scaleRows(const uint8_t* src, int srcPitch, uint8_t* out,
                                                          int outPitch, const std::pair<int, int>* rowBands,
                                                          int bandCount) {
    if (!primed) return scale(src, srcPitch, out, outPitch, true);
    wholeFrame = false;
    std::fill(rowState.begin(), rowState.end(), Unreported);
    for (int b = 0; b < bandCount; ++b)
        for (int r = std::max(rowBands[b].first, 0); r < std::min(rowBands[b].second, srcH); ++r)
            rowState[static_cast<size_t>(r)] = Reported;
    return scaleChanged(src, srcPitch, out, outPitch);
}

// One pass down the output, so that every row is read back while it is still in the cache: a
// source row is compared, and scaled across into all of its unmixed rows, the first time it is
// needed (by its first unmixed row, or by a mixed row above it), and a mixed row blends two.
const std::vector<std::pair<int, int>>& Scaler::scaleChanged(const uint8_t* src, int srcPitch, uint8_t* out,
                                                             int outPitch) {
    const auto line = [&](int y) {
        return out + static_cast<size_t>(where.y + y) * outPitch + static_cast<size_t>(where.x) * bpp;
    };
    std::fill(written.begin(), written.end(), uint8_t{0});
    std::fill(homeDone.begin(), homeDone.end(), uint8_t{0});
    ringRow[0] = ringRow[1] = -1;
    ringDone[0] = ringDone[1] = Units{};

    // Source row r scaled across, whole, in its unmixed output rows (or in the ring, in the given
    // units, when it has none).
    const auto across = [&](int r, const Units& units) -> const uint8_t* {
        const int y = home[static_cast<size_t>(r)];
        if (y < 0) return acrossRow(src, srcPitch, r, units);
        if (!homeDone[static_cast<size_t>(r)]) {
            homeDone[static_cast<size_t>(r)] = 1;
            if (const Units& mine = changedOf(src, srcPitch, r)) {
                const int count = unmixed[static_cast<size_t>(r)];
                for (int k = 0; k < count; ++k) {
                    const int row = y + k;
                    homeLines[static_cast<size_t>(k)] = line(row);
                    written[static_cast<size_t>(row)] = 1;
                }
                scaleAcross(src + static_cast<size_t>(r) * srcPitch, homeLines.data(), count, runsOf(mine));
            }
        }
        return line(y);
    };
    for (int y = 0; y < where.h; ++y) {
        const Tap& t = rows[static_cast<size_t>(y)];
        if (t.w == 0) {
            across(t.a, none); // all of its unmixed rows at once
            continue;
        }
        const Units units = changedOf(src, srcPitch, t.a) | changedOf(src, srcPitch, t.b);
        if (!units) continue;
        const uint8_t* a = across(t.a, units);
        const uint8_t* b = across(t.b, units);
        const bool whole = home[static_cast<size_t>(t.a)] >= 0 && home[static_cast<size_t>(t.b)] >= 0;
        blendDown(a, b, whole, t.w, line(y), runsOf(units));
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
