// The key state the program polls, fed by SDL's key events and the system's own key map.
#include "platform/common.h"
#include "platform/sdl/desktop.h"

namespace {

using platform::Key;
constexpr int KeyCount = static_cast<int>(Key::Count);

struct KeysState {
    int keyState[KeyCount] = {};
    // Down before the program could see the press (already down at open or focus, or first seen as
    // a repeat): shown as held, but no edge until it is released.
    bool heldFromBefore[KeyCount] = {};
    bool anyHeldFromBefore = false;
};

KeysState keys;

int keyIndex(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE: return static_cast<int>(Key::Escape);
    case SDLK_F1: return static_cast<int>(Key::F1);
    case SDLK_F2: return static_cast<int>(Key::F2);
    case SDLK_F3: return static_cast<int>(Key::F3);
    case SDLK_F4: return static_cast<int>(Key::F4);
    case SDLK_F5: return static_cast<int>(Key::F5);
    case SDLK_F6: return static_cast<int>(Key::F6);
    case SDLK_F7: return static_cast<int>(Key::F7);
    case SDLK_F8: return static_cast<int>(Key::F8);
    case SDLK_F9: return static_cast<int>(Key::F9);
    case SDLK_F10: return static_cast<int>(Key::F10);
    case SDLK_F11: return static_cast<int>(Key::F11);
    case SDLK_F12: return static_cast<int>(Key::F12);
    case SDLK_UP: return static_cast<int>(Key::Up);
    case SDLK_DOWN: return static_cast<int>(Key::Down);
    case SDLK_PAGEUP: return static_cast<int>(Key::PageUp);
    case SDLK_PAGEDOWN: return static_cast<int>(Key::PageDown);
    case SDLK_HOME: return static_cast<int>(Key::Home);
    case SDLK_END: return static_cast<int>(Key::End);
    default: return -1;
    }
}

// Asks the system which keys are down now. A key held since before the window existed (or since
// before the focus came back) has no press event we could see; it must not become a fresh edge
// when the system's key repeat starts, and its release may never reach us as an event.
void reconcileHeldKeys(bool markNew) {
    bool downNow[KeyCount] = {};
    if (!platform::desktop::nativeKeysDown(downNow)) return;
    keys.anyHeldFromBefore = false;
    for (int k = 0; k < KeyCount; ++k) {
        const bool down = downNow[k];
        if (down && markNew && !(keys.keyState[k] & 0x8000)) {
            keys.keyState[k] |= 0x8000;
            keys.heldFromBefore[k] = true;
        }
        if (!down && keys.heldFromBefore[k]) {
            keys.keyState[k] &= ~0x8000;
            keys.heldFromBefore[k] = false;
        }
        keys.anyHeldFromBefore = keys.anyHeldFromBefore || keys.heldFromBefore[k];
    }
}

} // namespace

namespace platform {

int asyncKeyState(Key key) { return takeKeyState(keys.keyState[static_cast<int>(key)]); }

namespace desktop {

void startKeys() {
    for (int k = 0; k < KeyCount; ++k) {
        keys.keyState[k] = 0;
        keys.heldFromBefore[k] = false;
    }
    reconcileHeldKeys(true);
}

void keyPressed(SDL_Keycode key, bool repeat) {
    const int k = keyIndex(key);
    if (k < 0) return;
    // Only a press of a key that is up is an edge: a repeat of a key we never saw go down, or a
    // "fresh" press the system's repeat makes of a key held from before, is not.
    if (keys.keyState[k] & 0x8000) return;
    if (repeat) {
        keys.keyState[k] |= 0x8000;
        keys.heldFromBefore[k] = true;
        keys.anyHeldFromBefore = true;
    } else {
        keys.keyState[k] |= 0x8001;
    }
}

void keyReleased(SDL_Keycode key) {
    const int k = keyIndex(key);
    if (k < 0) return;
    keys.keyState[k] &= ~0x8000;
    keys.heldFromBefore[k] = false;
}

void keysAtFocusGain() {
    // While the focus was away, presses and releases went to another window: the system's key map
    // is the truth for every key now, not only for those held from before.
    bool downNow[KeyCount] = {};
    if (!nativeKeysDown(downNow)) return;
    keys.anyHeldFromBefore = false;
    for (int k = 0; k < KeyCount; ++k) {
        if (!downNow[k]) {
            keys.keyState[k] &= ~0x8000;
            keys.heldFromBefore[k] = false;
        } else if (!(keys.keyState[k] & 0x8000)) {
            keys.keyState[k] |= 0x8000;
            keys.heldFromBefore[k] = true;
        }
        keys.anyHeldFromBefore = keys.anyHeldFromBefore || keys.heldFromBefore[k];
    }
}

void keysAtFocusLoss() {
    for (int& key : keys.keyState)
        key &= ~0x8000;
    for (bool& held : keys.heldFromBefore)
        held = false;
    keys.anyHeldFromBefore = false;
}

void keysAfterPump() {
    if (keys.anyHeldFromBefore) reconcileHeldKeys(false);
}

} // namespace desktop
} // namespace platform
