// Skin pictures: decoding the stored form, rendering the two backgrounds, the per-frame copy.
#include "display/skins.h"

#include "display/skin.h"

#include <algorithm>
#include <cstring>

extern "C" const unsigned char quill_skin_pictures[];
extern "C" const unsigned char quill_skin_pictures_end[];

SkinState skinState;

namespace {

void decodeBlock(const unsigned char* block, size_t size, uint32_t* palette, std::vector<uint32_t>& image) {
    const size_t paletteBytes = std::min<size_t>(size, SkinPaletteBytes);
    for (size_t i = 0; i + 2 < paletteBytes; i += 3)
        palette[i / 3] = uint32_t{block[i]} << 16 | uint32_t{block[i + 1]} << 8 | uint32_t{block[i + 2]};
    if (size <= SkinPaletteBytes) return;
    const size_t indices = std::min({size - SkinPaletteBytes, size_t{SkinIndexBytes}, image.size()});
    const unsigned char* src = block + SkinPaletteBytes;
    for (size_t p = 0; p < indices; ++p)
        image[p] = src[p];
}

} // namespace

void initSkins() {
    skinState.currentSkin = SkinGrunge;
    SkinPictures& p = skinState.pictures;
    p.skinImageWidth = ScreenWidth;
    p.skinImageHeight = ScreenHeight;
    const size_t n = size_t(p.skinImageWidth) * size_t(p.skinImageHeight) + 1;
    p.grungeImage.assign(n, 0);
    p.carbonImage.assign(n, 0);
    std::fill(std::begin(p.grungePalette), std::end(p.grungePalette), 0u);
    std::fill(std::begin(p.carbonPalette), std::end(p.carbonPalette), 0u);
    decodeSkinPictures();
}

const unsigned char* storedSkinPictures() { return quill_skin_pictures; }
size_t storedSkinPicturesSize() { return size_t(quill_skin_pictures_end - quill_skin_pictures); }

void decodeSkinPictures() { decodeSkinPicturesFrom(storedSkinPictures(), storedSkinPicturesSize()); }

void decodeSkinPicturesFrom(const unsigned char* data, size_t size) {
    decodeBlock(data, std::min<size_t>(size, SkinBlockBytes), skinState.pictures.grungePalette,
                skinState.pictures.grungeImage);
    if (size > SkinBlockBytes)
        decodeBlock(data + SkinBlockBytes, std::min<size_t>(size - SkinBlockBytes, SkinBlockBytes),
                    skinState.pictures.carbonPalette, skinState.pictures.carbonImage);
}

void renderSkinBackgrounds(int sx, int sy, int w, int h, int dx, int dy) {
    const int stride = skinState.pictures.skinImageWidth;
    const uint32_t* grungeIndex = skinState.pictures.grungeImage.data();
    const uint32_t* carbonIndex = skinState.pictures.carbonImage.data();
    for (int i = 0; i <= h; ++i) {
        const size_t s = size_t(stride) * size_t(sy + i) + size_t(sx);
        uint32_t* g = skinState.grungeBackground.row(dy + i) + dx;
        uint32_t* c = skinState.carbonBackground.row(dy + i) + dx;
        for (int j = 0; j <= w; ++j) {
            // Indices are bytes when decoded; the mask keeps a stray value inside the palette.
            g[j] = skinState.pictures.grungePalette[grungeIndex[s + j] & 0xFFu];
            c[j] = skinState.pictures.carbonPalette[carbonIndex[s + j] & 0xFFu];
        }
    }
}

void restoreBackground() {
    const FrameBuffer& source = isGrunge() ? skinState.grungeBackground : skinState.carbonBackground;
    std::memcpy(screenBuffer.pixels, source.pixels, sizeof screenBuffer.pixels);
}
