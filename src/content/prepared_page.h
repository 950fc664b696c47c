// The per-character expansion of the page on screen.
#pragma once

#include <cstdint>
#include <string_view>

struct PreparedPage {
    uint8_t characters[5001][81];      // character code at text position c; 0 where empty (column 0 always)
    uint8_t colourVariants[5001][81];  // ColourVariant 1..31
    uint8_t glyphStyles[5001][81];     // numeric value of the style character; 1 and 2 draw
    std::string_view ruleFlags[5001];  // the line's RuleFlag as text
    uint8_t ruleStyles[5001];          // numeric value of the RuleFlag (0 when empty or not a number; 9 stands for >8)
    int lineCount = 0;                 // index of the end-marker line
};

extern PreparedPage preparedPage;

// Expands page 1..20 into preparedPage and resets scrollTop and subLineOffset to 0.
void preparePage(int page);
