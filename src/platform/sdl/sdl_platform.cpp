// The real platform over SDL2: clock, keys, the full-screen window, audio streams, message box.
#include "platform/common.h"
#include "platform/platform.h"

#include "platform/sdl/sharp_scaler.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

namespace platform {

struct AudioStream;

// One SDL device. It outlives the streams played through it: closing an SDL device waits for its
// thread (100 to 130 ms), so a closed stream leaves its device paused and detached, and the next
// stream of the same shape takes it over at once.
struct AudioDevice {
    SDL_AudioDeviceID id = 0;
    int rate = 0;
    int channels = 0;
    int askedFrames = 0;
    int deviceFrames = 0;
    AudioStream* stream = nullptr; // changed only under the device's lock
};

struct AudioStream {
    AudioDevice* device = nullptr;
    int rate = 0;
    int channels = 0;
    int deviceFrames = 0;
    AudioFill fill = nullptr;
    void* user = nullptr;
    std::mutex timingLock; // guards the two readings below
    int64_t framesDelivered = 0;
    double deliveredAt = 0.0; // clock at the last fill
    int64_t lastHeard = 0;
};

} // namespace platform

namespace {

std::atomic<bool> quitFlag{false};

struct SdlState {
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
    std::vector<uint8_t> staging;   // the frame in the surface's layout, before scaling
    int stagingPitch = 0;
    sharp::Scaler scaler;
    std::vector<SDL_Rect> bandRects;
    bool surfaceFresh = true; // just placed: the next present scales everything and sends it whole
    bool geometryStale = false;
    bool softwareAnyway = false; // the display offers nothing but software rendering
    sharp::Picture picture;      // where the picture lies in the output
    double outputToWindow = 1.0; // window units per output pixel
    int width = 0;               // the logical picture
    int height = 0;
    int keyState[static_cast<int>(platform::Key::Count)] = {};
    // Down before the program could see the press (already down at open or focus, or first seen as
    // a repeat): shown as held, but no edge until it is released.
    bool heldFromBefore[static_cast<int>(platform::Key::Count)] = {};
    bool anyHeldFromBefore = false;
    Display* x11 = nullptr; // the X server's connection when SDL runs on X11, for its key map
    uint32_t randomState = 1;
};

SdlState sdl;

void onSignal(int) { quitFlag = true; }

int keyIndex(SDL_Keycode key) {
    using platform::Key;
    switch (key) {
    case SDLK_ESCAPE: return static_cast<int>(Key::Escape);
    case SDLK_F1: return static_cast<int>(Key::F1);
    case SDLK_F2: return static_cast<int>(Key::F2);
    case SDLK_F3: return static_cast<int>(Key::F3);
    case SDLK_F4: return static_cast<int>(Key::F4);
    case SDLK_F5: return static_cast<int>(Key::F5);
    case SDLK_F6: return static_cast<int>(Key::F6);
    case SDLK_F7: return static_cast<int>(Key::F7);
    case SDLK_F8: return static_cast<int>(Key::F8);
    case SDLK_F9: return static_cast<int>(Key::F9);
    case SDLK_F10: return static_cast<int>(Key::F10);
    case SDLK_F11: return static_cast<int>(Key::F11);
    case SDLK_F12: return static_cast<int>(Key::F12);
    case SDLK_UP: return static_cast<int>(Key::Up);
    case SDLK_DOWN: return static_cast<int>(Key::Down);
    case SDLK_PAGEUP: return static_cast<int>(Key::PageUp);
    case SDLK_PAGEDOWN: return static_cast<int>(Key::PageDown);
    case SDLK_HOME: return static_cast<int>(Key::Home);
    case SDLK_END: return static_cast<int>(Key::End);
    default: return -1;
    }
}

// The X key symbols of platform::Key, in its order.
const KeySym KeySyms[static_cast<int>(platform::Key::Count)] = {
    XK_Escape, XK_F1,  XK_F2,  XK_F3, XK_F4,   XK_F5,      XK_F6,        XK_F7,   XK_F8,  XK_F9,
    XK_F10,    XK_F11, XK_F12, XK_Up, XK_Down, XK_Page_Up, XK_Page_Down, XK_Home, XK_End,
};

// Asks the X server which keys are down now. A key held since before the window existed (or since
// before the focus came back) has no press event we could see; it must not become a fresh edge
// when the server's key repeat starts, and its release may never reach us as an event.
void reconcileHeldKeys(bool markNew) {
    if (!sdl.x11) return;
    char keys[32] = {};
    XQueryKeymap(sdl.x11, keys);
    sdl.anyHeldFromBefore = false;
    for (int k = 0; k < static_cast<int>(platform::Key::Count); ++k) {
        KeyCode code = XKeysymToKeycode(sdl.x11, KeySyms[k]);
        bool down = code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
        if (down && markNew && !(sdl.keyState[k] & 0x8000)) {
            sdl.keyState[k] |= 0x8000;
            sdl.heldFromBefore[k] = true;
        }
        if (!down && sdl.heldFromBefore[k]) {
            sdl.keyState[k] &= ~0x8000;
            sdl.heldFromBefore[k] = false;
        }
        sdl.anyHeldFromBefore = sdl.anyHeldFromBefore || sdl.heldFromBefore[k];
    }
}

int clampTo(int v, int limit) { return v < 0 ? 0 : v >= limit ? limit - 1 : v; }

platform::SurfaceFormat describe(Uint32 format) {
    platform::SurfaceFormat f;
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) == SDL_TRUE) {
        f.bits = SDL_BYTESPERPIXEL(format) * 8;
        f.redMask = r;
        f.greenMask = g;
        f.blueMask = b;
    }
    // Byte-array layouts are described by the order of their bytes in memory (little-endian words).
    if (format == SDL_PIXELFORMAT_RGB24) f = {24, 0xFF, 0xFF00, 0xFF0000};
    if (format == SDL_PIXELFORMAT_BGR24) f = {24, 0xFF0000, 0xFF00, 0xFF};
    return f;
}

