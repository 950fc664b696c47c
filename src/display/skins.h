// The two skin pictures: their decoded palettes and index images, the pre-converted backgrounds and
// the per-frame copy of the current one.
#pragma once

#include "display/frame_buffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Stored form, compiled in: for Grunge then Carbon, 768 palette bytes (red, green, blue per entry,
// full 8-bit) followed by 800 x 600 index bytes, rows from the top.
constexpr int SkinPaletteBytes = 768;
constexpr int SkinIndexBytes = ScreenPixels;
constexpr int SkinBlockBytes = SkinPaletteBytes + SkinIndexBytes;

struct SkinPictures {
    int skinImageWidth = 0; // row stride of the index images
    int skinImageHeight = 0;
    uint32_t grungePalette[256] = {}; // entry i = 0x00RRGGBB
    uint32_t carbonPalette[256] = {};
    std::vector<uint32_t> grungeImage; // one palette index per pixel, row-major
    std::vector<uint32_t> carbonImage;
};

constexpr int SkinGrunge = 1;
constexpr int SkinCarbon = 2;

struct SkinState {
    int currentSkin = SkinGrunge;
    // Filled once at start-up, then only read.
    SkinPictures pictures;
    // Written once by renderSkinBackgrounds when the viewer starts, read by restoreBackground.
    FrameBuffer grungeBackground;
    FrameBuffer carbonBackground;
};

extern SkinState skinState;

// Start-up step before the display opens: the skin back to Grunge, the picture size set, both index
// images sized and decodeSkinPictures run. Test fixtures call it too.
void initSkins();

// Fills both palettes and index images from the compiled-in stored pictures.
void decodeSkinPictures();
// The same from a stored form given by the caller (two blocks of SkinBlockBytes, Grunge first).
// A shorter input decodes only the bytes it has.
void decodeSkinPicturesFrom(const unsigned char* data, size_t size);

// For source rows sy..sy+h and columns sx..sx+w (both ends included) writes both pictures, looked up
// in their palettes, into the two backgrounds at the same relative place from (dx, dy). No clipping.
// Called with (0, 0, 799, 599, 0, 0) when the viewer starts.
void renderSkinBackgrounds(int sx, int sy, int w, int h, int dx, int dy);

// Copies the current skin's background over the whole screenBuffer. First step of every viewer
// frame and every page-transition frame.
void restoreBackground();

// The compiled-in stored pictures, for tests and tools that check them.
const unsigned char* storedSkinPictures();
size_t storedSkinPicturesSize();
