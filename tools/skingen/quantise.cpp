// Deterministic palette quantisation: histogram, median cut, k-means, Floyd-Steinberg.
#include "quantise.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skingen {

// Reduces a float picture to 256 colours and one index per pixel. quantise counts colours into
// bins, splits them into boxes, refines the box means into centres, sorts these into the palette
// and lets diffuse choose an entry for each pixel. Bins are scanned in a fixed order and ties go
// to the lowest index, which keeps the result repeatable.
uint32_t IndexedPicture::colour(int x, int y) const {
    const int i = index[size_t(y) * Width + size_t(x)];
    return uint32_t(palette[size_t(i) * 3]) << 16 | uint32_t(palette[size_t(i) * 3 + 1]) << 8 |
           palette[size_t(i) * 3 + 2];
}

namespace {

// While counting, r, g and b are sums; in the list histogram returns they are means, with n the
// pixel count as weight.
struct Bin {
    double r = 0, g = 0, b = 0, n = 0;
};

struct Box {
    std::vector<int> bins; // indices into the occupied-bin list
};

// Clamping before rounding keeps the cast within a byte, whatever the painted value.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f))); }

float dist2(const Rgb& a, const float* p) {
    // Weighted towards green, as the eye is.
    const float dr = a.r - p[0], dg = a.g - p[1], db = a.b - p[2];
    // A difference of 10 costs 59 in green but 11 in blue.
    return 0.30f * dr * dr + 0.59f * dg * dg + 0.11f * db * db;
}

using Centre = std::array<float, 3>;
using Entry = std::array<uint8_t, 3>;

// Histogram on 6 bits per channel: the occupied bins, each with its mean colour and pixel count.
std::vector<Bin> histogram(const Canvas& c) {
    std::vector<Bin> hist(1 << 18);
    auto binOf = [](const Rgb& p) {
        // (255, 128, 3) becomes 63, 32, 0 and so bin 63 * 4096 + 32 * 64 + 0 = 260096.
        return (int(toByte(p.r)) >> 2) << 12 | (int(toByte(p.g)) >> 2) << 6 | (int(toByte(p.b)) >> 2);
    };
    for (const Rgb& p : c.px) {
        Bin& b = hist[size_t(binOf(p))];
        // Sums take the full bytes, so a bin's mean is finer than its 6-bit cell.
        b.r += toByte(p.r);
        b.g += toByte(p.g);
        b.b += toByte(p.b);
        b.n += 1;
    }
    std::vector<Bin> bins;
    for (const Bin& b : hist)
        if (b.n > 0) bins.push_back({b.r / b.n, b.g / b.n, b.b / b.n, b.n});
    return bins;
}

double component(const std::vector<Bin>& bins, int bin, int axis) {
    return axis == 0 ? bins[size_t(bin)].r : axis == 1 ? bins[size_t(bin)].g : bins[size_t(bin)].b;
}

// The box with the largest weighted spread and the axis of that spread; -1 when no box can split.
std::pair<int, int> widestBox(const std::vector<Bin>& bins, const std::vector<Box>& boxes) {
    int best = -1, bestAxis = 0;
    // Starting at 0 with a strict comparison leaves best at -1 when no box has any spread, which
    // ends medianCut.
    double bestScore = 0;
    for (int k = 0; k < int(boxes.size()); ++k) {
        const Box& box = boxes[size_t(k)];
        if (box.bins.size() < 2) continue;
        double n = 0;
        for (int i : box.bins)
            n += bins[size_t(i)].n;
        for (int axis = 0; axis < 3; ++axis) {
            double lo = 1e9, hi = -1e9;
            for (int i : box.bins) {
                lo = std::min(lo, component(bins, i, axis));
                hi = std::max(hi, component(bins, i, axis));
            }
            const double w = axis == 1 ? 1.0 : (axis == 0 ? 0.8 : 0.6);
            // The root tempers the pixel count: in green, a spread of 40 over 100 pixels scores
            // 400, a spread of 10 over 900 pixels 300.
            const double score = (hi - lo) * w * std::sqrt(n);
            if (score > bestScore) {
                bestScore = score;
                best = k;
                bestAxis = axis;
            }
        }
    }
    return {best, bestAxis};
}

// Median cut into at most 255 boxes (entry 0 of the palette is kept for pure black).
std::vector<Box> medianCut(const std::vector<Bin>& bins) {
    std::vector<Box> boxes(1);
    for (int i = 0; i < int(bins.size()); ++i)
        boxes[0].bins.push_back(i);
    while (boxes.size() < 255) {
        const auto [best, axis] = widestBox(bins, boxes);
        if (best < 0) break;
        std::vector<int> members = boxes[size_t(best)].bins;
        // A stable sort keeps equal components in their earlier order, so the cut does not depend
        // on the library.
        std::stable_sort(members.begin(), members.end(),
                         [&](int a, int b) { return component(bins, a, axis) < component(bins, b, axis); });
        double total = 0;
        for (int i : members)
            total += bins[size_t(i)].n;
        double acc = 0;
        size_t cut = 0;
        // Fills the lower part up to half the pixels but leaves at least one bin for the upper:
        // counts 10, 10, 10, 70 are cut after the third.
        while (cut + 1 < members.size() && acc + bins[size_t(members[cut])].n < total / 2)
            acc += bins[size_t(members[cut++])].n;
        // A first bin holding half the pixels or more leaves cut at 0; moving it to 1 keeps the
        // lower box from being empty.
        cut = std::max<size_t>(cut, 1);
        boxes[size_t(best)].bins.assign(members.begin(), members.begin() + long(cut));
        boxes.push_back(Box{std::vector<int>(members.begin() + long(cut), members.end())});
    }
    return boxes;
}

// 256 centres: black, each box's weighted mean, black padding; then k-means rounds over the bins.
std::vector<Centre> refinedCentres(const std::vector<Bin>& bins, const std::vector<Box>& boxes) {
    std::vector<Centre> centres;
    centres.push_back({0, 0, 0});
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (int i : box.bins) {
            const Bin& bin = bins[size_t(i)];
            r += bin.r * bin.n;
            g += bin.g * bin.n;
            b += bin.b * bin.n;
            n += bin.n;
        }
        // The test matters for a picture without pixels, whose single box has no bins.
        if (n > 0) centres.push_back({float(r / n), float(g / n), float(b / n)});
    }
    // Padding stays black: it ties with centre 0, which is found first, so it gathers no bins.
    while (centres.size() < 256)
        centres.push_back({0, 0, 0});
    for (int round = 0; round < 8; ++round) {
        std::vector<Bin> sums(centres.size());
        for (const Bin& bin : bins) {
            const Rgb p{float(bin.r), float(bin.g), float(bin.b)};
            size_t best = 0;
            float bestD = 1e30f;
            for (size_t k = 0; k < centres.size(); ++k) {
                const float d = dist2(p, centres[k].data());
                if (d < bestD) {
                    bestD = d;
                    best = k;
                }
            }
            sums[best].r += bin.r * bin.n;
            sums[best].g += bin.g * bin.n;
            sums[best].b += bin.b * bin.n;
            sums[best].n += bin.n;
        }
        // Starting at 1 pins centre 0 to pure black; a centre that drew no bins stays where it
        // was.
        for (size_t k = 1; k < centres.size(); ++k)
            if (sums[k].n > 0)
                centres[k] = {float(sums[k].r / sums[k].n), float(sums[k].g / sums[k].n),
                              float(sums[k].b / sums[k].n)};
    }
    return centres;
}

