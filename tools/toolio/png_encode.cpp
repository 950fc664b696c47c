// PNG through libpng into memory, at the highest compression: the bytes depend only on the pixels
// and the library versions, so the committed pictures regenerate exactly.
#include "png_encode.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>

namespace toolio {

namespace {

// Turns pixels in memory into the bytes of a PNG. Both public functions build one pointer per row,
// into fresh RGB samples or straight into the caller's indices, and hand them to one encoder,
// where libpng passes its output to a callback that appends to a vector. The row storage has to
// outlive that call.
void append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void noFlush(png_structp) {}

// rows: one pointer per row of packed samples. Throws when libpng fails (out of memory).
std::vector<uint8_t> encode(int width, int height, int colourType, const std::vector<png_color>& palette,
                            const std::vector<png_bytep>& rows) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw std::runtime_error("cannot encode a PNG picture");
    png_infop info = png_create_info_struct(png);
    // A failing libpng call jumps back to this setjmp, so it stands before any write, and the
    // branch frees the structs before throwing. Nothing with a destructor may be created between
    // here and the last libpng call, as a jump would skip it.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        throw std::runtime_error("cannot encode a PNG picture");
    }
    // The vector's address travels as the io pointer. The empty flush callback is needed because
    // without one libpng would use that pointer as a FILE.
    png_set_write_fn(png, &out, append, noFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

std::vector<uint8_t> encodePngRgb(int width, int height, const uint32_t* pixels) {
    std::vector<uint8_t> samples(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        // 0x00FF8040 gives FF, 80, 40; the top byte is dropped.
        samples[i * 3] = uint8_t(pixels[i] >> 16);
        samples[i * 3 + 1] = uint8_t(pixels[i] >> 8);
        samples[i * 3 + 2] = uint8_t(pixels[i]);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = samples.data() + size_t(y) * size_t(width) * 3;
    return encode(width, height, PNG_COLOR_TYPE_RGB, {}, rows);
}

std::vector<uint8_t> encodePngIndexed(int width, int height, const std::array<uint8_t, 768>& palette,
                                      const uint8_t* indices) {
    // All 256 entries are written even if few are used, so every index byte has a colour.
    std::vector<png_color> colours(256);
    for (size_t i = 0; i < 256; ++i)
        colours[i] = png_color{palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(indices) + size_t(y) * size_t(width);
    return encode(width, height, PNG_COLOR_TYPE_PALETTE, colours, rows);
}

} // namespace toolio
