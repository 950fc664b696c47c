// Where the program draws over the skins: button rectangles and the areas that must stay calm.
#pragma once

#include "canvas.h"

#include <array>
#include <string>
#include <vector>

namespace skingen {

struct ButtonPlace {
    const char* label;
    int x, y, w, h; // highlight rectangle: columns x..x+w, rows y..y+h
    Rect rect() const { return {x, y, x + w, y + h}; }
};

// Buttons 1 to 10 in the program's order, for Grunge and Carbon.
extern const std::array<ButtonPlace, 10> GrungeButtons;
extern const std::array<ButtonPlace, 10> CarbonButtons;

// Areas where the program draws text, rules, bars and the scrollbar (both skins).
extern const std::vector<Rect> CalmAreas;

} // namespace skingen
