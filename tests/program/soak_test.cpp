// Seeded soak runs of the whole program: random input through the intro and the viewer, invariants
// checked after every presented frame, ended by Escape.
#include "app/app.h"
#include "chrome/analyzer.h"
#include "chrome/buttons.h"
#include "chrome/mouse_state.h"
#include "content/issue_content.h"
#include "content/prepared_page.h"
#include "display/display_window.h"
#include "display/skins.h"
#include "music/module_player.h"
#include "music/music.h"
#include "platform/headless/headless.h"
#include "viewer/scroll_state.h"
#include "viewer/viewer_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <sstream>
#include <string>

namespace {

using platform::Key;

bool sanitized() {
    const char* s = std::getenv("QUILL_SANITIZED");
    return s && std::string(s) == "1";
}

// ThreadSanitizer makes every drawn pixel dear, and the headless platform runs the players' fills on
// the main thread, so a long run there adds time and little else.
#if defined(__SANITIZE_THREAD__)
constexpr bool ThreadSanitized = true;
#else
constexpr bool ThreadSanitized = false;
#endif

// Rectangles of the QUIT button in both skins: random clicks stay out of them, so only the final
// Escape ends a run.
struct Rect {
    int x, y, w, h;
    bool contains(int px, int py) const {
        return x - 2 <= px && px <= x + w + 2 && y - 2 <= py && py <= y + h + 2;
    }
};

struct ButtonRects {
    Rect grunge[ButtonCount + 1];
    Rect carbon[ButtonCount + 1];
};

ButtonRects readButtonRects() {
    buildProgramTables();
    ButtonRects r{};
    for (int i = 1; i <= ButtonCount; ++i) {
        const SkinRect& g = skinState.grunge.buttons[i];
        const SkinRect& c = skinState.carbon.buttons[i];
        r.grunge[i] = {g.x, g.y, g.width, g.height};
        r.carbon[i] = {c.x, c.y, c.width, c.height};
    }
    return r;
}

// Writes a random schedule of input into the headless script.
class InputScript {
  public:
    InputScript(uint32_t seed, const ButtonRects& rects) : rng(seed), rects(rects) {}

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    bool onQuit(int x, int y) const {
        return rects.grunge[ButtonQuit].contains(x, y) || rects.carbon[ButtonQuit].contains(x, y);
    }

    // A point anywhere, often a little outside the frame (letterbox margins give such positions).
    void randomPoint(int& x, int& y) {
        do {
            x = uniform(-40, 840);
            y = uniform(-40, 640);
        } while (onQuit(x, y));
    }

    // A point inside a side button other than QUIT, in either skin's layout.
    void buttonPoint(int& x, int& y) {
        do {
            const int i = uniform(ButtonCharts, ButtonCount);
            const Rect& r = chance(0.5) ? rects.grunge[i] : rects.carbon[i];
            x = r.x + uniform(1, std::max(1, r.w - 1));
            y = r.y + uniform(1, std::max(1, r.h - 1));
        } while (onQuit(x, y));
    }

    // A point on a menu row or the mode switch, or on the scrollbar of either skin.
    void menuPoint(int& x, int& y) {
        const bool right = chance(0.5);
        x = right ? uniform(401, 644) : uniform(147, 390);
        y = uniform(59, 121);
    }
    void scrollbarPoint(int& x, int& y) {
        x = uniform(776, 795);
        y = uniform(190, 570);
    }

