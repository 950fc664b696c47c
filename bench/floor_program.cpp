// The floor the program's cost is measured against: a plain SDL program that shows one still
// 800 x 600 picture, centred and unscaled, at 60 Hz through the window surface of a full-screen
// window, as the program's own window path does. It ends on SIGTERM.
#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace {

volatile std::sig_atomic_t quit = 0;
void onSignal(int) { quit = 1; }

} // namespace

int main() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Rect bounds{0, 0, 800, 600};
    SDL_GetDisplayBounds(0, &bounds);
    SDL_Window* window = SDL_CreateWindow("floor", bounds.x, bounds.y, bounds.w, bounds.h,
                                          SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_RGB888);
    if (!window || !picture) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    auto* pixels = static_cast<uint32_t*>(picture->pixels);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            pixels[y * (picture->pitch / 4) + x] =
                static_cast<uint32_t>((x * 255 / 799) << 16 | (y * 255 / 599) << 8 | 0x40);
    const auto step = std::chrono::microseconds(16667);
    auto next = std::chrono::steady_clock::now();
    while (!quit) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface) {
            SDL_Rect at{(surface->w - 800) / 2, (surface->h - 600) / 2, 800, 600};
            SDL_BlitSurface(picture, nullptr, surface, &at);
            SDL_UpdateWindowSurface(window);
        }
        next += step;
        std::this_thread::sleep_until(next);
    }
    SDL_FreeSurface(picture);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
