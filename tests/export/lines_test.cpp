// The markup of one exported page line: runs per style and colour, blanks, escaping, the code page.
#include "site.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Blank glyphs for these cases: the space and code 255, as in the viewer's sheet.
bool testBlank(int, uint8_t code) { return code == 32 || code == 255; }

struct Cells {
    uint8_t characters[81] = {};
    uint8_t styles[81] = {};
    uint8_t variants[81] = {};
    // Text from position 1, with one style and variant character per position ('0'..'9', 'A'.. = 10..).
    Cells(const char* text, const char* styleCodes, const char* variantCodes) {
        for (size_t i = 0; i < std::strlen(text); ++i) {
            characters[i + 1] = static_cast<uint8_t>(text[i]);
            styles[i + 1] = static_cast<uint8_t>(styleCodes[i] - '0');
            const char v = variantCodes[i];
            variants[i + 1] = static_cast<uint8_t>(v <= '9' ? v - '0' : v - 'A' + 10);
        }
    }
    std::string html() const { return webexport::lineHtml({characters, styles, variants}, testBlank); }
};

TEST(ExportLine, RunsSplitWhereStyleOrColourChanges) {
    struct Case {
        const char* text;
        const char* styles;
        const char* variants;
        const char* html;
    } cases[] = {
        {"AB", "11", "11", "<span class=\"a1\">AB</span>"},
        {"AB", "12", "11", "<span class=\"a1\">A</span><span class=\"b1\">B</span>"},
        {"AB", "22", "1M", "<span class=\"b1\">A</span><span class=\"b22\">B</span>"},
        // A space inside one run stays in it; between two runs it stands outside both.
        {"A B", "121", "111", "<span class=\"a1\">A B</span>"},
        {"A B", "112", "111", "<span class=\"a1\">A</span> <span class=\"b1\">B</span>"},
        // Leading blanks come before the first run; trailing plain blanks are dropped.
        {"  A  ", "11111", "11111", "  <span class=\"a1\">A</span>"},
        // Invisible positions (style 0 or 3) read as spaces, whatever they hold.
        {"AXB", "101", "111", "<span class=\"a1\">A B</span>"},
        {"AXB", "131", "141", "<span class=\"a1\">A B</span>"},
        {"XY", "00", "11", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cells(c.text, c.styles, c.variants).html(), c.html) << c.text << " " << c.styles;
}

TEST(ExportLine, MarkupCharactersAreEscapedAndCodePageMapped) {
    EXPECT_EQ(Cells("<&>", "111", "111").html(), "<span class=\"a1\">&lt;&amp;&gt;</span>");
    Cells blocks("", "", "");
    const uint8_t codes[] = {0xDB, 0xB0, 0xFE, 0x7F, 0x82};
    for (int i = 0; i < 5; ++i) {
        blocks.characters[i + 1] = codes[i];
        blocks.styles[i + 1] = 1;
        blocks.variants[i + 1] = 4;
    }
    // Blocks, shades and the square bullet only decorate: hidden from assistive technology.
    EXPECT_EQ(blocks.html(), "<span class=\"a4\" aria-hidden=\"true\">\u2588\u2591\u25A0</span><span "
                             "class=\"a4\">\u2302\u00E9</span>");
    // Control codes draw nothing in the viewer: a space here.
    Cells control("A", "1", "1");
    control.characters[2] = 0x07, control.styles[2] = 1, control.variants[2] = 1;
    control.characters[3] = 'B', control.styles[3] = 1, control.variants[3] = 1;
    EXPECT_EQ(control.html(), "<span class=\"a1\">A B</span>");
}

TEST(ExportLine, ACellKeepsItsPaddingAndOnlyItsColumns) {
    const Cells row("  12  AB ", "111111111", "111111111");
    EXPECT_EQ(webexport::lineHtml({row.characters, row.styles, row.variants}, testBlank, 1, 5, true),
              "  <span class=\"a1\">12</span> ");
    EXPECT_EQ(webexport::lineHtml({row.characters, row.styles, row.variants}, testBlank, 6, 80, false),
              " <span class=\"a1\">AB</span>");
}

TEST(ExportLine, AVisibleNoBreakSpaceAtTheEndIsKept) {
    Cells line("A", "1", "1");
    line.characters[2] = 0xFF, line.styles[2] = 1, line.variants[2] = 1;
    EXPECT_EQ(line.html(), "<span class=\"a1\">A</span>\u00A0");
}

TEST(ExportLine, UnicodeOfCoversEveryDrawnCodeOnce) {
    bool seen[0x10000] = {};
    for (int code = 32; code <= 255; ++code) {
        const char32_t c = webexport::unicodeOf(static_cast<uint8_t>(code));
        ASSERT_GE(c, 0x20u) << code;
        ASSERT_LT(c, 0x10000u) << code;
        EXPECT_FALSE(seen[c]) << "code " << code << " shares U+" << std::hex << static_cast<unsigned>(c);
        seen[c] = true;
    }
    EXPECT_EQ(webexport::unicodeOf(31), 0u);
}

} // namespace
