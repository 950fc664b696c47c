// Row converters: the layout table, the per-pixel results on every block path, bounds and the
// display's use of them.
#include "app/app.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "display/pixel_convert.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Runs each converter on known source words and compares its bytes with literal values or with a
// result computed from the channel masks. The converter function pointers stay the same
// throughout, while initPixelConvert sets the shared path they run on, so the parameterised tests
// repeat the same checks once per path. Rows go through checkRow, which surrounds the destination
// with guard bytes, and some sources end against an inaccessible page, so stray writes and reads
// both show. The remaining tests cover choosing a converter by depth and masks, choosing the
// widest path, and a display opened on each layout through the headless platform.
struct Layout {
    const char* name;
    uint32_t bits, red, green, blue;
    RowConverter converter;
};

// Each entry ties a depth and its masks to one converter. The same entries drive the direct calls,
// the selection test and the display test, so a new entry is covered by all of them.
const Layout Layouts[] = {
    {"Rgb32", 32, 0xFF0000, 0xFF00, 0xFF, convertRgb32}, {"Bgr32", 32, 0xFF, 0xFF00, 0xFF0000, convertBgr32},
    {"Rgb24", 24, 0xFF0000, 0xFF00, 0xFF, convertRgb24}, {"Bgr24", 24, 0xFF, 0xFF00, 0xFF0000, convertBgr24},
    {"Rgb565", 16, 0xF800, 0x7E0, 0x1F, convertRgb565},  {"Bgr565", 16, 0x1F, 0x7E0, 0xF800, convertBgr565},
    {"Rgb555", 16, 0x7C00, 0x3E0, 0x1F, convertRgb555},  {"Bgr555", 16, 0x1F, 0x3E0, 0x7C00, convertBgr555},
};

// The channel's top bits, as many as its mask has, moved to the mask's place.
uint32_t placeChannel(uint32_t channel8, uint32_t mask) {
    // A mask must have one to eight set bits. More would make 8 - width negative, and an empty
    // mask would give a shift of 32; both are undefined for these shifts.
    int width = std::popcount(mask);
    // Mask 0x7E0 has width 6 and shift 5, so channel 0xFF becomes 0x3F and then 0x7E0. Low bits
    // are cut off, not rounded: channel 3 gives 0.
    int shift = std::countr_zero(mask);
    return (channel8 >> (8 - width)) << shift;
}

// The destination bytes of one pixel, worked out from the masks alone.
std::vector<uint8_t> expectedPixel(const Layout& l, uint32_t v) {
    // Rgb32 passes the word through whole, top byte included. The other layouts rebuild it from
    // three channels, so Bgr32 turns 0xAB123456 into 0x00563412 and the top byte becomes zero.
    uint32_t p = l.converter == convertRgb32
                     ? v
                     : placeChannel((v >> 16) & 0xFF, l.red) | placeChannel((v >> 8) & 0xFF, l.green) |
                           placeChannel(v & 0xFF, l.blue);
    std::vector<uint8_t> bytes;
    // Lowest byte first: a 16-bit pixel 0xF800 is expected as 00 F8.
    for (uint32_t b = 0; b < l.bits / 8; ++b)
        bytes.push_back(static_cast<uint8_t>(p >> (8 * b)));
    return bytes;
}

// Pages whose last readable byte is followed by an inaccessible page: source words placed to end
// there make any read past the row fault at once.
class GuardedSource {
  public:
    explicit GuardedSource(size_t bytes) {
        page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Rounds up to whole pages and adds one for the barrier. With 4096-byte pages, 6400 bytes
        // take two pages plus one, 12288 in all.
        span = (bytes + page - 1) / page * page + page;
        void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A failed mapping is stored as null, so ok() and the destructor have a single value to
        // test.
        base = m == MAP_FAILED ? nullptr : static_cast<uint8_t*>(m);
        if (base) mprotect(base + span - page, page, PROT_NONE);
    }
    ~GuardedSource() {
        if (base) munmap(base, span);
    }
    // The object owns its mapping; a copy would unmap the same pages a second time.
    GuardedSource(const GuardedSource&) = delete;
    GuardedSource& operator=(const GuardedSource&) = delete;
    // count words ending exactly at the inaccessible page.
    uint32_t* wordsAtEnd(int count) {
        // A zero or negative count gives the barrier address itself, which must not be read. A
        // positive count must fit in the bytes asked for at construction, or the pointer falls
        // before the mapping.
        return reinterpret_cast<uint32_t*>(base + span - page) - (count > 0 ? count : 0);
    }
    bool ok() const { return base != nullptr; }

