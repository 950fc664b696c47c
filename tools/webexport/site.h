// The issue as a static web site: pages as real text in the viewer's font, menus as navigation, tunes as
// files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace webexport {

// The Unicode code point a code page 437 byte stands for on a page: printable ASCII as itself, the
// house glyph at 0x7F, the rest by the page compiler's table. Bytes below 0x20 have none (0).
char32_t unicodeOf(uint8_t code);

// Appends code point c as UTF-8, with &, < and > as character references.
void appendHtml(std::string& out, char32_t c);
// Code page 437 text as escaped UTF-8.
std::string htmlOf(std::string_view cp437);

// One prepared line as the content of the page's <pre>: runs of glyphs of one glyph style and
// colour variant as <span class="aV"> (style 1) or "bV" (style 2), runs of decorative characters
// (blocks, box drawing, the bullet) marked aria-hidden; invisible positions as spaces; nothing after
// the last visible glyph. blank(style, code) tells glyphs without ink. from..to (text positions,
// both included) limit it to one table cell, and pad keeps the cell's trailing blanks so every row of
// a column is as wide as the column.
struct LineCells {
    const uint8_t* characters; // columns 0..80
    const uint8_t* styles;
    const uint8_t* variants;
};
std::string lineHtml(const LineCells& line, bool (*blank)(int style, uint8_t code), int from = 1, int to = 80,
                     bool pad = false);

// Where the site will be served, for the links that must be absolute (sitemap, canonical, Open Graph).
constexpr const char* DefaultSiteUrl = "https://quillmere.example/issue38/";

// Writes the whole site into dir (which must exist) and the font builder's cell descriptions into
// cellsDir. Reads the compiled-in issue; call after buildProgramTables. Returns false, with a message
// on stderr, when a file cannot be written.
bool writeSite(const std::string& dir, const std::string& cellsDir,
               const std::string& siteUrl = DefaultSiteUrl);

} // namespace webexport
