// The central menu: two columns of page entries under the issue title, in charts or articles mode.
//
// The viewer loop calls menuStep right after buttonStep, drawMenu right after drawButtons.
#pragma once

#include "chrome/buttons.h"

// Clicks on menu rows and the mode switch; consumes every press no button used.
void menuStep();
// Title, labels, row highlights, selection marks and the two animated separators.
void drawMenu();
// Every entry's selected flag becomes 0.
void clearMenuSelection();

// The page shown by row k (1..5) of the left (column 0) or right (column 1) column in a mode, or 0
// for the mode switch (right row 5).
int menuRowPage(MenuMode mode, int column, int row);
