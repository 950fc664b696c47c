// What the desktop platform's files share: the window's state and the jobs they hand each other.
//
// The window, present, keys and audio files are SDL over any system; the few jobs SDL does not
// cover the same everywhere (the key map at start and focus, shutdown signals, the message box,
// whether the display renders in software) are done by one flavour's files (desktop_flavour.h):
// X11 and POSIX on Linux, Win32 on Windows.
#pragma once

#include "platform/desktop_flavour.h"
#include "platform/platform.h"
#include "platform/sdl/sharp_scaler.h"

#include <SDL.h>

#include <utility>
#include <vector>

namespace platform::desktop {

struct WindowState {
    bool videoUp = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Uint32 textureFormat = 0;
    SDL_Texture* target = nullptr; // the integer stage of the renderer path, when the scale is not whole
    bool vsync = false;            // presenting waits for the display; otherwise frames are paced
    double nextFrame = 0.0;
    // The last event pump was not followed by a shown frame (inactive, hidden or minimised): the
    // next pump waits the frame out, or the frame loop would spin a core.
    bool pumpUnshown = false;
    SDL_Surface* surface = nullptr; // the window surface of the software path
    bool direct = false;            // the program writes into the surface itself (scale 1)
    // The frame in the surface's layout, before scaling; unused (and empty) while the surface has
    // the frame's own layout and the frame is read as it is.
    std::vector<uint8_t> staging;
    int stagingPitch = 0;
    bool frameLayout = false;          // the surface's pixels are 0x00RRGGBB words, as the frame's
    const uint32_t* offered = nullptr; // the frame of the next lock (windowOfferFrame)
    const uint8_t* source = nullptr;   // what the scaler reads this frame: the frame or the staging
    sharp::Scaler scaler;
    std::vector<SDL_Rect> bandRects;
    std::vector<std::pair<int, int>> sourceBands; // the changed rows of the frame being shown
    bool surfaceFresh = true; // just placed: the next present scales everything and sends it whole
    bool geometryStale = false;
    bool softwareAnyway = false; // the display offers nothing but software rendering
    sharp::Picture picture;      // where the picture lies in the output
    double outputToWindow = 1.0; // window units per output pixel
    int width = 0;               // the logical picture
    int height = 0;
};

extern WindowState sdl;

// ---- present (sdl_present.cpp) ------------------------------------------------------------

// The two ways to the screen, tried in the order windowOpen gives; each fills format on success.
bool openRendererPath(FormatAcceptor acceptor, SurfaceFormat& format, std::string& error);
bool openSurfacePath(FormatAcceptor acceptor, SurfaceFormat& format, std::string& error);
// True when the renderer would run on the CPU anyway, so the surface path should go first.
bool softwareOnly();
// Sleeps until the next 1/60 s step.
void paceFrame();
// The last picture to the screen again, after the window system lost what was covered.
void showLastPictureAgain();
void closePresent();

// ---- keys (sdl_keys.cpp) ------------------------------------------------------------------

// All keys up, then the ones the system reports down taken as held from before.
void startKeys();
void keyPressed(SDL_Keycode key, bool repeat);
void keyReleased(SDL_Keycode key);
// The focus came back: keys already down count as held, without an edge.
void keysAtFocusGain();
// The focus went: a key let go in another window never reports its release here.
void keysAtFocusLoss();
// End of a pump: a key held from before may be let go without an event SDL passes on.
void keysAfterPump();

// ---- audio (sdl_audio.cpp) ----------------------------------------------------------------

// The program ends: the device that waited for the next stream is closed.
void closeParkedAudio();

// ---- the X11 flavour's own (x11_native.cpp), for its message box (sdl_message_box.cpp) -----

// The error box is up: gives it the focus when nobody else did (no window manager), so Return
// closes it. True once the box was found (focused or not), false to be asked again.
bool nativeFocusMessageBox();

} // namespace platform::desktop
