// A small PNG encoder with its own deflate, so it needs no library and its output never changes.
#include "png_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace introfont {

namespace {

// Passing an earlier result as crc carries the checksum on over more bytes, because the inversion
// on return is undone on entry.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    // Built on the first call. Entry n is the register change from shifting out the eight bits of
    // n, so the loop below handles a whole byte per step.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// type must point at four characters. The length counts data alone but the checksum covers type
// and data, so an empty chunk has length 0 and still carries a checksum of its four letters.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBig32(out, crc32(body.data(), body.size()));
}

// Bits written least significant first, as deflate packs them.
struct BitWriter {
    // Must outlive the writer; bytes already in it stay in front of the packed bits.
    std::vector<uint8_t>& out;
    uint32_t buffer = 0;
    int count = 0;
    void put(uint32_t bits, int n) {
        // Fewer than eight bits wait here between calls and the longest field is 13 bits, so 32
        // bits are enough. Bits set above n would spill into the next field.
        buffer |= bits << count;
        count += n;
        while (count >= 8) {
            out.push_back(static_cast<uint8_t>(buffer));
            buffer >>= 8;
            count -= 8;
        }
    }
    // Huffman codes go most significant bit first.
    void putCode(uint32_t code, int n) {
        // The five-bit code 00011 becomes 11000, so that put, which sends the lowest bit first,
        // sends the code's leading bit first.
        uint32_t reversed = 0;
        for (int i = 0; i < n; ++i)
            reversed |= ((code >> i) & 1) << (n - 1 - i);
        put(reversed, n);
    }
    void flush() {
        // Pads the last byte with zero bits; later output then starts on a byte boundary.
        if (count > 0) out.push_back(static_cast<uint8_t>(buffer));
        buffer = 0;
        count = 0;
    }
};

void putLiteral(BitWriter& w, int v) {
    if (v < 144)
        w.putCode(0x30 + v, 8);
    else if (v < 256)
        w.putCode(0x190 + (v - 144), 9);
    else if (v < 280)
        w.putCode(v - 256, 7);
    else
        w.putCode(0xC0 + (v - 280), 8);
}

// Symbol 257 + i stands for lengths from LengthBase[i] up, and LengthExtra[i] more bits pick the
// exact one. The distance tables pair up the same way.
constexpr int LengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int LengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int DistanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int DistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void putMatch(BitWriter& w, int length, int distance) {
    // Length 20 stops at base 19, so symbol 269 and the value 1 in two bits. Distance 100 stops at
    // base 97, so code 13 and the value 3 in five bits. Callers keep length within 3-258 and
    // distance within 1-32768.
    int i = 28;
    while (LengthBase[i] > length)
        --i;
    putLiteral(w, 257 + i);
    w.put(static_cast<uint32_t>(length - LengthBase[i]), LengthExtra[i]);
    int d = 29;
    while (DistanceBase[d] > distance)
        --d;
    w.putCode(static_cast<uint32_t>(d), 5);
    w.put(static_cast<uint32_t>(distance - DistanceBase[d]), DistanceExtra[d]);
}

// A zlib stream of one fixed-code deflate block: greedy matches found through a hash chain.
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& raw) {
    constexpr int Window = 32768, MaxChain = 32, MinMatch = 3, MaxMatch = 258;
    std::vector<uint8_t> z{0x78, 0x01};
    BitWriter w{z};
    w.put(1, 1); // final block
    w.put(1, 2); // fixed codes
    const int n = static_cast<int>(raw.size());
    // head holds the latest position for each hash and prev links a position to the one before it
    // with the same hash; -1 ends a chain.
    std::vector<int> head(1 << 15, -1), prev(static_cast<size_t>(n), -1);
    auto hashAt = [&](int i) { return ((raw[i] << 10) ^ (raw[i + 1] << 5) ^ raw[i + 2]) & 0x7FFF; };
    auto insert = [&](int i) {
        if (i + MinMatch > n) return;
        int h = hashAt(i);
        prev[static_cast<size_t>(i)] = head[static_cast<size_t>(h)];
        head[static_cast<size_t>(h)] = i;
    };
    int i = 0;
    while (i < n) {
        int bestLength = 0, bestDistance = 0;
        if (i + MinMatch <= n) {
            int candidate = head[static_cast<size_t>(hashAt(i))];
            for (int chain = 0; candidate >= 0 && i - candidate <= Window && chain < MaxChain; ++chain) {
                // Different bytes can share a hash, so the comparison starts at the first byte. It
                // may run past i into the match itself: ten equal bytes become one literal and a
                // match of length 9 at distance 1.
                int length = 0;
                const int limit = std::min(MaxMatch, n - i);
                while (length < limit && raw[candidate + length] == raw[i + length])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = i - candidate;
                    if (length == limit) break;
                }
                candidate = prev[static_cast<size_t>(candidate)];
            }
        }
        if (bestLength >= MinMatch) {
            putMatch(w, bestLength, bestDistance);
            // Positions inside the match are entered too, so later data can match from its middle.
            for (int k = 0; k < bestLength; ++k)
                insert(i + k);
            i += bestLength;
        } else {
            putLiteral(w, raw[i]);
            insert(i);
            ++i;
        }
    }
    // End of block. The flush must come before the checksum, which starts on a whole byte.
    putLiteral(w, 256);
    w.flush();
    // Adler-32 of the uncompressed bytes; the remainders keep both sums within 16 bits.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(z, b << 16 | a);
    return z;
}

} // namespace

std::vector<uint8_t> encodePng(int width, int height, const uint32_t* pixels) {
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, static_cast<uint32_t>(width));
    putBig32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    putChunk(out, "IHDR", header);

    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < width; ++x) {
            // The top byte of a pixel is ignored.
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    putChunk(out, "IDAT", zlibCompress(raw));
    putChunk(out, "IEND", {});
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The file is closed even after a short write, and a failing close counts as failure because
    // buffered bytes may be written only then.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace introfont
