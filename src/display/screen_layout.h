// The screen's fixed rectangles that more than one part of the viewer draws in or tests against.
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

// The status line's text row (the top of its glyph cells), by skin; it scrolls in from MenuBox.left.
constexpr int StatusRowGrunge = 123;
constexpr int StatusRowCarbon = 124;

// The page panel: the page text, its rules and the transitions' combs stay inside it. Its last row
// is one lower on the Carbon skin.
constexpr ScreenBox PagePanel = {20, 192, 767, 569};
constexpr int PagePanelBottomCarbon = 570;
