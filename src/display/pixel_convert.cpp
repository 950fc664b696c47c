// Row converters from 0x00RRGGBB frame rows to the output surface's layout: the choice of layout
// and of SIMD path, and the plain path.
#include "display/pixel_convert.h"

#include "display/pixel_convert_paths.h"

#include <cstring>

namespace {

// Chooses the function that turns a frame row into the output surface's pixel layout, and the path
// it runs on: plain, SSE2 or AVX2. selectConverter hands out the convert functions, which look up
// pixelConvertState.use at each call, so initPixelConvert can change the path even after a
// converter has been picked. The plain set runs the tail routines over a whole row by starting
// them at 0.
void plainBgr32(const uint32_t* s, uint8_t* d, int n) { bgr32Tail(s, d, 0, n); }
void plainRgb24(const uint32_t* s, uint8_t* d, int n) { rgb24Tail(s, d, 0, n); }
void plainBgr24(const uint32_t* s, uint8_t* d, int n) { bgr24Tail(s, d, 0, n); }
void plainRgb565(const uint32_t* s, uint8_t* d, int n) { rgb565Tail(s, d, 0, n); }
void plainBgr565(const uint32_t* s, uint8_t* d, int n) { bgr565Tail(s, d, 0, n); }
void plainRgb555(const uint32_t* s, uint8_t* d, int n) { rgb555Tail(s, d, 0, n); }
void plainBgr555(const uint32_t* s, uint8_t* d, int n) { bgr555Tail(s, d, 0, n); }

// The plain set is an object and always has an address. The other two are pointers that may be
// null, which callers must take as a path without converters.
const ConverterSet* pathSet(ConvertPath path) {
    switch (path) {
    case ConvertPath::Plain: return &plainConverters;
    case ConvertPath::Sse2: return sse2Converters;
    case ConvertPath::Avx2: return avx2Converters;
    }
    return nullptr;
}

} // namespace

void copyRgb32Row(const uint32_t* source, uint8_t* destination, int count) {
    // The frame is already in this layout, so the bytes are copied unchanged. A negative count
    // would turn into a huge size_t, hence the test.
    if (count > 0) std::memcpy(destination, source, static_cast<size_t>(count) * 4);
}

namespace {
// The entries are matched to ConverterSet's members by position and share one signature, so a
// swapped pair would compile and show wrong colours. This constexpr copy exists because
// pixelConvertState needs a constant to start from, which the extern plainConverters cannot
// provide.
constexpr ConverterSet PlainSet = {copyRgb32Row, plainBgr32,  plainRgb24,  plainBgr24,
                                   plainRgb565,  plainBgr565, plainRgb555, plainBgr555};
} // namespace

const ConverterSet plainConverters = PlainSet;

// Constant-initialised on the plain path, so the converters work before start-up chooses the path.
PixelConvertState pixelConvertState = {ConvertPath::Plain, PlainSet};

bool convertPathRuns(ConvertPath path) {
    // A path without converters fails here, before the processor is asked. On other processor
    // families this is the only test.
    if (!pathSet(path)) return false;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init(); // the query then works whenever it runs, even before main
    if (path == ConvertPath::Avx2) return __builtin_cpu_supports("avx2");
    if (path == ConvertPath::Sse2) return __builtin_cpu_supports("sse2");
#endif
    return true;
}

// Tries the widest path first. Plain needs no test, as its set is always there.
ConvertPath widestConvertPath() {
    if (convertPathRuns(ConvertPath::Avx2)) return ConvertPath::Avx2;
    if (convertPathRuns(ConvertPath::Sse2)) return ConvertPath::Sse2;
    return ConvertPath::Plain;
}

bool initPixelConvert(ConvertPath path) {
    // A refused path leaves the current path and table as they were, so conversion goes on working
    // after a false result.
    if (!convertPathRuns(path)) return false;
    pixelConvertState.path = path;
    pixelConvertState.use = *pathSet(path);
    return true;
}

void convertRgb32(const uint32_t* s, uint8_t* d, int n) { pixelConvertState.use.rgb32(s, d, n); }
void convertBgr32(const uint32_t* s, uint8_t* d, int n) { pixelConvertState.use.bgr32(s, d, n); }
void convertRgb24(const uint32_t* s, uint8_t* d, int n) { pixelConvertState.use.rgb24(s, d, n); }
void convertBgr24(const uint32_t* s, uint8_t* d, int n) { pixelConvertState.use.bgr24(s, d, n); }
void convertRgb565(const uint32_t* s, uint8_t* d, int n) { pixelConvertState.use.rgb565(s, d, n); }
void convertBgr565(const uint32_t* s, uint8_t* d, int n) { pixelConvertState.use.bgr565(s, d, n); }
void convertRgb555(const uint32_t* s, uint8_t* d, int n) { pixelConvertState.use.rgb555(s, d, n); }
void convertBgr555(const uint32_t* s, uint8_t* d, int n) { pixelConvertState.use.bgr555(s, d, n); }

// Depth and all three masks must match exactly, as depth alone is ambiguous: 16 bits with green
// 0x7E0 is a 565 layout, with green 0x3E0 a 555 one. Red then settles the order, so 16, 0x7C00,
// 0x3E0, 0x1F gives convertRgb555. Anything else gives null, which displayOpen reports as an
// unsupported layout.
RowConverter selectConverter(uint32_t bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    struct Row {
        uint32_t bits, red, green, blue;
        RowConverter converter;
    };
    // The rows name the forwarding functions, not entries of the current set, so a stored
    // converter follows a later change of path.
    static constexpr Row Layouts[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, convertRgb32}, {32, 0xFF, 0xFF00, 0xFF0000, convertBgr32},
        {24, 0xFF0000, 0xFF00, 0xFF, convertRgb24}, {24, 0xFF, 0xFF00, 0xFF0000, convertBgr24},
        {16, 0xF800, 0x7E0, 0x1F, convertRgb565},   {16, 0x1F, 0x7E0, 0xF800, convertBgr565},
        {16, 0x7C00, 0x3E0, 0x1F, convertRgb555},   {16, 0x1F, 0x3E0, 0x7C00, convertBgr555},
    };
    for (const Row& r : Layouts)
        if (r.bits == bits && r.red == redMask && r.green == greenMask && r.blue == blueMask)
            return r.converter;
    return nullptr;
}
