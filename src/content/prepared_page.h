// The per-character expansion of the page on screen.
#pragma once

#include <cstdint>
#include <string_view>

struct PreparedPage {
    uint8_t characters[5001][81];     // character code at text position c; 0 where empty (column 0 always)
    uint8_t colourVariants[5001][81]; // ColourVariant 1..31
    uint8_t glyphStyles[5001][81];    // numeric value of the style character; 1 and 2 draw
    std::string_view ruleFlags[5001]; // the line's RuleFlag as text
    uint8_t ruleStyles[5001]; // numeric value of the RuleFlag (0 when empty or not a number; 9 stands for >8)
    int lineCount = 0;        // index of the end-marker line
};

extern PreparedPage preparedPage;

// Expands page 1 .. IssuePageCount into preparedPage; other numbers prepare an empty page (line count 4999).
// Every line below the line count is the page's or an empty line; lines at or past it are read by
// nobody and are empty only where an earlier page had written them.
// The viewer's openPage calls it and puts the view at the page's top.
void preparePage(int page);

// The ColourCode alphabet: '1'..'9' give 1..9, 'A'..'V' give 10..31, anything else (0 for an
// empty position included) gives 1.
int colourVariantOf(char code);
// A StyleCode's numeric value: a digit's value, 0 for anything else.
int glyphStyleOf(char code);
// A RuleFlag's numeric value for the rule drawer: leading spaces skipped, then an optional sign
// and digits; 0 when there are no digits or the value is negative, 9 for anything above 8.
int ruleStyleOf(std::string_view flag);
