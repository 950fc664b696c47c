// The browser platform: a canvas for the picture, DOM input, Web Audio, and yields to the browser.
//
// The program's loops run unchanged: present and sleep suspend the program (Asyncify) so the page
// can paint, take input and feed the audio. Input events are queued by the page script
// (web_page.js) and taken here when the display pumps, as the window system's queue would be.
// Frames are paced by a 60 Hz clock of the page's, whatever the display's refresh; only the rows the
// program reports as changed are handed to the canvas, and a frame with none shows nothing.
//
// The test flavour (QUILL_WEB_TEST, its own build) adds a virtual clock for pages opened with
// "?test" (as on the headless platform: 1000 s at the start, 15 ms per shown frame plus the sleeps)
// and holds the program at the frames a test asks for.
#include "platform/common.h"
#include "platform/platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

struct AudioStream {
    int rate = 0;
    int channels = 0;
    AudioFill fill = nullptr;
    void* user = nullptr;
    bool started = false;
    int64_t lastHeard = 0;
    std::vector<int16_t> buffer;
};

} // namespace platform

namespace {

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
    int frame = 0; // frames shown
    int width = 0;
    int height = 0;
    const uint32_t* offered = nullptr;      // the frame offered for the next present, if any
    std::vector<uint32_t> surface;          // 0x00RRGGBB, what the program writes when it offers none
    std::vector<uint8_t> rgba;              // the canvas's bytes of the last shown frame
    std::vector<platform::RowBand> changed; // this frame's rows that differ from the canvas's
    bool shownOnce = false;
    bool pumpFinished = false; // a pump ran and no frame was shown after it yet
    bool paced = false;        // a shown frame waited for its time, and no sleep came after it yet
    int keyState[static_cast<int>(platform::Key::Count)] = {};
    uint32_t randomState = 1;
#ifdef QUILL_WEB_TEST
    bool testMode = false;
    double clock = 1000.0; // virtual clock (test mode)
    int deliveredFor = -1; // the frame whose first pump ran
    int streamsOpened = 0;
#endif
};

WebState web;

// ---- the page side ------------------------------------------------------------------------------

// Next queued input event into out[0..2] (kind, a, b); false when the queue is empty.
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

// The page reads the bands as pairs of 32-bit integers.
static_assert(sizeof(platform::RowBand) == 8 && offsetof(platform::RowBand, last) == 4, "RowBand layout");
EM_JS(void, webShowRows, (const uint8_t* rgba, const platform::RowBand* bands, int count),
      { Module.quill.showRows(rgba, bands, count); });

EM_JS(void, webCloseCanvas, (), { Module.quill.closeCanvas(); });
EM_JS(void, webHideCursor, (), { Module.quill.hideCursor(); });

// Resolves when the next 60 Hz frame is due.
EM_ASYNC_JS(void, webPace, (), { await Module.quill.pace(); });

EM_JS(int, webAudioOpen, (platform::AudioStream * id, int rate, int channels),
      { return Module.quill.audioOpen(id, rate, channels); });
EM_JS(void, webAudioStart, (platform::AudioStream * id), { Module.quill.audioStart(id); });
EM_JS(void, webAudioClose, (platform::AudioStream * id), { Module.quill.audioClose(id); });
EM_JS(double, webAudioHeard, (platform::AudioStream * id), { return Module.quill.audioHeard(id); });
EM_JS(void, webAudioError, (char* out, int size),
      { stringToUTF8(Module.quill.audioError || "", out, size); });

EM_ASYNC_JS(void, webMessageBox, (const char* caption, const char* text),
            { await Module.quill.messageBox(UTF8ToString(caption), UTF8ToString(text)); });

#ifdef QUILL_WEB_TEST
constexpr double FrameTime = 0.015;
EM_JS(int, webTestMode, (), { return Module.quill.test ? 1 : 0; });
// Whether the test wants the program held before this frame's input is taken, and the wait until
// it lets the program go on.
EM_JS(int, webTestHolds, (int frame, int streams), { return Module.quill.holds(frame, streams) ? 1 : 0; });
EM_ASYNC_JS(void, webTestHold, (int frame), { await Module.quill.hold(frame); });
#endif

void applyKey(int kind, int key) {
    if (key < 0 || key >= static_cast<int>(platform::Key::Count)) return;
    int& k = web.keyState[key];
    if (kind == InKeyDown) {
        if (!(k & 0x8000)) k |= 0x8001;
    } else {
        k &= ~0x8000;
    }
}

// Converts the rows of the bands into the canvas's bytes and collects the rows that differ from
// what the canvas shows into web.changed. Rows are reported changed that often are not (the
// pointer, redrawn in place each frame; an analyzer bar standing still): the browser's compositor
// redraws the span from the first to the last row it is handed, so each one left out counts.
void convertRows(const platform::RowBand* bands, int count) {
    const size_t w = static_cast<size_t>(web.width);
    web.changed.clear();
    for (int i = 0; i < count; ++i)
        for (int y = std::max(0, bands[i].first); y < std::min(web.height, bands[i].last); ++y) {
            const uint32_t* src = (web.offered ? web.offered : web.surface.data()) + y * w;
            uint8_t* out = web.rgba.data() + y * w * 4;
            uint32_t differs = web.shownOnce ? 0 : 1;
            for (size_t x = 0; x < w; ++x) {
                const uint32_t p = src[x];
                const uint32_t q =
                    uint32_t{out[x * 4]} << 16 | uint32_t{out[x * 4 + 1]} << 8 | out[x * 4 + 2];
                differs |= p ^ q;
                out[x * 4] = static_cast<uint8_t>(p >> 16);
                out[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
                out[x * 4 + 2] = static_cast<uint8_t>(p);
                out[x * 4 + 3] = 0xFF;
            }
            if (!differs) continue;
            if (!web.changed.empty() && web.changed.back().last == y)
                ++web.changed.back().last;
            else
                web.changed.push_back({y, y + 1});
        }
}

} // namespace

