// The skin records: everything the viewer draws differently per skin, one SkinLayout each.
#pragma once

#include "display/frame_buffer.h"
#include "display/screen_layout.h"

#include <cstdint>
#include <span>

// A skin picture: its palette, one index per pixel, and the background rendered from them.
struct SkinPicture {
    uint32_t palette[256] = {}; // entry i = 0x00RRGGBB
    // Palette indices, row-major, row stride SkinPictures::skinImageWidth: the stored bytes
    // themselves, which outlive the picture, so the 480,000 indices are not held twice.
    std::span<const uint8_t> image;
    FrameBuffer background; // written by renderSkinBackgrounds, copied by restoreBackground
};

// Arguments of blendRect after the rectangle: weight alpha/256 of (red, green, blue).
struct SkinBlend {
    int alpha = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
};

// A side button's rectangle as the button table gives it: width and height name the last offset.
struct SkinRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct SkinScrollbar {
    int thumbX = 0;
    int thumbWidth = 0;
    SkinBlend thumb;     // the thumb itself
    SkinBlend thumbGlow; // over it, alpha replaced by the glow
    // The pointer is over the track strictly between these columns (rows: ScrollTrack).
    int trackLeft = 0;
    int trackRight = 0;
};

constexpr int AnalyzerGradientRows = 13; // bar colours of the rows above and at the baseline
struct SkinAnalyzer {
    uint32_t gradient[AnalyzerGradientRows] = {}; // top row first
    int rowOffset = 0;                            // bars are drawn this many rows lower
};

constexpr int SkinButtonSlots = 11; // buttons 1..10

struct SkinLayout {
    SkinPicture* picture = nullptr;
    SkinRect buttons[SkinButtonSlots]; // filled from the button table by initButtons
    SkinBlend buttonSelected;
    SkinBlend buttonGlow; // alpha replaced by the button's hover glow
    int statusRow = 0;    // top of the status line's glyph cells
    int panelBottom = 0;  // last row of transparent page glyphs and of the transitions' combs
    SkinScrollbar scrollbar;
    SkinAnalyzer analyzer;
};
