// The shutdown request on POSIX: SIGINT, SIGTERM and SIGHUP ask for the program's clean shutdown.
#include "platform/platform.h"

#include <SDL.h>

#include <atomic>
#include <csignal>

#include <signal.h>

namespace {

std::atomic<bool> quitFlag{false};

void onSignal(int) { quitFlag = true; }

} // namespace

namespace platform {

void initShutdownSignals() {
    // Our own handlers: SIGINT/SIGTERM request the program's clean shutdown, while a window close
    // request stays ignored. The hint must be set before SDL starts, or SDL installs its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // The terminal closed: the same clean end. A program started with SIGHUP ignored (nohup) was
    // asked to outlive its terminal, and keeps it ignored.
    struct sigaction hangUp {};
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        std::signal(SIGHUP, onSignal);
}

bool quitSignalled() { return quitFlag.load(); }

} // namespace platform
