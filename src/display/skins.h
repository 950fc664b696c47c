// The two skin pictures and their layouts: decoding the stored pictures, the pre-converted
// backgrounds, the per-frame copy of the current one and the choice of the current layout.
#pragma once

#include "display/skin.h"

#include <cstddef>
#include <cstdint>

// Stored form, compiled in: for Grunge then Carbon, 768 palette bytes (red, green, blue per entry,
// full 8-bit) followed by 800 x 600 index bytes, rows from the top.
constexpr int SkinPaletteBytes = 768;
constexpr int SkinIndexBytes = ScreenPixels;
constexpr int SkinBlockBytes = SkinPaletteBytes + SkinIndexBytes;

struct SkinPictures {
    int skinImageWidth = 0; // row stride of the index images
    int skinImageHeight = 0;
};

constexpr int SkinGrunge = 1;
constexpr int SkinCarbon = 2;

struct SkinState {
    SkinState();                          // both layouts' fixed values, as initSkins sets them
    SkinState(const SkinState&) = delete; // the layouts point into this one instance
    SkinState& operator=(const SkinState&) = delete;

    int currentSkin = SkinGrunge;
    // The record every drawing step reads; chooseSkin points it at grunge or carbon.
    const SkinLayout* layout = &grunge;
    SkinPictures pictures;
    // Pictures filled once at start-up, backgrounds when the viewer starts; then only read.
    SkinPicture grungePicture;
    SkinPicture carbonPicture;
    SkinLayout grunge;
    SkinLayout carbon;
};

extern SkinState skinState;

// The current skin's record.
inline const SkinLayout& currentSkinLayout() { return *skinState.layout; }

// F1 / F2 and start-up: sets currentSkin and its record, 1 Grunge and any other value Carbon.
void chooseSkin(int skin);

// Start-up step before the display opens: Grunge chosen, both layouts' fixed values set (their
// button rectangles are left to initButtons), the picture size set, both index images emptied and
// decodeSkinPictures run. Test fixtures call it too.
void initSkins();

// Fills both palettes from the compiled-in stored pictures and points both index images at them.
void decodeSkinPictures();
// The same from a stored form given by the caller (two blocks of SkinBlockBytes, Grunge first),
// which must outlive the pictures. A shorter input decodes only the bytes it has.
void decodeSkinPicturesFrom(const unsigned char* data, size_t size);

// For source rows sy..sy+h and columns sx..sx+w (both ends included) writes both pictures, looked up
// in their palettes, into the two backgrounds at the same relative place from (dx, dy). No clipping.
// Called with (0, 0, 799, 599, 0, 0) when the viewer starts.
void renderSkinBackgrounds(int sx, int sy, int w, int h, int dx, int dy);

// Copies the current skin's background over the rows of screenBuffer in drawnRows (all of them
// unless the viewer narrowed it). First step of every viewer frame and every page-transition frame.
void restoreBackground();

// The compiled-in stored pictures, for tests and tools that check them.
const unsigned char* storedSkinPictures();
size_t storedSkinPicturesSize();
