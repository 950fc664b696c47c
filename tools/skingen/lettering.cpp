// FreeType rasterisation of labels and titles into masks.
#include "lettering.h"
#include "tool_io.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace skingen {

// Impl does not free its handles itself; Font's destructor does, and bytes goes only after that,
// together with Impl.
struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<uint8_t> bytes; // FreeType reads the face from here as long as it lives
};

// The file is read through toolio, so a pipe or a device given as a font is refused, not waited on.
Font::Font(const std::string& path) : impl_(std::make_unique<Impl>()) {
    toolio::Diagnostic fault;
    if (!toolio::readFile(path, impl_->bytes, fault)) throw toolio::DiagnosticError(fault);
    // FreeType calls return zero on success, so a nonzero result is the failure branch here and
    // below.
    if (FT_Init_FreeType(&impl_->library)) throw std::runtime_error("cannot start FreeType");
    if (FT_New_Memory_Face(impl_->library, impl_->bytes.data(), FT_Long(impl_->bytes.size()), 0,
                           &impl_->face)) {
        // A constructor that throws never reaches the destructor, so the library has to be
        // released here.
        FT_Done_FreeType(impl_->library);
        throw toolio::DiagnosticError(toolio::Diagnostic{path, 0, 0, "cannot load the font"});
    }
}

Font::~Font() {
    // The face belongs to the library and must go before it.
    FT_Done_Face(impl_->face);
    FT_Done_FreeType(impl_->library);
}

// Returns a mask cropped to the ink, placed at (0, 0) until centredIn moves it. Text without ink
// gives a mask of zero width and height. Although const, it changes the size and glyph slot of the
// shared face, so calls on one Font must not overlap.
Mask Font::render(const std::string& text, int pixelSize, float tracking) const {
    FT_Face face = impl_->face;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    // Lay the glyphs out on a generous scratch mask, then crop to the ink.
    const int pad = pixelSize * 2;
    // Two pixel sizes per character plus padding on both sides: nine characters at size 17 with
    // tracking 4 get 306 + 68 + 36 = 410 columns.
    const int scratchW =
        int(text.size()) * pixelSize * 2 + 2 * pad + int(std::ceil(tracking * float(text.size())));
    const int scratchH = pixelSize * 3;
    std::vector<float> scratch(size_t(scratchW) * size_t(scratchH), 0.0f);
    const int baseline = pixelSize * 2;
    float pen = float(pad);
    FT_UInt previous = 0;
    // Each byte is looked up as a character code of its own, so multi-byte UTF-8 sequences are not
    // joined. Unsigned keeps codes above 127 from turning negative.
    for (unsigned char ch : text) {
        const FT_UInt glyph = FT_Get_Char_Index(face, ch);
        if (previous && glyph && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &k);
            // Kerning and advances come in 64ths of a pixel.
            pen += float(k.x) / 64.0f;
        }
        // A glyph that fails to load is left out and does not move the pen.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        const int gx = int(std::lround(pen)) + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline, while rows count downwards.
        const int gy = baseline - slot->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            for (unsigned col = 0; col < bm.width; ++col) {
                const int x = gx + int(col), y = gy + int(row);
                if (x < 0 || y < 0 || x >= scratchW || y >= scratchH) continue;
                const float v = float(bm.buffer[row * unsigned(bm.pitch) + col]) / 255.0f;
                float& dst = scratch[size_t(y) * size_t(scratchW) + size_t(x)];
                // Neighbouring glyphs may overlap, so coverage is added and capped at 1.
                dst = std::min(1.0f, dst + v);
            }
        }
        pen += float(slot->advance.x) / 64.0f + tracking;
        previous = glyph;
    }
    int minX = scratchW, minY = scratchH, maxX = -1, maxY = -1;
    for (int y = 0; y < scratchH; ++y)
        for (int x = 0; x < scratchW; ++x)
            if (scratch[size_t(y) * size_t(scratchW) + size_t(x)] > 0.02f) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    Mask m;
    // maxX is still -1 when no pixel passed the threshold.
    if (maxX < 0) return m;
    m.w = maxX - minX + 1;
    m.h = maxY - minY + 1;
    m.a.resize(size_t(m.w) * size_t(m.h));
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            m.at(x, y) = scratch[size_t(y + minY) * size_t(scratchW) + size_t(x + minX)];
    return m;
}

// Tries sizes from maxSize down to 5 and returns the first that fits.
Mask fitText(const Font& font, const std::string& text, int maxW, int maxH, int maxSize, float tracking) {
    for (int size = maxSize; size > 4; --size) {
        Mask m = font.render(text, size, tracking);
        if (m.w <= maxW && m.h <= maxH) return m;
    }
    // The last resort drops the tracking and may still exceed the box.
    return font.render(text, 5, 0);
}

Mask centredIn(Mask m, Rect r) {
    // The last column is included, hence the + 1. In columns 300 to 499 a mask 121 wide starts at
    // 300 + 79 / 2 = 339; the odd pixel is left over on the right.
    m.ox = r.x0 + (r.x1 - r.x0 + 1 - m.w) / 2;
    m.oy = r.y0 + (r.y1 - r.y0 + 1 - m.h) / 2;
    return m;
}

} // namespace skingen

namespace skingen {

namespace {

// All rows of a glyph must be equally long, because tinyText takes the width from the first.
struct TinyGlyph {
    char ch;
    const char* rows[5];
};

const TinyGlyph TinyGlyphs[] = {
    {'M', {"X...X", "XX.XX", "X.X.X", "X...X", "X...X"}}, {'U', {"X..X", "X..X", "X..X", "X..X", ".XX."}},
    {'S', {".XXX", "X...", ".XX.", "...X", "XXX."}},      {'I', {"XXX", ".X.", ".X.", ".X.", "XXX"}},
    {'C', {".XXX", "X...", "X...", "X...", ".XXX"}},      {'1', {".X.", "XX.", ".X.", ".X.", "XXX"}},
    {'2', {"XXX.", "...X", ".XX.", "X...", "XXXX"}},      {'3', {"XXX.", "...X", ".XX.", "...X", "XXX."}},
    {'4', {"X..X", "X..X", "XXXX", "...X", "...X"}},      {' ', {"..", "..", "..", "..", ".."}},
};

const TinyGlyph* tinyGlyph(char ch) {
    for (const TinyGlyph& g : TinyGlyphs)
        if (g.ch == ch) return &g;
    return nullptr;
}

} // namespace

// Both passes must skip the same unknown characters, or the pen would leave the width measured
// first. "MUSIC 1" needs 25 columns of glyphs and 6 gaps, 31 in all.
Mask tinyText(const std::string& text) {
    int width = 0;
    for (char ch : text)
        if (const TinyGlyph* g = tinyGlyph(ch)) width += int(std::strlen(g->rows[0])) + 1;
    Mask m;
    // Drops the gap after the last glyph; text without known characters gives one blank column.
    m.w = std::max(width - 1, 1);
    m.h = 5;
    m.a.assign(size_t(m.w) * 5, 0.0f);
    int pen = 0;
    for (char ch : text) {
        const TinyGlyph* g = tinyGlyph(ch);
        if (!g) continue;
        const int w = int(std::strlen(g->rows[0]));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < w; ++x)
                if (g->rows[y][x] == 'X') m.at(pen + x, y) = 1.0f;
        pen += w + 1;
    }
    return m;
}

} // namespace skingen
