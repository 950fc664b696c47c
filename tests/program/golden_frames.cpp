// Golden frames: the scripted scenes, the frame hash and the committed list's text form.
#include "golden_frames.h"

#include "whole_program.h"

#include "app/app.h"
#include "chrome/buttons.h"
#include "content/prepared_page.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "intro/intro.h"
#include "platform/headless/headless.h"
#include "viewer/scroll_state.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using platform::Key;

struct Shot {
    int frame;
    const char* name;
};

// Frames counted as the headless window counts them: every present, transition frames included.
// A click at frame N is read after N's present; the next pass acts on it.
constexpr int ModeSwitchClick = 16; // "> Charts Menu" at (500, 112)
constexpr int PageFourClick = 20;   // charts column 1, row 4
constexpr int TransitionStart = PageFourClick + 1;
constexpr int TransitionFrames = 150; // 75 closing, 75 opening
constexpr int AfterTransition = TransitionStart + TransitionFrames;

const Shot ViewerShots[] = {
    {4, "page11-top"},
    {10, "page11-arrows"},
    {14, "page11-pagedown"},
    {TransitionStart + 40, "transition-closing"},
    {TransitionStart + 75 + 30, "transition-opening"},
    {AfterTransition + 4, "page4-top"},
    {AfterTransition + 8, "page4-wheel"},
    {AfterTransition + 13, "page4-end"},
    {AfterTransition + 20, "page4-pageup-arrows"},
};

uint64_t foldHash(uint64_t h, uint64_t v) {
    for (int b = 0; b < 8; ++b, v >>= 8) {
        h ^= v & 0xFF;
        h *= 0x100000001B3ull;
    }
    return h;
}

// The whole viewer from start-up (no intro) with one skin: page 11, then page 4 through the menu.
void viewerScene(bool carbon, std::vector<GoldenFrame>& out) {
    headless::reset();
    headless::setFrameLimit(1000);
    std::map<int, GoldenFrame*> wanted;
    const size_t first = out.size();
    for (const Shot& s : ViewerShots) {
        GoldenFrame f;
        f.name = std::string(carbon ? "carbon/" : "grunge/") + s.name;
        out.push_back(f);
    }
    // Every transition frame, closing and opening, folded into one hash: each comb width is checked.
    GoldenFrame every;
    every.name = std::string(carbon ? "carbon/" : "grunge/") + "transition-every-frame";
    every.hash = frameHash(nullptr, 0);
    out.push_back(every);
    GoldenFrame* const transitions = &out.back();
    for (size_t i = 0; i < std::size(ViewerShots); ++i)
        wanted[ViewerShots[i].frame] = &out[first + i];

    buildProgramTables();
    // MUTE first: the analyzer follows the tune, and tunes change as music lands; the frames should
    // change only with the drawing, the pages and the pictures.
    if (carbon) headless::keyTap(0, Key::F2);
    whole_program::clickButton(2, ButtonMute, carbon ? SkinCarbon : SkinGrunge);
    headless::mouseMove(3, 600, 400); // over the page text
    headless::keyDown(5, Key::Down);
    headless::keyUp(7, Key::Down);
    headless::keyTap(11, Key::PageDown);
    headless::click(ModeSwitchClick, 500, 112);
    headless::click(PageFourClick, 200, 102);
    const int a = AfterTransition;
    headless::mouseMove(a + 1, 784, 300); // over the scrollbar: the thumb glows
    headless::wheel(a + 5, -3);
    headless::keyTap(a + 10, Key::End);
    headless::keyTap(a + 15, Key::PageUp);
    headless::keyDown(a + 16, Key::Down);
    headless::keyUp(a + 19, Key::Down);
    headless::mouseMove(a + 16, 300, 70); // over a menu row: highlight and hover pointer
    headless::keyTap(a + 24, Key::Escape);

    headless::setFrameHook([&](int frame, const uint32_t* pixels) {
        if (frame >= TransitionStart && frame < AfterTransition) {
            transitions->hash = foldHash(transitions->hash, frameHash(pixels, ScreenPixels));
            if (frame == AfterTransition - 1) {
                transitions->pixels.assign(pixels, pixels + ScreenPixels);
                transitions->muted = muteSelected();
                transitions->lineCount = preparedPage.lineCount;
            }
        }
        auto it = wanted.find(frame);
        if (it == wanted.end()) return;
        GoldenFrame& f = *it->second;
        f.pixels.assign(pixels, pixels + ScreenPixels);
        f.hash = frameHash(pixels, ScreenPixels);
        f.scrollTop = scrollState.scrollTop;
        f.subLineOffset = scrollState.subLineOffset;
        f.lineCount = preparedPage.lineCount;
        f.muted = muteSelected();
    });
    if (displayOpen("golden", ScreenWidth, ScreenHeight)) {
        startViewer();
        runViewerLoop();
        shutDown();
    }
    headless::setFrameHook(nullptr);
}