    // Viewer-kind input for frames [from, to): keys the viewer reads (never Escape), clicks, drags,
    // wheel turns and focus flips. F3 to F12 are in too: the viewer must ignore them.
    void viewerInput(int from, int to) {
        static constexpr Key Keys[] = {Key::F1, Key::F2,   Key::F3,     Key::F4,       Key::F5,   Key::F6,
                                       Key::F7, Key::F8,   Key::F9,     Key::F10,      Key::F11,  Key::F12,
                                       Key::Up, Key::Down, Key::PageUp, Key::PageDown, Key::Home, Key::End};
        int f = from;
        while (f < to) {
            const int kind = uniform(0, 99);
            int x = 0, y = 0;
            if (kind < 25) {
                const Key k = Keys[uniform(0, static_cast<int>(std::size(Keys)) - 1)];
                const bool arrow = k == Key::Up || k == Key::Down;
                headless::keyTap(f, k, arrow ? uniform(1, 80) : uniform(1, 4));
            } else if (kind < 40) {
                randomPoint(x, y);
                headless::mouseMove(f, x, y);
            } else if (kind < 55) {
                menuPoint(x, y);
                headless::click(f, x, y, uniform(1, 6));
            } else if (kind < 67) {
                buttonPoint(x, y);
                headless::click(f, x, y, uniform(1, 6));
            } else if (kind < 75) {
                randomPoint(x, y);
                headless::click(f, x, y, uniform(1, 10));
            } else if (kind < 85) {
                // A drag: down somewhere (often the scrollbar), a few moves, up.
                if (chance(0.7))
                    scrollbarPoint(x, y);
                else
                    randomPoint(x, y);
                headless::mouseMove(f, x, y);
                headless::leftDown(f);
                const int steps = uniform(1, 12);
                int g = f;
                for (int s = 0; s < steps; ++s) {
                    g += uniform(1, 4);
                    do {
                        x = std::clamp(x + uniform(-60, 60), -40, 840);
                        y = std::clamp(y + uniform(-120, 120), -40, 640);
                    } while (onQuit(x, y));
                    headless::mouseMove(g, x, y);
                }
                headless::leftUp(g + uniform(0, 3));
                f = g;
            } else if (kind < 97) {
                headless::wheel(f, chance(0.5) ? uniform(1, 5) : -uniform(1, 5));
            } else {
                // Focus lost for a while; keys and the button may be let go meanwhile.
                headless::activate(f, false);
                headless::activate(f + uniform(1, 30), true);
            }
            f += uniform(1, 12);
        }
    }

    // Intro-kind input: tune keys, moves and keys the intro ignores; no Escape, no left button.
    void introInput(int from, int to) {
        static constexpr Key Keys[] = {Key::F1, Key::F2, Key::F3,  Key::F4,  Key::F5,  Key::F6, Key::F7,
                                       Key::F8, Key::F9, Key::F10, Key::F11, Key::F12, Key::Up, Key::End};
        for (int f = from; f < to; f += uniform(2, 40)) {
            int x = 0, y = 0;
            if (chance(0.6)) {
                headless::keyTap(f, Keys[uniform(0, static_cast<int>(std::size(Keys)) - 1)], uniform(1, 5));
            } else if (chance(0.7)) {
                randomPoint(x, y);
                headless::mouseMove(f, x, y);
            } else {
                headless::wheel(f, uniform(-3, 3));
            }
        }
    }