  private:
    size_t page = 0, span = 0;
    uint8_t* base = nullptr;
};

constexpr int Guard = 64;
constexpr uint8_t GuardByte = 0xA5;

// Converts count words into a destination at byte offset misalign within a guarded buffer and
// checks every pixel and every guard byte.
void checkRow(const Layout& l, const uint32_t* src, int count, int misalign) {
    // Every listed depth is a whole number of bytes, so this division loses nothing.
    int bpp = static_cast<int>(l.bits / 8);
    int bytes = count > 0 ? count * bpp : 0;
    std::vector<uint8_t> buf(static_cast<size_t>(Guard + misalign + bytes + Guard), GuardByte);
    // The misalign bytes before dst also hold the guard value, and the first loop below checks
    // them along with the front guard.
    uint8_t* dst = buf.data() + Guard + misalign;
    l.converter(src, dst, count);
    for (int i = 0; i < Guard + misalign; ++i)
        ASSERT_EQ(buf[static_cast<size_t>(i)], GuardByte) << l.name << " count " << count << ": wrote before";
    for (int i = 0; i < Guard; ++i)
        ASSERT_EQ(dst[bytes + i], GuardByte) << l.name << " count " << count << ": wrote past the end";
    for (int i = 0; i < count; ++i) {
        // The expected bytes come from the masks and not from another converter path, so a mistake
        // shared by all paths still shows.
        std::vector<uint8_t> want = expectedPixel(l, src[i]);
        std::vector<uint8_t> got(dst + i * bpp, dst + (i + 1) * bpp);
        ASSERT_EQ(got, want) << l.name << " count " << count << " pixel " << i << " source 0x" << std::hex
                             << src[i];
    }
}

std::string pathName(ConvertPath p) {
    switch (p) {
    case ConvertPath::Plain: return "Plain";
    case ConvertPath::Sse2: return "Sse2";
    case ConvertPath::Avx2: return "Avx2";
    }
    return "Unknown";
}

class ConvertPathTest : public ::testing::TestWithParam<ConvertPath> {
  protected:
    // The skip returns before the path is forced, so the test body never runs on a processor
    // without it. TearDown still runs after a skip.
    void SetUp() override {
        if (!convertPathRuns(GetParam())) GTEST_SKIP() << pathName(GetParam()) << " does not run here";
        ASSERT_TRUE(initPixelConvert(GetParam()));
    }
    // The path is shared state that outlives a test, so it is initialised again without a forced
    // choice before other tests run.
    void TearDown() override { initPixelConvert(); }
};