bool rendererTakes(SDL_Renderer* renderer, Uint32 format) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == format) return true;
    return false;
}

// The device of the last closed stream, waiting for the next stream of its shape.
platform::AudioDevice* parkedDevice = nullptr;

void closeDevice(platform::AudioDevice* device) {
    if (!device) return;
    SDL_CloseAudioDevice(device->id);
    delete device;
}

// ---- present paths --------------------------------------------------------------------------

// True when drawing through SDL's renderer would run on the CPU anyway: an X server without direct
// rendering gives Mesa's software rasteriser only. Asking for a render driver by name
// (SDL_RENDER_DRIVER) keeps the renderer whatever it runs on.
bool softwareOnly() {
    sdl.softwareAnyway = false;
    if (std::getenv("SDL_RENDER_DRIVER")) return false;
    if (!sdl.x11) return false;
    int op = 0, event = 0, err = 0;
    const bool direct = XQueryExtension(sdl.x11, "DRI3", &op, &event, &err) ||
                        XQueryExtension(sdl.x11, "DRI2", &op, &event, &err);
    sdl.softwareAnyway = !direct;
    return !direct;
}

// The GL renderer's own name (llvmpipe, softpipe, or a real chip), when the renderer is a GL one.
std::string glRendererName() {
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get) return {};
    const unsigned char* name = get(0x1F01); // GL_RENDERER
    return name ? reinterpret_cast<const char*>(name) : "";
}

bool softwareRenderer(SDL_Renderer* renderer) {
    if (std::getenv("SDL_RENDER_DRIVER")) return false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
    if ((info.flags & SDL_RENDERER_SOFTWARE) || !(info.flags & SDL_RENDERER_ACCELERATED)) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    const std::string gl = glRendererName();
    return gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos;
}

