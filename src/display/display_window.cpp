// The full-screen output over the platform window: open, present with the row converter, close.
#include "display/display_window.h"

#include "platform/platform.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

DisplayState displayState;

namespace {

bool programCanWrite(const platform::SurfaceFormat& f) {
    return selectConverter(f.bits, f.redMask, f.greenMask, f.blueMask) != nullptr;
}

// The window procedure of the display: one platform message at a time. pressedInPump says whether
// the button went down during the pump that delivers e.
void handle(const platform::WindowEvent& e, bool& pressedInPump) {
    switch (e.type) {
    case platform::EventType::MouseMove:
        displayState.mouseX = e.x & 0xFFFF;
        displayState.mouseY = e.y & 0xFFFF;
        break;
    case platform::EventType::LeftDown:
        displayState.leftDown = 1;
        displayState.releaseAtNextPump = 0;
        pressedInPump = true;
        break;
    case platform::EventType::LeftUp:
        // The program reads the button once per frame: a press that came and went within this
        // pump would never be seen, so its release waits for the next pump.
        if (pressedInPump)
            displayState.releaseAtNextPump = 1;
        else
            displayState.leftDown = 0;
        break;
    case platform::EventType::Wheel: displayState.wheel += e.value < 0 ? -1 : 1; break;
    case platform::EventType::Activate:
        displayState.active = e.value;
        // A release while another window has the focus never reaches us: no button stays held.
        if (!e.value) {
            displayState.leftDown = 0;
            displayState.releaseAtNextPump = 0;
            pressedInPump = false;
        }
        break;
    }
}

void pump() {
    if (displayState.releaseAtNextPump) {
        displayState.leftDown = 0;
        displayState.releaseAtNextPump = 0;
    }
    bool pressedInPump = false;
    platform::WindowEvent e;
    while (platform::windowNextEvent(e))
        handle(e, pressedInPump);
}

RowSet everyRow;
std::vector<uint32_t> lastShown; // the frame last shown, while changes are checked
std::vector<platform::RowBand> bands;

} // namespace

int displayOpen(const char* title, int width, int height) {
    const bool check = displayState.checkChanges;
    displayState = DisplayState{};
    displayState.width = width;
    displayState.height = height;
    displayState.unsent.addAll();
    displayState.checkChanges = check;
    lastShown.clear();
    everyRow.addAll();
    platform::SurfaceFormat format;
    std::string error;
    if (!platform::windowOpen(title, width, height, programCanWrite, format, error)) {
        std::fprintf(stderr, "quillmere: %s\n", error.c_str());
        return 0;
    }
    displayState.converter = selectConverter(format.bits, format.redMask, format.greenMask, format.blueMask);
    if (!displayState.converter) {
        std::fprintf(stderr, "quillmere: the display's pixel layout is not supported\n");
        return 0;
    }
    return 1;
}

namespace {

// Rows that changed although the drawing did not report them: counted, and named once on stderr.
void checkUnreported(const uint32_t* frame, const RowSet& sent) {
    const size_t w = static_cast<size_t>(displayState.width);
    const size_t pixels = w * static_cast<size_t>(displayState.height);
    const bool first = lastShown.size() != pixels;
    if (first) lastShown.assign(pixels, 0);
    for (int r = 0; r < displayState.height; ++r) {
        const uint32_t* now = frame + r * w;
        uint32_t* before = lastShown.data() + r * w;
        if (!first && !sent.has(r) && std::memcmp(now, before, w * sizeof(uint32_t)) != 0) {
            if (displayState.missedRows++ == 0) {
                displayState.firstMissedRow = r;
                std::fprintf(stderr, "quillmere: row %d changed but was not reported\n", r);
            }
        }
        std::memcpy(before, now, w * sizeof(uint32_t));
    }
}

int present(const uint32_t* frame, uint32_t* finished, RowFinisher finish, const RowSet& changed) {
    pump();
    RowSet& unsent = displayState.unsent;
    for (int r = 0; r < displayState.height; ++r)
        unsent.rows[r] |= changed.rows[r];
    uint8_t* surface = nullptr;
    int pitch = 0;
    bool whole = false;
    platform::windowOfferFrame(frame);
    if (!displayState.active || !platform::windowLockSurface(surface, pitch, whole)) {
        if (finish)
            for (int r = 0; r < displayState.height; ++r)
                finish(finished + r * displayState.width, r);
        return displayState.active ? 0 : 1;
    }
    if (whole) unsent.addAll();
    bands.clear();
    for (int r = 0; r < displayState.height; ++r) {
        if (finish) finish(finished + r * displayState.width, r);
        if (!unsent.has(r)) continue;
        // No surface: the window reads the frame's rows itself.
        if (surface)
            displayState.converter(frame + r * displayState.width,
                                   surface + static_cast<ptrdiff_t>(r) * pitch, displayState.width);
        if (!bands.empty() && bands.back().last == r)
            bands.back().last = r + 1;
        else
            bands.push_back({r, r + 1});
    }
    if (displayState.checkChanges) checkUnreported(frame, unsent);
    platform::windowUnlockAndShow(bands.data(), static_cast<int>(bands.size()));
    unsent.clear();
    return 1;
}

} // namespace

int displayPresent(const uint32_t* frame) { return present(frame, nullptr, nullptr, everyRow); }

int displayPresentChanged(const uint32_t* frame, const RowSet& changed) {
    return present(frame, nullptr, nullptr, changed);
}

int displayPresentFinishing(uint32_t* frame, RowFinisher finish) {
    return present(frame, frame, finish, everyRow);
}

void displayClose() { platform::windowClose(); }

int mouseX() { return displayState.mouseX; }
int mouseY() { return displayState.mouseY; }
int mouseLeft() { return displayState.leftDown; }
int mouseWheel() { return displayState.wheel; }
