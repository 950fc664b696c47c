// The error box through SDL, which shows it on X11 from a child process of ours.
#include "platform/sdl/desktop.h"
#include "platform/sdl/posix_processes.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace platform {

void messageBox(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (quitSignalled()) return; // the program is on its way out: no box to wait for
    // The box runs its own event loop until OK is clicked; it runs on a thread of its own, so a
    // shutdown signal that arrives meanwhile ends the wait (and the box) at once.
    auto done = std::make_shared<std::atomic<bool>>(false);
    const std::string title = caption, message = text;
    SDL_Window* parent = desktop::sdl.window;
    std::thread box([done, title, message, parent] {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), parent);
        // SDL keeps per-thread state (its error text) for every thread that calls it and frees it
        // only for threads it started itself.
        SDL_TLSCleanup();
        done->store(true);
    });
    // The box's window appears a little after the call; it is looked for every 50 ms for 2 s.
    int focusTries = 40;
    for (int tick = 0; !done->load() && !quitSignalled(); ++tick) {
        if (focusTries > 0 && tick % 5 == 4)
            focusTries = desktop::nativeFocusMessageBox() ? 0 : focusTries - 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!done->load()) {
        // SDL waits for the box's child process, retrying through signals. Ending that child ends
        // the wait: the box call then returns at once.
        desktop::endChildProcesses();
        for (int i = 0; i < 100 && !done->load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done->load())
        box.join();
    else
        box.detach(); // still waiting for its window system; the process ends without it
}

} // namespace platform
