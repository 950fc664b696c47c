// The SDL platform's sharp scaler against the two stages done the plain way: the integer stage made
// as a whole picture, then every output pixel sampled linearly from it at its centre, across and
// then down, each step rounding down. Frames that change only in places must come out the same as
// frames scaled whole.
#include "platform/sdl/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int SrcW = 800;
constexpr int SrcH = 600;
constexpr uint8_t Poison = 0x5A;

struct Layout {
    const char* name;
    int bpp;
    uint32_t red, green, blue;
};
const Layout Xrgb8888{"XRGB8888", 4, 0xFF0000, 0xFF00, 0xFF};
const Layout Rgb888{"RGB888", 3, 0xFF0000, 0xFF00, 0xFF};
const Layout Rgb565{"RGB565", 2, 0xF800, 0x07E0, 0x1F};

// One axis of linear sampling over the prescaled picture: output j reads prescaled i0 and i1, i1
// weighing w/256.
struct Sample {
    int i0, i1, w;
};
std::vector<Sample> samples(int prescaled, int out) {
    std::vector<Sample> s;
    for (int j = 0; j < out; ++j) {
        double u = (j + 0.5) * prescaled / out - 0.5;
        u = std::clamp(u, 0.0, prescaled - 1.0);
        const int i0 = static_cast<int>(std::floor(u));
        s.push_back({i0, std::min(i0 + 1, prescaled - 1), static_cast<int>(std::lround((u - i0) * 256))});
    }
    return s;
}

uint32_t pixelAt(const uint8_t* p, int bpp) {
    uint32_t v = 0;
    std::memcpy(&v, p, static_cast<size_t>(bpp));
    return v;
}

// x and y mixed channel by channel, y weighing w/256; 5- and 6-bit channels mix with a 5-bit weight.
uint32_t mix(uint32_t x, uint32_t y, int w, const Layout& l) {
    uint32_t out = 0;
    for (uint32_t mask : {l.red, l.green, l.blue, l.bpp == 4 ? 0xFF000000u : 0u}) {
        if (!mask) continue;
        const int shift = __builtin_ctz(mask);
        const uint32_t a = (x & mask) >> shift, b = (y & mask) >> shift;
        uint32_t c;
        if (l.bpp == 2) {
            const uint32_t w5 = (static_cast<uint32_t>(w) + 4) >> 3;
            c = (a * (32 - w5) + b * w5) >> 5;
        } else {
            c = (a * (256 - static_cast<uint32_t>(w)) + b * static_cast<uint32_t>(w)) >> 8;
        }
        out |= c << shift;
    }
    return out;
}

class Frame {
  public:
    explicit Frame(const Layout& l) : layout(l), pixels(static_cast<size_t>(SrcW) * SrcH * l.bpp) {}
    int pitch() const { return SrcW * layout.bpp; }
    uint32_t get(int x, int y) const { return pixelAt(&pixels[offset(x, y)], layout.bpp); }
    void set(int x, int y, uint32_t v) {
        std::memcpy(&pixels[offset(x, y)], &v, static_cast<size_t>(layout.bpp));
    }
    void randomise(std::mt19937& rng) {
        for (auto& b : pixels)
            b = static_cast<uint8_t>(rng());
    }
    const Layout& layout;
    std::vector<uint8_t> pixels;

  private:
    size_t offset(int x, int y) const { return (static_cast<size_t>(y) * SrcW + x) * layout.bpp; }
};

// The picture region of the output, scaled the plain way.
std::vector<uint32_t> reference(const Frame& f, const sharp::Picture& p) {
    const int k = p.factor;
    std::vector<uint32_t> pre(static_cast<size_t>(SrcW) * k * SrcH * k);
    for (int y = 0; y < SrcH * k; ++y)
        for (int x = 0; x < SrcW * k; ++x)
            pre[static_cast<size_t>(y) * SrcW * k + x] = f.get(x / k, y / k);
    const auto across = samples(SrcW * k, p.w);
    const auto down = samples(SrcH * k, p.h);
    // The integer stage repeats every row k times, and so do its rows scaled across.
    std::vector<uint32_t> rowsAcross(static_cast<size_t>(SrcH) * k * p.w);
    for (int y = 0; y < SrcH * k; ++y)
        for (int j = 0; j < p.w; ++j) {
            if (y % k) {
                rowsAcross[static_cast<size_t>(y) * p.w + j] =
                    rowsAcross[static_cast<size_t>(y - 1) * p.w + j];
                continue;
            }
            const Sample& s = across[static_cast<size_t>(j)];
            const uint32_t* row = &pre[static_cast<size_t>(y) * SrcW * k];
            rowsAcross[static_cast<size_t>(y) * p.w + j] = mix(row[s.i0], row[s.i1], s.w, f.layout);
        }
    std::vector<uint32_t> out(static_cast<size_t>(p.w) * p.h);
    for (int i = 0; i < p.h; ++i) {
        const Sample& s = down[static_cast<size_t>(i)];
        for (int j = 0; j < p.w; ++j)
            out[static_cast<size_t>(i) * p.w + j] =
                mix(rowsAcross[static_cast<size_t>(s.i0) * p.w + j],
                    rowsAcross[static_cast<size_t>(s.i1) * p.w + j], s.w, f.layout);
    }
    return out;
}