TEST_P(ConvertPathTest, NamedColoursInEveryLayout) {
    struct Case {
        const char* layout;
        uint32_t source;
        std::vector<uint8_t> bytes;
    };
    // The expected bytes are written out by hand, independent of expectedPixel. For Bgr555, source
    // 0x08 has blue 8, which becomes 1 in five bits, then 0x400 at blue's place, stored as 00 04.
    // The sources made of 07 and 03 hold only bits that the narrower channels drop.
    const Case cases[] = {
        {"Rgb565", 0x00FFFFFF, {0xFF, 0xFF}},
        {"Bgr565", 0x00FFFFFF, {0xFF, 0xFF}},
        {"Rgb555", 0x00FFFFFF, {0xFF, 0x7F}},
        {"Bgr555", 0x00FFFFFF, {0xFF, 0x7F}},
        {"Rgb24", 0x00FFFFFF, {0xFF, 0xFF, 0xFF}},
        {"Bgr24", 0x00FFFFFF, {0xFF, 0xFF, 0xFF}},
        {"Rgb565", 0x00FF0000, {0x00, 0xF8}},
        {"Bgr565", 0x00FF0000, {0x1F, 0x00}},
        {"Rgb555", 0x00FF0000, {0x00, 0x7C}},
        {"Bgr555", 0x00FF0000, {0x1F, 0x00}},
        {"Rgb24", 0x00FF0000, {0x00, 0x00, 0xFF}},
        {"Bgr24", 0x00FF0000, {0xFF, 0x00, 0x00}},
        {"Rgb565", 0x00070307, {0x00, 0x00}},
        {"Bgr565", 0x00070307, {0x00, 0x00}},
        {"Rgb555", 0x00070707, {0x00, 0x00}},
        {"Bgr555", 0x00070707, {0x00, 0x00}},
        {"Rgb32", 0xAB123456, {0x56, 0x34, 0x12, 0xAB}},
        {"Bgr32", 0xAB123456, {0x12, 0x34, 0x56, 0x00}},
        {"Rgb555", 0xFF000000, {0x00, 0x00}},
        {"Rgb565", 0x00000400, {0x20, 0x00}},
        {"Bgr565", 0x00000008, {0x00, 0x08}},
        {"Bgr555", 0x00000008, {0x00, 0x04}},
    };
    for (const Case& c : cases) {
        const Layout* l = nullptr;
        for (const Layout& candidate : Layouts)
            if (std::string(candidate.name) == c.layout) l = &candidate;
        // Catches a case whose layout name matches no table entry before the pointer is used.
        ASSERT_NE(l, nullptr);
        // A row long enough for the block loops, with a tail after them.
        for (int count : {1, 7, 801}) {
            std::vector<uint32_t> src(static_cast<size_t>(count), c.source);
            std::vector<uint8_t> dst(static_cast<size_t>(count) * c.bytes.size(), GuardByte);
            l->converter(src.data(), dst.data(), count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(std::vector<uint8_t>(dst.begin() + i * c.bytes.size(),
                                               dst.begin() + (i + 1) * c.bytes.size()),
                          c.bytes)
                    << c.layout << " 0x" << std::hex << c.source << std::dec << " count " << count
                    << " pixel " << i;
        }
    }
}

TEST_P(ConvertPathTest, RandomRowsOfManyLengthsMatchThePerPixelResult) {
    // Every length up to 100 exercises short rows and many tail lengths; the longer ones sit on
    // and beside powers of two and the 800-pixel row.
    std::vector<int> counts;
    for (int n = 1; n <= 100; ++n)
        counts.push_back(n);
    for (int n : {127, 128, 129, 255, 256, 257, 799, 800, 801, 1023, 1600})
        counts.push_back(n);
    // A fixed seed gives the same rows on each run, so a failure can be repeated.
    std::mt19937 random(38);
    // Sized for the largest count in the list, 1600 words. A longer count needs a larger source
    // here too.
    GuardedSource guarded(1600 * 4);
    ASSERT_TRUE(guarded.ok());
    for (const Layout& l : Layouts) {
        for (int count : counts) {
            // The end of the row is fixed at the barrier, so its start moves with the count and
            // the source alignment varies as well.
            uint32_t* src = guarded.wordsAtEnd(count);
            for (int i = 0; i < count; ++i)
                src[i] = static_cast<uint32_t>(random());
            checkRow(l, src, count, count % 4);
            // A fatal assertion inside checkRow only returns from checkRow, so the caller has to
            // stop the loops itself.
            if (HasFatalFailure()) return;
        }
    }
}

TEST_P(ConvertPathTest, RowsNotOnABlockBoundaryOfTheSource) {
    // The frame's rows start on 4-byte boundaries only when a caller passes an inner span.
    std::mt19937 random(11);
    // The furthest row starts at word 8 and reads 800 words, ending at 808, within the 900.
    std::vector<uint32_t> frame(900);
    for (uint32_t& v : frame)
        v = static_cast<uint32_t>(random());
    for (const Layout& l : Layouts)
        for (int start = 0; start < 9; ++start) {
            checkRow(l, frame.data() + start, 800, start % 3);
            if (HasFatalFailure()) return;
        }
}

TEST_P(ConvertPathTest, EmptyAndNegativeCountsTouchNothing) {
    GuardedSource guarded(4);
    ASSERT_TRUE(guarded.ok());
    // The source pointer is the first inaccessible byte: any read faults.
    uint32_t* src = guarded.wordsAtEnd(0);
    for (const Layout& l : Layouts)
        for (int count : {0, -1, -7, -8, -801}) {
            // The destination pointer is in the middle, with 64 guard bytes on either side, so a
            // write in either direction is seen.
            std::vector<uint8_t> buf(2 * Guard, GuardByte);
            l.converter(src, buf.data() + Guard, count);
            for (uint8_t b : buf)
                ASSERT_EQ(b, GuardByte) << l.name << " count " << count;
        }
}

INSTANTIATE_TEST_SUITE_P(Paths, ConvertPathTest,
                         ::testing::Values(ConvertPath::Plain, ConvertPath::Sse2, ConvertPath::Avx2),
                         [](const ::testing::TestParamInfo<ConvertPath>& info) {
                             // The test framework accepts only letters, digits and underscores in
                             // these names, and each must be distinct.
                             return pathName(info.param);
                         });

TEST(SelectConverter, EachListedLayoutGetsItsConverter) {
    for (const Layout& l : Layouts)
        EXPECT_EQ(selectConverter(l.bits, l.red, l.green, l.blue), l.converter) << l.name;
}

TEST(SelectConverter, OtherLayoutsGetNone) {
    struct Case {
        uint32_t bits, red, green, blue;
    };
    // Depth and masks must match together: 15 bits with Rgb555's own masks still gets no
    // converter, and neither do 565 masks at 24 bits.
    const Case cases[] = {
        {16, 0xF00, 0xF0, 0xF},       // 4-4-4
        {16, 0xF800, 0x3E0, 0x1F},    // mixed 565 / 555 masks
        {16, 0xFF0000, 0xFF00, 0xFF}, // 32-bit masks on a 16-bit surface
        {15, 0x7C00, 0x3E0, 0x1F},    // 555 reported as 15 bits
        {24, 0xF800, 0x7E0, 0x1F},
        {32, 0xFF000000, 0xFF0000, 0xFF00}, // RGBX
        {32, 0xFF00, 0xFF0000, 0xFF000000},
        {32, 0x3FF00000, 0xFFC00, 0x3FF}, // 10-10-10
        {8, 0xE0, 0x1C, 0x3},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectConverter(c.bits, c.red, c.green, c.blue), nullptr)
            << c.bits << " bits, red 0x" << std::hex << c.red;
}

TEST(ConvertPaths, TheWidestPathThisProcessorHasIsBuiltAndChosen) {
    EXPECT_TRUE(convertPathRuns(ConvertPath::Plain));
#if defined(__x86_64__)
    // A build that lost a SIMD file, or its AVX2 compile option, would fall back silently.
    EXPECT_TRUE(convertPathRuns(ConvertPath::Sse2));
    __builtin_cpu_init();
    // The expected path is worked out from the processor itself, so it does not depend on the
    // functions under test.
    ConvertPath widest = __builtin_cpu_supports("avx2") ? ConvertPath::Avx2 : ConvertPath::Sse2;
    EXPECT_EQ(widestConvertPath(), widest);
#endif
    // Start-up puts the converters on the widest path.
    ASSERT_TRUE(initPixelConvert(ConvertPath::Plain));
    // Plain was forced just before, so reaching the widest path has to be the work of this call.
    buildProgramTables();
    EXPECT_EQ(pixelConvertState.path, widestConvertPath());
}

// The display picks the converter from the surface layout the window reports and writes every row
// of the frame through it.
TEST(DisplayConversion, EveryLayoutReachesTheSurfaceConverted) {
    std::mt19937 random(7);
    for (const Layout& l : Layouts) {
        headless::reset();
        // The layout has to be set before the open, because that is when the converter is chosen.
        headless::setSurfaceFormat({l.bits, l.red, l.green, l.blue});
        std::vector<uint8_t> surface;
        // The hook receives a word pointer whatever the depth, so the pixels are reread as bytes
        // and copied out for checking after the window is closed.
        headless::setFrameHook([&](int, const uint32_t* pixels) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
            surface.assign(bytes, bytes + static_cast<size_t>(ScreenPixels) * (l.bits / 8));
        });
        ASSERT_EQ(displayOpen("test", ScreenWidth, ScreenHeight), 1) << l.name;
        EXPECT_EQ(displayState.converter, l.converter) << l.name;
        for (uint32_t& v : screenBuffer.pixels)
            v = static_cast<uint32_t>(random());
        ASSERT_EQ(displayPresent(screenBuffer.pixels), 1);
        displayClose();
        ASSERT_EQ(surface.size(), static_cast<size_t>(ScreenPixels) * (l.bits / 8)) << l.name;
        size_t bpp = l.bits / 8;
        // A step of 997 samples different columns from row to row: pixel 997 is row 1, column 197,
        // and pixel 1994 is row 2, column 394. Indexing by i * bpp takes the rows as packed end to
        // end, without padding.
        for (int i = 0; i < ScreenPixels; i += 997) {
            std::vector<uint8_t> got(surface.begin() + i * bpp, surface.begin() + (i + 1) * bpp);
            ASSERT_EQ(got, expectedPixel(l, screenBuffer.pixels[i])) << l.name << " pixel " << i;
        }
    }
    headless::reset();
}

// These masks have no converter, so the open must report 0 instead of leaving a window that cannot
// be drawn. Closing after the failed open is part of the sequence exercised.
TEST(DisplayConversion, AFourFourFourSurfaceFailsTheOpen) {
    headless::reset();
    headless::setSurfaceFormat({16, 0xF00, 0xF0, 0xF});
    EXPECT_EQ(displayOpen("test", ScreenWidth, ScreenHeight), 0);
    displayClose();
    headless::reset();
}

} // namespace
