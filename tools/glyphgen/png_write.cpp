// PNG encoding with a small deflate of our own (fixed Huffman codes, repeats of the previous pixel or row).
#include "png_write.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace glyphgen {

namespace {

// Encodes pixels as a PNG in memory, and reads and writes whole files. encodePng lays the rows out
// as filtered scanlines, deflateFixed compresses them through a BitWriter, and chunk wraps each
// part with its length and checksum. The compressor tries just three distances, which suits flat
// pictures with repeated pixels and rows, and its output is one final block with fixed Huffman
// codes.
uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    // The value is inverted on entry and exit, so passing an earlier result as crc continues that
    // checksum over more data.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Most significant byte first, as PNG fields and the zlib checksum require.
void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8)
        v.push_back(uint8_t(x >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    // The length field counts the data alone, while the checksum covers the type and the data,
    // hence start is taken after the length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// Bits go out least significant first; Huffman codes most significant first.
struct BitWriter {
    std::vector<uint8_t>& out;
    uint32_t buffer = 0;
    int count = 0;
    void bits(uint32_t value, int n) {
        for (int i = 0; i < n; ++i) {
            buffer |= ((value >> i) & 1u) << count;
            if (++count == 8) flush();
        }
    }
    // Sends the top bit first by passing single bits to bits(), which fills each byte from its low
    // end.
    void code(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i)
            bits(value >> i, 1);
    }
    void flush() {
        out.push_back(uint8_t(buffer));
        buffer = 0;
        count = 0;
    }
};

// Maps a symbol to its fixed code of 7, 8 or 9 bits. Byte 200 becomes 0x190 + 56 = 0x1C8 in 9
// bits.
void literal(BitWriter& w, int sym) {
    if (sym < 144) {
        w.code(0x30 + sym, 8);
    } else if (sym < 256) {
        w.code(0x190 + sym - 144, 9);
    } else if (sym < 280) {
        w.code(sym - 256, 7);
    } else {
        w.code(0xC0 + sym - 280, 8);
    }
}

// Needs a length of 3..258 and a distance of 1..32768, because the searches below have no lower
// stop. Length 20 falls in the class starting at 19: symbol 269, then the remainder 1 in 2 bits.
void match(BitWriter& w, int length, int distance) {
    static const int LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int DistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                     33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    int li = 28;
    while (LengthBase[li] > length)
        --li;
    literal(w, 257 + li);
    w.bits(uint32_t(length - LengthBase[li]), LengthExtra[li]);
    int di = 29;
    while (DistBase[di] > distance)
        --di;
    w.code(uint32_t(di), 5);
    // Distance 1441 uses class 20, which starts at 1025, and sends the remainder 416 in 9 bits.
    w.bits(uint32_t(distance - DistBase[di]), di < 4 ? 0 : di / 2 - 1);
}

void deflateFixed(const std::vector<uint8_t>& raw, size_t stride, std::vector<uint8_t>& out) {
    BitWriter w{out};
    w.bits(1, 1); // final block
    w.bits(1, 2); // fixed codes
    // These are the previous pixel, the previous byte and the same place one row up.
    const size_t distances[3] = {3, 1, stride};
    size_t at = 0;
    while (at < raw.size()) {
        int bestLength = 0;
        size_t bestDistance = 0;
        for (size_t d : distances) {
            // A match can't reach before the start or beyond deflate's 32768-byte window. Rows
            // wider than 10922 pixels thus lose the row distance.
            if (d > at || d > 32768) continue;
            int n = 0;
            // The match may run past its own start, since a decoder copies byte by byte: one zero
            // followed by distance 1 and length 258 yields 259 zeros.
            while (n < 258 && at + n < raw.size() && raw[at + n] == raw[at + n - d])
                ++n;
            if (n > bestLength) {
                bestLength = n;
                bestDistance = d;
            }
        }
        if (bestLength >= 3) {
            match(w, bestLength, int(bestDistance));
            at += size_t(bestLength);
        } else {
            literal(w, raw[at]);
            ++at;
        }
    }
    // Symbol 256 ends the block. The last partial byte is then padded with zero bits.
    literal(w, 256);
    if (w.count) w.flush();
}

} // namespace

std::vector<uint8_t> encodePng(const uint32_t* pixels, int width, int height) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        // Each scanline starts with filter type 0, no filtering. This byte is why the stride is
        // width * 3 + 1.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y) * width + x];
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    deflateFixed(raw, size_t(width) * 3 + 1, z);
    // Adler-32 runs over the uncompressed scanlines, not the deflate output, and closes the zlib
    // stream.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, b << 16 | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    // 8 bits per channel, colour type 2 (RGB), then standard compression, standard filtering and
    // no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

} // namespace glyphgen