struct Output {
    Output(int w, int h, int bpp)
        : w(w), h(h), bpp(bpp), pitch(w * bpp + 12), bytes(static_cast<size_t>(pitch) * h, Poison) {}
    uint32_t get(int x, int y) const {
        return pixelAt(&bytes[static_cast<size_t>(y) * pitch + x * bpp], bpp);
    }
    int w, h, bpp, pitch;
    std::vector<uint8_t> bytes;
};

// Empty when the picture region matches the reference and nothing outside it was written.
std::string compare(const Output& out, const sharp::Picture& p, const std::vector<uint32_t>& want) {
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
            if (inside) {
                const uint32_t expected = want[static_cast<size_t>(y - p.y) * p.w + (x - p.x)];
                if (out.get(x, y) != expected)
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                           std::to_string(out.get(x, y)) + ", not " + std::to_string(expected);
            } else {
                for (int b = 0; b < out.bpp; ++b)
                    if (out.bytes[static_cast<size_t>(y) * out.pitch + x * out.bpp + b] != Poison)
                        return "bar pixel " + std::to_string(x) + "," + std::to_string(y) + " was written";
            }
        }
    return {};
}

struct Size {
    int w, h;
    sharp::Picture picture; // x, y, w, h, factor
};

// The picture fills the height (or width) with the source's 4:3 kept, centred; the integer stage is
// the smallest whole factor that reaches the final size.
const Size Sizes[] = {
    {1920, 1080, {240, 0, 1440, 1080, 2}}, // 1.8
    {1280, 720, {160, 0, 960, 720, 2}},    // 1.2
    {1024, 768, {0, 0, 1024, 768, 2}},     // 1.28
    {1600, 1200, {0, 0, 1600, 1200, 2}},   // 2, whole
    {3840, 2160, {480, 0, 2880, 2160, 4}}, // 3.6
    {2000, 1500, {0, 0, 2000, 1500, 3}},   // 2.5
    {1000, 1000, {0, 125, 1000, 750, 2}},  // 1.25, bars above and below
    {640, 480, {0, 0, 640, 480, 1}},       // 0.8, linear alone
};

class Scaled {
  public:
    Scaled(const Layout& l, const Size& size)
        : frame(l), out(size.w, size.h, l.bpp), where(sharp::picture(SrcW, SrcH, size.w, size.h)) {
        scaler.configure(SrcW, SrcH, l.bpp, l.red, l.green, l.blue, where);
    }
    const std::vector<std::pair<int, int>>& scale(bool everything) {
        return scaler.scale(frame.pixels.data(), frame.pitch(), out.bytes.data(), out.pitch, everything);
    }
    // Only these source rows said to have changed, as one band each.
    const std::vector<std::pair<int, int>>& scaleRows(const std::set<int>& rows) {
        std::vector<std::pair<int, int>> bands;
        for (int y : rows)
            bands.emplace_back(y, y + 1);
        return scaler.scaleRows(frame.pixels.data(), frame.pitch(), out.bytes.data(), out.pitch, bands.data(),
                                static_cast<int>(bands.size()));
    }
    Frame frame;
    Output out;
    sharp::Picture where;
    sharp::Scaler scaler;
};

