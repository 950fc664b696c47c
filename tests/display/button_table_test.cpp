// The button table the program reads at start-up and the plates the skin generator paints agree.
#include "chrome/buttons.h"
#include "display/skins.h"
#include "layout.h"

#include <gtest/gtest.h>

namespace {

TEST(ButtonTable, MatchesThePlatesOfBothSkins) {
    initButtons(); // on its own: the button table does not depend on the pointer being read first
    for (int i = 1; i <= ButtonCount; ++i) {
        const SkinRect& b = skinState.grunge.buttons[i];
        const SkinRect& d = skinState.carbon.buttons[i];
        const skingen::ButtonPlace& g = skingen::GrungeButtons[static_cast<size_t>(i - 1)];
        const skingen::ButtonPlace& c = skingen::CarbonButtons[static_cast<size_t>(i - 1)];
        SCOPED_TRACE(g.label);
        EXPECT_EQ((std::array<int, 4>{b.x, b.y, b.width, b.height}),
                  (std::array<int, 4>{g.x, g.y, g.w, g.h}));
        EXPECT_EQ((std::array<int, 4>{d.x, d.y, d.width, d.height}),
                  (std::array<int, 4>{c.x, c.y, c.w, c.h}));
    }
}

} // namespace
