// The screen's fixed places that more than one part of the viewer draws in or tests against, and
// those of the menu and the scrollbar. What differs by skin is in the skin records (display/skin.h).
#pragma once

// Inclusive pixel bounds.
struct ScreenBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The menu box: the issue title, the menu rows and the status line are clipped to it.
constexpr ScreenBox MenuBox = {146, 40, 649, 145};

// The page panel: the page text, its rules and the transitions' combs stay inside it (its last row
// is the skin's panelBottom).
constexpr ScreenBox PagePanel = {20, 192, 767, 569};

// The menu: the title centred on MenuTitleCentreX, two columns of rows under it, the mode switch in
// the right column's last row, and the two animated separators.
constexpr int MenuTitleY = 42;
constexpr int MenuTitleCentreX = 404;
constexpr int MenuColumnX[2] = {148, 402}; // labels and highlights
constexpr int MenuHitLeft[2] = {146, 400}; // a click counts strictly between these
constexpr int MenuHitRight[2] = {391, 645};
constexpr int MenuRowTop = 60; // row 1's label; row k is MenuRowPitch lower per step
constexpr int MenuRowPitch = 12;
constexpr int MenuHighlightWidth = 245; // last offset, as blendRect takes it
constexpr int MenuHighlightHeight = 10;
constexpr ScreenBox MenuModeSwitch = {400, 104, 645, 120}; // hit strictly inside
constexpr int MenuModeSwitchLabelY = 108;
constexpr int MenuSeparatorX = 144;
constexpr int MenuSeparatorWidth = 507;
constexpr int MenuSeparatorRows[2] = {57, 122};

// The scrollbar: the thumb's top runs from ScrollThumbTop over ScrollThumbTravel rows; the pointer
// is over the track strictly between its rows (columns are the skin's), and a drag maps
// ScrollTrackTravel rows from the track's top onto the page's top lines.
constexpr int ScrollThumbTop = 195;
constexpr int ScrollThumbTravel = 361;
constexpr int ScrollThumbHeight = 19;
constexpr int ScrollTrackTop = 200;
constexpr int ScrollTrackBottom = 561;
constexpr int ScrollTrackTravel = 352;