TEST(SharpScaler, PlacesThePictureCentredWithItsIntegerFactor) {
    for (const Size& s : Sizes) {
        const sharp::Picture p = sharp::picture(SrcW, SrcH, s.w, s.h);
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        EXPECT_EQ(p.x, s.picture.x);
        EXPECT_EQ(p.y, s.picture.y);
        EXPECT_EQ(p.w, s.picture.w);
        EXPECT_EQ(p.h, s.picture.h);
        EXPECT_EQ(p.factor, s.picture.factor);
    }
}

TEST(SharpScaler, WholeFramesMatchTheTwoStagesAtEverySize) {
    std::mt19937 rng(38);
    for (const Size& s : Sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Scaled sc(Xrgb8888, s);
        sc.frame.randomise(rng);
        const auto bands = sc.scale(true);
        EXPECT_EQ(compare(sc.out, sc.where, reference(sc.frame, sc.where)), "");
        ASSERT_EQ(bands.size(), 1u);
        EXPECT_EQ(bands[0], std::make_pair(sc.where.y, sc.where.y + sc.where.h));
    }
}

TEST(SharpScaler, EveryPixelLayoutMatchesTheTwoStages) {
    std::mt19937 rng(6);
    for (const Layout* l : {&Xrgb8888, &Rgb888, &Rgb565})
        for (const Size& s : {Sizes[0], Sizes[1], Sizes[4]}) {
            SCOPED_TRACE(std::string(l->name) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
            Scaled sc(*l, s);
            sc.frame.randomise(rng);
            sc.scale(true);
            EXPECT_EQ(compare(sc.out, sc.where, reference(sc.frame, sc.where)), "");
        }
}

// At 1.8x every source column shows on two output columns, or on two and one mixed with its
// neighbour, never on one alone: the glyphs' strokes keep their width.
TEST(SharpScaler, EverySourceColumnCoversTwoOrThreeColumnsAt1920x1080) {
    Scaled sc(Xrgb8888, Sizes[0]);
    const auto colour = [](int x) { return (x % 2 ? 0xFFFFFFu : 0u) ^ static_cast<uint32_t>(x / 2); };
    for (int y = 0; y < SrcH; ++y)
        for (int x = 0; x < SrcW; ++x)
            sc.frame.set(x, y, colour(x));
    sc.scale(true);
    // Each output column along one row: the source column it shows unmixed, or -1 when mixed.
    std::vector<int> shows;
    for (int j = 0, x = 0; j < sc.where.w; ++j) {
        const uint32_t v = sc.out.get(sc.where.x + j, 500);
        while (x < SrcW && colour(x) != v && x <= j * SrcW / sc.where.w)
            ++x;
        shows.push_back(x < SrcW && colour(x) == v ? x : -1);
    }
    for (int x = 0; x < SrcW; ++x) {
        const auto first = std::find(shows.begin(), shows.end(), x);
        const auto last = std::find_if(first, shows.end(), [x](int v) { return v != x; });
        const int unmixed = static_cast<int>(last - first);
        const int mixed = (first != shows.begin() && first[-1] == -1) + (last != shows.end() && *last == -1);
        EXPECT_TRUE(unmixed >= 1 && unmixed <= 2 && unmixed + mixed >= 2 && unmixed + mixed <= 3)
            << "source column " << x << ": " << unmixed << " unmixed, " << mixed << " mixed";
    }
}

// The source rows each output row reads at the picture's size.
std::set<int> rowsReading(const std::set<int>& sourceRows, const sharp::Picture& p) {
    std::set<int> out;
    const auto down = samples(SrcH * p.factor, p.h);
    for (int i = 0; i < p.h; ++i) {
        const Sample& s = down[static_cast<size_t>(i)];
        if (sourceRows.count(s.i0 / p.factor) || sourceRows.count(s.i1 / p.factor)) out.insert(p.y + i);
    }
    return out;
}

std::set<int> rowsOf(const std::vector<std::pair<int, int>>& bands) {
    std::set<int> out;
    for (const auto& b : bands)
        for (int y = b.first; y < b.second; ++y)
            out.insert(y);
    return out;
}

std::set<int> rowsDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                            const sharp::Picture& p) {
    std::set<int> out;
    for (int i = 0; i < p.h; ++i)
        if (!std::equal(a.begin() + i * p.w, a.begin() + (i + 1) * p.w, b.begin() + i * p.w))
            out.insert(p.y + i);
    return out;
}