// Sleeps until the next 1/60 s step: with no vsync to wait for, a frame loop would otherwise spin.
void paceFrame() {
    const double now = platform::clockSeconds();
    const double step = 1.0 / 60.0;
    if (sdl.nextFrame <= 0.0 || now - sdl.nextFrame > step) sdl.nextFrame = now;
    sdl.nextFrame += step;
    const double wait = sdl.nextFrame - now;
    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

// The renderer path: the picture's place in the output, and the render target of the integer stage.
void placeRendererPicture() {
    sdl.geometryStale = false;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &outW, &outH);
    int winW = 0, winH = 0;
    SDL_GetWindowSize(sdl.window, &winW, &winH);
    sdl.picture = sharp::picture(sdl.width, sdl.height, outW, outH);
    sdl.outputToWindow = winW > 0 && outW > 0 ? static_cast<double>(winW) / outW : 1.0;
    if (sdl.target) SDL_DestroyTexture(sdl.target);
    sdl.target = nullptr;
    const bool integral = sdl.picture.w == sdl.width * sdl.picture.factor;
    SDL_SetTextureScaleMode(sdl.texture, integral ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (!integral && sdl.picture.factor > 1 && SDL_RenderTargetSupported(sdl.renderer)) {
        sdl.target = SDL_CreateTexture(sdl.renderer, sdl.textureFormat, SDL_TEXTUREACCESS_TARGET,
                                       sdl.width * sdl.picture.factor, sdl.height * sdl.picture.factor);
        if (sdl.target) {
            SDL_SetTextureScaleMode(sdl.texture, SDL_ScaleModeNearest);
            SDL_SetTextureScaleMode(sdl.target, SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(sdl.target, SDL_BLENDMODE_NONE);
        }
    }
}

bool openRendererPath(platform::FormatAcceptor acceptor, platform::SurfaceFormat& format,
                      std::string& error) {
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
    if (!sdl.renderer) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return false;
    }
    if (!sdl.softwareAnyway && softwareRenderer(sdl.renderer)) {
        // The window surface with our own scaling costs a fraction of a software GL stack.
        SDL_DestroyRenderer(sdl.renderer);
        sdl.renderer = nullptr;
        return false;
    }
    SDL_RendererInfo info;
    sdl.vsync = SDL_GetRendererInfo(sdl.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    Uint32 native = SDL_GetWindowPixelFormat(sdl.window);
    Uint32 chosen = SDL_PIXELFORMAT_RGB888;
    if (native != SDL_PIXELFORMAT_UNKNOWN && rendererTakes(sdl.renderer, native) &&
        (!acceptor || acceptor(describe(native))))
        chosen = native;
    platform::SurfaceFormat f = describe(chosen);
    if (acceptor && !acceptor(f)) {
        error = "no surface layout the program can write";
        return false;
    }
    sdl.texture = SDL_CreateTexture(sdl.renderer, chosen, SDL_TEXTUREACCESS_STREAMING, sdl.width, sdl.height);
    if (!sdl.texture) {
        error = std::string("cannot create the frame texture: ") + SDL_GetError();
        return false;
    }
    // A native layout with an alpha channel (ARGB8888 on a composited screen) would default to
    // blending, and the frame's zero top bytes would make the whole picture transparent.
    SDL_SetTextureBlendMode(sdl.texture, SDL_BLENDMODE_NONE);
    sdl.textureFormat = chosen;
    placeRendererPicture();
    format = f;
    return true;
}

// The surface path: the window surface, its picture place, and the scaler (or none, when the
// picture fills the surface one to one and the program can write into it directly).
bool placeSurfacePicture() {
    sdl.geometryStale = false;
    sdl.surface = SDL_GetWindowSurface(sdl.window);
    if (!sdl.surface) return false;
    sdl.picture = sharp::picture(sdl.width, sdl.height, sdl.surface->w, sdl.surface->h);
    sdl.outputToWindow = 1.0;
    const SDL_PixelFormat* pf = sdl.surface->format;
    sdl.direct = sdl.picture.w == sdl.width && sdl.picture.h == sdl.height;
    SDL_FillRect(sdl.surface, nullptr, SDL_MapRGB(pf, 0, 0, 0));
    sdl.surfaceFresh = true;
    if (!sdl.direct) {
        sdl.stagingPitch = sdl.width * pf->BytesPerPixel;
        sdl.staging.assign(static_cast<size_t>(sdl.stagingPitch) * sdl.height, 0);
        sdl.scaler.configure(sdl.width, sdl.height, pf->BytesPerPixel, pf->Rmask, pf->Gmask, pf->Bmask,
                             sdl.picture);
    }
    return true;
}

// The renderer path's picture from its texture to the screen.
void renderPicture() {
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    if (sdl.target) {
        // Nearest neighbour into the render target at the integer factor, then linear to the
        // final size.
        SDL_SetRenderTarget(sdl.renderer, sdl.target);
        SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
        SDL_SetRenderTarget(sdl.renderer, nullptr);
    }
    SDL_RenderClear(sdl.renderer);
    SDL_Rect dst{sdl.picture.x, sdl.picture.y, sdl.picture.w, sdl.picture.h};
    SDL_RenderCopy(sdl.renderer, sdl.target ? sdl.target : sdl.texture, nullptr, &dst);
    SDL_RenderPresent(sdl.renderer);
}

// The server lost what another window covered. The last picture is still at hand (in the texture,
// or in the surface, of which the software path otherwise sends only the rows that changed), so it
// goes to the screen again at once: an inactive window presents nothing until it is active again.
void showLastPictureAgain() {
    if (sdl.geometryStale) return; // the next present places the picture anew and sends it whole
    if (sdl.renderer) {
        if (sdl.texture) renderPicture();
    } else if (sdl.surface) {
        SDL_UpdateWindowSurface(sdl.window);
    }
}

bool openSurfacePath(platform::FormatAcceptor acceptor, platform::SurfaceFormat& format, std::string& error) {
    SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
    if (!surface) {
        error = std::string("cannot get the window surface: ") + SDL_GetError();
        return false;
    }
    const platform::SurfaceFormat f = describe(surface->format->format);
    const int bytes = surface->format->BytesPerPixel;
    if (bytes < 2 || bytes > 4 || (acceptor && !acceptor(f))) {
        error = "no surface layout the program can write";
        return false;
    }
    if (!placeSurfacePicture()) {
        error = std::string("cannot get the window surface: ") + SDL_GetError();
        return false;
    }
    sdl.vsync = false;
    format = f;
    return true;
}

// A window position as a picture position: the picture's place and scale undone, then clamped to
// the picture, so positions over the bars act at the nearest edge.
void toPicture(int wx, int wy, int& x, int& y) {
    const double ox = wx / sdl.outputToWindow - sdl.picture.x;
    const double oy = wy / sdl.outputToWindow - sdl.picture.y;
    const int px = sdl.picture.w > 0 ? static_cast<int>(std::floor(ox * sdl.width / sdl.picture.w)) : 0;
    const int py = sdl.picture.h > 0 ? static_cast<int>(std::floor(oy * sdl.height / sdl.picture.h)) : 0;
    x = clampTo(px, sdl.width);
    y = clampTo(py, sdl.height);
}

// SDL shows its X11 message box from a child process of ours and waits for it, retrying through
// signals. Ending that child ends the wait: the box call then returns at once.
void endBoxProcesses() {
    const pid_t self = getpid();
    DIR* proc = opendir("/proc");
    if (!proc) return;
    while (const dirent* entry = readdir(proc)) {
        const long pid = std::strtol(entry->d_name, nullptr, 10);
        if (pid <= 0) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE* f = std::fopen(path, "r");
        if (!f) continue;
        char line[512] = {};
        const bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        const char* tail = read ? std::strrchr(line, ')') : nullptr;
        long parent = 0;
        char state = 0;
        if (tail && std::sscanf(tail + 1, " %c %ld", &state, &parent) == 2 && parent == self)
            kill(static_cast<pid_t>(pid), SIGKILL);
    }
    closedir(proc);
}

void audioCallback(void* userdata, Uint8* out, int len) {
    auto* device = static_cast<platform::AudioDevice*>(userdata);
    platform::AudioStream* st = device->stream;
    if (!st) {
        std::memset(out, 0, static_cast<size_t>(len));
        return;
    }
    Uint8* stream = out;
    int frames = len / (2 * st->channels);
    st->fill(st->user, reinterpret_cast<int16_t*>(stream), frames);
    std::lock_guard<std::mutex> lock(st->timingLock);
    st->framesDelivered += frames;
    st->deliveredAt = platform::clockSeconds();
}

} // namespace

namespace platform {

double clockSeconds() {
    // The counter's own reading, not the time since the first call: a seed taken from it differs
    // from run to run.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void seedRandom(double seed) {
    // Microseconds through a 64-bit mixer: runs started a few seconds apart land anywhere in the
    // generator's range, not on neighbouring states that give the same first values.
    uint64_t z = static_cast<uint64_t>(static_cast<int64_t>(seed * 1e6)) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    sdl.randomState = static_cast<uint32_t>(z ^ (z >> 31));
}

double randomUnit() { return nextRandomUnit(sdl.randomState); }

int asyncKeyState(Key key) { return takeKeyState(sdl.keyState[static_cast<int>(key)]); }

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
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(sdl.window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11)
        sdl.x11 = wm.info.x11.display;

    bool opened = false;
    if (!softwareOnly() && openRendererPath(acceptor, format, error)) opened = true;
    if (!opened) opened = openSurfacePath(acceptor, format, error);
    if (!opened && sdl.softwareAnyway) opened = openRendererPath(acceptor, format, error);
    if (!opened) return false;

    SDL_DisableScreenSaver();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_RaiseWindow(sdl.window);
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        sdl.keyState[k] = 0;
        sdl.heldFromBefore[k] = false;
    }
    reconcileHeldKeys(true);
    return true;
}

