// The seam between the program and the machine: clock, sleep, random, keys, window, compiled-in
// bytes, audio, message box.
//
// Two implementations are chosen at link time: platform/sdl (the real program) and
// platform/headless (tests: scripted input, a virtual clock, captured frames, pulled audio).
// Only the main thread calls these, except the audio fill callbacks, which run on the
// audio device's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// ---- clock, sleep, random -------------------------------------------------------------

// Seconds from a high-resolution counter; only differences are meaningful.
double clockSeconds();
// Pause the calling thread for ms milliseconds.
void sleepMs(int ms);
// Reseed the program's random generator (start-up seeds it from the clock).
void seedRandom(double seed);
// Uniform value in [0, 1) in steps of 1/32768.
double randomUnit();

// ---- keyboard ---------------------------------------------------------------------------

// The keys the program polls.
// clang-format off
enum class Key : int {
    Escape,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Up, Down, PageUp, PageDown, Home, End,
    Count
};
// clang-format on

// Asynchronous key state with the Win32 meaning: bit 15 set while the key is down, bit 0 set when
// the key was pressed since the previous query of that key. The query clears bit 0.
// The state is fed by the key events that windowNextEvent takes from the window system.
int asyncKeyState(Key key);

// The two readings every caller makes, the same on every platform. Both are queries, so both
// consume the key's press bit.
// A fresh press: down now and pressed since the previous query (state exactly 0x8001).
inline bool keyEdge(Key key) { return asyncKeyState(key) == 0x8001; }
// Down now, or pressed and let go since the previous query (any bit set).
inline bool keyHeld(Key key) { return asyncKeyState(key) != 0; }

// ---- window -------------------------------------------------------------------------------

// The pixel layout of the writable surface: bits per pixel (bytes per pixel x 8) and channel masks.
struct SurfaceFormat {
    uint32_t bits = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
};

// Asks the window to use a surface of this format instead of the one proposed by windowOpen.
// Returns false when the window cannot take it.
using FormatAcceptor = bool (*)(const SurfaceFormat& format);

// Opens the full-screen output of width x height logical pixels. On success fills format with the
// surface layout; the acceptor is asked whether the program can write a candidate layout, so the
// window picks the first layout that both sides take. On failure returns false and says why.
bool windowOpen(const char* title, int width, int height, FormatAcceptor acceptor, SurfaceFormat& format,
                std::string& error);

enum class EventType { MouseMove, LeftDown, LeftUp, Wheel, Activate };

// One window message. MouseMove: x, y in logical pixels. Wheel: value is the signed step
// (positive = away from the user). Activate: value 1 when the program became active, 0 when not.
struct WindowEvent {
    EventType type = EventType::MouseMove;
    int x = 0;
    int y = 0;
    int value = 0;
};

// Takes the next pending window event without blocking; key events are consumed here and feed
// asyncKeyState, close requests are swallowed. Returns false when none is left. The first call of a
// pump that follows a frame not shown (inactive, hidden) first lets that frame's time pass, as a
// shown frame would have taken it.
bool windowNextEvent(WindowEvent& event);

// Rows [first, last) of the picture.
struct RowBand {
    int first = 0;
    int last = 0;
};

// The frame the next windowLockSurface is for: 0x00RRGGBB words, the window's width by its
// height, row-major, left as it is until windowUnlockAndShow returns. A window that scales into a
// surface of that very layout reads the frame's rows itself and keeps no converted copy of it:
// windowLockSurface then hands out no pixels (nullptr) and the caller writes nothing, but says
// which rows changed as before. Asked again before every lock; other windows ignore it.
void windowOfferFrame(const uint32_t* frame);
// Locks the surface for writing: pixels of the first row and the byte distance between rows. The
// surface keeps what was written into it before, so only changed rows need writing; whole is set
// when it does not (just made, placed anew, resized): then every row must be written this time.
// pixels is nullptr when the window reads the offered frame itself.
bool windowLockSurface(uint8_t*& pixels, int& pitch, bool& whole);
// Unlocks the surface and shows it, paced by the display refresh where the platform offers it.
// bands are the rows written since the last shown frame, in order and apart; only they are sent on.
// With none, nothing changed and nothing is sent, but the frame still takes its time.
void windowUnlockAndShow(const RowBand* bands, int count);
void windowClose();
void hideSystemCursor();

// ---- compiled-in bytes ------------------------------------------------------------------

// Bytes of the program's own read-only data that it has read and will not need for a while (a
// module once the player holds its own copy, the skin pictures once the backgrounds are made):
// their pages may leave the process's memory now instead of when memory runs short, and come back
// from the program's file when read again, unchanged. Only whole pages that hold nothing but the
// file's read-only bytes are let go; a platform without such pages does nothing.
void forgetCompiledInBytes(const void* bytes, size_t size);

// ---- shutdown request -------------------------------------------------------------------

// Start-up calls this first: from then on SIGINT and SIGTERM request the clean shutdown instead of
// ending the process (a platform without signals does nothing).
void initShutdownSignals();
// True once SIGINT or SIGTERM arrived; every loop of the program ends through the clean shutdown.
bool quitSignalled();

// ---- audio ----------------------------------------------------------------------------------

// Fills frames sample frames (interleaved when stereo) of signed 16-bit PCM.
// Runs on the audio device's thread.
using AudioFill = void (*)(void* user, int16_t* samples, int frames);

struct AudioStream;

// Opens an output stream, paused. bufferFrames is the device buffer the program asks for.
// Returns nullptr with the device's own error text when no device opens.
AudioStream* audioOpen(int rate, int channels, int bufferFrames, AudioFill fill, void* user,
                       std::string& error);
// Starts (unpauses) output.
void audioStart(AudioStream* stream);
// Closes the stream; returns only when no fill callback runs and none can start.
void audioClose(AudioStream* stream);
// Sample frames the listener has heard since the stream was opened (an estimate from the device
// buffer and the time since the last fill on real hardware; exact on the headless platform).
int64_t audioFramesHeard(AudioStream* stream);

// ---- message box ------------------------------------------------------------------------

// A modal error box; also printed to stderr.
void messageBox(const char* caption, const char* text);

} // namespace platform
