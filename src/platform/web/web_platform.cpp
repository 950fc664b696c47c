// The browser platform: a canvas for the picture, DOM input, Web Audio, and yields to the browser.
//
// The program's loops run unchanged: present and sleep suspend the program (Asyncify) so the page
// can paint, take input and feed the audio graph. Input events are queued by the page script
// (web_page.js) and taken here when the display pumps, as the window system's queue would be.
// On a page opened with "?test" the clock is virtual (as on the headless platform: 1000 s at the
// start, 15 ms per shown frame plus the sleeps) and the program pauses at the frames a test asks
// for, so scripted input lands on the same frames as in the headless runs.
#include "platform/common.h"
#include "platform/platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

struct AudioStream {
    int id = 0;
    int rate = 0;
    int channels = 0;
    AudioFill fill = nullptr;
    void* user = nullptr;
    bool started = false;
    int64_t framesDelivered = 0;
    double deliveredAt = 0.0; // clock at the last fill
    int64_t lastHeard = 0;
    int deviceFrames = 0;
    std::vector<int16_t> buffer;
};

} // namespace platform

namespace {

constexpr double StartClock = 1000.0;
constexpr double FrameTime = 0.015;

// Kinds of the page's input queue; the numbers are shared with web_page.js.
enum InputKind {
    InKeyDown = 0,
    InKeyUp = 1,
    InMove = 2,
    InLeftDown = 3,
    InLeftUp = 4,
    InWheel = 5,
    InActivate = 6
};

struct WebState {
    bool testMode = false;
    double clock = StartClock; // virtual clock (test mode)
    int frame = 0;             // frames shown
    int deliveredFor = -1;     // the frame whose first pump ran
    bool pumpFinished = false;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> surface; // 0x00RRGGBB, what the program writes
    std::vector<uint8_t> rgba;     // what the canvas takes
    int keyState[static_cast<int>(platform::Key::Count)] = {};
    uint32_t randomState = 1;
    int streamsOpened = 0;
};

WebState web;

// ---- the page side ------------------------------------------------------------------------------

EM_JS(int, webTestMode, (), { return Module.quill.test ? 1 : 0; });

// Next queued input event into out[0..3] (kind, a, b); false when the queue is empty.
EM_JS(int, webNextInput, (int* out), {
    const e = Module.quill.events.shift();
    if (!e) return 0;
    HEAP32[out >> 2] = e[0];
    HEAP32[(out >> 2) + 1] = e[1] | 0;
    HEAP32[(out >> 2) + 2] = e[2] | 0;
    return 1;
});

EM_JS(void, webOpenCanvas, (const char* title, int width, int height),
      { Module.quill.openCanvas(UTF8ToString(title), width, height); });

EM_JS(void, webShowFrame, (const uint8_t* rgba, int width, int height),
      { Module.quill.showFrame(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });

EM_JS(void, webCloseCanvas, (), { Module.quill.closeCanvas(); });
EM_JS(void, webHideCursor, (), { Module.quill.hideCursor(); });

// Resolves at the browser's next paint; paces presenting by the display refresh.
EM_ASYNC_JS(void, webWaitForPaint, (),
            { await new Promise(function(resolve) { requestAnimationFrame(resolve); }); });

// Test mode: whether the test wants the program held before this frame's input is taken, and the
// wait until it lets the program go on.
EM_JS(int, webTestHolds, (int frame, int streams), { return Module.quill.holds(frame, streams) ? 1 : 0; });
EM_ASYNC_JS(void, webTestHold, (int frame), { await Module.quill.hold(frame); });

EM_JS(int, webAudioOpen, (int id, int rate, int channels, int bufferFrames),
      { return Module.quill.audioOpen(id, rate, channels, bufferFrames); });
EM_JS(void, webAudioStart, (int id), { Module.quill.audioStart(id); });
EM_JS(void, webAudioClose, (int id), { Module.quill.audioClose(id); });
EM_JS(void, webAudioError, (char* out, int size),
      { stringToUTF8(Module.quill.audioError || "", out, size); });

EM_ASYNC_JS(void, webMessageBox, (const char* caption, const char* text),
            { await Module.quill.messageBox(UTF8ToString(caption), UTF8ToString(text)); });

void applyKey(int kind, int key) {
    if (key < 0 || key >= static_cast<int>(platform::Key::Count)) return;
    int& k = web.keyState[key];
    if (kind == InKeyDown) {
        if (!(k & 0x8000)) k |= 0x8001;
    } else {
        k &= ~0x8000;
    }
}

} // namespace

// ---- called by the page ---------------------------------------------------------------------------

extern "C" {

// The audio graph asks a stream for frames of interleaved 16-bit samples; returns their address.
EMSCRIPTEN_KEEPALIVE const int16_t* quillAudioFill(platform::AudioStream* stream, int frames) {
    if (!stream || frames <= 0) return nullptr;
    size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(stream->channels);
    if (stream->buffer.size() < samples) stream->buffer.resize(samples);
    if (stream->started) {
        stream->fill(stream->user, stream->buffer.data(), frames);
    } else {
        std::fill(stream->buffer.begin(), stream->buffer.begin() + static_cast<ptrdiff_t>(samples),
                  int16_t{0});
    }
    stream->framesDelivered += frames;
    stream->deliveredAt = platform::clockSeconds();
    return stream->buffer.data();
}

EMSCRIPTEN_KEEPALIVE int quillFramesShown() { return web.frame; }

// The state of a key as the program would read it, without taking its press (tests).
EMSCRIPTEN_KEEPALIVE int quillKeyState(int key) {
    if (key < 0 || key >= static_cast<int>(platform::Key::Count)) return 0;
    return web.keyState[key];
}

} // extern "C"

namespace platform {

double clockSeconds() {
    if (web.testMode) return web.clock;
    return emscripten_get_now() / 1000.0 + 1.0;
}

void sleepMs(int ms) {
    if (web.testMode) {
        web.clock += ms / 1000.0;
        return;
    }
    emscripten_sleep(static_cast<unsigned>(ms > 0 ? ms : 0));
}

void seedRandom(double seed) { web.randomState = static_cast<uint32_t>(static_cast<int64_t>(seed * 1000.0)); }

double randomUnit() { return nextRandomUnit(web.randomState); }

int asyncKeyState(Key key) { return takeKeyState(web.keyState[static_cast<int>(key)]); }

bool windowOpen(const char* title, int width, int height, FormatAcceptor acceptor, SurfaceFormat& format,
                std::string& error) {
    // The program writes 0x00RRGGBB; presenting turns it into the canvas's byte order.
    SurfaceFormat f{32, 0xFF0000, 0xFF00, 0xFF};
    if (acceptor && !acceptor(f)) {
        error = "no surface layout the program can write";
        return false;
    }
    web.testMode = webTestMode() != 0;
    web.width = width;
    web.height = height;
    web.surface.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    web.rgba.assign(web.surface.size() * 4, 0);
    webOpenCanvas(title, width, height);
    format = f;
    return true;
}

bool windowNextEvent(WindowEvent& event) {
    if (web.pumpFinished) {
        // The previous pump was not followed by a shown frame (the page was inactive): that present
        // still took a frame's time.
        web.pumpFinished = false;
        web.clock += FrameTime;
        ++web.frame;
    }
    if (web.deliveredFor != web.frame) {
        web.deliveredFor = web.frame;
        if (web.testMode && webTestHolds(web.frame, web.streamsOpened)) webTestHold(web.frame);
    }
    int in[3];
    while (webNextInput(in)) {
        switch (in[0]) {
        case InKeyDown:
        case InKeyUp: applyKey(in[0], in[1]); break;
        case InMove: event = {EventType::MouseMove, in[1], in[2], 0}; return true;
        case InLeftDown: event = {EventType::LeftDown, 0, 0, 0}; return true;
        case InLeftUp: event = {EventType::LeftUp, 0, 0, 0}; return true;
        case InWheel: event = {EventType::Wheel, 0, 0, in[1]}; return true;
        case InActivate:
            // A key let go while the page had no focus never reports its release here.
            if (in[1] == 0)
                for (int& key : web.keyState)
                    key &= ~0x8000;
            event = {EventType::Activate, 0, 0, in[1]};
            return true;
        default: break;
        }
    }
    web.pumpFinished = true;
    return false;
}

bool windowLockSurface(uint8_t*& pixels, int& pitch, bool& whole) {
    if (web.surface.empty()) return false;
    pixels = reinterpret_cast<uint8_t*>(web.surface.data());
    pitch = web.width * 4;
    whole = false;
    return true;
}

// The canvas still takes the whole picture; the bands are there for a narrower upload.
void windowUnlockAndShow(const RowBand*, int) {
    uint8_t* out = web.rgba.data();
    for (uint32_t p : web.surface) {
        out[0] = static_cast<uint8_t>(p >> 16);
        out[1] = static_cast<uint8_t>(p >> 8);
        out[2] = static_cast<uint8_t>(p);
        out[3] = 0xFF;
        out += 4;
    }
    webShowFrame(web.rgba.data(), web.width, web.height);
    web.clock += FrameTime;
    ++web.frame;
    web.pumpFinished = false;
    if (!web.testMode) webWaitForPaint();
}

void windowClose() {
    webCloseCanvas();
    web.surface.clear();
}

void hideSystemCursor() { webHideCursor(); }

// A page has no signals; closing the tab simply ends it.
void initShutdownSignals() {}
bool quitSignalled() { return false; }

AudioStream* audioOpen(int rate, int channels, int bufferFrames, AudioFill fill, void* user,
                       std::string& error) {
    auto* st = new AudioStream;
    st->id = web.streamsOpened;
    st->rate = rate;
    st->channels = channels;
    st->fill = fill;
    st->user = user;
    st->deviceFrames =
        webAudioOpen(static_cast<int>(reinterpret_cast<intptr_t>(st)), rate, channels, bufferFrames);
    if (st->deviceFrames <= 0) {
        char text[256];
        webAudioError(text, sizeof text);
        error = text[0] ? text : "the browser offers no audio output";
        delete st;
        return nullptr;
    }
    ++web.streamsOpened;
    return st;
}

void audioStart(AudioStream* stream) {
    if (!stream) return;
    stream->started = true;
    webAudioStart(static_cast<int>(reinterpret_cast<intptr_t>(stream)));
}

// The audio graph calls back on this same thread, between the program's yields: once the node is
// disconnected here, no fill runs or can start.
void audioClose(AudioStream* stream) {
    if (!stream) return;
    webAudioClose(static_cast<int>(reinterpret_cast<intptr_t>(stream)));
    delete stream;
}

int64_t audioFramesHeard(AudioStream* stream) {
    if (!stream) return 0;
    return framesHeardEstimate(stream->framesDelivered, stream->deviceFrames,
                               clockSeconds() - stream->deliveredAt, stream->rate, stream->lastHeard);
}

void messageBox(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    webMessageBox(caption, text);
}

} // namespace platform
