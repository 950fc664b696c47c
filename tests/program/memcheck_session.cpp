// A short whole-program session for the memory checker: intro, a page, a tune switch, mute, Escape.
#include "app/app.h"
#include "platform/headless/headless.h"
#include "whole_program.h"

#include <cstdio>

int main() {
    using platform::Key;
    headless::reset();
    headless::setFrameLimit(3000);
    headless::keyTap(105, Key::F3);     // a SID tune switch
    headless::keyTap(110, Key::Escape); // leave the intro; the viewer starts about 200 frames later
    using whole_program::clickButton;
    clickButton(320, ButtonHelp);       // both halves of a page transition
    clickButton(480, ButtonMusic1 + 1); // MUSIC 2
    clickButton(490, ButtonMute);       // on
    clickButton(500, ButtonMute);       // and off
    headless::wheel(505, -3);
    headless::keyTap(520, Key::Escape);
    const int status = runQuillmere();
    if (status != 0 || headless::framesShown() < 520) {
        std::fprintf(stderr, "session ended with status %d after %d frames\n", status,
                     headless::framesShown());
        return 1;
    }
    return 0;
}