  private:
    std::mt19937 rng;
    const ButtonRects& rects;
};

// What must hold after every presented viewer frame. Returns the first broken rule, or "".
class ViewerInvariants {
  public:
    std::string check() {
        std::ostringstream why;
        const ScrollState& s = scrollState;
        const int maxTop = std::max(0, preparedPage.lineCount - 33);
        if (s.scrollTop < 0 || s.scrollTop > maxTop)
            why << "scrollTop " << s.scrollTop << " outside 0.." << maxTop;
        else if (s.subLineOffset != 0 && s.subLineOffset != 5 && s.subLineOffset != 6 &&
                 s.subLineOffset != 12)
            why << "subLineOffset " << s.subLineOffset;
        else if (s.thumbGlow < 0 || s.thumbGlow > 125)
            why << "thumbGlow " << s.thumbGlow;
        else if (s.dragging != 0 && s.dragging != 1)
            why << "dragging " << s.dragging;
        if (!why.str().empty()) return why.str();

        const SideButton* b = buttonState.buttons;
        const int mode = static_cast<int>(buttonState.menuMode); // MenuMode::Charts 1, Articles 2
        const int charts = b[ButtonCharts].selected, articles = b[ButtonArticles].selected;
        if (mode != 1 && mode != 2) return "menuMode " + std::to_string(mode);
        if (charts + articles == 1) {
            if ((charts == 1) != (mode == 1)) return "selected mode button does not match menuMode";
            modeButtonsOff = 0;
        } else {
            // Both are off in the frame the mode switch was clicked, and through the transition a
            // RULES or HELP click runs inside the button step; the end of the button step repairs it.
            const bool switched = mode != previousMode;
            const bool pageButton = b[ButtonRules].selected || b[ButtonHelp].selected;
            ++modeButtonsOff;
            if (charts + articles != 0 || !(switched || pageButton) ||
                modeButtonsOff > TransitionFrames + 1) {
                why << "CHARTS " << charts << " ARTICLES " << articles << " in mode " << mode << " for "
                    << modeButtonsOff << " frames";
                return why.str();
            }
        }
        previousMode = mode;
        for (int i = 1; i <= ButtonCount; ++i) {
            if (b[i].hoverGlow < 0 || b[i].hoverGlow > 125) return "glow of button " + std::to_string(i);
            if (b[i].selected != 0 && b[i].selected != 1)
                return "selected flag of button " + std::to_string(i);
        }
        int tunesSelected = 0;
        for (int i = ButtonMusic1; i <= ButtonCount; ++i)
            tunesSelected += b[i].selected;
        if (tunesSelected > 1) return "more than one MUSIC button selected";
        if (b[ButtonMute].selected && modulePlayer.isPlaying()) return "MUTE selected while the tune plays";

        int entries = 0;
        for (int k = 1; k <= MenuEntryCount; ++k)
            entries += issueContent.menuEntries[k].selected != 0;
        if (entries > 1) return std::to_string(entries) + " menu entries selected";

        for (int i = 0; i < BarCount; ++i) {
            const double top = analyzerState.barTops[i];
            if (!(top >= BarCap && top <= BarBaseline + 2)) {
                why << "bar " << i << " top " << top;
                return why.str();
            }
        }
        // The whole 11 x 11 pointer lies inside the frame (0, 0 only before the first input step).
        if (mouseState.x < 0 || mouseState.x > 789 || mouseState.y < 0 || mouseState.y > 589) {
            why << "pointer at " << mouseState.x << "," << mouseState.y;
            return why.str();
        }
        if (const int look = static_cast<int>(mouseState.pointerLook); look != 1 && look != 2)
            return "pointer look";
        if (skinState.currentSkin != SkinGrunge && skinState.currentSkin != SkinCarbon)
            return "skin " + std::to_string(skinState.currentSkin);
        if (musicState.currentTune < 1 || musicState.currentTune > TuneCount) return "tune number";
        if (buttonState.quitRequested) return "QUIT requested by random input";
        return "";
    }

