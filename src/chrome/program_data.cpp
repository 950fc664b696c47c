// The program's decimal data table.
#include "chrome/program_data.h"

#include <iterator>

namespace {

// 11 x 11 pointer codes (0 transparent, 1 outline, 2 body, 3 light edge, 4 shaded edge), row by row.
// Then per button 1..10: skin 1 x, y, width, height, initial selected flag, initial hover glow.
// Then per button 1..10: skin 2 x, y, width, height.
// clang-format off
const int ProgramData[] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0,
    1, 2, 3, 3, 3, 3, 3, 1, 0, 0, 0,
    1, 4, 2, 2, 2, 2, 1, 0, 0, 0, 0,
    1, 4, 2, 2, 2, 2, 3, 1, 0, 0, 0,
    1, 4, 2, 2, 2, 2, 2, 3, 1, 0, 0,
    1, 4, 2, 2, 2, 2, 2, 2, 3, 1, 0,
    1, 4, 1, 4, 2, 2, 2, 2, 2, 3, 1,
    1, 1, 0, 1, 4, 2, 2, 2, 2, 1, 0,
    1, 0, 0, 0, 1, 4, 2, 2, 1, 0, 0,
    0, 0, 0, 0, 0, 1, 4, 1, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,

    35, 40, 88, 19, 0, 0,    // QUIT
    35, 65, 88, 19, 0, 0,    // CHARTS
    35, 90, 88, 19, 1, 0,    // ARTICLES
    672, 65, 88, 19, 0, 0,   // RULES
    672, 90, 88, 19, 0, 0,   // HELP
    672, 40, 88, 19, 0, 0,   // MUTE
    9, 132, 57, 19, 1, 0,    // MUSIC 1
    73, 132, 57, 19, 0, 0,   // MUSIC 2
    665, 132, 57, 19, 0, 0,  // MUSIC 3
    729, 132, 57, 19, 0, 0,  // MUSIC 4

    25, 49, 76, 19,
    25, 73, 76, 19,
    25, 97, 76, 19,
    698, 73, 76, 19,
    698, 97, 76, 19,
    698, 49, 76, 19,
    18, 137, 43, 8,
    79, 137, 44, 8,
    669, 137, 44, 8,
    733, 137, 43, 8,
};
// clang-format on

} // namespace

int programData(int index) {
    // Past the table's end there is nothing more to read.
    if (index < 0 || index >= static_cast<int>(std::size(ProgramData))) return 0;
    return ProgramData[index];
}
