// The headless platform: scripted input, a virtual clock, captured frames and pulled audio for tests.
#include "platform/common.h"
#include "platform/headless/headless.h"
#include "platform/read_only_pages.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <random>

namespace platform {
// Replaces the machine behind the platform interface with one process-wide state that tests script
// in advance and inspect afterwards. Scripted events wait under a frame number; the first event
// poll of that frame applies them to the key states, the quit flag, the audio streams or the queue
// of pending window events. Showing a frame copies the surface, calls the hook, pulls audio from
// started streams, then advances the virtual clock and the frame number. Time therefore moves only
// through shown frames, sleeps and event pumps not followed by a shown frame. Reset comes before a
// test's script, since it clears everything scheduled so far.
struct AudioStream {
    int id = 0;
    int rate = 0;
    int channels = 0;
    AudioFill fill = nullptr;
    void* user = nullptr;
    bool started = false;
    bool open = false;
    bool lost = false; // the device went away: never filled again
    int64_t framesPulled = 0;
    double autoPullCarry = 0.0;
    std::vector<int16_t> captured;
    std::mutex callbackLock; // held while the fill callback runs
};
} // namespace platform

namespace {

// Starting the clock at a fixed value makes a seed taken from it the same in every run.
constexpr double StartClock = 1000.0;

struct ScriptedEvent {
    enum Kind { KeyDown, KeyUp, Window, Quit, AudioLost } kind = Window;
    platform::Key key = platform::Key::Escape;
    platform::WindowEvent event;
};

// Everything lives in one object so that reset can put the whole platform back between tests in
// the same process.
struct HeadlessState {
    std::multimap<int, ScriptedEvent> script;
    std::vector<platform::WindowEvent> pending;
    std::atomic<double> clock{StartClock};
    double frameTime = 0.015;
    int frame = 0;
    // The frame whose script was last applied. It starts at -1 so that frame 0 still gets its
    // delivery, and it keeps the repeated polls of one pump from delivering twice.
    int deliveredFor = -1;
    // Set when a pump has run dry and cleared when a frame is shown. If it is still set at the
    // next poll, no frame was shown in between.
    bool pumpFinished = false;
    int frameLimit = 0;
    headless::FrameHook hook;
    platform::SurfaceFormat format{32, 0xFF0000, 0xFF00, 0xFF};
    std::vector<uint8_t> surface;
    std::vector<uint32_t> lastFrame;
    int pitch = 0;
    bool windowIsOpen = false;
    bool surfaceFresh = true;             // the next lock asks for every row
    std::vector<platform::RowBand> bands; // the rows the last shown frame sent
    std::string windowFailure;
    int keyState[static_cast<int>(platform::Key::Count)] = {};
    std::atomic<bool> quit{false};
    bool autoPull = true;
    bool captureAudio = true;
    bool keepLastFrame = true;
    std::string audioFailure;
    std::string permanentAudioFailure; // every open fails while set
    std::vector<std::unique_ptr<platform::AudioStream>> streams;
    std::vector<std::unique_ptr<platform::AudioStream>> retiredStreams; // closed by reset, kept alive
    std::vector<std::string> boxes;
    // Guards the list of streams, not their contents. Where both locks are needed, this one is
    // taken first and the stream's callbackLock second; keep that order, or two threads can block
    // each other.
    std::mutex streamsLock;
    uint32_t randomState = 1;
};

HeadlessState& state() {
    static HeadlessState s;
    return s;
}

// The multimap keeps entries of the same frame in the order they were added, so a move scheduled
// before a press also arrives before it. Schedule before the frame's first poll: a frame that has
// had its delivery is not looked up again.
void schedule(int frame, const ScriptedEvent& e) { state().script.emplace(frame, e); }

void scheduleWindow(int frame, platform::EventType type, int x = 0, int y = 0, int value = 0) {
    ScriptedEvent e;
    e.kind = ScriptedEvent::Window;
    e.event = {type, x, y, value};
    schedule(frame, e);
}

// Runs once per frame from windowNextEvent. Key, quit and audio entries change the state at once,
// while window entries are only queued, so all key changes of a frame are visible before its first
// window event is handed out.
void deliverScriptedEvents() {
    auto& s = state();
    auto range = s.script.equal_range(s.frame);
    for (auto it = range.first; it != range.second; ++it) {
        const ScriptedEvent& e = it->second;
        int k = static_cast<int>(e.key);
        switch (e.kind) {
        case ScriptedEvent::KeyDown:
            // The press bit is set only on the change from up to down. A fresh key goes from 0 to
            // 0x8001, a query leaves 0x8000, and a second KeyDown while it is held changes
            // nothing, so it does not count as a new press.
            if (!(s.keyState[k] & 0x8000)) s.keyState[k] |= 0x8001;
            break;
        // Only the down bit goes. A key pressed and released between two queries ends as 0x0001,
        // which keyHeld still reports.
        case ScriptedEvent::KeyUp: s.keyState[k] &= ~0x8000; break;
        case ScriptedEvent::Window:
            if (e.event.type == platform::EventType::Activate && e.event.value == 0)
                for (int& key : s.keyState)
                    key &= ~0x8000;
            s.pending.push_back(e.event);
            break;
        case ScriptedEvent::Quit: s.quit = true; break;
        case ScriptedEvent::AudioLost: {
            // A text already set by failEveryAudioOpen is kept. Setting this also makes later
            // opens fail, not just the streams open now.
            if (s.permanentAudioFailure.empty()) s.permanentAudioFailure = "the audio device was removed";
            std::lock_guard<std::mutex> lock(s.streamsLock);
            for (auto& st : s.streams) {
                // Waits for a fill in progress, so no fill is running once the stream is marked
                // lost.
                std::lock_guard<std::mutex> callback(st->callbackLock);
                st->lost = true;
            }
            break;
        }
        }
    }
    s.script.erase(range.first, range.second);
    // A limit of 0 means none. The check sits in the delivery step, so the request is raised by
    // the pump of the frame that reaches the limit.
    if (s.frameLimit > 0 && s.frame >= s.frameLimit) s.quit = true;
}

// The one place that calls a fill callback, shared by the automatic pull and pullAudio. The buffer
// starts as zeros, so samples the callback leaves unwritten come out as silence.
void pullInto(platform::AudioStream& st, int frames, std::vector<int16_t>* out) {
    std::vector<int16_t> buffer(static_cast<size_t>(frames) * st.channels);
    {
        std::lock_guard<std::mutex> lock(st.callbackLock);
        // Checked under the same lock that audioClose takes, so a stream closed after the caller
        // chose it is not filled. The fill itself runs with this lock held and must not call
        // audioStart, audioClose or audioFramesHeard on its own stream.
        if (!st.open || !st.started || st.lost) return;
        st.fill(st.user, buffer.data(), frames);
        st.framesPulled += frames;
    }
    if (state().captureAudio) st.captured.insert(st.captured.end(), buffer.begin(), buffer.end());
    if (out) out->insert(out->end(), buffer.begin(), buffer.end());
}

} // namespace

