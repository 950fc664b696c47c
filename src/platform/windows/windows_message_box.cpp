// The error box as a Windows message box, owned by the program's window.
#include "platform/platform.h"
#include "platform/windows/windows_box.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

// The thread that shows the box: the main thread, which owns the program's window.
std::atomic<DWORD> boxThread{0};

std::wstring wide(const char* text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// A box with only OK takes WM_CLOSE as OK.
BOOL CALLBACK closeIfBox(HWND window, LPARAM) {
    wchar_t name[16] = {};
    if (GetClassNameW(window, name, 16) > 0 && std::wstring(name) == L"#32770")
        PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

} // namespace

namespace platform {

void desktop::endMessageBox() {
    const DWORD thread = boxThread.load();
    if (thread != 0) EnumThreadWindows(thread, closeIfBox, 0);
}

void messageBox(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (quitSignalled()) return; // the program is on its way out: no box to wait for
    boxThread = GetCurrentThreadId();
    // A shutdown request that came between the check above and now finds no box yet: look again.
    if (!quitSignalled()) {
        MessageBoxW(desktop::programWindow, wide(text).c_str(), wide(caption).c_str(),
                    MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    }
    boxThread = 0;
}

} // namespace platform
