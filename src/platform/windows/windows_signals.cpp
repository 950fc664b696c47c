// The shutdown request on Windows: console control events (Ctrl+C, Ctrl+Break, the console closed,
// logoff, shutdown) ask for the program's clean shutdown.
#include "platform/platform.h"
#include "platform/windows/windows_box.h"

#include <atomic>

namespace {

std::atomic<bool> quitFlag{false};

// Runs on a thread of its own, made by the system for the event.
BOOL WINAPI onControl(DWORD event) {
    quitFlag = true;
    platform::desktop::endMessageBox();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The system ends the process as soon as this returns: wait for the clean shutdown to end
        // it first (within the few seconds the system allows).
        Sleep(4500);
    }
    return TRUE;
}

} // namespace

namespace platform {

void initShutdownSignals() { SetConsoleCtrlHandler(onControl, TRUE); }

bool quitSignalled() { return quitFlag.load(); }

} // namespace platform
