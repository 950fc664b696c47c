// Text as coverage masks, rasterised from a TrueType font with FreeType.
#pragma once

#include "canvas.h"

#include <memory>
#include <string>

namespace skingen {

class Font {
  public:
    // Throws std::runtime_error when the font cannot be loaded.
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The string's coverage, cropped to its ink; tracking adds pixels between letters.
    Mask render(const std::string& text, int pixelSize, float tracking = 0) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The largest rendering (pixel size from maxSize down) whose ink fits maxW x maxH.
Mask fitText(const Font& font, const std::string& text, int maxW, int maxH, int maxSize, float tracking = 0);
// Moves a mask so that its ink is centred on the centre of r (rounded towards the top left).
Mask centredIn(Mask m, Rect r);

} // namespace skingen

namespace skingen {

// Crisp five-row capitals for labels too small for outline fonts (letters of "MUSIC", digits 1-4).
Mask tinyText(const std::string& text);

} // namespace skingen
