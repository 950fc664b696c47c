// The X11 side of the desktop platform: the server's key map and whether it renders in hardware.
#include "platform/sdl/desktop.h"

#include <SDL_syswm.h>
#include <X11/keysym.h>

namespace {

// The X server's connection when SDL runs on X11.
Display* x11 = nullptr;

// The X key symbols of platform::Key, in its order.
const KeySym KeySyms[static_cast<int>(platform::Key::Count)] = {
    XK_Escape, XK_F1,  XK_F2,  XK_F3, XK_F4,   XK_F5,      XK_F6,        XK_F7,   XK_F8,  XK_F9,
    XK_F10,    XK_F11, XK_F12, XK_Up, XK_Down, XK_Page_Up, XK_Page_Down, XK_Home, XK_End,
};

} // namespace

namespace platform::desktop {

void nativeWindowOpened(SDL_Window* window) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11)
        x11 = wm.info.x11.display;
}

void nativeWindowClosed() { x11 = nullptr; }

bool nativeKeysDown(bool (&down)[static_cast<int>(Key::Count)]) {
    if (!x11) return false;
    char keys[32] = {};
    XQueryKeymap(x11, keys);
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        KeyCode code = XKeysymToKeycode(x11, KeySyms[k]);
        down[k] = code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
    }
    return true;
}

// An X server without direct rendering gives Mesa's software rasteriser only.
bool nativeSoftwareOnly() {
    if (!x11) return false;
    int op = 0, event = 0, err = 0;
    const bool direct =
        XQueryExtension(x11, "DRI3", &op, &event, &err) || XQueryExtension(x11, "DRI2", &op, &event, &err);
    return !direct;
}

} // namespace platform::desktop
