// The screen frame buffer, clearing and the translucent rectangle.
#include "display/frame_buffer.h"

#include <algorithm>
#include <iterator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Holds the screen's pixels and the set of rows that drawing may touch, and clears, blends and
// fills them. blendRect and fillRowSpan test drawnRows and skip unmarked rows, while clearScreen
// writes every pixel regardless. With SSE2 both work in blocks first and leave the rest of the row
// to a one-pixel loop with the same result, so widths need not be a multiple of the block. Row
// flags and pixels are indexed unchecked, so callers must stay on the screen.
FrameBuffer screenBuffer;

namespace {
// A new RowSet is empty. Starting drawnRows that way would make the primitives draw nothing until
// someone filled it.
RowSet everyRow() {
    RowSet s;
    s.addAll();
    return s;
}
} // namespace

RowSet drawnRows = everyRow();

void RowSet::add(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, ScreenHeight - 1);
    // Clipping can turn the range round: add(610, 700) becomes 610..599, which std::fill must not
    // be given. add(-5, 3) marks rows 0..3.
    if (first <= last) std::fill(rows + first, rows + last + 1, uint8_t{1});
}

void RowSet::addAll() { std::fill(std::begin(rows), std::end(rows), uint8_t{1}); }

void RowSet::clear() { std::fill(std::begin(rows), std::end(rows), uint8_t{0}); }

bool RowSet::any() const { return anyOf(0, ScreenHeight - 1); }

bool RowSet::anyOf(int first, int last) const {
    first = std::max(first, 0);
    last = std::min(last, ScreenHeight - 1);
    for (int y = first; y <= last; ++y)
        if (rows[y]) return true;
    return false;
}

void clearScreen() { std::fill(std::begin(screenBuffer.pixels), std::end(screenBuffer.pixels), 0u); }

void blendRect(int x, int y, int w, int h, int alpha, int r, int g, int b) {
    // Each value must be 0..255. An alpha of 256 would be shifted out of the top byte and act as
    // 0, and a larger channel would spill into its neighbour.
    const uint32_t c = static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(r) << 16 |
                       static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
    const uint32_t a = c >> 24;
    // The two weights add up to 256, so alpha 255 still keeps 1/256 of the old pixel: white over
    // black gives 255 * 255 / 256 = 254.
    const uint32_t inv = 256 - a;
    // Red and blue blend side by side in one product; no channel product reaches 2^16.
    const uint32_t crb = (c & 0xFF00FFu) * a;
    const uint32_t cg = (c & 0xFF00u) * a;
#ifdef __SSE2__
    // Four pixels at a time, one 16-bit lane per channel: colour x a + old x (256 - a) stays below
    // 2^16, so the lanes give the same bytes as the paired products. The top lane's weight is 0.
    const __m128i weight =
        _mm_setr_epi16(short(inv), short(inv), short(inv), 0, short(inv), short(inv), short(inv), 0);
    // A product can reach 65025, beyond a signed short. Only its 16 bits matter, as the lanes are
    // later added and shifted as unsigned values.
    const short tb = short((c & 0xFFu) * a), tg = short(((c >> 8) & 0xFFu) * a),
                tr = short(((c >> 16) & 0xFFu) * a);
    const __m128i term = _mm_setr_epi16(tb, tg, tr, 0, tb, tg, tr, 0);
    const __m128i zero = _mm_setzero_si128();
#endif
    for (int row = y; row <= y + h; ++row) {
        if (!drawnRows.has(row)) continue;
        uint32_t* p = screenBuffer.row(row);
        int col = x;
#ifdef __SSE2__
        // Both ends count: x = 0 and w = 9 cover ten columns, with blocks at 0 and 4 and the
        // single loop taking 8 and 9.
        for (; col + 3 <= x + w; col += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + col));
            __m128i lo = _mm_unpacklo_epi8(d, zero);
            __m128i hi = _mm_unpackhi_epi8(d, zero);
            // The shift must be the logical one, since sums above 32767 would count as negative in
            // an arithmetic shift. Results fit a byte, so the later pack never saturates.
            lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, weight), term), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, weight), term), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + col), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; col <= x + w; ++col) {
            const uint32_t d = p[col];
            // The mask keeps the high byte of each product, and the final shift moves it into
            // place. With alpha 128, blue 200 over 100 gives 25600 + 12800 = 38400, and 38400 /
            // 256 = 150.
            const uint32_t rb = (crb + (d & 0xFF00FFu) * inv) & 0xFF00FF00u;
            const uint32_t gg = (cg + (d & 0xFF00u) * inv) & 0xFF0000u;
            p[col] = (rb | gg) >> 8;
        }
    }
}

void fillRowSpan(int y, int x0, int x1, uint32_t colour) {
    if (!drawnRows.has(y)) return;
    uint32_t* p = screenBuffer.row(y);
    int x = x0;
#ifdef __SSE2__
    // Block stores: the intro fills some 1,000 whole rows a frame.
    const __m128i v = _mm_set1_epi32(static_cast<int>(colour));
    // x0 may be any column, hence the unaligned stores. A full row, 0..799, takes 50 turns here
    // and leaves nothing for the loops below.
    for (; x + 15 <= x1; x += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x + 4), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x + 8), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x + 12), v);
    }
    for (; x + 3 <= x1; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), v);
#endif
    for (; x <= x1; ++x)
        p[x] = colour;
}
