// The program's decimal data table: the pointer picture, then the button table, read in order.
#pragma once

// Start-up step 1 puts the reading position at the start of the table; every readProgramData takes
// the next integer.
void restartProgramData();
int readProgramData();
