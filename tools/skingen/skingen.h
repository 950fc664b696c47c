// The skin generator: paints both pictures, quantises them and writes the stored form and previews.
#pragma once

#include "quantise.h"

#include <string>
#include <vector>

namespace skingen {

struct SkinSet {
    IndexedPicture grunge;
    IndexedPicture carbon;
};

// Throws std::runtime_error when a font cannot be loaded.
SkinSet generateSkins(const std::string& fontDir);
// The stored form: Grunge then Carbon, each 768 palette bytes and 480,000 index bytes.
std::vector<uint8_t> storedForm(const SkinSet& skins);
// Writes skin_pictures.bin, grunge.png and carbon.png into dir as one output set; false (reported
// on stderr) on a write error, and then none of them has changed.
bool writeSkinAssets(const SkinSet& skins, const std::string& dir);
// Previews with the selected highlight of every button blended over it, as the program draws it.
bool writeHighlightPreviews(const SkinSet& skins, const std::string& dir);

} // namespace skingen
