// A known picture through the real platform's present path: columns that alternate black and
// white in the top half, rows that alternate in the bottom half. Runs until SIGTERM.
#include "platform/platform.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool fourBytes(const platform::SurfaceFormat& f) { return f.bits == 32; }

} // namespace

int main() {
    constexpr int W = 800, H = 600;
    platform::SurfaceFormat format;
    std::string error;
    platform::initShutdownSignals();
    if (!platform::windowOpen("QUILLMERE present probe", W, H, fourBytes, format, error)) {
        std::fprintf(stderr, "present probe: %s\n", error.c_str());
        return 255;
    }
    const uint32_t white = format.redMask | format.greenMask | format.blueMask;
    while (!platform::quitSignalled()) {
        platform::WindowEvent e;
        while (platform::windowNextEvent(e)) {
        }
        uint8_t* pixels = nullptr;
        int pitch = 0;
        bool whole = false;
        if (!platform::windowLockSurface(pixels, pitch, whole)) continue;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool on = y < H / 2 ? (x & 1) : (y & 1);
                const uint32_t v = on ? white : 0;
                std::memcpy(pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch) +
                                4 * static_cast<size_t>(x),
                            &v, 4);
            }
        const platform::RowBand all{0, H};
        platform::windowUnlockAndShow(&all, 1);
    }
    platform::windowClose();
    return 0;
}
