// PNG chunks over zlib: signature, IHDR, optional PLTE, one IDAT, IEND.
#include "png.h"

#include <zlib.h>

#include <cstdio>

namespace skingen {

namespace {

// Builds a whole PNG in memory and writes it in one go. The two public writers turn pixels into
// rows led by a filter byte, and writePng compresses them and wraps the parts in chunks, whose
// numbers put32 stores high byte first.
void put32(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x >> 24));
    v.push_back(uint8_t(x >> 16));
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}

// The length counts the data alone, while the checksum covers the four type letters and the data.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

bool writePng(const std::string& path, int w, int h, uint8_t colourType, const std::vector<uint8_t>& plte,
              const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    // Eight bits per sample, the colour type, then zero for the compression method, filter method
    // and interlacing.
    ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    if (!plte.empty()) chunk(out, "PLTE", plte);
    // compressBound gives the worst case; compress2 then lowers packedSize to the bytes really
    // used.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK) return false;
    packed.resize(packedSize);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

} // namespace

bool writePngIndexed(const std::string& path, int w, int h, const std::array<uint8_t, 768>& palette,
                     const std::vector<uint8_t>& index) {
    std::vector<uint8_t> raw;
    // One filter byte (0, unfiltered) leads each row: a 3 x 2 indexed picture takes (3 + 1) * 2 =
    // 8 bytes.
    raw.reserve(size_t(w + 1) * size_t(h));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), index.begin() + long(y) * w, index.begin() + long(y + 1) * w);
    }
    return writePng(path, w, h, 3, std::vector<uint8_t>(palette.begin(), palette.end()), raw);
}

bool writePngRgb(const std::string& path, int w, int h, const std::vector<uint32_t>& xrgb) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(w * 3 + 1) * size_t(h));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = xrgb[size_t(y) * size_t(w) + size_t(x)];
            raw.insert(raw.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        }
    }
    return writePng(path, w, h, 2, {}, raw);
}

} // namespace skingen