bool windowNextEvent(WindowEvent& event) {
    if (sdl.pumpUnshown) {
        sdl.pumpUnshown = false;
        paceFrame();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN: {
            int k = keyIndex(e.key.keysym.sym);
            if (k < 0) break;
            // Only a press of a key that is up is an edge: a repeat of a key we never saw go down,
            // or a "fresh" press the server's repeat makes of a key held from before, is not.
            if (sdl.keyState[k] & 0x8000) break;
            if (e.key.repeat) {
                sdl.keyState[k] |= 0x8000;
                sdl.heldFromBefore[k] = true;
                sdl.anyHeldFromBefore = true;
            } else {
                sdl.keyState[k] |= 0x8001;
            }
            break;
        }
        case SDL_KEYUP: {
            int k = keyIndex(e.key.keysym.sym);
            if (k < 0) break;
            sdl.keyState[k] &= ~0x8000;
            sdl.heldFromBefore[k] = false;
            break;
        }
        // Positions over the bars of a screen that is not 4:3 act at the nearest edge of the picture.
        case SDL_MOUSEMOTION:
            event = {EventType::MouseMove, 0, 0, 0};
            toPicture(e.motion.x, e.motion.y, event.x, event.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            event = {e.type == SDL_MOUSEBUTTONDOWN ? EventType::LeftDown : EventType::LeftUp, 0, 0, 0};
            toPicture(e.button.x, e.button.y, event.x, event.y);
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
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) showLastPictureAgain();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
                reconcileHeldKeys(true);
                event = {EventType::Activate, 0, 0, 1};
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // A key let go in another window never reports its release here.
                for (int& key : sdl.keyState)
                    key &= ~0x8000;
                for (bool& held : sdl.heldFromBefore)
                    held = false;
                sdl.anyHeldFromBefore = false;
                event = {EventType::Activate, 0, 0, 0};
                return true;
            }
            break;
        default: break; // SDL_QUIT and close requests change nothing
        }
    }
    // A key held from before may be let go without an event SDL passes on (it never saw it down).
    if (sdl.anyHeldFromBefore) reconcileHeldKeys(false);
    sdl.pumpUnshown = true;
    return false;
}