// Frames that change in places: the edges of the units compared (8 pixels, and 32), the row ends,
// whole rows and columns.
struct Edit {
    const char* name;
    std::vector<std::pair<int, int>> pixels; // x, y
};
std::vector<Edit> edits() {
    std::vector<Edit> e = {
        {"nothing", {}},
        {"top left pixel", {{0, 0}}},
        {"bottom right pixel", {{799, 599}}},
        {"last pixel of a unit", {{31, 300}}},
        {"first pixel of a unit", {{32, 301}}},
        {"first pixel of the next unit", {{40, 302}}},
        {"top right pixel", {{799, 0}}},
        {"pixels on far-apart rows", {{5, 10}, {400, 11}, {790, 598}}},
    };
    Edit row{"a whole row", {}}, column{"a whole column", {}}, sprinkle{"stars", {}};
    for (int x = 0; x < SrcW; ++x)
        row.pixels.push_back({x, 250});
    for (int y = 0; y < SrcH; ++y)
        column.pixels.push_back({400, y});
    std::mt19937 rng(20);
    for (int i = 0; i < 300; ++i)
        sprinkle.pixels.push_back({static_cast<int>(rng() % SrcW), static_cast<int>(rng() % SrcH)});
    e.push_back(row);
    e.push_back(column);
    e.push_back(sprinkle);
    return e;
}

TEST(SharpScaler, FramesChangedInPlacesMatchFramesScaledWhole) {
    std::mt19937 rng(12);
    const std::pair<const Layout*, Size> cases[] = {
        {&Xrgb8888, Sizes[0]}, {&Xrgb8888, Sizes[1]}, {&Xrgb8888, Sizes[3]}, {&Xrgb8888, Sizes[5]},
        {&Xrgb8888, Sizes[7]}, {&Rgb888, Sizes[0]},   {&Rgb565, Sizes[0]},   {&Rgb565, Sizes[1]},
    };
    // Changes found by comparing every row, or only the rows reported as changed; the latter
    // differs only in which rows it compares, so two cases show it.
    for (const bool byRows : {false, true})
        for (const auto& [l, s] : cases) {
            if (byRows && !(l == &Xrgb8888 && s.w == 1920) && !(l == &Rgb565 && s.w == 1280)) continue;
            Scaled sc(*l, s);
            sc.frame.randomise(rng);
            sc.scale(true);
            std::vector<uint32_t> before = reference(sc.frame, sc.where);
            for (const Edit& e : edits()) {
                SCOPED_TRACE(std::string(byRows ? "reported rows, " : "every row, ") + l->name + " " +
                             std::to_string(s.w) + "x" + std::to_string(s.h) + ", " + e.name);
                std::set<int> sourceRows;
                for (auto [x, y] : e.pixels) {
                    sc.frame.set(x, y, sc.frame.get(x, y) ^ 0x00A5C3E1u);
                    sourceRows.insert(y);
                }
                const std::set<int> written = rowsOf(byRows ? sc.scaleRows(sourceRows) : sc.scale(false));
                const std::vector<uint32_t> after = reference(sc.frame, sc.where);
                ASSERT_EQ(compare(sc.out, sc.where, after), "");
                // Every row that changed is written, and only rows that read a changed source row.
                for (int y : rowsDiffering(before, after, sc.where))
                    EXPECT_TRUE(written.count(y)) << "row " << y << " changed but was not written";
                const std::set<int> reading = rowsReading(sourceRows, sc.where);
                for (int y : written)
                    EXPECT_TRUE(reading.count(y))
                        << "row " << y << " was written but reads nothing that changed";
                before = after;
            }
        }
}

// Rows not reported are not even compared: their change waits for a report (or a whole frame).
TEST(SharpScaler, ReportedRowsAloneAreCompared) {
    std::mt19937 rng(4);
    Scaled sc(Xrgb8888, Sizes[4]);
    sc.frame.randomise(rng);
    sc.scale(true);
    sc.frame.set(10, 100, sc.frame.get(10, 100) ^ 0xFFFFFFu);
    sc.frame.set(10, 200, sc.frame.get(10, 200) ^ 0xFFFFFFu);
    EXPECT_EQ(rowsOf(sc.scaleRows({200})), rowsReading({200}, sc.where));
    EXPECT_TRUE(sc.scaleRows({}).empty());
    EXPECT_EQ(rowsOf(sc.scaleRows({100, 200})), rowsReading({100}, sc.where)) << "row 200 is already shown";
    EXPECT_EQ(compare(sc.out, sc.where, reference(sc.frame, sc.where)), "");
}

