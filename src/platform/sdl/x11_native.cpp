// The X11 side of the desktop platform: the server's key map, whether it renders in hardware, and
// the focus for the error box.
#include "platform/desktop_flavour.h"
#include "platform/sdl/desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/keysym.h>

namespace {

// The X server's connection when SDL runs on X11, and the program's window on it.
Display* x11 = nullptr;
Window x11Window = 0;

int ignoreXError(Display*, XErrorEvent*) { return 0; }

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
    if (SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
        x11 = wm.info.x11.display;
        x11Window = wm.info.x11.window;
    }
}

void nativeWindowClosed() {
    x11 = nullptr;
    x11Window = 0;
}

bool nativeFocusMessageBox() {
    if (!x11 || !x11Window) return true;
    // A connection of our own: SDL's belongs to the thread that shows the box.
    Display* d = XOpenDisplay(XDisplayString(x11));
    if (!d) return true;
    // The box may close between the look and the focus change; that error means only "too late".
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    bool handled = false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !handled; ++i) {
            Window owner = 0;
            XWindowAttributes attributes;
            if (!XGetTransientForHint(d, children[i], &owner) || owner != x11Window) continue;
            if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            // Without a window manager the focus stays on the program's window and Return never
            // reaches the box. A focus the reader gave to some other window is left alone.
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(d, &focus, &revert);
            if (focus == x11Window || focus == None || focus == PointerRoot)
                XSetInputFocus(d, children[i], RevertToParent, CurrentTime);
            handled = true;
        }
        if (children) XFree(children);
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return handled;
}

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
