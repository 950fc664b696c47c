// The two skin pictures, painted procedurally.
#pragma once

#include "canvas.h"
#include "lettering.h"

#include <string>

namespace skingen {

struct Fonts {
    explicit Fonts(const std::string& dir)
        : sansBold(dir + "/DejaVuSans-Bold.ttf"), condensedBold(dir + "/DejaVuSansCondensed-Bold.ttf") {}
    Font sansBold;
    Font condensedBold;
};

// Worn warm metal: amber, rust, brown, scratches.
Canvas paintGrunge(const Fonts& fonts);
// Carbon-fibre weave, brushed metal, blue and cyan accents, the title in the top bar.
Canvas paintCarbon(const Fonts& fonts);

} // namespace skingen
