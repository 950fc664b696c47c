// The full-screen window: opening it, its event pump, mouse positions in the picture, closing it.
#include "platform/sdl/desktop.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::desktop {

WindowState sdl;

} // namespace platform::desktop

namespace {

using platform::desktop::sdl;

int clampTo(int v, int limit) { return v < 0 ? 0 : v >= limit ? limit - 1 : v; }

// A window position as a picture position: the picture's place and scale undone, then clamped to
// the picture, so the pointer over the bars stays at the nearest edge. True when the position lies
// on the picture itself.
bool toPicture(int wx, int wy, int& x, int& y) {
    const double ox = wx / sdl.outputToWindow - sdl.picture.x;
    const double oy = wy / sdl.outputToWindow - sdl.picture.y;
    const int px = sdl.picture.w > 0 ? static_cast<int>(std::floor(ox * sdl.width / sdl.picture.w)) : 0;
    const int py = sdl.picture.h > 0 ? static_cast<int>(std::floor(oy * sdl.height / sdl.picture.h)) : 0;
    x = clampTo(px, sdl.width);
    y = clampTo(py, sdl.height);
    return x == px && y == py;
}

} // namespace

namespace platform {

bool windowOpen(const char* title, int width, int height, FormatAcceptor acceptor, SurfaceFormat& format,
                std::string& error) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video output: ") + SDL_GetError();
        return false;
    }
    sdl.videoUp = true;
    // The opening static and the stars draw before the intro seeds: seed here, once per run.
    seedRandom(clockSeconds());
    sdl.width = width;
    sdl.height = height;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool stand_in = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
    if (stand_in && !(asked && std::strstr(asked, driver))) {
        error = std::string("no usable display (SDL fell back to its ") + driver + " driver)";
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The window surface straight to the window system, not through a renderer of SDL's own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Rect bounds{0, 0, width, height};
    SDL_GetDisplayBounds(0, &bounds);
    sdl.window = SDL_CreateWindow(title, bounds.x, bounds.y, bounds.w, bounds.h,
                                  SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    if (!sdl.window) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    desktop::nativeWindowOpened(sdl.window);

    bool opened = false;
    if (!desktop::softwareOnly() && desktop::openRendererPath(acceptor, format, error)) opened = true;
    if (!opened) opened = desktop::openSurfacePath(acceptor, format, error);
    if (!opened && sdl.softwareAnyway) opened = desktop::openRendererPath(acceptor, format, error);
    if (!opened) return false;

    SDL_DisableScreenSaver();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_RaiseWindow(sdl.window);
    desktop::startKeys();
    return true;
}

bool windowNextEvent(WindowEvent& event) {
    if (sdl.pumpUnshown) {
        sdl.pumpUnshown = false;
        desktop::paceFrame();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN: desktop::keyPressed(e.key.keysym.sym, e.key.repeat != 0); break;
        case SDL_KEYUP: desktop::keyReleased(e.key.keysym.sym); break;
        // The pointer over the bars of a screen that is not 4:3 stays at the nearest edge.
        case SDL_MOUSEMOTION:
            event = {EventType::MouseMove, 0, 0, 0};
            toPicture(e.motion.x, e.motion.y, event.x, event.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            event = {e.type == SDL_MOUSEBUTTONDOWN ? EventType::LeftDown : EventType::LeftUp, 0, 0, 0};
            // A press on a bar is on nothing of the picture: at the edge it would grab the
            // scrollbar or a button. A release always counts, so a drag may end over a bar.
            if (!toPicture(e.button.x, e.button.y, event.x, event.y) && e.type == SDL_MOUSEBUTTONDOWN) break;
            return true;
        case SDL_MOUSEWHEEL: {
            int y = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            if (y == 0) break; // horizontal scrolling is not the wheel the program reads
            event = {EventType::Wheel, 0, 0, y};
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) sdl.geometryStale = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) desktop::showLastPictureAgain();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
                desktop::keysAtFocusGain();
                event = {EventType::Activate, 0, 0, 1};
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                desktop::keysAtFocusLoss();
                event = {EventType::Activate, 0, 0, 0};
                return true;
            }
            break;
        default: break; // SDL_QUIT and close requests change nothing
        }
    }
    desktop::keysAfterPump();
    sdl.pumpUnshown = true;
    return false;
}

void windowClose() {
    desktop::closePresent();
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.window = nullptr;
    desktop::nativeWindowClosed();
    // The last stream's device was only parked; the program ends after this.
    desktop::closeParkedAudio();
    SDL_EnableScreenSaver();
    if (sdl.videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl.videoUp = false;
}

void hideSystemCursor() { SDL_ShowCursor(SDL_DISABLE); }

} // namespace platform