// A frame asked for whole is written whole even when nothing changed (the output was redrawn).
TEST(SharpScaler, EverythingRewritesAnUnchangedFrame) {
    std::mt19937 rng(3);
    Scaled sc(Xrgb8888, Sizes[0]);
    sc.frame.randomise(rng);
    sc.scale(true);
    EXPECT_TRUE(sc.scale(false).empty());
    std::fill(sc.out.bytes.begin(), sc.out.bytes.end(), Poison);
    const auto bands = sc.scale(true);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0], std::make_pair(0, 1080));
    EXPECT_EQ(compare(sc.out, sc.where, reference(sc.frame, sc.where)), "");
}

// Every SIMD path writes the plain path's bytes, which the tests above hold against the two
// stages: whole frames, then frames changed in scattered places and whole rows. The sizes take the
// eight-column window of the AVX2 path where it holds (from a scale of about 1.2 up) and where it
// does not, and sources whose rows end inside a unit or inside a window.
TEST(SharpScaler, EverySimdPathWritesThePlainPathsBytes) {
#if defined(__x86_64__)
    EXPECT_EQ(sharp::simdRuns(sharp::Simd::Avx2), __builtin_cpu_supports("avx2") != 0)
        << "the AVX2 path is not built";
    EXPECT_TRUE(sharp::simdRuns(sharp::Simd::Sse2));
#endif
    struct Case {
        const Layout* layout;
        int srcW, srcH, outW, outH;
    };
    const Case cases[] = {
        {&Xrgb8888, 800, 600, 3840, 2160}, {&Xrgb8888, 800, 600, 1920, 1080},
        {&Xrgb8888, 800, 600, 1280, 720},  {&Xrgb8888, 800, 600, 640, 480},
        {&Xrgb8888, 803, 601, 1000, 1000}, {&Xrgb8888, 13, 9, 50, 37},
        {&Xrgb8888, 5, 4, 17, 13},         {&Xrgb8888, 1300, 20, 2900, 45},
        {&Xrgb8888, 800, 60, 880, 66},     {&Xrgb8888, 800, 60, 970, 73},
        {&Rgb888, 800, 600, 1920, 1080},   {&Rgb565, 800, 600, 3840, 2160},
    };
    std::mt19937 rng(29);
    for (const sharp::Simd simd : {sharp::Simd::Sse2, sharp::Simd::Avx2}) {
        if (!sharp::simdRuns(simd)) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(simd == sharp::Simd::Avx2 ? "AVX2 " : "SSE2 ") + c.layout->name + " " +
                         std::to_string(c.srcW) + "x" + std::to_string(c.srcH) + " to " +
                         std::to_string(c.outW) + "x" + std::to_string(c.outH));
            const Layout& l = *c.layout;
            const sharp::Picture where = sharp::picture(c.srcW, c.srcH, c.outW, c.outH);
            const int pitch = c.srcW * l.bpp;
            std::vector<uint8_t> frame(static_cast<size_t>(pitch) * c.srcH);
            for (auto& b : frame)
                b = static_cast<uint8_t>(rng());
            Output plainOut(c.outW, c.outH, l.bpp), simdOut(c.outW, c.outH, l.bpp);
            sharp::Scaler plain, wide;
            plain.configure(c.srcW, c.srcH, l.bpp, l.red, l.green, l.blue, where, sharp::Simd::Plain);
            wide.configure(c.srcW, c.srcH, l.bpp, l.red, l.green, l.blue, where, simd);
            for (int round = 0; round < 4; ++round) {
                if (round > 0) {
                    for (int i = 0; i < 40; ++i)
                        frame[rng() % frame.size()] ^= 0x5A;
                    const size_t row = rng() % static_cast<size_t>(c.srcH) * static_cast<size_t>(pitch);
                    for (int x = 0; x < pitch; ++x)
                        frame[row + static_cast<size_t>(x)] ^= 0x33;
                }
                const auto wantBands =
                    plain.scale(frame.data(), pitch, plainOut.bytes.data(), plainOut.pitch, round == 0);
                const auto gotBands =
                    wide.scale(frame.data(), pitch, simdOut.bytes.data(), simdOut.pitch, round == 0);
                EXPECT_EQ(gotBands, wantBands) << "round " << round;
                ASSERT_TRUE(simdOut.bytes == plainOut.bytes) << "round " << round;
            }
        }
    }
}

} // namespace
