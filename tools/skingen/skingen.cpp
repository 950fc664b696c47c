// Generation of the stored skin pictures and their previews.
#include "skingen.h"

#include "layout.h"
#include "paint.h"
#include "png_encode.h"
#include "tool_io.h"

#include <cstdio>

namespace skingen {

// Paints both skins, reduces them to indexed pictures and writes them out. generateSkins fills a
// SkinSet that the other functions only read: storedForm flattens it to bytes, writeSkinAssets
// adds PNG copies, and writeHighlightPreviews blends button, menu and scrollbar highlights over an
// expanded copy. Both writers gather their files in an OutputSet and commit it once at the end.
SkinSet generateSkins(const std::string& fontDir) {
    // Both fonts load here, before any painting, so a missing one ends the run early.
    const Fonts fonts(fontDir);
    std::vector<Rect> calm = CalmAreas;
    SkinSet s;
    s.grunge = quantise(paintGrunge(fonts), calm);
    s.carbon = quantise(paintCarbon(fonts), calm);
    return s;
}

std::vector<uint8_t> storedForm(const SkinSet& skins) {
    std::vector<uint8_t> out;
    // This order is the format, as no header or length is stored: with 480,000 index bytes per
    // skin, Carbon's palette starts at byte 480,768.
    for (const IndexedPicture* p : {&skins.grunge, &skins.carbon}) {
        out.insert(out.end(), p->palette.begin(), p->palette.end());
        out.insert(out.end(), p->index.begin(), p->index.end());
    }
    return out;
}

bool writeSkinAssets(const SkinSet& skins, const std::string& dir) {
    toolio::OutputSet set;
    set.add(dir + "/skin_pictures.bin", storedForm(skins));
    set.add(dir + "/grunge.png",
            toolio::encodePngIndexed(Width, Height, skins.grunge.palette, skins.grunge.index.data()));
    set.add(dir + "/carbon.png",
            toolio::encodePngIndexed(Width, Height, skins.carbon.palette, skins.carbon.index.data()));
    return toolio::commitReported(set);
}

namespace {

// The program's translucent rectangle: per channel (colour * alpha + old * (256 - alpha)) div 256.
void blend(std::vector<uint32_t>& px, Rect r, int alpha, int cr, int cg, int cb) {
    // Both corners belong to the rectangle. Nothing is clipped, so r must lie inside the picture.
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            uint32_t& d = px[size_t(y) * Width + size_t(x)];
            const int dr = int(d >> 16 & 255), dg = int(d >> 8 & 255), db = int(d & 255);
            // With alpha 60, colour 100 over 20 gives (6000 + 20 * 196) / 256 = 38, rounded down.
            // An alpha of 0..256 keeps the result within a byte.
            const int nr = (cr * alpha + dr * (256 - alpha)) / 256,
                      ng = (cg * alpha + dg * (256 - alpha)) / 256,
                      nb = (cb * alpha + db * (256 - alpha)) / 256;
            d = uint32_t(nr) << 16 | uint32_t(ng) << 8 | uint32_t(nb);
        }
}

std::vector<uint32_t> withOverlays(const IndexedPicture& p, bool grunge) {
    // The palette colours are expanded first because the blends yield colours that the palette
    // need not contain.
    std::vector<uint32_t> px(size_t(Width) * Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            px[size_t(y) * Width + size_t(x)] = p.colour(x, y);
    const auto& buttons = grunge ? GrungeButtons : CarbonButtons;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Odd buttons selected, even ones at full hover, so both looks can be judged.
        if (i % 2 == 0)
            grunge ? blend(px, buttons[i].rect(), 125, 125, 70, 20)
                   : blend(px, buttons[i].rect(), 95, 100, 150, 250);
        else
            grunge ? blend(px, buttons[i].rect(), 122, 30, 50, 125)
                   : blend(px, buttons[i].rect(), 122, 50, 100, 250);
    }
    // Menu row highlights and the scrollbar thumb.
    for (int k = 0; k < 5; ++k) {
        // Rows are 12 pixels apart and 11 high (61..71, then 73..83), which leaves a one-pixel gap
        // between highlights.
        blend(px, {148, 61 + 12 * k, 393, 71 + 12 * k}, 60, 100, 100, 100);
        blend(px, {402, 61 + 12 * k, 647, 71 + 12 * k}, 60, 100, 100, 100);
    }
    if (grunge)
        blend(px, {779, 300, 787, 319}, 80, 100, 150, 250);
    else
        blend(px, {783, 300, 792, 319}, 80, 50, 150, 250);
    return px;
}

} // namespace

bool writeHighlightPreviews(const SkinSet& skins, const std::string& dir) {
    // As with the assets, both previews are encoded before the commit.
    toolio::OutputSet set;
    set.add(dir + "/grunge_highlights.png",
            toolio::encodePngRgb(Width, Height, withOverlays(skins.grunge, true).data()));
    set.add(dir + "/carbon_highlights.png",
            toolio::encodePngRgb(Width, Height, withOverlays(skins.carbon, false).data()));
    return toolio::commitReported(set);
}

} // namespace skingen
