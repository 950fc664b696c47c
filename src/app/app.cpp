// Start-up order, the viewer loop with its frame timing, and shutdown.
#include "app/app.h"

#include "app/viewer_state.h"
#include "chrome/analyzer.h"
#include "chrome/buttons.h"
#include "chrome/menu.h"
#include "chrome/mouse.h"
#include "chrome/program_data.h"
#include "chrome/status_scroller.h"
#include "content/issue_content.h"
#include "content/prepared_page.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "display/skin.h"
#include "display/skins.h"
#include "intro/intro.h"
#include "intro/sid_tunes.h"
#include "music/music.h"
#include "platform/platform.h"
#include "viewer/font_sheet.h"
#include "viewer/page_text.h"
#include "viewer/scrolling.h"

double viewerPhase = 0.0;
double viewerFrameStart = 0.0;
int quitRequested = 0;

namespace {

const char* const DisplayTitle = "QUILLMERE ISSUE 38 - the chart engine";

bool shutdownRequested() { return platform::quitSignalled(); }

} // namespace

bool escapeEdge() { return platform::keyEdge(platform::Key::Escape); }

void buildProgramTables() {
    viewerPhase = 0.0;
    viewerFrameStart = 0.0;
    quitRequested = 0;
    currentSkin = SkinGrunge;
    restartProgramData();
    fillIssuePages();
    preparePage(11);
    setIssueTexts();
    recordSidTuneLengths();
    initialiseSkinPictures();
    buildFontSheet();
    initPointer();
    storeSpectrumColours();
    initScrolling();
    initButtons();
    resetAnalyzer();
    initMusic();
    initStatusScroller();
    initIntro();
}

void drawViewerFrame() {
    restoreBackground();
    drawButtons();
    drawMenu();
    drawPageRules(scrollState.scrollTop);
    drawPageText(scrollState.scrollTop);
    if (!muteSelected()) analyzerFrame();
    statusScrollerFrame();
}

void startViewer() {
    startTune(1);
    clearScreen();
    renderSkinBackgrounds(0, 0, 799, 599, 0, 0);
}

void runViewerFrame() {
    viewerFrameStart = platform::clockSeconds();
    arrowStep();
    wheelStep();
    buttonStep();
    menuStep();
    drawViewerFrame();
    if (preparedPage.lineCount > 32) {
        drawScrollThumb();
        updateScrollbarDrag();
    } else {
        shortPageRule();
    }
    drawPointer(mouseState.x, mouseState.y);
    displayPresent(screenBuffer.pixels);
    mouseInputStep();
    platform::sleepMs(1);
    viewerPhase += (platform::clockSeconds() - viewerFrameStart) * 250.0;
}

void runViewerLoop() {
    while (!escapeEdge() && !quitRequested && !shutdownRequested())
        runViewerFrame();
}

void shutDown() {
    stopMusic();
    displayClose();
}

int runQuillmere() {
    buildProgramTables();
    if (!displayOpen(DisplayTitle, ScreenWidth, ScreenHeight)) return -1;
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
