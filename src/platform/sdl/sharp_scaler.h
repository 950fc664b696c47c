// Sharp scaling of the 800 x 600 picture to any output: the largest useful integer factor by
// nearest neighbour, the rest by linear filtering, aspect kept and the picture centred.
//
// The SDL platform's software present path scales with it into the window surface; its render
// target path uses picture() and the factor the same way. Only the main thread uses it.
#pragma once

#include <cstdint>
#include <utility>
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
// from a scale of 2 up every source pixel keeps at least one unmixed output pixel. Below 2 that
// depends on the scale: at 1.8 every one keeps one or two, at 1.2 some are mixed throughout.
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
//
// A frame is scaled across (columns) first, once per source row, then down (rows) by blending two
// such rows. Only what changed is redone: each source row is split into chunks of columns, a chunk
// is compared with the previous frame, and only the output columns that read a changed chunk are
// written. Output rows that show one source row unmixed are scaled straight into the output, and
// the blended rows read them from there, so the output itself is the cache of the across stage.
class Scaler {
  public:
    void configure(int srcW, int srcH, int bytesPerPixel, uint32_t redMask, uint32_t greenMask,
                   uint32_t blueMask, const Picture& where);
    // Scales the source into the output at the picture's place. The output must keep what this
    // scaler wrote there, since only what changed since the last call is written, unless everything
    // is asked for. Returns the written output rows as [first, last) bands in rows, in order.
    const std::vector<std::pair<int, int>>& scale(const uint8_t* src, int srcPitch, uint8_t* out,
                                                  int outPitch, bool everything);
    // As scale, for a source of which only the rows in the [first, last) bands can have changed
    // since the last call: only they are compared, so the work follows the changed rows.
    const std::vector<std::pair<int, int>>& scaleRows(const uint8_t* src, int srcPitch, uint8_t* out,
                                                      int outPitch, const std::pair<int, int>* rowBands,
                                                      int bandCount);

  private:
    using ChunkMask = uint64_t; // bit c: chunk c, at most 64 chunks a row

    void findChanges(const uint8_t* src, int srcPitch, bool everything);
    void findRowChanges(const uint8_t* src, int srcPitch, int r, bool everything);
    const std::vector<std::pair<int, int>>& scaleChanged(const uint8_t* src, int srcPitch, uint8_t* out,
                                                         int outPitch);
    ChunkMask outputChunks(ChunkMask changed) const;
    void scaleAcross(const uint8_t* srcRow, uint8_t* out, ChunkMask chunks) const;
    void blendDown(const uint8_t* a, const uint8_t* b, int w, uint8_t* out, ChunkMask chunks) const;
    void copyChunks(const uint8_t* from, uint8_t* to, ChunkMask chunks) const;
    const uint8_t* acrossRow(const uint8_t* src, int srcPitch, int r, ChunkMask chunks);

    void scaleColumns(const uint8_t* srcRow, uint8_t* out, int j0, int j1) const;
    void blendBytes(const uint8_t* a, const uint8_t* b, int w, uint8_t* out, int j0, int j1) const;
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

    // Columns: a chunk is chunkWidth source pixels; output column j belongs to the chunk of its
    // left tap, so output chunk c is columns [chunkStart[c], chunkStart[c + 1]).
    int chunkWidth = 0;
    int chunkCount = 0;
    std::vector<int> chunkStart;
    // The 4-byte across stage reads the two pixels of each column as one pair: the pair's first
    // pixel and both weights for each channel, in 1/256.
    std::vector<int> pairStart;
    std::vector<uint16_t> pairWeights;

    // Rows: for each source row, the first output row that shows it unmixed, or -1.
    std::vector<int> home;

    std::vector<uint8_t> previous; // the last frame, to find the chunks that changed
    bool primed = false;
    std::vector<ChunkMask> changed; // each source row's changed chunks in this frame

    // Source rows with no unmixed output row are scaled across here: the last two asked for, with
    // the chunks done this frame.
    std::vector<uint8_t> ring[2];
    int ringRow[2] = {-1, -1};
    ChunkMask ringDone[2] = {0, 0};

    std::vector<uint8_t> written; // each output row of the picture, written this frame
    std::vector<std::pair<int, int>> bands;
};

} // namespace sharp
