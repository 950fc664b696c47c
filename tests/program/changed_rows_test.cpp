// The viewer redraws only the rows it reports as changed: a scripted session drawn that way shows
// exactly the frames of the same session redrawn whole every frame, and every report covers its
// frame's changes.
#include "whole_program.h"

#include "app/viewer_rows.h"
#include "golden_frames.h"

#include <vector>

namespace {

using platform::Key;

struct Session {
    std::vector<uint64_t> hashes;
    std::vector<int> rowsSent; // per frame
    int missedRows = 0;
};

// Glows rising and fading on buttons and the scrollbar, menu highlights, arrows, wheel and page keys,
// a page opened from the menu (with its transition), the other skin, and MUTE; the pointer over
// everything. Muted from frame 2, so the tune cannot make the two runs differ.
Session runSession(bool wholeEveryFrame) {
    headless::reset();
    headless::setFrameLimit(1500);
    buildProgramTables();
    displayState.checkChanges = true;
    Session out;
    whole_program::clickButton(2, ButtonMute);
    const whole_program::ScreenPoint music2 = whole_program::buttonCentre(ButtonMusic1 + 1);
    int f = 6;
    headless::mouseMove(f, music2.x, music2.y); // hover glow rises
    headless::mouseMove(f += 20, 600, 400);     // and fades over the page text
    headless::mouseMove(f += 20, 784, 300);     // the thumb glows
    headless::wheel(f += 10, -3);
    headless::mouseMove(f += 10, 300, 70); // over a menu row
    headless::mouseMove(f += 3, 300, 82);
    headless::mouseMove(f += 3, 500, 95);
    headless::keyDown(f += 3, Key::Down);
    headless::keyUp(f += 4, Key::Down);
    headless::keyTap(f += 3, Key::PageDown);
    headless::keyTap(f += 3, Key::F2);
    headless::mouseMove(f += 3, music2.x, music2.y);
    headless::mouseMove(f += 10, 5, 5);
    headless::click(f += 3, 500, 112); // "> Charts Menu"
    headless::click(f += 4, 200, 102); // charts column 1, row 4: a transition of 150 frames
    f += 160;
    headless::keyTap(f, Key::F1);
    headless::mouseMove(f += 3, 784, 500);
    headless::keyTap(f += 20, Key::End);
    headless::mouseMove(f += 5, 400, 590);
    headless::keyTap(f += 10, Key::Escape);
    headless::setFrameHook([&](int, const uint32_t* pixels) {
        out.hashes.push_back(frameHash(pixels, ScreenPixels));
        int rows = 0;
        for (const platform::RowBand& b : headless::lastBands())
            rows += b.last - b.first;
        out.rowsSent.push_back(rows);
        if (wholeEveryFrame) forgetViewerRows();
    });
    if (displayOpen("changed rows", ScreenWidth, ScreenHeight)) {
        startViewer();
        runViewerLoop();
        shutDown();
    }
    headless::setFrameHook(nullptr);
    out.missedRows = displayState.missedRows;
    displayState.checkChanges = false;
    return out;
}

TEST(ViewerChangedRows, RedrawingOnlyTheReportedRowsShowsTheSameFramesAsRedrawingAll) {
    const Session whole = runSession(true);
    const Session changed = runSession(false);
    ASSERT_GT(whole.hashes.size(), 300u);
    ASSERT_EQ(changed.hashes.size(), whole.hashes.size());
    for (size_t i = 0; i < whole.hashes.size(); ++i)
        ASSERT_EQ(changed.hashes[i], whole.hashes[i]) << "frame " << i << " differs";
    EXPECT_EQ(changed.missedRows, 0);
    EXPECT_EQ(whole.missedRows, 0);

    // Most frames send a small part of the picture: the status line, the separators, the pointer.
    size_t small = 0;
    for (int rows : changed.rowsSent)
        if (rows < 100) ++small;
    EXPECT_GT(small, changed.rowsSent.size() / 3);
}

} // namespace