bool windowLockSurface(uint8_t*& pixels, int& pitch) {
    // Nothing to draw into a window nobody sees; the next pump paces the frame instead.
    if (!sdl.window || (SDL_GetWindowFlags(sdl.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)))
        return false;
    if (sdl.renderer) {
        if (sdl.geometryStale) placeRendererPicture();
        void* p = nullptr;
        if (!sdl.texture || SDL_LockTexture(sdl.texture, nullptr, &p, &pitch) != 0) return false;
        pixels = static_cast<uint8_t*>(p);
        return true;
    }
    if (sdl.geometryStale && !placeSurfacePicture()) return false;
    if (sdl.direct) {
        if (SDL_MUSTLOCK(sdl.surface) && SDL_LockSurface(sdl.surface) != 0) return false;
        pitch = sdl.surface->pitch;
        pixels = static_cast<uint8_t*>(sdl.surface->pixels) + static_cast<ptrdiff_t>(sdl.picture.y) * pitch +
                 sdl.picture.x * sdl.surface->format->BytesPerPixel;
        return true;
    }
    pixels = sdl.staging.data();
    pitch = sdl.stagingPitch;
    return true;
}

void windowUnlockAndShow() {
    sdl.pumpUnshown = false;
    if (sdl.renderer) {
        SDL_UnlockTexture(sdl.texture);
        renderPicture();
        if (!sdl.vsync) paceFrame();
        return;
    }
    if (!sdl.surface) return;
    if (sdl.direct) {
        if (SDL_MUSTLOCK(sdl.surface)) SDL_UnlockSurface(sdl.surface);
        SDL_UpdateWindowSurface(sdl.window);
    } else {
        if (SDL_MUSTLOCK(sdl.surface) && SDL_LockSurface(sdl.surface) != 0) return;
        const auto& bands =
            sdl.scaler.scale(sdl.staging.data(), sdl.stagingPitch, static_cast<uint8_t*>(sdl.surface->pixels),
                             sdl.surface->pitch, sdl.surfaceFresh);
        if (SDL_MUSTLOCK(sdl.surface)) SDL_UnlockSurface(sdl.surface);
        sdl.bandRects.clear();
        for (const auto& band : bands)
            sdl.bandRects.push_back({sdl.picture.x, band.first, sdl.picture.w, band.second - band.first});
        if (sdl.surfaceFresh) {
            SDL_UpdateWindowSurface(sdl.window);
            sdl.surfaceFresh = false;
        } else if (!sdl.bandRects.empty()) {
            SDL_UpdateWindowSurfaceRects(sdl.window, sdl.bandRects.data(),
                                         static_cast<int>(sdl.bandRects.size()));
        }
    }
    paceFrame();
}