  private:
    static constexpr int TransitionFrames = 150; // closing and opening blinds, 75 frames each
    int previousMode = 2;
    int modeButtonsOff = 0;
};

// At most one audio stream is open at any time: the intro's SID stream or the viewer's XM stream.
std::string checkStreams(int& firstLive) {
    const int opened = headless::streamsOpened();
    while (firstLive < opened && !headless::streamOpen(firstLive))
        ++firstLive;
    int open = 0;
    for (int id = firstLive; id < opened; ++id)
        open += headless::streamOpen(id);
    return open > 1 ? std::to_string(open) + " audio streams open" : "";
}

struct SoakRun {
    uint32_t seed;
    double frameTime;
};

void PrintTo(const SoakRun& run, std::ostream* os) {
    *os << "seed " << run.seed << ", frame time " << run.frameTime;
}

class Soak : public ::testing::TestWithParam<SoakRun> {};

TEST_P(Soak, RandomInputKeepsEveryInvariant) {
    const SoakRun run = GetParam();
    // Five runs of 20,000 viewer frames in the Release suite; far fewer under the sanitizers.
    const int viewerFrames = ThreadSanitized ? 400 : sanitized() ? 2500 : 20000;
    headless::reset();
    const ButtonRects rects = readButtonRects();
    headless::reset();
    // The intro's 4.5 s of static cost many frames on a fast screen; too dear under ThreadSanitizer.
    const double frameTime = ThreadSanitized ? std::max(run.frameTime, 0.015) : run.frameTime;
    headless::setFrameTime(frameTime);

    InputScript script(run.seed, rects);
    // The intro gets random tune keys for a while, then a click ends it; its closing static is over
    // well before the viewer input starts (a run without an intro simply sees these as viewer input).
    const int introEnd = script.uniform(150, ThreadSanitized ? 250 : 1500);
    script.introInput(0, introEnd);
    headless::click(introEnd, 400, 400, 2);
    const int viewerFrom = introEnd + static_cast<int>(4.0 / frameTime);
    const int lastFrame = viewerFrom + viewerFrames;
    script.viewerInput(viewerFrom, lastFrame - 100);
    // Escape pressed and held ends the run: a page transition running at that frame reads no keys,
    // and a tap let go before the loop looks again would give no edge.
    headless::keyDown(lastFrame, Key::Escape);
    headless::setFrameLimit(lastFrame + 2000);

    ViewerInvariants invariants;
    int firstLive = 0;
    int viewerFramesSeen = 0;
    bool inViewer = false;
    std::string failure;
    headless::setFrameHook([&](int frame, const uint32_t*) {
        if (!failure.empty()) return;
        std::string why = checkStreams(firstLive);
        if (!inViewer) {
            // The viewer begins with XM tune 1, the only stereo stream.
            for (int id = firstLive; id < headless::streamsOpened(); ++id)
                if (headless::streamChannels(id) == 2) inViewer = true;
        }
        if (why.empty() && inViewer) {
            ++viewerFramesSeen;
            why = invariants.check();
        }
        if (!why.empty()) {
            std::ostringstream msg;
            msg << "seed " << run.seed << " frame " << frame << ": " << why;
            failure = msg.str();
            headless::signalQuit(frame + 1);
        }
    });

    // Every frame's report of changed rows is checked against the frame itself.
    displayState.checkChanges = true;
    const int status = runQuillmere();
    displayState.checkChanges = false;
    headless::setFrameHook(nullptr);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(displayState.missedRows, 0)
        << "seed " << run.seed << ": row " << displayState.firstMissedRow << " changed but was not reported";
    EXPECT_EQ(status, 0) << "seed " << run.seed;
    EXPECT_FALSE(platform::quitSignalled())
        << "seed " << run.seed << ": ended by the frame limit, not Escape";
    EXPECT_GE(headless::framesShown(), lastFrame) << "seed " << run.seed << ": ended before the final Escape";
    EXPECT_GT(viewerFramesSeen, viewerFrames / 2) << "seed " << run.seed;
    for (int id = 0; id < headless::streamsOpened(); ++id)
        EXPECT_FALSE(headless::streamOpen(id)) << "seed " << run.seed << ": stream " << id << " left open";
}

// Seeds and frame times: the default 15 ms, a fast 4 ms screen and a slow 40 ms one.
INSTANTIATE_TEST_SUITE_P(Seeds, Soak,
                         ::testing::Values(SoakRun{1, 0.015}, SoakRun{20261222, 0.015}, SoakRun{77, 0.004},
                                           SoakRun{4242, 0.040}, SoakRun{990001, 0.016}),
                         [](const ::testing::TestParamInfo<SoakRun>& info) {
                             return "seed" + std::to_string(info.param.seed);
                         });

} // namespace
