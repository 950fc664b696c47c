// What a desktop system's own files give the SDL desktop platform (src/platform/sdl): the few jobs
// SDL does not do the same everywhere. X11 and POSIX on Linux (sdl/x11_native.cpp), Win32 on
// Windows (windows/windows_native.cpp); the shutdown signals and the message box are the flavours'
// own implementations of platform.h.
#pragma once

#include "platform/platform.h"

struct SDL_Window;

namespace platform::desktop {

// The window is open (or about to close): the flavour takes or drops its native handles.
void nativeWindowOpened(SDL_Window* window);
void nativeWindowClosed();
// Which keys the system reports down now, in platform::Key order; false when it cannot tell.
bool nativeKeysDown(bool (&down)[static_cast<int>(Key::Count)]);
// True when the display has no hardware rendering at all (checked before trying a renderer).
bool nativeSoftwareOnly();

} // namespace platform::desktop
