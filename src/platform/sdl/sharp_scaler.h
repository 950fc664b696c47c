// Sharp scaling of the 800 x 600 picture to any output: the largest useful integer factor by
// nearest neighbour, the rest by linear filtering, aspect kept and the picture centred.
//
// The SDL platform's software present path scales with it into the window surface; its render
// target path uses picture() and the factor the same way. Only the main thread uses it.
#pragma once

#include <cstdint>
#include <vector>

namespace sharp {

// Where the picture lies in the output, and the integer factor of its nearest-neighbour stage.
struct Picture {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int factor = 1;
};

// The largest centred rectangle of the source's aspect in an outW x outH output. The integer
// stage is the smallest factor that reaches the final size, so the linear stage only shrinks:
// every source pixel then keeps at least one unmixed output pixel wherever the scale is 1 or more.
Picture picture(int srcW, int srcH, int outW, int outH);

// One output column (or row) of the two stages together: source indices a and b and the weight
// of b in 1/256 (0: a alone, and then b == a).
struct Tap {
    int a = 0;
    int b = 0;
    int w = 0;
};
std::vector<Tap> taps(int src, int dst, int factor);

// The scaler over one pixel layout: 2, 3 or 4 bytes a pixel. For 2-byte layouts the channel masks
// say where the three channels lie; 3- and 4-byte layouts have 8-bit channels in any order.
class Scaler {
  public:
    void configure(int srcW, int srcH, int bytesPerPixel, uint32_t redMask, uint32_t greenMask,
                   uint32_t blueMask, const Picture& where);
    // Scales the source into the output at the picture's place. Only output rows whose source rows
    // changed since the last call are written, unless everything is asked for; returns the written
    // output rows as [first, last) bands in rows, in order.
    const std::vector<std::pair<int, int>>& scale(const uint8_t* src, int srcPitch, uint8_t* out,
                                                  int outPitch, bool everything);

  private:
    void scaleRow(const uint8_t* src, uint8_t* out) const;
    void blendRows(const uint8_t* a, const uint8_t* b, int w, uint8_t* out) const;
    uint32_t blend(uint32_t a, uint32_t b, int w) const;
    uint32_t load(const uint8_t* p) const;
    void store(uint8_t* p, uint32_t v) const;

    int srcW = 0;
    int srcH = 0;
    int bpp = 4;
    uint32_t spread = 0; // 2-byte layouts: the channel bits with green moved to the upper half
    Picture where;
    std::vector<Tap> columns;
    std::vector<Tap> rows;
    const uint8_t* scaledRow(const uint8_t* src, int srcPitch, int r);

    std::vector<uint64_t> hashes; // each source row as last scaled, to find the rows that changed
    std::vector<uint8_t> ring[2]; // the last two source rows scaled across, where.w pixels
    int ringRow[2] = {-1, -1};
    std::vector<uint8_t> dirty;
    std::vector<std::pair<int, int>> bands;
};

} // namespace sharp
