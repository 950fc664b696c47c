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

// The instruction sets the inner loops can use. Every one gives the same pixels; configure takes
// the widest this processor runs unless told otherwise (the tests compare them).
enum class Simd { Plain, Sse2, Avx2 };
bool simdRuns(Simd simd);
Simd widestSimd();

// The scaler over one pixel layout: 2, 3 or 4 bytes a pixel. For 2-byte layouts the channel masks
// say where the three channels lie; 3- and 4-byte layouts have 8-bit channels in any order.
//
// A frame is scaled across (columns) first, once per source row, then down (rows) by blending two
// such rows. Only what changed is redone: each source row is compared with the previous frame
// pixel by pixel (or in units of a few pixels, for sources wider than 1024), and only the output
// columns that read a changed pixel are written. The output rows that show one source row unmixed
// are all scaled straight into the output at once, and the mixed rows read two of them from there,
// so the output itself is the cache of the across stage.
class Scaler {
  public:
    void configure(int srcW, int srcH, int bytesPerPixel, uint32_t redMask, uint32_t greenMask,
                   uint32_t blueMask, const Picture& where, Simd simd = widestSimd());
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
    // Units of a row, bit u for unit u; a row has at most 1024 (a unit is one pixel up to 1024).
    static constexpr int UnitWords = 16;
    struct Units {
        uint64_t word[UnitWords] = {};
        explicit operator bool() const {
            uint64_t any = 0;
            for (uint64_t w : word)
                any |= w;
            return any != 0;
        }
        Units operator|(const Units& o) const {
            Units u;
            for (int i = 0; i < UnitWords; ++i)
                u.word[i] = word[i] | o.word[i];
            return u;
        }
        Units operator&(const Units& o) const {
            Units u;
            for (int i = 0; i < UnitWords; ++i)
                u.word[i] = word[i] & o.word[i];
            return u;
        }
        Units operator~() const {
            Units u;
            for (int i = 0; i < UnitWords; ++i)
                u.word[i] = ~word[i];
            return u;
        }
        void set(int u) { word[u >> 6] |= uint64_t{1} << (u & 63); }
    };

    void findRowChanges(const uint8_t* src, int srcPitch, int r, bool everything);
    const Units& changedOf(const uint8_t* src, int srcPitch, int r);
    const std::vector<std::pair<int, int>>& scaleChanged(const uint8_t* src, int srcPitch, uint8_t* out,
                                                         int outPitch);
    template <class Run> void forEachUnitRun(const Units& units, Run run) const;
    template <class Run> void forEachRun(const Units& units, Run run) const;
    Units filled(const Units& units) const;
    using Runs = std::vector<std::pair<int, int>>; // output columns [j0, j1), in order
    const Runs& runsOf(const Units& units);
    void scaleAcross(const uint8_t* srcRow, uint8_t* out, const Units& units) const;
    void scaleAcross(const uint8_t* srcRow, uint8_t* const* outs, int count, const Runs& runs) const;
    void blendDown(const uint8_t* a, const uint8_t* b, bool whole, int w, uint8_t* out,
                   const Runs& runs) const;
    const uint8_t* acrossRow(const uint8_t* src, int srcPitch, int r, const Units& units);

    void scaleColumns(const uint8_t* srcRow, uint8_t* const* outs, int count, int j0, int j1) const;
    void scaleColumnsNarrow(const uint8_t* srcRow, uint8_t* out, int j0, int j1) const;
    void blendBytes(const uint8_t* a, const uint8_t* b, bool whole, int w, uint8_t* out, int j0,
                    int j1) const;
    uint32_t blend(uint32_t a, uint32_t b, int w) const;
    uint32_t load(const uint8_t* p) const;
    void store(uint8_t* p, uint32_t v) const;

    int srcW = 0;
    int srcH = 0;
    int bpp = 4;
    Simd simd = Simd::Plain;
    uint32_t spread = 0; // 2-byte layouts: the channel bits with green moved to the upper half
    Picture where;
    std::vector<Tap> columns;
    std::vector<Tap> rows;

    // Columns: a unit is unitWidth source pixels. Output column j belongs to the unit of its left
    // tap, so unit u's own columns are [unitStart[u], unitStart[u + 1]); the columns that read it
    // start earlier, at unitReads[u], since the last column before it may take its first pixel.
    int unitWidth = 0;
    int unitCount = 0;
    Units allUnits;
    std::vector<int> unitStart;
    std::vector<int> unitReads;
    // The 4-byte across stage reads the two pixels of each column as one pair: the pair's first
    // pixel, both weights for each channel in 1/256, and the second weight twice in 16 bits.
    std::vector<int32_t> pairStart;
    std::vector<uint16_t> pairWeights;
    std::vector<uint32_t> pairSecond;

    // Rows: for each source row, the first output row that shows it unmixed, or -1.
    std::vector<int> home;
    std::vector<int> unmixed;        // and how many do, one after another
    std::vector<uint8_t*> homeLines; // room for those rows, handed to the across stage together

    std::vector<uint8_t> previous; // the last frame, to find the units that changed
    bool primed = false;
    // Each source row is compared when the output first needs it, while the scaling still finds
    // it in the cache: not reported (nothing changed), reported, or compared with its changed
    // units in `changed`.
    enum RowState : uint8_t { Unreported, Reported, Compared };
    std::vector<uint8_t> rowState;
    bool wholeFrame = false;
    std::vector<Units> changed;
    Units none;
    std::vector<uint8_t> homeDone; // each source row's unmixed output row, updated this frame
    std::vector<uint8_t> written;  // each output row of the picture, written this frame
    Runs rowRuns;                  // the runs of the row being written

    // Source rows with no unmixed output row are scaled across here: the last two asked for, with
    // the units done this frame.
    std::vector<uint8_t> ring[2];
    int ringRow[2] = {-1, -1};
    Units ringDone[2];

    std::vector<std::pair<int, int>> bands;
};

} // namespace sharp