// ---- platform ---------------------------------------------------------------------------------

namespace platform {

double clockSeconds() { return state().clock.load(); }

// Returns at once and only moves the virtual clock: sleepMs(15) adds 0.015 s. The frame number
// stays the same, so sleeping does not bring scripted events closer.
void sleepMs(int ms) {
    double c = state().clock.load();
    state().clock.store(c + ms / 1000.0);
}

void seedRandom(double seed) {
    // Same 15-bit linear congruential steps as the classic C runtime generator.
    state().randomState = static_cast<uint32_t>(static_cast<int64_t>(seed * 1000.0));
}

double randomUnit() { return nextRandomUnit(state().randomState); }

int asyncKeyState(Key key) { return takeKeyState(state().keyState[static_cast<int>(key)]); }

// The layout must be chosen with setSurfaceFormat before this call, because the pitch and buffer
// size are fixed here. A window failure set by a test stays in force until reset, unlike the
// one-time audio failure.
bool windowOpen(const char*, int width, int height, FormatAcceptor acceptor, SurfaceFormat& format,
                std::string& error) {
    auto& s = state();
    if (!s.windowFailure.empty()) {
        error = s.windowFailure;
        return false;
    }
    if (acceptor && !acceptor(s.format)) {
        error = "no surface layout the program can write";
        return false;
    }
    format = s.format;
    // Rows are packed without padding: 800 pixels at 32 bits give 3200 bytes.
    s.pitch = width * static_cast<int>(s.format.bits / 8);
    s.surface.assign(static_cast<size_t>(s.pitch) * height, 0);
    s.lastFrame.assign(static_cast<size_t>(width) * height, 0);
    s.surfaceFresh = true;
    s.windowIsOpen = true;
    // Queued directly rather than scripted, so it is handed out ahead of whatever the first pump
    // then delivers from the script.
    s.pending.push_back({EventType::Activate, 0, 0, 1});
    return true;
}

// A pump is a run of calls ending in false. The script is applied on the first call for a frame,
// and later calls only drain the queue.
bool windowNextEvent(WindowEvent& event) {
    auto& s = state();
    if (s.pumpFinished) {
        // The previous pump was not followed by a shown frame (the program was inactive): that
        // present still took a frame's time.
        s.pumpFinished = false;
        // Without this step an inactive program that shows nothing would stay on one frame
        // forever, and a scripted reactivation or quit for a later frame would never arrive.
        s.clock.store(s.clock.load() + s.frameTime);
        ++s.frame;
    }
    if (s.deliveredFor != s.frame) {
        deliverScriptedEvents();
        s.deliveredFor = s.frame;
    }
    if (s.pending.empty()) {
        // Remembers that this pump ended; windowUnlockAndShow clears the flag, and otherwise the
        // next poll counts the frame as passed.
        s.pumpFinished = true;
        return false;
    }
    event = s.pending.front();
    s.pending.erase(s.pending.begin());
    return true;
}

// The model converts every frame into a surface of its own, as a window of any layout may.
void windowOfferFrame(const uint32_t*) {}

bool windowLockSurface(uint8_t*& pixels, int& pitch, bool& whole) {
    auto& s = state();
    if (!s.windowIsOpen) return false;
    pixels = s.surface.data();
    pitch = s.pitch;
    // True for the first lock after windowOpen only, since the buffer then holds zeros instead of
    // a picture. Later locks return the same buffer with its earlier contents.
    whole = s.surfaceFresh;
    s.surfaceFresh = false;
    return true;
}

// The order matters: the hook and the audio pull still see the number and clock of the frame being
// shown, and both advance only at the end.
void windowUnlockAndShow(const RowBand* bands, int count) {
    auto& s = state();
    s.bands.assign(bands, bands + count);
    bool xrgb = s.format.bits == 32 && s.format.redMask == 0xFF0000 && s.format.greenMask == 0xFF00 &&
                s.format.blueMask == 0xFF;
    // Other layouts cannot be copied word for word, so lastFrame keeps its previous contents for
    // them. The hook below gets the raw surface in either case.
    if (xrgb && s.keepLastFrame) {
        const uint32_t* p = reinterpret_cast<const uint32_t*>(s.surface.data());
        std::copy(p, p + s.lastFrame.size(), s.lastFrame.begin());
    }
    if (s.hook) s.hook(s.frame, reinterpret_cast<const uint32_t*>(s.surface.data()));
    if (s.autoPull) {
        // The streams are collected under the lock and filled after it is released, so a fill
        // callback does not run with the list locked. The pointers stay good because closed and
        // reset streams are kept, not destroyed.
        std::vector<AudioStream*> started;
        {
            std::lock_guard<std::mutex> lock(s.streamsLock);
            for (auto& st : s.streams)
                if (st->open && st->started) started.push_back(st.get());
        }
        for (AudioStream* st : started) {
            // The fraction of a sample frame is carried over so that audio keeps pace with the
            // clock. At 44100 Hz and 0.015 s a frame is worth 661.5, so the pulls alternate
            // between 661 and 662.
            st->autoPullCarry += s.frameTime * st->rate;
            int frames = static_cast<int>(st->autoPullCarry);
            st->autoPullCarry -= frames;
            if (frames > 0) pullInto(*st, frames, nullptr);
        }
    }
    s.clock.store(s.clock.load() + s.frameTime);
    ++s.frame;
    s.pumpFinished = false;
}

void windowClose() { state().windowIsOpen = false; }

// As on the desktop, so the memory the tests and benchmarks see is the program's.
void forgetCompiledInBytes(const void* bytes, size_t size) { releaseReadOnlyPages(bytes, size); }

void hideSystemCursor() {}

// Scripted runs raise the request with signalQuit instead.
void initShutdownSignals() {}

bool quitSignalled() { return state().quit.load(); }

// The permanent failure is tested first and leaves a one-time failure unused; the one-time text is
// cleared as it is reported, so the next open can succeed.
AudioStream* audioOpen(int rate, int channels, int, AudioFill fill, void* user, std::string& error) {
    auto& s = state();
    if (!s.permanentAudioFailure.empty()) {
        error = s.permanentAudioFailure;
        return nullptr;
    }
    if (!s.audioFailure.empty()) {
        error = s.audioFailure;
        s.audioFailure.clear();
        return nullptr;
    }
    auto st = std::make_unique<AudioStream>();
    st->rate = rate;
    st->channels = channels;
    st->fill = fill;
    st->user = user;
    st->open = true;
    std::lock_guard<std::mutex> lock(s.streamsLock);
    // The id is the index in the list. Closed streams stay in their place, so ids remain valid
    // until reset, which starts again from 0.
    st->id = static_cast<int>(s.streams.size());
    s.streams.push_back(std::move(st));
    return s.streams.back().get();
}

void audioStart(AudioStream* stream) {
    if (!stream) return;
    std::lock_guard<std::mutex> lock(stream->callbackLock);
    stream->started = true;
}

// Taking callbackLock waits for a running fill to finish, and the cleared flags stop later ones,
// so the caller may free the user data afterwards. The object itself stays, which keeps its
// capture readable and a second close harmless.
void audioClose(AudioStream* stream) {
    if (!stream) return;
    std::lock_guard<std::mutex> lock(stream->callbackLock);
    stream->open = false;
    stream->started = false;
}

int64_t audioFramesHeard(AudioStream* stream) {
    if (!stream) return 0;
    std::lock_guard<std::mutex> lock(stream->callbackLock);
    return stream->framesPulled;
}

void messageBox(const char* caption, const char* text) {
    state().boxes.push_back(std::string(caption) + ": " + text);
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

} // namespace platform

// ---- test control ---------------------------------------------------------------------------

namespace headless {

using platform::EventType;

void reset() {
    auto& s = state();
    s.script.clear();
    s.pending.clear();
    s.clock = StartClock;
    s.frameTime = 0.015;
    s.frame = 0;
    s.deliveredFor = -1;
    s.pumpFinished = false;
    s.frameLimit = 0;
    s.hook = nullptr;
    s.format = {32, 0xFF0000, 0xFF00, 0xFF};
    s.surface.clear();
    s.lastFrame.clear();
    s.windowIsOpen = false;
    s.windowFailure.clear();
    std::fill(std::begin(s.keyState), std::end(s.keyState), 0);
    s.quit = false;
    s.autoPull = true;
    s.captureAudio = true;
    s.keepLastFrame = true;
    s.audioFailure.clear();
    s.permanentAudioFailure.clear();
    {
        // Streams a player still holds from an earlier test stay valid (closed), so a late
        // audioClose on them is harmless.
        std::lock_guard<std::mutex> lock(s.streamsLock);
        for (auto& st : s.streams) {
            std::lock_guard<std::mutex> callback(st->callbackLock);
            st->open = false;
            st->started = false;
            st->captured.clear();
            st->captured.shrink_to_fit();
            // Moving the unique_ptr leaves the stream at the same address, so pointers held by a
            // player and the lock held here both stay valid.
            s.retiredStreams.push_back(std::move(st));
        }
        s.streams.clear();
    }
    s.boxes.clear();
    s.randomState = 1;
}

void keyDown(int frame, platform::Key key) {
    ScriptedEvent e;
    e.kind = ScriptedEvent::KeyDown;
    e.key = key;
    schedule(frame, e);
}

void keyUp(int frame, platform::Key key) {
    ScriptedEvent e;
    e.kind = ScriptedEvent::KeyUp;
    e.key = key;
    schedule(frame, e);
}

void keyTap(int frame, platform::Key key, int holdFrames) {
    keyDown(frame, key);
    // A hold below 1 is raised to 1. With the release in the same frame as the press, the down bit
    // would be gone before the program could see it and keyEdge would miss the tap.
    keyUp(frame + std::max(1, holdFrames), key);
}

void mouseMove(int frame, int x, int y) { scheduleWindow(frame, EventType::MouseMove, x, y); }
void leftDown(int frame) { scheduleWindow(frame, EventType::LeftDown); }
void leftUp(int frame) { scheduleWindow(frame, EventType::LeftUp); }

void click(int frame, int x, int y, int holdFrames) {
    mouseMove(frame, x, y);
    leftDown(frame);
    leftUp(frame + std::max(1, holdFrames));
}

// Sends one event per notch: -3 becomes three events of value -1, and 0 sends none.
void wheel(int frame, int steps) {
    int one = steps < 0 ? -1 : 1;
    for (int i = 0; i < std::abs(steps); ++i)
        scheduleWindow(frame, EventType::Wheel, 0, 0, one);
}

void activate(int frame, bool active) { scheduleWindow(frame, EventType::Activate, 0, 0, active ? 1 : 0); }

void signalQuit(int frame) {
    ScriptedEvent e;
    e.kind = ScriptedEvent::Quit;
    schedule(frame, e);
}

void keyHeldAtStart(platform::Key key) { state().keyState[static_cast<int>(key)] = 0x8001; }
// Goes straight into the queue, so when called before windowOpen it arrives even before the
// opening Activate event.
void leftHeldAtStart() { state().pending.push_back({EventType::LeftDown, 0, 0, 0}); }

void setFrameTime(double seconds) { state().frameTime = seconds; }
double virtualClock() { return state().clock.load(); }
// Also counts frames that passed without being shown while the program was inactive, since both
// kinds advance the same number.
int framesShown() { return state().frame; }

const std::vector<platform::RowBand>& lastBands() { return state().bands; }
void setFrameHook(FrameHook hook) { state().hook = std::move(hook); }
void setSurfaceFormat(const platform::SurfaceFormat& format) { state().format = format; }
void setFrameLimit(int frames) { state().frameLimit = frames; }
const std::vector<uint32_t>& lastFrame() { return state().lastFrame; }
void failWindowOpen(const std::string& reason) { state().windowFailure = reason; }
bool windowIsOpen() { return state().windowIsOpen; }

void setAutoPullAudio(bool on) { state().autoPull = on; }
void setCaptureAudio(bool on) { state().captureAudio = on; }
void setKeepLastFrame(bool on) { state().keepLastFrame = on; }

namespace {
// Returns nullptr for an id out of range. The pointer outlives the lock because streams are never
// destroyed while the process runs its tests.
platform::AudioStream* streamById(int id) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.streamsLock);
    if (id < 0 || id >= static_cast<int>(s.streams.size())) return nullptr;
    return s.streams[static_cast<size_t>(id)].get();
}
const std::vector<int16_t> noAudio;
} // namespace