// ---- called by the page ---------------------------------------------------------------------------

extern "C" {

// The audio side asks a stream for frames of interleaved 16-bit samples; returns their address.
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
    return stream->buffer.data();
}

EMSCRIPTEN_KEEPALIVE int quillFramesShown() { return web.frame; }

#ifdef QUILL_WEB_TEST
// The state of a key as the program would read it, without taking its press (tests).
EMSCRIPTEN_KEEPALIVE int quillKeyState(int key) {
    if (key < 0 || key >= static_cast<int>(platform::Key::Count)) return 0;
    return web.keyState[key];
}
#endif

} // extern "C"

namespace platform {

double clockSeconds() {
#ifdef QUILL_WEB_TEST
    if (web.testMode) return web.clock;
#endif
    return emscripten_get_now() / 1000.0 + 1.0;
}

void sleepMs(int ms) {
#ifdef QUILL_WEB_TEST
    if (web.testMode) {
        web.clock += ms / 1000.0;
        return;
    }
#endif
    // The loops' short pause after a present: the present has just yielded to the page until the
    // frame's time, so yielding again would only cost the page another timer task each frame.
    const bool paced = web.paced;
    web.paced = false;
    if (paced && ms <= 1) return;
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
    // The magazine may be started again on the same page: everything from scratch.
    web = WebState{};
#ifdef QUILL_WEB_TEST
    web.testMode = webTestMode() != 0;
#endif
    web.width = width;
    web.height = height;
    web.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    web.changed.reserve(static_cast<size_t>(height));
    webOpenCanvas(title, width, height);
    format = f;
    return true;
}

bool windowNextEvent(WindowEvent& event) {
    if (web.pumpFinished) {
        // The previous pump was not followed by a shown frame (the page was inactive): that present
        // still takes a frame's time.
        web.pumpFinished = false;
        ++web.frame;
#ifdef QUILL_WEB_TEST
        if (web.testMode)
            web.clock += FrameTime;
        else
#endif
            webPace();
    }
#ifdef QUILL_WEB_TEST
    if (web.deliveredFor != web.frame) {
        web.deliveredFor = web.frame;
        if (web.testMode && webTestHolds(web.frame, web.streamsOpened)) webTestHold(web.frame);
    }
#endif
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

// The frame has the surface's layout: its rows are converted for the canvas straight from it, and
// a surface of its own is made only for a caller that offers none.
void windowOfferFrame(const uint32_t* frame) { web.offered = frame; }

bool windowLockSurface(uint8_t*& pixels, int& pitch, bool& whole) {
    if (web.rgba.empty()) return false;
    if (!web.offered && web.surface.empty()) web.surface.assign(web.rgba.size() / 4, 0);
    pixels = web.offered ? nullptr : reinterpret_cast<uint8_t*>(web.surface.data());
    pitch = web.width * 4;
    whole = !web.shownOnce; // the canvas keeps every frame's rows from then on
    return true;
}

void windowUnlockAndShow(const RowBand* bands, int count) {
    if (count > 0) {
        convertRows(bands, count);
        if (!web.changed.empty())
            webShowRows(web.rgba.data(), web.changed.data(), static_cast<int>(web.changed.size()));
    }
    web.shownOnce = true;
    ++web.frame;
    web.pumpFinished = false;
#ifdef QUILL_WEB_TEST
    if (web.testMode) {
        web.clock += FrameTime;
        return;
    }
#endif
    webPace();
    web.paced = true;
}

void windowClose() {
    webCloseCanvas();
    web.rgba.clear();
    web.surface.clear();
    web.offered = nullptr;
}

void hideSystemCursor() { webHideCursor(); }

// The module's data lives in its linear memory, which never gives pages back.
void forgetCompiledInBytes(const void*, size_t) {}

// A page has no signals; closing the tab simply ends it.
void initShutdownSignals() {}
bool quitSignalled() { return false; }

AudioStream* audioOpen(int rate, int channels, int /*bufferFrames*/, AudioFill fill, void* user,
                       std::string& error) {
    auto* st = new AudioStream;
    st->rate = rate;
    st->channels = channels;
    st->fill = fill;
    st->user = user;
    if (webAudioOpen(st, rate, channels) <= 0) {
        char text[256];
        webAudioError(text, sizeof text);
        error = text[0] ? text : "the browser offers no audio output";
        delete st;
        return nullptr;
    }
#ifdef QUILL_WEB_TEST
    ++web.streamsOpened;
#endif
    return st;
}

void audioStart(AudioStream* stream) {
    if (!stream) return;
    stream->started = true;
    webAudioStart(stream);
}

// The page asks for samples on this same thread, between the program's yields: once the stream is
// closed here, no fill runs or can start.
void audioClose(AudioStream* stream) {
    if (!stream) return;
    webAudioClose(stream);
    delete stream;
}

int64_t audioFramesHeard(AudioStream* stream) {
    if (!stream) return 0;
    const auto heard = static_cast<int64_t>(webAudioHeard(stream));
    stream->lastHeard = std::max(stream->lastHeard, heard);
    return stream->lastHeard;
}

void messageBox(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    webMessageBox(caption, text);
}

} // namespace platform
