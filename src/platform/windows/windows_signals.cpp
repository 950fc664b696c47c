// The shutdown request on Windows: console control events (Ctrl+C, Ctrl+Break, the console closed,
// logoff, shutdown) ask for the program's clean shutdown. A console the system opened only for
// this program is let go at start.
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

bool underWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Double-clicked, the program is the only process on a console that the system opened for it,
// whose window would stand behind the picture: leave it, and the window goes. Started from a
// shell, the shell shares the console, which stays for Ctrl+C and stderr. Under Wine a program
// started from a Linux terminal is alone on its console too, but that console has no window of
// its own and is the terminal: it stays.
void leaveOwnConsole() {
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1) return;
    const HWND console = GetConsoleWindow();
    if (underWine() && (console == nullptr || IsWindowVisible(console) == FALSE)) return;
    FreeConsole();
}

} // namespace

namespace platform {

void initShutdownSignals() {
    leaveOwnConsole();
    SetConsoleCtrlHandler(onControl, TRUE);
}

bool quitSignalled() { return quitFlag.load(); }

} // namespace platform
