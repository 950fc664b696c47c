// What the Windows flavour's signal and message box files share.
#pragma once

#include <windows.h>

namespace platform::desktop {

// The program's full-screen window, the owner of the error box (null while none is open).
extern HWND programWindow;

// Closes an error box that the main thread is showing (called from a console control handler).
void endMessageBox();

} // namespace platform::desktop