void windowClose() {
    if (sdl.target) SDL_DestroyTexture(sdl.target);
    sdl.target = nullptr;
    sdl.surface = nullptr;
    if (sdl.texture) SDL_DestroyTexture(sdl.texture);
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.texture = nullptr;
    sdl.renderer = nullptr;
    sdl.window = nullptr;
    sdl.x11 = nullptr;
    // The last stream's device was only parked; the program ends after this.
    closeDevice(parkedDevice);
    parkedDevice = nullptr;
    SDL_EnableScreenSaver();
    if (sdl.videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl.videoUp = false;
}

void hideSystemCursor() { SDL_ShowCursor(SDL_DISABLE); }

void initShutdownSignals() {
    // Our own handlers: SIGINT/SIGTERM request the program's clean shutdown, while a window close
    // request stays ignored. The hint must be set before SDL starts, or SDL installs its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

bool quitSignalled() { return quitFlag.load(); }

AudioStream* audioOpen(int rate, int channels, int bufferFrames, AudioFill fill, void* user,
                       std::string& error) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    auto* st = new AudioStream;
    st->rate = rate;
    st->channels = channels;
    st->fill = fill;
    st->user = user;
    AudioDevice* device = parkedDevice;
    parkedDevice = nullptr;
    if (device &&
        (device->rate != rate || device->channels != channels || device->askedFrames != bufferFrames)) {
        closeDevice(device);
        device = nullptr;
    }
    if (!device) {
        device = new AudioDevice;
        device->rate = rate;
        device->channels = channels;
        device->askedFrames = bufferFrames;
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = static_cast<Uint16>(bufferFrames);
        want.callback = audioCallback;
        want.userdata = device;
        device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device->id == 0) {
            error = SDL_GetError();
            delete device;
            delete st;
            return nullptr;
        }
        device->deviceFrames = have.samples;
    }
    st->device = device;
    st->deviceFrames = device->deviceFrames;
    SDL_LockAudioDevice(device->id);
    device->stream = st;
    SDL_UnlockAudioDevice(device->id);
    return st;
}

void audioStart(AudioStream* stream) {
    if (stream) SDL_PauseAudioDevice(stream->device->id, 0);
}

void audioClose(AudioStream* stream) {
    if (!stream) return;
    AudioDevice* device = stream->device;
    // The device's lock waits for a running callback; after it no callback reaches this stream.
    SDL_LockAudioDevice(device->id);
    device->stream = nullptr;
    SDL_UnlockAudioDevice(device->id);
    SDL_PauseAudioDevice(device->id, 1);
    closeDevice(parkedDevice);
    parkedDevice = device;
    delete stream;
}

int64_t audioFramesHeard(AudioStream* stream) {
    if (!stream) return 0;
    std::lock_guard<std::mutex> lock(stream->timingLock);
    return framesHeardEstimate(stream->framesDelivered, stream->deviceFrames,
                               clockSeconds() - stream->deliveredAt, stream->rate, stream->lastHeard);
}

void messageBox(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (quitSignalled()) return; // the program is on its way out: no box to wait for
    // The box runs its own event loop until OK is clicked; it runs on a thread of its own, so a
    // shutdown signal that arrives meanwhile ends the wait (and the box) at once.
    auto done = std::make_shared<std::atomic<bool>>(false);
    const std::string title = caption, message = text;
    SDL_Window* parent = sdl.window;
    std::thread box([done, title, message, parent] {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), parent);
        // SDL keeps per-thread state (its error text) for every thread that calls it and frees it
        // only for threads it started itself.
        SDL_TLSCleanup();
        done->store(true);
    });
    while (!done->load() && !quitSignalled())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done->load()) {
        endBoxProcesses();
        for (int i = 0; i < 100 && !done->load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done->load())
        box.join();
    else
        box.detach(); // still waiting for its window system; the process ends without it
}

} // namespace platform
