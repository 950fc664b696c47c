// Skin pictures and layouts: the two records, decoding the stored form, rendering the two
// backgrounds, the per-frame copy.
#include "display/skins.h"

#include <algorithm>
#include <cstring>

// Turns the compiled-in skin bytes into backgrounds ready to copy, in stages that must run in
// order. initSkins resets the layouts and decodes each block into a palette and a view of its
// index bytes, renderSkinBackgrounds looks the indices up for both skins at once, and
// restoreBackground copies rows of the current one to the screen. The stages meet in skinState;
// chooseSkin only swaps its layout pointer, so a change of skin needs no new decoding or
// rendering.
extern "C" const unsigned char quill_skin_pictures[];
extern "C" const unsigned char quill_skin_pictures_end[];

namespace {

// What each skin draws differently, apart from its picture and the button table's rectangles.
SkinLayout grungeValues() {
    // picture and buttons keep their defaults here; setLayout supplies both.
    SkinLayout s;
    s.buttonSelected = {125, 125, 70, 20};
    s.buttonGlow = {0, 30, 50, 125};
    s.statusRow = 123;
    s.panelBottom = PagePanel.bottom;
    s.scrollbar = {779, 8, {80, 100, 150, 250}, {0, 100, 125, 200}, 775, 791};
    s.analyzer = {{0xEEBB33, 0xDDAA33, 0xCC9933, 0xBB8833, 0xAA7733, 0x996622, 0x885522, 0x774422, 0x663322,
                   0x552211, 0x441111, 0x331111, 0x221111},
                  0};
    return s;
}

SkinLayout carbonValues() {
    SkinLayout s;
    s.buttonSelected = {95, 100, 150, 250};
    s.buttonGlow = {0, 50, 100, 250};
    s.statusRow = 124;
    s.panelBottom = PagePanel.bottom + 1;
    s.scrollbar = {783, 9, {80, 50, 150, 250}, {0, 100, 150, 250}, 780, 796};
    s.analyzer = {{0x33BBEE, 0x33AADD, 0x3399CC, 0x3388BB, 0x3377AA, 0x226699, 0x225588, 0x224477, 0x223366,
                   0x221155, 0x111144, 0x111133, 0x111122},
                  2};
    return s;
}

// A layout's fixed values, keeping the rectangles the button table gave it.
void setLayout(SkinLayout& layout, SkinLayout values, SkinPicture& picture) {
    // values is a local copy, so the live rectangles go into it before the whole record is
    // assigned. Without this step, running initSkins after the button table was applied would
    // reset them to zero.
    std::copy(std::begin(layout.buttons), std::end(layout.buttons), std::begin(values.buttons));
    values.picture = &picture;
    layout = values;
}

void decodeBlock(const unsigned char* block, size_t size, SkinPicture& picture) {
    const size_t paletteBytes = std::min<size_t>(size, SkinPaletteBytes);
    // Takes whole triples only: 5 bytes give entry 0 alone, and entries beyond the input keep
    // their former colours.
    for (size_t i = 0; i + 2 < paletteBytes; i += 3)
        picture.palette[i / 3] =
            uint32_t{block[i]} << 16 | uint32_t{block[i + 1]} << 8 | uint32_t{block[i + 2]};
    // A block that ends inside the palette leaves the previous image view in place.
    if (size <= SkinPaletteBytes) return;
    picture.image = {block + SkinPaletteBytes, std::min(size - SkinPaletteBytes, size_t{SkinIndexBytes})};
}

} // namespace

SkinState::SkinState() {
    // Sets the picture pointers too, so currentSkinLayout().picture is not null even before
    // initSkins.
    setLayout(grunge, grungeValues(), grungePicture);
    setLayout(carbon, carbonValues(), carbonPicture);
}

SkinState skinState;

void chooseSkin(int skin) {
    skinState.currentSkin = skin;
    skinState.layout = skin == SkinGrunge ? &skinState.grunge : &skinState.carbon;
}

void initSkins() {
    setLayout(skinState.grunge, grungeValues(), skinState.grungePicture);
    setLayout(skinState.carbon, carbonValues(), skinState.carbonPicture);
    chooseSkin(SkinGrunge);
    SkinPictures& p = skinState.pictures;
    p.skinImageWidth = ScreenWidth;
    p.skinImageHeight = ScreenHeight;
    // Cleared first because decoding leaves untouched whatever a short stored form does not reach;
    // a repeated call would otherwise keep parts of the earlier picture.
    for (SkinPicture* picture : {&skinState.grungePicture, &skinState.carbonPicture}) {
        picture->image = {};
        std::fill(std::begin(picture->palette), std::end(picture->palette), 0u);
    }
    decodeSkinPictures();
}

const unsigned char* storedSkinPictures() { return quill_skin_pictures; }
size_t storedSkinPicturesSize() { return size_t(quill_skin_pictures_end - quill_skin_pictures); }

void decodeSkinPictures() { decodeSkinPicturesFrom(storedSkinPictures(), storedSkinPicturesSize()); }

void decodeSkinPicturesFrom(const unsigned char* data, size_t size) {
    decodeBlock(data, std::min<size_t>(size, SkinBlockBytes), skinState.grungePicture);
    // The test also keeps the unsigned subtraction below from wrapping.
    if (size > SkinBlockBytes)
        decodeBlock(data + SkinBlockBytes, std::min<size_t>(size - SkinBlockBytes, SkinBlockBytes),
                    skinState.carbonPicture);
}

void renderSkinBackgrounds(int sx, int sy, int w, int h, int dx, int dy) {
    // Set by initSkins; with 0 here each row would repeat the indices of the first.
    const int stride = skinState.pictures.skinImageWidth;
    SkinPicture& grunge = skinState.grungePicture;
    SkinPicture& carbon = skinState.carbonPicture;
    for (int i = 0; i <= h; ++i) {
        const size_t s = size_t(stride) * size_t(sy + i) + size_t(sx);
        uint32_t* g = grunge.background.row(dy + i) + dx;
        uint32_t* c = carbon.background.row(dy + i) + dx;
        // Byte indices cannot leave the 256-entry palettes; past the end of a short stored form
        // an image reads as index 0.
        for (int j = 0; j <= w; ++j) {
            const size_t at = s + size_t(j);
            g[j] = grunge.palette[at < grunge.image.size() ? grunge.image[at] : 0];
            c[j] = carbon.palette[at < carbon.image.size() ? carbon.image[at] : 0];
        }
    }
}

void restoreBackground() {
    const FrameBuffer& source = currentSkinLayout().picture->background;
    // Runs of rows at a time: most viewer frames restore only the few rows that change.
    for (int y = 0; y < ScreenHeight;) {
        if (!drawnRows.has(y)) {
            ++y;
            continue;
        }
        // end is the first row after the run: rows 3, 4 and 5 give y = 3, end = 6 and one copy of
        // three rows. This relies on both buffers holding their rows back to back, ScreenWidth
        // pixels each.
        int end = y + 1;
        while (end < ScreenHeight && drawnRows.has(end))
            ++end;
        std::memcpy(screenBuffer.row(y), source.row(y), sizeof(uint32_t) * ScreenWidth * size_t(end - y));
        y = end;
    }
}
