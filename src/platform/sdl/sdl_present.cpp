// The frame to the screen: the renderer path (a texture scaled by the GPU) or the surface path (the
// window surface, scaled by the program itself), and the pacing of frames where nothing waits for
// the display.
#include "platform/sdl/desktop.h"

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace platform::desktop {

namespace {

SurfaceFormat describe(Uint32 format) {
    SurfaceFormat f;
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
        // A surface of the frame's own layout scales from the frame itself (windowOfferFrame).
        sdl.stagingPitch = sdl.width * pf->BytesPerPixel;
        sdl.staging.clear();
        sdl.staging.shrink_to_fit();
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

} // namespace

// True when drawing through SDL's renderer would run on the CPU anyway: the display has no hardware
// rendering at all. Asking for a render driver by name (SDL_RENDER_DRIVER) keeps the renderer whatever
// it runs on.
bool softwareOnly() {
    sdl.softwareAnyway = false;
    if (std::getenv("SDL_RENDER_DRIVER")) return false;
    sdl.softwareAnyway = nativeSoftwareOnly();
    return sdl.softwareAnyway;
}

// Sleeps until the next 1/60 s step: with no vsync to wait for, a frame loop would otherwise spin.
void paceFrame() {
    const double now = clockSeconds();
    const double step = 1.0 / 60.0;
    if (sdl.nextFrame <= 0.0 || now - sdl.nextFrame > step) sdl.nextFrame = now;
    sdl.nextFrame += step;
    const double wait = sdl.nextFrame - now;
    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

bool openRendererPath(FormatAcceptor acceptor, SurfaceFormat& format, std::string& error) {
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
    SurfaceFormat f = describe(chosen);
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

bool openSurfacePath(FormatAcceptor acceptor, SurfaceFormat& format, std::string& error) {
    SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
    if (!surface) {
        error = std::string("cannot get the window surface: ") + SDL_GetError();
        return false;
    }
    const SurfaceFormat f = describe(surface->format->format);
    const int bytes = surface->format->BytesPerPixel;
    sdl.frameLayout = surface->format->format == SDL_PIXELFORMAT_RGB888;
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

void closePresent() {
    if (sdl.target) SDL_DestroyTexture(sdl.target);
    sdl.target = nullptr;
    sdl.surface = nullptr;
    sdl.staging.clear();
    sdl.staging.shrink_to_fit();
    sdl.offered = nullptr;
    sdl.source = nullptr;
    if (sdl.texture) SDL_DestroyTexture(sdl.texture);
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    sdl.texture = nullptr;
    sdl.renderer = nullptr;
}

} // namespace platform::desktop

namespace platform {

using desktop::sdl;

void windowOfferFrame(const uint32_t* frame) { sdl.offered = frame; }

bool windowLockSurface(uint8_t*& pixels, int& pitch, bool& whole) {
    const uint32_t* offered = sdl.offered;
    sdl.offered = nullptr;
    sdl.source = nullptr;
    // A streaming texture's pixels are write-only: what a lock hands out need not be the last frame.
    whole = sdl.renderer != nullptr;
    // Nothing to draw into a window nobody sees; the next pump paces the frame instead.
    if (!sdl.window || (SDL_GetWindowFlags(sdl.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)))
        return false;
    if (sdl.renderer) {
        if (sdl.geometryStale) desktop::placeRendererPicture();
        void* p = nullptr;
        if (!sdl.texture || SDL_LockTexture(sdl.texture, nullptr, &p, &pitch) != 0) return false;
        pixels = static_cast<uint8_t*>(p);
        return true;
    }
    if (sdl.geometryStale && !desktop::placeSurfacePicture()) return false;
    whole = sdl.surfaceFresh;
    if (sdl.direct) {
        if (SDL_MUSTLOCK(sdl.surface) && SDL_LockSurface(sdl.surface) != 0) return false;
        pitch = sdl.surface->pitch;
        pixels = static_cast<uint8_t*>(sdl.surface->pixels) + static_cast<ptrdiff_t>(sdl.picture.y) * pitch +
                 sdl.picture.x * sdl.surface->format->BytesPerPixel;
        return true;
    }
    if (offered && sdl.frameLayout) {
        // The scaler reads the frame's rows as they are: nothing to convert, no copy to keep.
        sdl.source = reinterpret_cast<const uint8_t*>(offered);
        pixels = nullptr;
        pitch = sdl.stagingPitch;
        return true;
    }
    if (sdl.staging.empty()) {
        // Made on the first frame that needs it; until then it held nothing worth keeping.
        sdl.staging.assign(static_cast<size_t>(sdl.stagingPitch) * sdl.height, 0);
        whole = true;
    }
    sdl.source = sdl.staging.data();
    pixels = sdl.staging.data();
    pitch = sdl.stagingPitch;
    return true;
}

void windowUnlockAndShow(const RowBand* bands, int count) {
    sdl.pumpUnshown = false;
    if (sdl.renderer) {
        SDL_UnlockTexture(sdl.texture);
        desktop::renderPicture();
        if (!sdl.vsync) desktop::paceFrame();
        return;
    }
    if (!sdl.surface) return;
    if (sdl.direct) {
        if (SDL_MUSTLOCK(sdl.surface)) SDL_UnlockSurface(sdl.surface);
        if (sdl.surfaceFresh) {
            SDL_UpdateWindowSurface(sdl.window);
            sdl.surfaceFresh = false;
        } else if (count > 0) {
            sdl.bandRects.clear();
            for (int i = 0; i < count; ++i)
                sdl.bandRects.push_back({sdl.picture.x, sdl.picture.y + bands[i].first, sdl.picture.w,
                                         bands[i].last - bands[i].first});
            SDL_UpdateWindowSurfaceRects(sdl.window, sdl.bandRects.data(), count);
        }
    } else if (count > 0 || sdl.surfaceFresh) {
        if (SDL_MUSTLOCK(sdl.surface) && SDL_LockSurface(sdl.surface) != 0) return;
        // Only the changed rows are compared and scaled: the scaled work follows what changed.
        sdl.sourceBands.clear();
        for (int i = 0; i < count; ++i)
            sdl.sourceBands.emplace_back(bands[i].first, bands[i].last);
        uint8_t* out = static_cast<uint8_t*>(sdl.surface->pixels);
        const auto& scaled =
            sdl.surfaceFresh ? sdl.scaler.scale(sdl.source, sdl.stagingPitch, out, sdl.surface->pitch, true)
                             : sdl.scaler.scaleRows(sdl.source, sdl.stagingPitch, out, sdl.surface->pitch,
                                                    sdl.sourceBands.data(), count);
        if (SDL_MUSTLOCK(sdl.surface)) SDL_UnlockSurface(sdl.surface);
        sdl.bandRects.clear();
        for (const auto& band : scaled)
            sdl.bandRects.push_back({sdl.picture.x, band.first, sdl.picture.w, band.second - band.first});
        if (sdl.surfaceFresh) {
            SDL_UpdateWindowSurface(sdl.window);
            sdl.surfaceFresh = false;
        } else if (!sdl.bandRects.empty()) {
            SDL_UpdateWindowSurfaceRects(sdl.window, sdl.bandRects.data(),
                                         static_cast<int>(sdl.bandRects.size()));
        }
    }
    desktop::paceFrame();
}

} // namespace platform