// The palette entries in a fixed order: by brightness, then by component.
std::vector<Entry> orderedEntries(const std::vector<Centre>& centres) {
    std::vector<Entry> entries;
    for (const auto& ct : centres)
        entries.push_back({toByte(ct[0]), toByte(ct[1]), toByte(ct[2])});
    // Entries that still compare equal are identical, so their order cannot change the palette.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const int la = 299 * a[0] + 587 * a[1] + 114 * a[2], lb = 299 * b[0] + 587 * b[1] + 114 * b[2];
        return la != lb ? la < lb : a < b;
    });
    return entries;
}

int nearestEntry(const std::vector<Centre>& pal, const Rgb& p) {
    int best = 0;
    float bestD = 1e30f;
    for (int k = 0; k < 256; ++k) {
        const float d = dist2(p, pal[size_t(k)].data());
        if (d < bestD) {
            bestD = d;
            best = k;
        }
    }
    return best;
}

// Floyd-Steinberg, serpentine, error slightly damped; calm rectangles mapped plainly, black kept.
void diffuse(const Canvas& c, const std::vector<Rect>& undithered, const std::vector<Centre>& pal,
             int blackIndex, IndexedPicture& out) {
    out.index.assign(size_t(Width) * Height, 0);
    // Two error rows with a spare cell at both ends, so x - 1 and x + 1 need no edge test.
    std::vector<Rgb> err(size_t(Width + 2) * 2);
    for (int y = 0; y < Height; ++y) {
        Rgb* cur = err.data() + (y & 1) * (Width + 2) + 1;
        Rgb* nxt = err.data() + ((y + 1) & 1) * (Width + 2) + 1;
        // The buffer still holds the errors of an earlier row and must be cleared before this row
        // adds to it.
        for (int x = -1; x <= Width; ++x)
            nxt[x] = Rgb{};
        const bool ltr = (y & 1) == 0;
        for (int i = 0; i < Width; ++i) {
            const int x = ltr ? i : Width - 1 - i;
            const int dir = ltr ? 1 : -1;
            const Rgb src = c.at(x, y);
            const bool calm = std::any_of(undithered.begin(), undithered.end(),
                                          [&](const Rect& r) { return r.contains(x, y); });
            // Tested on the rounded bytes; a black pixel neither takes up nor passes on error, so
            // no specks appear in it.
            if (toByte(src.r) == 0 && toByte(src.g) == 0 && toByte(src.b) == 0) {
                out.index[size_t(y) * Width + size_t(x)] = uint8_t(blackIndex);
                continue;
            }
            Rgb want = calm ? src : src + cur[x] * 0.85f;
            // Clamping bounds the error handed on, which could otherwise build up where the
            // palette has no matching colour.
            want = {std::clamp(want.r, 0.0f, 255.0f), std::clamp(want.g, 0.0f, 255.0f),
                    std::clamp(want.b, 0.0f, 255.0f)};
            const int k = nearestEntry(pal, want);
            out.index[size_t(y) * Width + size_t(x)] = uint8_t(k);
            if (calm) continue;
            const Rgb e = want - Rgb{pal[size_t(k)][0], pal[size_t(k)][1], pal[size_t(k)][2]};
            // Shares follow the scan direction: an error of 16 gives 7 to the next pixel and 3, 5
            // and 1 to the row below, from behind to ahead.
            cur[x + dir] = cur[x + dir] + e * (7.0f / 16);
            nxt[x - dir] = nxt[x - dir] + e * (3.0f / 16);
            nxt[x] = nxt[x] + e * (5.0f / 16);
            nxt[x + dir] = nxt[x + dir] + e * (1.0f / 16);
        }
    }
}

} // namespace

IndexedPicture quantise(const Canvas& c, const std::vector<Rect>& undithered) {
    const std::vector<Bin> bins = histogram(c);
    const std::vector<Entry> entries = orderedEntries(refinedCentres(bins, medianCut(bins)));
    IndexedPicture out;
    std::vector<Centre> pal(256);
    for (size_t k = 0; k < 256; ++k) {
        for (int j = 0; j < 3; ++j) {
            out.palette[k * 3 + size_t(j)] = entries[k][size_t(j)];
            // The mapping measures against the rounded bytes that are stored, not the finer
            // centres, so the diffused error is the real one.
            pal[k][size_t(j)] = float(entries[k][size_t(j)]);
        }
    }
    // Black has brightness 0 and sorts first, so the search stops at entry 0 and padding
    // duplicates go unused here.
    int blackIndex = 0;
    for (int k = 0; k < 256; ++k)
        if (entries[size_t(k)] == Entry{0, 0, 0}) {
            blackIndex = k;
            break;
        }
    diffuse(c, undithered, pal, blackIndex, out);
    return out;
}

} // namespace skingen