// Intro frames by index: after the release wait (2 frames) and about 100 frames of opening static;
// the scroller's letters come in from the right once its leading spaces have passed.
const Shot IntroShots[] = {
    {112, "intro/early"},
    {300, "intro/title"},
    {760, "intro/scroller"},
    {900, "intro/scroller-later"},
};
constexpr int IntroEscape = 910;

// The program from start-up through the intro, on the virtual clock and the seeded generator, until
// Escape; the hand-over static ends it.
void introScene(std::vector<GoldenFrame>& out) {
    headless::reset();
    headless::setFrameLimit(1500);
    headless::setAutoPullAudio(false); // the tune does not touch the pixels; rendering it only costs time
    std::map<int, GoldenFrame*> wanted;
    const size_t first = out.size();
    for (const Shot& s : IntroShots) {
        GoldenFrame f;
        f.name = s.name;
        out.push_back(f);
    }
    for (size_t i = 0; i < std::size(IntroShots); ++i)
        wanted[IntroShots[i].frame] = &out[first + i];
    headless::keyTap(IntroEscape, Key::Escape);
    headless::setFrameHook([&](int frame, const uint32_t* pixels) {
        auto it = wanted.find(frame);
        if (it == wanted.end()) return;
        it->second->pixels.assign(pixels, pixels + ScreenPixels);
        it->second->hash = frameHash(pixels, ScreenPixels);
    });
    buildProgramTables();
    if (displayOpen("golden", ScreenWidth, ScreenHeight)) {
        runIntro();
        displayClose();
    }
    headless::setFrameHook(nullptr);
}

} // namespace

uint64_t frameHash(const uint32_t* pixels, int count) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (int i = 0; i < count; ++i) {
        uint32_t v = pixels[i];
        for (int b = 0; b < 4; ++b, v >>= 8) {
            h ^= v & 0xFF;
            h *= 0x100000001B3ull;
        }
    }
    return h;
}

std::vector<GoldenFrame> captureGoldenFrames() {
    std::vector<GoldenFrame> frames;
    frames.reserve(2 * (std::size(ViewerShots) + 1) + std::size(IntroShots));
    viewerScene(false, frames);
    viewerScene(true, frames);
    introScene(frames);
    return frames;
}

std::string formatGoldenFrames(const std::vector<GoldenFrame>& frames) {
    std::string text =
        "# Golden frames: name, FNV-1a 64 of the presented pixels, scroll top, sub-line offset,"
        " line count.\n# The scenes mute the music first. Regenerate with `make golden` after a change of "
        "pages or"
        " pictures.\n";
    char line[256];
    for (const GoldenFrame& f : frames) {
        std::snprintf(line, sizeof line, "%s %016" PRIx64 " %d %d %d\n", f.name.c_str(), f.hash, f.scrollTop,
                      f.subLineOffset, f.lineCount);
        text += line;
    }
    return text;
}

std::vector<GoldenFrame> parseGoldenFrames(const std::string& text) {
    std::vector<GoldenFrame> frames;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        GoldenFrame f;
        std::string hex;
        if (!(fields >> f.name >> hex >> f.scrollTop >> f.subLineOffset >> f.lineCount)) continue;
        f.hash = std::stoull(hex, nullptr, 16);
        frames.push_back(f);
    }
    return frames;
}

bool writePpm(const std::string& path, const std::vector<uint32_t>& pixels) {
    if (pixels.size() != static_cast<size_t>(ScreenPixels)) return false;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << ScreenWidth << " " << ScreenHeight << "\n255\n";
    for (uint32_t v : pixels) {
        const char rgb[3] = {char(v >> 16), char(v >> 8), char(v)};
        out.write(rgb, 3);
    }
    return bool(out);
}
