// Start-up order, the viewer loop with its frame timing, and shutdown.
#include "app/app.h"

#include "app/viewer_state.h"
#include "chrome/analyzer.h"
#include "content/issue_content.h"
#include "content/prepared_page.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "display/skins.h"
#include "music/music.h"
#include "platform/platform.h"
#include "viewer/font_sheet.h"
#include "viewer/page_text.h"
#include "viewer/scroll_state.h"

double viewerPhase = 0.0;
double viewerFrameStart = 0.0;
int quitRequested = 0;

namespace {

const char* const DisplayTitle = "QUILLMERE ISSUE 38 - the chart engine";

bool shutdownRequested() { return platform::quitSignalled(); }

void resetViewerState() {
    viewerPhase = 0.0;
    viewerFrameStart = 0.0;
    quitRequested = 0;
}

} // namespace

bool escapeEdge() { return platform::asyncKeyState(platform::Key::Escape) == 0x8001; }

void buildProgramTables() {
    resetViewerState();
    fillIssuePages();
    preparePage(11);
    setIssueTexts();
    initialiseSkinPictures();
    buildFontSheet();
    storeSpectrumColours();
    resetAnalyzer();
    initMusic();
}

void drawViewerFrame() {
    restoreBackground();
    drawPageRules(scrollState.scrollTop);
    drawPageText(scrollState.scrollTop);
    if (!musicMuted()) analyzerFrame();
}

int runQuillmere() {
    buildProgramTables();
    if (!displayOpen(DisplayTitle, ScreenWidth, ScreenHeight)) return -1;
    platform::hideSystemCursor();

    startTune(1);
    clearScreen();
    renderSkinBackgrounds(0, 0, 799, 599, 0, 0);

    while (!escapeEdge() && !quitRequested && !shutdownRequested()) {
        viewerFrameStart = platform::clockSeconds();
        drawViewerFrame();
        displayPresent(screenBuffer.pixels);
        platform::sleepMs(1);
        viewerPhase += (platform::clockSeconds() - viewerFrameStart) * 250.0;
    }

    stopMusic();
    displayClose();
    return 0;
}