bool pullAudio(int streamId, int frames, std::vector<int16_t>* out) {
    platform::AudioStream* st = streamById(streamId);
    if (!st) return false;
    {
        std::lock_guard<std::mutex> lock(st->callbackLock);
        // Checked here because pullInto returns nothing and the caller needs to know. The block
        // ends before pullInto, which takes the same non-recursive lock itself.
        if (!st->open || !st->started || st->lost) return false;
    }
    pullInto(*st, frames, out);
    return true;
}

// The reference is to the live capture, so it grows with later pulls and is emptied by reset; copy
// it to keep a snapshot. An unknown id gives a shared empty vector.
const std::vector<int16_t>& capturedAudio(int streamId) {
    platform::AudioStream* st = streamById(streamId);
    return st ? st->captured : noAudio;
}

int streamRate(int streamId) {
    platform::AudioStream* st = streamById(streamId);
    return st ? st->rate : 0;
}

int streamChannels(int streamId) {
    platform::AudioStream* st = streamById(streamId);
    return st ? st->channels : 0;
}

bool streamOpen(int streamId) {
    platform::AudioStream* st = streamById(streamId);
    if (!st) return false;
    std::lock_guard<std::mutex> lock(st->callbackLock);
    return st->open;
}

// Counts closed streams too, but not failed opens, and starts again at 0 after reset.
int streamsOpened() {
    std::lock_guard<std::mutex> lock(state().streamsLock);
    return static_cast<int>(state().streams.size());
}

void failAudioOpen(const std::string& error) { state().audioFailure = error; }
void failEveryAudioOpen(const std::string& error) { state().permanentAudioFailure = error; }

void loseAudioDevice(int frame) {
    ScriptedEvent e;
    e.kind = ScriptedEvent::AudioLost;
    schedule(frame, e);
}

const std::vector<std::string>& messageBoxes() { return state().boxes; }

} // namespace headless
