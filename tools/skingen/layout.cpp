// The button table's rectangles and the drawing areas the pictures are laid out around.
#include "layout.h"

namespace skingen {

const std::array<ButtonPlace, 10> GrungeButtons = {{
    {"QUIT", 35, 40, 88, 19},
    {"CHARTS", 35, 65, 88, 19},
    {"ARTICLES", 35, 90, 88, 19},
    {"RULES", 672, 65, 88, 19},
    {"HELP", 672, 90, 88, 19},
    {"MUTE", 672, 40, 88, 19},
    {"MUSIC 1", 9, 132, 57, 19},
    {"MUSIC 2", 73, 132, 57, 19},
    {"MUSIC 3", 665, 132, 57, 19},
    {"MUSIC 4", 729, 132, 57, 19},
}};

const std::array<ButtonPlace, 10> CarbonButtons = {{
    {"QUIT", 25, 49, 76, 19},
    {"CHARTS", 25, 73, 76, 19},
    {"ARTICLES", 25, 97, 76, 19},
    {"RULES", 698, 73, 76, 19},
    {"HELP", 698, 97, 76, 19},
    {"MUTE", 698, 49, 76, 19},
    {"MUSIC 1", 18, 137, 43, 8},
    {"MUSIC 2", 79, 137, 44, 8},
    {"MUSIC 3", 669, 137, 44, 8},
    {"MUSIC 4", 733, 137, 43, 8},
}};

const std::vector<Rect> CalmAreas = {
    {146, 40, 649, 145},  // menu title, labels and the status line
    {144, 56, 651, 58},   // upper separator
    {144, 121, 651, 123}, // lower separator
    {158, 131, 636, 149}, // spectrum bars
    {20, 175, 770, 575},  // page text and rules
    {776, 195, 792, 576}, // scrollbar track
};

} // namespace skingen
