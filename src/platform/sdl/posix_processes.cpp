// Ending the program's child processes on POSIX, found through /proc.
#include "platform/sdl/posix_processes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

namespace platform::desktop {

// Reads the parent id from each numbered /proc entry's stat line and kills direct children only;
// without /proc it does nothing.
void endChildProcesses() {
    const pid_t self = getpid();
    DIR* proc = opendir("/proc");
    if (!proc) return;
    while (const dirent* entry = readdir(proc)) {
        const long pid = std::strtol(entry->d_name, nullptr, 10);
        // Names that are not numbers, such as "self", parse as 0.
        if (pid <= 0) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE* f = std::fopen(path, "r");
        if (!f) continue;
        char line[512] = {};
        const bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        // The command name may itself hold spaces or parentheses, so fields count from the last
        // one: "812 (a) b) S 640" gives state S, parent 640.
        const char* tail = read ? std::strrchr(line, ')') : nullptr;
        long parent = 0;
        char state = 0;
        if (tail && std::sscanf(tail + 1, " %c %ld", &state, &parent) == 2 && parent == self)
            kill(static_cast<pid_t>(pid), SIGKILL);
    }
    closedir(proc);
}

} // namespace platform::desktop
