// What a page's lines are for a reader who does not see them: headings, block-lettered names, chart
// tables and plain text, found from the lines themselves so that any issue's pages are read alike.
#pragma once

#include <string>
#include <vector>

namespace webexport {

// One page line as drawn: 80 positions (index 0 is text position 1), invisible ones as spaces.
struct LineText {
    std::u32string text;  // always 80 code points
    bool allBold = false; // every inked position is in the bold style
    int rule = 0;         // the line's rule flag
};

enum class BlockKind { Text, Heading, BigName, Table };

struct Block {
    BlockKind kind = BlockKind::Text;
    int first = 0, count = 0; // lines first .. first + count - 1
    int level = 0;            // heading level (2 or 3) of Heading and BigName blocks
    std::u32string name;      // BigName: the word the letters spell
    std::vector<int> cells;   // Table: the first position (0-based) of each column; row 0 is the header
    int rowHeader = -1;       // Table: the column that names each row (the first with words), or -1
};

// The word four lines of block letters spell (upper case, digits, spaces), or nothing when the lines
// are not block lettering. The letters are the chart generator's own.
std::u32string decodeBlockLetters(const std::u32string* rows);

// The page split into blocks in order; every line belongs to exactly one block.
std::vector<Block> pageBlocks(const std::vector<LineText>& lines);

// Characters that only decorate (box drawing, blocks, shades, the square bullet): hidden from
// assistive technology.
bool decorative(char32_t c);

// A name as a fragment identifier: lower case letters and digits, other runs as one '-'.
std::string anchorOf(const std::u32string& name);

} // namespace webexport
