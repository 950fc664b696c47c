// Start-up order, the viewer loop with its frame timing, and shutdown.
#include "app/app.h"

#include "app/viewer_rows.h"

#include "chrome/analyzer.h"
#include "chrome/buttons.h"
#include "chrome/menu.h"
#include "chrome/mouse.h"
#include "chrome/status_scroller.h"
#include "chrome/transitions.h"
#include "content/issue_content.h"
#include "content/prepared_page.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "display/pixel_convert.h"
#include "display/skins.h"
#include "intro/intro.h"
#include "intro/sid_player.h"
#include "intro/sid_tunes.h"
#include "music/music.h"
#include "platform/platform.h"
#include "viewer/font_sheet.h"
#include "viewer/page_text.h"
#include "viewer/scrolling.h"
#include "viewer/viewer_clock.h"

#include <string>

namespace {

const char* const DisplaySubtitle = " - the chart engine";

bool shutdownRequested() { return platform::quitSignalled(); }

bool escapeEdge() { return platform::keyEdge(platform::Key::Escape); }

} // namespace

// Runs before the display opens, so a step added here cannot count on a window. The transitions
// receive drawViewerFrame as a callback, which draws from the tables built here and so must not be
// called until all of them are ready.
void buildProgramTables() {
    initPixelConvert();
    initViewerClock();
    initIssueContent();
    initScrolling();
    openPage(EditorialPage);
    initSidTunes();
    initSidPlayer();
    initSkins();
    initFontSheet();
    initPointer();
    initAnalyzer();
    initButtons();
    initMusic();
    initStatusScroller();
    initTransitions(drawViewerFrame);
    initIntro();
}

namespace {

// Steps 6 to 12 over the rows in drawnRows.
void drawViewerParts() {
    // The order is the layering: the background goes first because it would wipe whatever was
    // drawn before it. Rules and text take the same scrollTop, which keeps them aligned while the
    // page moves.
    restoreBackground();
    drawButtons();
    drawMenu();
    drawPageRules(scrollState.scrollTop);
    drawPageText(scrollState.scrollTop);
    if (!muteSelected()) analyzerFrame();
    statusScrollerFrame();
}

} // namespace

void drawViewerFrame() {
    drawnRows.addAll();
    // This drawing bypasses planViewerRows, so what the planner remembers of the last frame no
    // longer matches the screen buffer.
    forgetViewerRows();
    drawViewerParts();
}

void startViewer() {
    startTune(1);
    forgetViewerRows();
    clearScreen();
    // The corners are inclusive: 0 to 799 by 0 to 599 is the full 800 by 600 screen. This has to
    // precede the call below, which gives up the stored pictures it reads.
    renderSkinBackgrounds(0, 0, 799, 599, 0, 0);
    // The backgrounds are all the viewer reads of the stored pictures from now on.
    platform::forgetCompiledInBytes(storedSkinPictures(), storedSkinPicturesSize());
}

void runViewerFrame() {
    startViewerClockFrame();
    arrowStep();
    wheelStep();
    buttonStep();
    menuStep();
    // Planned after the input steps, so that the rows chosen reflect this frame's scrolling and
    // button changes, and before any drawing, which is confined to them.
    drawnRows = planViewerRows();
    drawViewerParts();
    if (preparedPage.lineCount > ShortPageLines) {
        drawScrollThumb();
        scrollbarMouseStep();
    } else {
        shortPageRule();
    }
    // Drawn last, so that the pointer lies over the page and the scrollbar.
    drawPointer(mouseState.x, mouseState.y);
    displayPresentChanged(screenBuffer.pixels, drawnRows);
    // The partial set is valid for this frame's drawing and present only. Code that draws before
    // the next plan finds every row enabled again.
    drawnRows.addAll();
    mouseInputStep();
    pageKeyStep();
    platform::sleepMs(1);
    advanceViewerClock();
}

void runViewerLoop() {
    // The conditions are tested between frames, so a frame that has begun is always completed, its
    // present included.
    while (!escapeEdge() && !buttonState.quitRequested && !shutdownRequested())
        runViewerFrame();
}

void shutDown() {
    stopMusic();
    displayClose();
}

int runQuillmere() {
    platform::initShutdownSignals();
    buildProgramTables();
    const std::string displayTitle = std::string(IssueTitle) + DisplaySubtitle;
    // On failure neither the intro nor the music has started, so the function returns without
    // calling shutDown.
    if (!displayOpen(displayTitle.c_str(), ScreenWidth, ScreenHeight)) return -1;
    beginSidMachineSetUp();
    platform::hideSystemCursor();

    runIntro();
    if (shutdownRequested()) { // a signal during the intro: no viewer, no music
        displayClose();
        return 0;
    }

    startViewer();
    runViewerLoop();
    shutDown();
    return 0;
}
