// The Win32 side of the desktop platform: the system's own key state and the window's handle.
#include "platform/desktop_flavour.h"
#include "platform/windows/windows_box.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

namespace {

// The virtual keys of platform::Key, in its order.
const int VirtualKeys[static_cast<int>(platform::Key::Count)] = {
    VK_ESCAPE, VK_F1,  VK_F2,  VK_F3, VK_F4,   VK_F5,    VK_F6,   VK_F7,   VK_F8,  VK_F9,
    VK_F10,    VK_F11, VK_F12, VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END,
};

} // namespace

namespace platform::desktop {

HWND programWindow = nullptr;

void nativeWindowOpened(SDL_Window* window) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_WINDOWS)
        programWindow = wm.info.win.window;
}

void nativeWindowClosed() { programWindow = nullptr; }

// Bit 15 of GetAsyncKeyState is the key's state now, wherever the press happened.
bool nativeKeysDown(bool (&down)[static_cast<int>(Key::Count)]) {
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        down[k] = (GetAsyncKeyState(VirtualKeys[k]) & 0x8000) != 0;
    return true;
}

// Windows' own renderers (Direct3D) are never Mesa's software rasteriser.
bool nativeSoftwareOnly() { return false; }

} // namespace platform::desktop

namespace platform {

// The program's image pages are Windows' to trim; nothing to ask for here.
void forgetCompiledInBytes(const void*, size_t) {}

} // namespace platform
