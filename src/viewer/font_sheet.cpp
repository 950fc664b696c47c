// Builds the glyph sheet and the text colour variants from the compiled-in sheet and palette.
#include "viewer/font_sheet.h"

#include <cmath>

// Unpacks the glyph sheet and the RGB palette, byte arrays bounded by start and end symbols, into
// the shared fontTables. The sheet is copied first, textColour then works out a colour for each
// palette entry and variant with help from scaleRounded, and the drawers' rearranged copies come
// last because they read those two tables. Entries beyond the compiled-in data become 0.
extern "C" const unsigned char quill_font_sheet[];
extern "C" const unsigned char quill_font_sheet_end[];
extern "C" const unsigned char quill_font_palette[];
extern "C" const unsigned char quill_font_palette_end[];

FontTables fontTables;

void initFontSheet() { buildFontSheet(); }

int scaleRounded(int n, int tenths) {
    // factor = mantissa x 2^-shift exactly; the product fits 128 bits, so the rounding is exact.
    const double factor = tenths == 7 ? 0.7 : 0.3;
    int exponent = 0;
    double fraction = std::frexp(factor, &exponent); // factor = fraction x 2^exponent, fraction in [0.5, 1)
    // A 53-bit fraction times 2^53 is a whole number, so nothing of the double is lost. For 0.3
    // the fraction is 0.6 and the exponent -1, which makes the shift 54.
    const auto mantissa = static_cast<unsigned __int128>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;
    // n must not be negative: the unsigned cast would turn it into a huge number.
    const unsigned __int128 product = mantissa * static_cast<unsigned __int128>(n);
    const unsigned __int128 whole = product >> shift;
    const unsigned __int128 rest = product - (whole << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    // For n = 255 and tenths = 7 the product is a hair under 178.5, so rest is below half and the
    // result is 178.
    bool up = rest > half || (rest == half && (whole & 1));
    return static_cast<int>(whole) + (up ? 1 : 0);
}

// Three variants in a row share a channel rule and differ in divisor: 1, 1.5, 2. Variant 23 is
// group 7 with divisor 1.5, so white becomes 170 per channel, then 170, 119 and 51: 0xAA7733.
// Variant 31 gives 0, as one out of range does.
uint32_t textColour(int red, int green, int blue, int variant) {
    if (variant < 1 || variant > 30) return 0;
    const int group = (variant - 1) / 3;
    const double divisor = 1.0 + 0.5 * ((variant - 1) % 3);
    const int r = static_cast<int>(std::floor(red / divisor));
    const int g = static_cast<int>(std::floor(green / divisor));
    const int b = static_cast<int>(std::floor(blue / divisor));
    int outR = 0, outG = 0, outB = 0;
    switch (group) {
    case 0: outR = r, outG = g, outB = b; break;
    case 1: outR = r; break;
    case 2: outG = g; break;
    case 3: outB = b; break;
    case 4: outR = r, outG = g; break;
    case 5: outG = g, outB = b; break;
    case 6: outR = r, outB = b; break;
    case 7: outR = r, outG = scaleRounded(g, 7), outB = scaleRounded(b, 3); break;
    case 8: outR = scaleRounded(r, 3), outG = scaleRounded(g, 7), outB = b; break;
    case 9: outR = scaleRounded(r, 7), outG = g, outB = scaleRounded(b, 7); break;
    }
    return static_cast<uint32_t>(outR) << 16 | static_cast<uint32_t>(outG) << 8 | static_cast<uint32_t>(outB);
}

void buildFontSheet() {
    const long sheetBytes = quill_font_sheet_end - quill_font_sheet;
    for (long i = 0; i < FontSheetWidth * FontSheetHeight + 1; ++i)
        fontTables.FontSheet[i] = i < sheetBytes ? quill_font_sheet[i] : 0;
    const long paletteEntries = (quill_font_palette_end - quill_font_palette) / 3;
    for (int p = 0; p < 256; ++p) {
        const unsigned char* rgb = quill_font_palette + 3 * p;
        const bool present = p < paletteEntries;
        for (int v = 0; v <= ColourVariantCount; ++v)
            fontTables.TextColourTable[p][v] = present ? textColour(rgb[0], rgb[1], rgb[2], v) : 0;
    }
    for (int p = 0; p < 256; ++p)
        for (int v = 0; v <= ColourVariantCount; ++v)
            fontTables.TextColourRows[v][p] = fontTables.TextColourTable[p][v];
    // Style 2, code 65, row 0, column 0 is read from sheet index 14 * 2048 + 33 * 9 + 1 = 28970.
    for (int style = 1; style <= 2; ++style)
        for (int code = 32; code < 256; ++code)
            for (int r = 0; r < 12; ++r)
                for (int c = 0; c < 9; ++c)
                    fontTables.GlyphIndices[style - 1][code - 32][r][c] =
                        fontTables.FontSheet[glyphPixelIndex(style, code, r, c)];
}
