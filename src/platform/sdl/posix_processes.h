// Child processes of the program on POSIX (the message box's helper, on X11).
#pragma once

namespace platform::desktop {

// Ends every child process of this one (SIGKILL), found by scanning /proc.
void endChildProcesses();

} // namespace platform::desktop
