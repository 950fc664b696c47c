// The web site of the issue: HTML pages, the style sheet, the glyph cells for the fonts, the tunes.
#include "site.h"

#include "structure.h"

#include "chrome/menu.h"
#include "content/issue_content.h"
#include "content/issue_data.h"
#include "content/prepared_page.h"
#include "display/frame_buffer.h"
#include "intro/sid_tunes.h"
#include "music/music.h"
#include "pagec.h"
#include "png_encode.h"
#include "tool_io.h"
#include "viewer/font_sheet.h"
#include "viewer/page_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace webexport {

namespace {

// Pages are counted from 1 throughout; 0 stands for the index where a page number is passed, as in
// topBar(0).
constexpr int FirstPage = 1;
constexpr int LastPage = IssuePageCount;
constexpr int MusicPage = 15;
constexpr int PaletteEntries = 11; // glyph sheet pixels use indices 0..11; 0 is never drawn
// Number of the rule style that moves in the viewer. Styles 1 to 7 can be described by two
// colours, while this one needs a picture, so code that handles rules splits on this value.
constexpr int AnimatedRule = 8;
constexpr int RuleRows = 3;
constexpr int ShortPageLines = 32; // pages this short are drawn 5 pixels lower by the viewer

// These three tables are indexed by glyph style, 1 or 2; slot 0 only keeps the numbering in step.
// The class letter plus a variant number gives the names shared by markup and style sheet: style 2
// in variant 5 is b5.
const char* const FontFamily[3] = {"", "Quillmere Bold", "Quillmere Thin"};
const char* const FontFile[3] = {"", "quillmere-bold", "quillmere-thin"};
const char* const ClassLetter[3] = {"", "a", "b"};

// Three bytes are enough because the callers pass Latin-1 or code page 437 characters, which all
// lie below U+10000. U+00E9 becomes C3 A9 and U+2588 becomes E2 96 88.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Anything above the low 24 bits is masked off, so the result is seven characters and fills the
// buffer exactly with its terminator.
std::string hexColour(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return buf;
}

// Links, canonical addresses, the sitemap and the file writer all take the name from here, so they
// cannot drift apart. Page 7 gives page07.html.
std::string pageFile(int page) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "page%02d.html", page);
    return buf;
}

// A failure is reported here, at the file it concerns; callers only need to pass the false on.
bool writeText(const std::filesystem::path& path, const std::string& text) {
    toolio::Diagnostic fault;
    if (toolio::writeFile(path.string(), text, fault)) return true;
    toolio::report(fault);
    return false;
}

// The length is given explicitly, so zero bytes inside a tune or a PNG are kept instead of ending
// the string.
bool writeBytes(const std::filesystem::path& path, const uint8_t* bytes, size_t size) {
    return writeText(path, std::string(reinterpret_cast<const char*>(bytes), size));
}

// A glyph with no ink in the sheet draws like a space, whatever its colour.
bool blankGlyph(int style, uint8_t code) {
    // This test must come before the sheet is read: it keeps control codes and styles without a
    // sheet away from glyphPixelIndex.
    if (code < 32 || (style != 1 && style != 2)) return true;
    for (int r = 0; r < PageLineHeight; ++r)
        for (int c = 0; c < GlyphWidth; ++c)
            if (fontTables.FontSheet[glyphPixelIndex(style, code, r, c)] != 0) return false;
    return true;
}

// The marker at the front of a label belongs to the menu's look, so it is dropped for titles and
// for the comparison in pageTitle(). menuItem() uses the raw label and keeps it.
std::string menuLabel(int page) {
    std::string_view label = issueContent.menuEntries[page].label;
    if (label.starts_with("> ")) label.remove_prefix(2);
    return std::string(label);
}

// The menu's label; a label two pages share gets the page number, so that every title is its own.
std::string pageTitle(int page) {
    // Help and Rules have fixed titles and are left out of the duplicate search below, so their
    // menu labels cannot force a page number onto another page.
    if (page == HelpPage) return "Help";
    if (page == RulesPage) return "Rules";
    const std::string label = menuLabel(page);
    // One other page with the same label is enough. If pages 4 and 9 share a label, both get their
    // number, since the search runs over the whole range for either of them. The result is already
    // HTML.
    for (int other = FirstPage; other <= LastPage; ++other)
        if (other != page && other != HelpPage && other != RulesPage && menuLabel(other) == label)
            return htmlOf(label) + " (page " + std::to_string(page) + ")";
    return htmlOf(label);
}

// PSID header strings: 32 bytes, zero-padded, Latin-1 in practice.
std::string psidField(const uint8_t* bytes, int32_t size, int offset) {
    // Reading stops at 32 bytes, at a zero byte or at the end of the file, so a full field without
    // a terminator and a short file both stay in bounds. A Latin-1 byte equals its Unicode code
    // point, so it goes to appendHtml() without going through unicodeOf().
    std::string out;
    for (int i = 0; i < 32 && offset + i < size && bytes[offset + i] != 0; ++i)
        appendHtml(out, bytes[offset + i]);
    return out;
}

// The input has been through the HTML escaping already, which leaves double quotes alone. Only
// those are replaced here; escaping ampersands again would turn &amp; into visible text.
std::string attrOf(const std::string& html) {
    std::string out;
    for (char c : html)
        out += c == '"' ? std::string("&quot;") : std::string(1, c);
    return out;
}

// writeSite() sets this before it builds any page; head() and sitemapXml() append a file name
// directly and rely on the closing slash.
std::string siteUrlOf; // where the site is served, ending in '/'

// title and description are HTML already; file is the page's own file name ("" for the index).
std::string head(const std::string& title, const std::string& description, const std::string& file,
                 const char* script = nullptr) {
    // Canonical link and og:url share this absolute address, while the links to style sheet,
    // scripts and icon stay relative, so the pages also work when opened from another place.
    const std::string url = siteUrlOf + file;
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           title + "</title>\n<meta name=\"description\" content=\"" + attrOf(description) +
           "\">\n<link rel=\"canonical\" href=\"" + attrOf(url) +
           "\">\n<meta property=\"og:type\" content=\"website\">\n<meta property=\"og:site_name\" "
           "content=\"" +
           attrOf(htmlOf(issueContent.menuTitle)) + "\">\n<meta property=\"og:title\" content=\"" +
           attrOf(title) + "\">\n<meta property=\"og:description\" content=\"" + attrOf(description) +
           "\">\n<meta property=\"og:url\" content=\"" + attrOf(url) +
           "\">\n<link rel=\"icon\" href=\"images/icon.png\" type=\"image/png\">\n<link "
           "rel=\"stylesheet\" href=\"quillmere.css\">\n<script src=\"quillmere.js\" defer></script>\n" +
           (script ? std::string("<script src=\"") + script + "\" defer></script>\n" : std::string()) +
           "</head>\n<body>\n";
}

// WCAG contrast of a colour against the panel's black.
double contrastOnBlack(uint32_t rgb) {
    // Relative luminance is the weighted sum of the linearised sRGB channels. Black has luminance
    // 0, so the ratio reduces to (L + 0.05) / 0.05: white gives 21, black gives 1, and 7:1 needs a
    // luminance of 0.30.
    double luminance = 0.0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        const double v = ((rgb >> (16 - 8 * c)) & 255) / 255.0;
        luminance += weights[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return (luminance + 0.05) / 0.05;
}

// Moves each channel the fraction t of its distance to 255: t = 0 returns the colour as it was, t
// = 1 gives white. A channel of 64 with t = 0.5 becomes 159.5, rounded to 160. With t between 0
// and 1 a channel stays within 0..255 and cannot spill into its neighbour.
uint32_t lighten(uint32_t rgb, double t) {
    uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const double c = (rgb >> shift) & 255;
        out |= static_cast<uint32_t>(std::lround(c + (255.0 - c) * t)) << shift;
    }
    return out;
}

// For readers who ask for more contrast: every palette entry of a variant moved towards white by the
// least amount (in twentieths) that gives its brightest ink 7:1 on black; the viewer's dark blues and
// the black variant are far below that.
constexpr int BrightestInk = 6;
// Tries lifts of 0, 0.05, 0.10 and so on. At 20 steps the ink is white, which has 21:1, so the
// goal is reached by then at the latest. A variant that is bright enough already returns 0.0 and
// keeps its colours. Only the brightest ink is measured, but callers apply the lift to the whole
// palette so that its shades keep their order.
double contrastLift(int variant) {
    int k = 0;
    while (k < 20 &&
           contrastOnBlack(lighten(fontTables.TextColourTable[BrightestInk][variant], k / 20.0)) < 7.0)
        ++k;
    return k / 20.0;
}

// One colour variant of a glyph style: the font's palette entries replaced by the variant's colours
// (lifted by lift), under the name --<class><suffix>.
std::string paletteValues(int style, int variant, double lift, const char* suffix) {
    // The suffix separates the plain palette from the lifted one: --a5 and --a5-more can exist
    // side by side for the same style and variant.
    std::string css = std::string("@font-palette-values --") + ClassLetter[style] + std::to_string(variant) +
                      suffix + " {\n  font-family: \"" + FontFamily[style] + "\";\n  override-colors:";
    // The sheet counts its inks from 1, as 0 is the background, but font palettes count from 0.
    // Sheet ink 1 is therefore override entry 0, and ink 11 is entry 10.
    for (int p = 1; p <= PaletteEntries; ++p)
        css += (p > 1 ? ", " : " ") + std::to_string(p - 1) + " " +
               hexColour(lighten(fontTables.TextColourTable[p][variant], lift));
    return css + ";\n}\n";
}

// The class name stays the same for the plain and the lifted look and only the palette it points
// to changes, so the page markup does not depend on the contrast setting. The color property is
// what characters show in when they fall back to the monospace font, which has no such palette.
std::string runClass(int style, int variant, double lift, const char* suffix) {
    const std::string name = ClassLetter[style] + std::to_string(variant);
    return "." + name + " { font-family: \"" + FontFamily[style] + "\", monospace; font-palette: --" + name +
           suffix +
           "; color: " + hexColour(lighten(fontTables.TextColourTable[BrightestInk][variant], lift)) +
           "; }\n";
}

// The panel is sized in em so that text, rules and frame shrink together. At the full 12 pixels,
// 63.334em is 760 pixels, 33em is 396, and the short page's 33.417em is 401, which is 396 plus its
// shift of 0.41667em or 5 pixels. Class names and ids here are repeated as literals in the
// functions that write the markup, so a rename must be made in both places.
const char* const BaseCss = R"(html { background: #101014; color: #E8E8E8; }
/* Line heights in whole pixels keep the page panel on whole pixels too. */
body { margin: 0; font: 16px/23px "DejaVu Sans", Verdana, sans-serif; }
a { color: #9CC8FF; }
a:visited { color: #D0A8FF; }
a:focus-visible, .frame:focus-visible, input:focus-visible { outline: 2px solid #FFFF00; outline-offset: 2px; }
/* Targets of at least 24 pixels' height. */
.bar { max-width: 760px; margin: 0 auto; padding: 8px 0; display: flex; flex-wrap: wrap; gap: 4px 18px;
  align-items: center; }
.bar .links { display: flex; flex-wrap: wrap; gap: 4px 18px; }
.bar a, .switch, .names a { display: inline-block; min-height: 24px; line-height: 24px; }
.bar .issue { font-weight: bold; }
.switch input { width: 18px; height: 18px; margin: 0 4px 0 0; vertical-align: -3px; }
main { display: block; }
h1, h2, h3 { font-weight: bold; letter-spacing: 0.04em; max-width: 760px; margin: 12px auto; color: #FFFFFF; }
h1 { font-size: 20px; line-height: 28px; }
h2 { font-size: 18px; }
h3 { font-size: 16px; }
.prose { max-width: 760px; margin: 12px auto; overflow-wrap: anywhere; }
/* Whole pixels: a glyph placed between two pixels would be smeared over both. */
.frame, .bar, h1, h2, h3, .prose, .menus, .wide, dl.credits, .names {
  margin-left: max(8px, round(down, (100% - 760px) / 2, 1px)); }
/* The viewer's page panel: rules behind the text, one line every 12 pixels, columns 9 pixels apart. The
   panel scales with a narrow window down to 8-pixel lines, then scrolls inside its frame; at 12 pixels
   it is the viewer's panel pixel for pixel. */
.frame { width: fit-content; max-width: calc(100% - 16px); overflow-x: auto; margin-bottom: 24px; }
.panel { position: relative; font-size: clamp(8px, calc((100vw - 16px) * 12 / 760), 12px);
  width: 63.334em; min-height: 33em; background: #000000; }
/* At least the viewer's 33 lines; a page of 32 lines or fewer sits 5 pixels lower, as the viewer shows it. */
.panel.short { min-height: 33.417em; }
.panel.short > .rules, .panel.short > .page { top: 0.41667em; }
.rules { position: absolute; left: 0; top: 0; width: 62.584em; height: auto; }
.rules image { image-rendering: pixelated; }
.page { position: relative; margin: 0 0 0 1em; padding: 0; font: 1em/1em "Quillmere Bold", monospace;
  color: #FCFEFC; font-kerning: none; font-variant-ligatures: none; font-synthesis: none;
  text-rendering: optimizeSpeed; }
/* Headings, names and tables of the page keep the look of its lines. */
.page pre, .page > h2, .page > h3, .page > div, .page > table, .page th, .page td {
  margin: 0; padding: 0; font: inherit; line-height: 1em; white-space: pre; letter-spacing: normal;
  color: inherit; max-width: none; text-align: left; vertical-align: top; border: 0; overflow: visible; }
.page > table { border-collapse: collapse; border-spacing: 0; width: auto; }
.page tr.gap td { height: 1em; }
.big { position: relative; }
.vh { position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0; overflow: hidden;
  clip-path: inset(50%); white-space: nowrap; border: 0; }
.names { max-width: 760px; }
.names h2 { margin-left: 0; }
.names ul { list-style: none; padding: 0; margin: 0 0 12px; display: flex; flex-wrap: wrap; gap: 0 16px; }
.menus { max-width: 760px; margin: 0 auto; display: flex; flex-wrap: wrap; gap: 0 40px; }
.menus ul, .buttons { list-style: none; padding: 0; margin: 0 0 12px; }
.menus li, .buttons li { font: 12px/24px "Quillmere Bold", monospace; white-space: pre; }
.menus li a { display: inline-block; min-height: 24px; }
/* A disabled entry in the thin style at two thirds brightness, as no enabled label is drawn. */
.off { font-family: "Quillmere Thin", monospace; font-palette: --b2; color: #A8A9A8; }
.menus nav { display: grid; grid-template-columns: auto auto; column-gap: 40px; align-content: start; }
.menus nav h2 { grid-column: 1 / 3; margin: 12px 0; }
@media (max-width: 620px) {
  .menus nav { grid-template-columns: auto; }
  .menus nav h2 { grid-column: 1; }
  .menus li { white-space: normal; }
}
.note { font: 13px/18px "DejaVu Sans", Verdana, sans-serif; white-space: normal; color: #C8C8C8; }
.wide { max-width: calc(100% - 16px); width: 760px; overflow-x: auto; margin-bottom: 16px; }
.wide table { width: 100%; border-collapse: collapse; }
th, td { text-align: left; padding: 3px 10px 3px 0; vertical-align: top; }
thead th { border-bottom: 1px solid #808080; }
.status { font: 12px/14px "Quillmere Bold", monospace; color: #FCFEFC; overflow-wrap: anywhere; }
dl.credits { max-width: 760px; margin-top: 0; margin-bottom: 0; display: grid;
  grid-template-columns: max-content 1fr; gap: 2px 16px; }
dl.credits dt { font-weight: bold; }
dl.credits dd { margin: 0; }
.look-more { display: none; }
.play { min-width: 56px; min-height: 24px; font: inherit; }
#tunes select { min-height: 24px; font: inherit; }
/* Paper: dark on white, navigation and rules left out, no break inside a name in block letters. */
@media print {
  html, body, .panel { background: #FFFFFF; color: #000000; }
  a, a:visited, h1, h2, h3, .note, .status { color: #000000; }
  .bar, .names, .rules, .switch, .play, #tunes select, .now-playing { display: none; }
  .frame { overflow: visible; max-width: none; }
  .panel { min-height: 0; }
  .page [class^="a"] { font-palette: --print-a; color: #000000; }
  .page [class^="b"] { font-palette: --print-b; color: #000000; }
  .big, .page tr { break-inside: avoid; }
}
)";

// Every ink of a style in one colour: what the page prints in.
std::string printPalette(int style) {
    // The names --print-a and --print-b are the ones the print rules in BaseCss refer to; a change
    // here needs the same change there.
    std::string css = std::string("@font-palette-values --print-") + ClassLetter[style] +
                      " {\n  font-family: \"" + FontFamily[style] + "\";\n  override-colors:";
    for (int p = 1; p <= PaletteEntries; ++p)
        css += (p > 1 ? ", " : " ") + std::to_string(p - 1) + " #000000";
    return css + ";\n}\n";
}

// The selector of the high-contrast look chosen by the switch.
std::string switchedRule(int style, int variant) {
    // Has the same colours as the prefers-contrast rules and uses the same -more palettes. The
    // :root:has() prefix also makes the selector outrank the plain class, so these rules win
    // wherever they stand in the sheet.
    return ":root:has(#more-contrast:checked) " + runClass(style, variant, contrastLift(variant), "-more");
}

// Puts the sheet together in cascade order: fonts, the fixed rules, palettes and plain run
// classes, then the two ways to the high-contrast look. The rules for those two are collected in
// separate strings during the loop and appended at the end.
std::string styleSheet() {
    std::string css =
        "/* Style sheet of the exported issue: the page font in two styles and 31 colour variants. */\n";
    for (int s = 1; s <= 2; ++s)
        css += std::string("@font-face {\n  font-family: \"") + FontFamily[s] + "\";\n  src: url(\"fonts/" +
               FontFile[s] + ".woff2\") format(\"woff2\");\n  font-display: block;\n}\n";
    // Between whole device pixels neighbouring glyphs would leave a hairline: there the font whose
    // edge pixels overlap their neighbours' is used.
    css += "@media not ((resolution: 1dppx) or (resolution: 2dppx) or (resolution: 3dppx)) {\n";
    // Declares the same two families again with other files. Where the media query matches, these
    // later declarations replace the ones above, so no other rule needs to know which font file is
    // in use.
    for (int s = 1; s <= 2; ++s)
        css += std::string("@font-face {\n  font-family: \"") + FontFamily[s] + "\";\n  src: url(\"fonts/" +
               FontFile[s] + "-joined.woff2\") format(\"woff2\");\n  font-display: block;\n}\n";
    css += "}\n";
    css += BaseCss;
    css += printPalette(1) + printPalette(2);
    // This block is opened here, filled in the loop below and closed by the last brace of the
    // returned text.
    std::string more = "@media (prefers-contrast: more) {\n";
    std::string switched;
    for (int s = 1; s <= 2; ++s)
        for (int v = 1; v <= ColourVariantCount; ++v) {
            // Both palettes of a variant are written outside any media query, because the switch
            // and the system preference each need the lifted one.
            css += paletteValues(s, v, 0.0, "") + paletteValues(s, v, contrastLift(v), "-more");
            css += runClass(s, v, 0.0, "");
            more += runClass(s, v, contrastLift(v), "-more");
            switched += switchedRule(s, v);
        }
    const char* const looks = ":root:has(#more-contrast:checked) .look-more { display: inline; }\n"
                              ":root:has(#more-contrast:checked) .look-normal { display: none; }\n";
    // The media block has to stay last. Its selectors are as specific as the plain run classes and
    // the .look-more rule of BaseCss, so it overrides them only by coming later.
    return css + switched + looks + more +
           ".look-more { display: inline; }\n.look-normal { display: none; }\n}\n";
}

// What make_font.py reads: the style's name, its default palette, and every glyph's 12 x 9 indices.
std::string glyphCells(int style) {
    // The result is a line-based text: family and style, eleven palette lines, then one line per
    // glyph with its pixels row by row from the top. At 12 rows of 9 pixels a glyph line carries
    // 108 digits.
    std::string out = "# Glyph cells of the page font, one hex digit per pixel: the sheet's palette index.\n";
    out += std::string("family ") + FontFamily[style] + "\nstyle Regular\n";
    // Colour variant 1 serves as the font's built-in palette. The substr(1) drops the leading #
    // from the colour.
    for (int p = 1; p <= PaletteEntries; ++p)
        out += "palette " + std::to_string(p) + " " + hexColour(fontTables.TextColourTable[p][1]).substr(1) +
               "\n";
    for (int code = 32; code <= 255; ++code) {
        char buf[16];
        // The glyph is filed under its Unicode code point, not its byte. lineHtml() writes its
        // text through the same unicodeOf(), which is what makes a character on a page find its
        // picture in the font. Code 65 is written as 0041, code 127 as 2302.
        std::snprintf(buf, sizeof buf, "glyph %04X ",
                      static_cast<unsigned>(unicodeOf(static_cast<uint8_t>(code))));
        out += buf;
        for (int r = 0; r < PageLineHeight; ++r)
            for (int c = 0; c < GlyphWidth; ++c)
                out += "0123456789ABCDEF"[fontTables.FontSheet[glyphPixelIndex(style, code, r, c)] & 15];
        out += "\n";
    }
    return out;
}

// The viewer's own rule drawer paints each style once; the colours are read back from the screen, and
// the animated style is kept as its first frame.
struct RuleLook {
    // A rule is three pixels high: outer colours its first and third row, centre the middle one.
    uint32_t outer = 0, centre = 0;
};
// Indexed by rule style. Slot 0 and the animated style's slot keep their zeros, and rulesSvg()
// does not read them.
RuleLook ruleLooks[AnimatedRule + 1];
std::vector<uint32_t> animatedRule; // RuleRows rows of RuleWidth + 1 pixels

// Must run before a page or the rule picture is written, since rulesSvg() and writeSite() use what
// it stores. It draws on the shared screen buffer and leaves it cleared.
void captureRules() {
    clearScreen();
    // The styles are stacked four rows apart, three rows of rule and one empty, so they do not
    // touch. Style 1 takes rows 5 to 7 with its centre on 6, style 8 rows 33 to 35 with its centre
    // on 34.
    for (int style = 1; style <= AnimatedRule; ++style)
        drawRule(2 + 4 * style, 0, RuleWidth, style);
    // One pixel at the left edge stands for the whole row, which holds only for rules of even
    // colour; the animated style is therefore left out and copied in full below.
    for (int style = 1; style < AnimatedRule; ++style)
        ruleLooks[style] = {screenBuffer.at(0, 1 + 4 * style), screenBuffer.at(0, 2 + 4 * style)};
    animatedRule.clear();
    // Copies row by row and includes column RuleWidth, so a row has RuleWidth + 1 pixels. The PNG
    // encoder in writeSite() and the image element in rulesSvg() are given that same width.
    for (int r = 0; r < RuleRows; ++r)
        for (int x = 0; x <= RuleWidth; ++x)
            animatedRule.push_back(screenBuffer.at(x, 1 + 4 * AnimatedRule + r));
    clearScreen();
}

// The site's icon: the magazine's initial in the bold style, yellow, as the page headings have it.
constexpr int IconSize = 12;
// Uses the screen as a drawing board in the same way as captureRules(): clear, draw, read back row
// by row, clear again.
std::vector<uint32_t> iconPixels() {
    clearScreen();
    drawGlyph('Q', 1, 0, 0, IconSize - 1, 0, IconSize - 1, 1, 13);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < IconSize; ++y)
        for (int x = 0; x < IconSize; ++x)
            pixels.push_back(screenBuffer.at(x, y));
    clearScreen();
    return pixels;
}

// Works on the page that preparePage() loaded last. The view box is in the viewer's own pixels, so
// the coordinates below can be whole numbers while the style sheet scales the finished picture
// with the panel. It is hidden from screen readers as pure decoration.
std::string rulesSvg() {
    const int height = preparedPage.lineCount * PageLineHeight;
    std::string svg = "<svg class=\"rules\" width=\"" + std::to_string(RuleWidth + 1) + "\" height=\"" +
                      std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(RuleWidth + 1) + " " +
                      std::to_string(height) + "\" aria-hidden=\"true\" shape-rendering=\"crispEdges\">";
    for (int line = 0; line < preparedPage.lineCount; ++line) {
        const int style = preparedPage.ruleStyles[line];
        const int top = line * PageLineHeight + PageLineHeight / 2 - 1; // rows 5..7 of the cell
        // A style outside 1 to 8 means a line without a rule and adds nothing.
        if (style >= 1 && style < AnimatedRule) {
            const RuleLook& look = ruleLooks[style];
            // The first rectangle fills all three rows in the outer colour and the second paints
            // the centre row over it. SVG paints in document order, so swapping them would hide
            // the centre.
            svg += "<rect y=\"" + std::to_string(top) + "\" width=\"" + std::to_string(RuleWidth) +
                   "\" height=\"3\" fill=\"" + hexColour(look.outer) + "\"/><rect y=\"" +
                   std::to_string(top + 1) + "\" width=\"" + std::to_string(RuleWidth) +
                   "\" height=\"1\" fill=\"" + hexColour(look.centre) + "\"/>";
        } else if (style == AnimatedRule) {
            // All animated rules refer to one shared picture, which writeSite() makes from
            // animatedRule.
            svg += "<image href=\"images/rule8.png\" y=\"" + std::to_string(top) + "\" width=\"" +
                   std::to_string(RuleWidth + 1) + "\" height=\"3\"/>";
        }
    }
    return svg + "</svg>";
}

// Previous and next page, as the top bar and the foot of a long page offer them.
std::string pageLinks(int page) {
    // The first page has no link back and the last none forward. Page 0, the index, gets neither:
    // it is below FirstPage and the second test excludes it by name.
    std::string links;
    if (page > FirstPage)
        links += "<a rel=\"prev\" href=\"" + pageFile(page - 1) + "\">Previous page: " + pageTitle(page - 1) +
                 "</a>\n";
    if (page > 0 && page < LastPage)
        links += "<a rel=\"next\" href=\"" + pageFile(page + 1) + "\">Next page: " + pageTitle(page + 1) +
                 "</a>\n";
    return links;
}

// The switch works without scripts on the page it is on (the style sheet reads it); quillmere.js
// remembers it from page to page.
const char* const ContrastSwitch =
    "<label class=\"switch\"><input type=\"checkbox\" id=\"more-contrast\"> More contrast</label>\n";

std::string topBar(int page) {
    // The id top is the target of the link at the foot of long pages.
    std::string bar = "<header class=\"bar\" id=\"top\">\n<nav class=\"links\" aria-label=\"Issue\">\n<a "
                      "class=\"issue\" href=\"index.html\">" +
                      htmlOf(issueContent.menuTitle) + "</a>\n" + pageLinks(page);
    // Left out on the music page, where it would lead to the page the reader is on.
    if (page != MusicPage) bar += "<a href=\"" + pageFile(MusicPage) + "#tunes\">Music</a>\n";
    return bar + "</nav>\n" + ContrastSwitch + "</header>\n";
}

// The path is relative to the site's root and serves both as the link and as the place writeSite()
// puts the file. Tune 3 gives tunes/tune03.sid; tunesSection() cuts the first six characters, the
// folder, to show the bare name.
std::string sidFile(int n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "tunes/tune%02d.sid", n);
    return buf;
}

// Unlike the SID names this number is not padded: tune 2 is tunes/tune2.xm.
std::string xmFile(int n) { return "tunes/tune" + std::to_string(n) + ".xm"; }

std::string tunesSection() {
    // The section's id is what the #tunes links in the top bar and on the index lead to.
    std::string s =
        "<section id=\"tunes\" aria-labelledby=\"tunes-title\">\n<h2 id=\"tunes-title\">The tunes of "
        "this issue</h2>\n<p class=\"prose\">The files exactly as the magazine carries them: the intro "
        "plays the twelve SID tunes (PSID files, keys F1 to F12), the viewer the four XM modules "
        "(buttons MUSIC 1 to MUSIC 4).</p>\n";
    s += "<h3>Intro tunes</h3>\n<div class=\"wide\">\n<table>\n<thead><tr><th scope=\"col\">Key</th><th "
         "scope=\"col\">Title</th>"
         "<th scope=\"col\">Composer</th><th scope=\"col\">Released</th><th "
         "scope=\"col\">File</th></tr></thead>\n"
         "<tbody>\n";
    // The tune tables are indexed from 1, so n is both the table index and the number of the
    // function key.
    for (int n = 1; n <= SidTuneCount; ++n) {
        const uint8_t* bytes = sidTunes.table.bytes[n];
        const int32_t size = sidTunes.table.lengths[n];
        // Title, composer and release text are three 32-byte fields in a row of the PSID header,
        // at 0x16, 0x36 and 0x56. psidField() returns them escaped, so they go straight into the
        // cells.
        s += "<tr><td>F" + std::to_string(n) + "</td><td>" + psidField(bytes, size, 0x16) + "</td><td>" +
             psidField(bytes, size, 0x36) + "</td><td>" + psidField(bytes, size, 0x56) +
             "</td><td><a href=\"" + sidFile(n) + "\" type=\"audio/prs.sid\">" + sidFile(n).substr(6) +
             "</a> (" + std::to_string(size) + " bytes)</td></tr>\n";
    }
    s += "</tbody>\n</table>\n</div>\n<h3>Viewer tunes</h3>\n<div class=\"wide\">\n<table>\n<thead><tr><th "
         "scope=\"col\">Button</th>"
         "<th scope=\"col\">Title</th><th scope=\"col\">Composer</th><th "
         "scope=\"col\">File</th></tr></thead>\n"
         "<tbody>\n";
    const IssueWords& words = CompiledIssue.words;
    for (int n = 1; n <= TuneCount; ++n)
        s += "<tr><td>MUSIC " + std::to_string(n) + "</td><td>" + htmlOf(words.tuneTitles[n]) + "</td><td>" +
             htmlOf(words.tuneComposers[n]) + "</td><td><a href=\"" + xmFile(n) + "\" type=\"audio/xm\">" +
             xmFile(n).substr(6) + "</a> (" + std::to_string(embeddedTune(n).size) + " bytes)</td></tr>\n";
    s += "</tbody>\n</table>\n</div>\n<h3>Status lines</h3>\n<p class=\"prose\">The viewer's status scroller "
         "shows "
         "the "
         "line of the tune playing:</p>\n<ul class=\"prose\">\n";
    for (int n = 1; n <= TuneCount; ++n) {
        std::string_view text = issueContent.statusTexts[n];
        // The leading blanks only make the text scroll in from the edge of the viewer's status
        // line; in a list they would be noise.
        while (text.starts_with(' '))
            text.remove_prefix(1);
        s += "<li>MUSIC " + std::to_string(n) + ": <span class=\"status\">" + htmlOf(text) + "</span></li>\n";
    }
    return s + "</ul>\n</section>\n";
}

// Turns the prepared page into plain text per line, the form in which pageBlocks() looks for
// headings, tables and names. The display itself does not come from here but from lineHtml(),
// which reads the cells again with their colours.
std::vector<LineText> preparedLines() {
    std::vector<LineText> lines(static_cast<size_t>(preparedPage.lineCount));
    for (int line = 0; line < preparedPage.lineCount; ++line) {
        LineText& l = lines[static_cast<size_t>(line)];
        // Column 0 is not part of the text, so column col is found at index col - 1. tableHtml()
        // has to undo this shift.
        l.text.assign(PageColumns - 1, U' ');
        // Starts as true and can only be cleared by a visible glyph in another style, so an empty
        // line also counts as all bold.
        l.allBold = true;
        l.rule = preparedPage.ruleStyles[line];
        for (int col = 1; col < PageColumns; ++col) {
            const uint8_t code = preparedPage.characters[line][col];
            const int style = preparedPage.glyphStyles[line][col];
            const int variant = preparedPage.colourVariants[line][col];
            // The same conditions as in lineHtml() decide what is visible. If they differed, the
            // structure would be worked out from characters the reader does not see. A skipped
            // cell keeps the space it was filled with.
            if (code < 0x20 || (style != 1 && style != 2) || variant < 1 || variant > ColourVariantCount ||
                blankGlyph(style, code))
                continue;
            l.text[static_cast<size_t>(col - 1)] = unicodeOf(code);
            l.allBold = l.allBold && style == 1;
        }
    }
    return lines;
}

// Gathers the three parallel rows of the prepared page that describe one line; character, style
// and colour of a cell share the same column index.
LineCells cellsOf(int line) {
    return {preparedPage.characters[line], preparedPage.glyphStyles[line], preparedPage.colourVariants[line]};
}

// Lines as the content of a <pre>: the parser drops the newline after the tag, and an empty last
// line needs a line break after it to take its height.
std::string preLines(int first, int count) {
    // The variable line outlives the loop on purpose: after it, it holds the last line for the
    // test below. The two lines AB and an empty one come out as newline, AB, newline, newline. The
    // parser drops the first and the last gives the empty line its height.
    std::string out = "\n", line;
    for (int k = 0; k < count; ++k) {
        line = lineHtml(cellsOf(first + k), blankGlyph);
        out += (k ? "\n" : "") + line;
    }
    if (line.empty()) out += '\n';
    return out;
}

// The text of a line with runs of spaces as one, for titles and descriptions.
std::string squeezed(const std::u32string& text) {
    // A space is added only after something that is not a space, which also removes leading ones.
    // No-break spaces count as spaces. The result is escaped HTML, so a single & in the line takes
    // five characters.
    std::string out;
    for (char32_t c : text) {
        if (c == U' ' || c == U'\u00A0') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            appendHtml(out, c);
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Writes one table row for each line of the block, so the rows stay level with the rules that
// rulesSvg() draws behind them by line number.
std::string tableHtml(const Block& b) {
    const int columns = static_cast<int>(b.cells.size());
    auto row = [&](int line, bool header) {
        std::string tr = "<tr>";
        for (int k = 0; k < columns; ++k) {
            // Cell starts are indices into LineText::text, which begins at column 1, hence the +
            // 1. Both ends are inclusive: with cells starting at 0 and 10, the first covers
            // columns 1 to 10 and the second runs from 11 to the last column.
            const int from = b.cells[k] + 1, to = k + 1 < columns ? b.cells[k + 1] : PageColumns - 1;
            const char* cell = header ? "th" : k == b.rowHeader ? "th" : "td";
            // All cells but the last are padded with their trailing blanks. The column widths come
            // from this text, and without the blanks the columns would move together and leave the
            // viewer's grid.
            tr += std::string("<") + cell +
                  (header             ? " scope=\"col\">"
                   : k == b.rowHeader ? " scope=\"row\">"
                                      : ">") +
                  lineHtml(cellsOf(line), blankGlyph, from, to, k + 1 < columns) + "</" + cell + ">";
        }
        return tr + "</tr>\n";
    };
    // The block's first line is the header. Its second is not read: a hidden gap row of one line's
    // height takes its place.
    std::string html = "<table class=\"chart\">\n<thead>\n" + row(b.first, true) +
                       "<tr class=\"gap\" aria-hidden=\"true\"><td colspan=\"" + std::to_string(columns) +
                       "\"></td></tr>\n</thead>\n<tbody>\n";
    // The data begins two lines down, after the header and the gap.
    for (int line = b.first + 2; line < b.first + b.count; ++line)
        html += row(line, false);
    return html + "</tbody>\n</table>";
}

// A line of prose has more small letters than capitals (a release list has names and kinds in capitals).
bool prose(const std::string& text) {
    // The actual measure is stricter: more than twice as many small letters as capitals and at
    // least eight of them. "Welcome to the issue" has 16 against 1 and passes; "RELEASED by Team"
    // has 5 against 9 and does not. Only unaccented letters are counted.
    int lower = 0, upper = 0;
    for (char c : text) {
        lower += c >= 'a' && c <= 'z';
        upper += c >= 'A' && c <= 'Z';
    }
    return lower > 2 * upper && lower >= 8;
}

// What one pass over a page's blocks yields. The strings are HTML already, so they can be inserted
// as they are; an empty heading or lead means that the page has none, and pageDescription() then
// falls back to other text.
struct PageParts {
    std::string body;                                       // the content of div.page
    std::vector<std::pair<std::string, std::string>> names; // block-lettered names: anchor, text
    std::string heading;                                    // the first heading's text
    std::string lead;                                       // the first paragraph of prose
};

// Reads the shared prepared page, so preparePage() must have been called for the wanted page. The
// blocks are written in page order, and headings, names and the lead are picked up on the way.
PageParts pageParts() {
    const std::vector<LineText> lines = preparedLines();
    PageParts parts;
    for (const Block& b : pageBlocks(lines)) {
        switch (b.kind) {
        case BlockKind::Text:
            parts.body += "<pre>" + preLines(b.first, b.count) + "</pre>\n";
            // The lead is taken once per page. Its being empty is part of the loop condition, so
            // the search ends when it is found and later text blocks skip it.
            for (int l = b.first; parts.lead.empty() && l < b.first + b.count; ++l) {
                // The first line with lower case letters starts the lead; it runs to a blank line.
                const std::string text = squeezed(lines[static_cast<size_t>(l)].text);
                if (!prose(text)) continue;
                parts.lead = text;
                // Joins the following lines with single spaces up to a blank line or the end of
                // the block. The length is not limited here; shortened() does that.
                for (int m = l + 1; m < b.first + b.count; ++m) {
                    const std::string more = squeezed(lines[static_cast<size_t>(m)].text);
                    if (more.empty()) break;
                    parts.lead += " " + more;
                }
            }
            break;
        case BlockKind::Heading: {
            const std::string tag = "h" + std::to_string(b.level);
            parts.body +=
                "<" + tag + " class=\"ln\">" + lineHtml(cellsOf(b.first), blankGlyph) + "</" + tag + ">\n";
            // Whichever comes first on the page supplies this, a plain heading or a block-lettered
            // name, as both cases set it only while it is empty.
            if (parts.heading.empty()) parts.heading = squeezed(lines[static_cast<size_t>(b.first)].text);
            break;
        }
        case BlockKind::BigName: {
            std::string anchor = anchorOf(b.name), text = squeezed(b.name);
            // Ids must be unique within a document, so a repeated name gets a number. The second
            // use of an anchor gets -2 and the third -3, because the loop goes on until the
            // candidate matches none of the names stored so far.
            for (int k = 2; std::any_of(parts.names.begin(), parts.names.end(),
                                        [&](const auto& n) { return n.first == anchor; });
                 ++k)
                anchor = anchorOf(b.name) + "-" + std::to_string(k);
            const std::string tag = "h" + std::to_string(b.level);
            // The word is text for search and screen readers; the letters are only its picture.
            parts.body += "<div class=\"big\"><" + tag + " class=\"vh\" id=\"" + anchor + "\">" + text +
                          "</" + tag + "><pre aria-hidden=\"true\">" + preLines(b.first, b.count) +
                          "</pre></div>\n";
            // Stored with the final anchor, after the loop above, so the list of names on the page
            // links to the right one of two equal names.
            parts.names.push_back({anchor, text});
            if (parts.heading.empty()) parts.heading = text;
            break;
        }
        case BlockKind::Table: parts.body += tableHtml(b) + "\n"; break;
        }
    }
    return parts;
}

// At most about 160 characters, cut at a word.
std::string shortened(std::string text) {
    // Counts bytes of the escaped text, not characters seen.
    constexpr size_t Most = 160;
    if (text.size() <= Most) return text;
    // Looks for the last space at or before byte 157, which leaves room for the three dots within
    // the 160. Without a space there, the cut is made at 157 itself.
    size_t cut = text.rfind(' ', Most - 3);
    if (cut == std::string::npos) cut = Most - 3;
    // Removes punctuation and spaces left at the cut, so that "charts, and more" cut after the
    // comma reads "charts..." and not "charts,...".
    while (cut > 0 && (text[cut - 1] == ',' || text[cut - 1] == ':' || text[cut - 1] == ' '))
        --cut;
    return text.substr(0, cut) + "...";
}

std::string pageDescription(int page, const PageParts& parts) {
    // The page's own prose describes it best. Without any, title, issue name and first heading are
    // strung together.
    if (!parts.lead.empty()) return shortened(parts.lead);
    std::string d = pageTitle(page) + ", " + htmlOf(issueContent.menuTitle);
    if (!parts.heading.empty()) d += ": " + parts.heading;
    return shortened(d);
}

// Pages whose lines do not fit the viewer's screen get the page links at their foot too.
constexpr int ScreenLines = 33;

std::string pageHtml(int page) {
    // Has to come first: pageParts(), rulesSvg() and the line counts below all read the one shared
    // prepared page, and the call replaces what the previous page left there.
    preparePage(page);
    const PageParts parts = pageParts();
    // The music page plays its tunes where scripts run (quillmere-player.js, over an audio worklet).
    std::string html =
        head(pageTitle(page) + " - " + htmlOf(issueContent.menuTitle), pageDescription(page, parts),
             pageFile(page), page == MusicPage ? "quillmere-player.js" : nullptr);
    html += topBar(page);
    html += "<main>\n<h1>" + pageTitle(page) + "</h1>\n";
    // A list with a single name would only lead to what is on the page anyway, so it needs at
    // least two.
    if (parts.names.size() > 1) {
        html += "<nav class=\"names\" aria-labelledby=\"names-title\">\n<h2 id=\"names-title\">On this "
                "page</h2>\n<ul>\n";
        for (const auto& [anchor, text] : parts.names)
            html += "<li><a href=\"#" + anchor + "\">" + text + "</a></li>\n";
        html += "</ul>\n</nav>\n";
    }
    // The frame scrolls a panel too wide for the window by itself, keeping the document as wide as it.
    html += "<section class=\"frame\" aria-label=\"Page " + std::to_string(page) +
            "\" tabindex=\"0\">\n<div class=\"" +
            (preparedPage.lineCount <= ShortPageLines ? "panel short" : "panel") + "\">" + rulesSvg() +
            "\n<div class=\"page\">\n" + parts.body + "</div></div></section>\n";
    // Placed after the frame and outside the panel, so the tune tables use the site's ordinary
    // text style and not the page grid.
    if (page == MusicPage) html += tunesSection();
    html += "</main>\n";
    // A page of 33 lines fits and gets no footer; from 34 lines on, the reader ends up far enough
    // from the top bar to need the links again.
    if (preparedPage.lineCount > ScreenLines)
        html +=
            "<footer>\n<nav class=\"bar foot\" aria-label=\"End of the page\">\n<a href=\"#top\">Top of the "
            "page</a>\n" +
            pageLinks(page) + "</nav>\n</footer>\n";
    return html + "</body>\n</html>\n";
}

std::string menuItem(int page) {
    const MenuEntry& e = issueContent.menuEntries[page];
    // A disabled entry still gets a link, though a differently worded one, because writeSite()
    // writes the pages of the whole range whether or not the menu enables them.
    if (e.enabled) return "<li><a href=\"" + pageFile(page) + "\">" + htmlOf(e.label) + "</a></li>\n";
    return "<li><span class=\"off\">" + htmlOf(e.label) +
           "</span> <span class=\"note\">(disabled in the viewer; <a href=\"" + pageFile(page) +
           "\">the page as archived</a>)</span></li>\n";
}

// Builds one menu as two lists of up to five entries, the viewer's two columns. Reading order is
// down the first column and then down the second, and the style sheet sets the lists side by side
// where there is room. The id ties the heading to the nav element and must be unique on the index.
std::string menuNav(MenuMode mode, const char* id, const char* title) {
    std::string nav =
        std::string("<nav aria-labelledby=\"") + id + "\">\n<h2 id=\"" + id + "\">" + title + "</h2>\n";
    for (int column = 0; column < 2; ++column) {
        nav += "<ul>\n";
        for (int row = 1; row <= 5; ++row) {
            // A menu position may have no page of the issue behind it; values outside the page
            // range are skipped, which leaves a shorter list.
            const int page = menuRowPage(mode, column, row);
            if (page >= FirstPage && page <= LastPage) nav += menuItem(page);
        }
        nav += "</ul>\n";
    }
    return nav + "</nav>\n";
}

// Removes spaces only, no tabs or other blanks; text made up of spaces comes back empty.
std::string trimmed(std::string_view text) {
    while (text.starts_with(' '))
        text.remove_prefix(1);
    while (text.ends_with(' '))
        text.remove_suffix(1);
    return std::string(text);
}

// "DD-MM-YYYY" as an ISO date, or nothing when it is not one.
std::string isoDate(std::string_view dmy) {
    // Checks the shape alone, ten characters with hyphens at positions 2 and 5, and then reorders
    // the parts: AB-CD-EFGH becomes EFGH-CD-AB. An empty result tells indexHtml() to show the text
    // without a time element.
    if (dmy.size() != 10 || dmy[2] != '-' || dmy[5] != '-') return {};
    return std::string(dmy.substr(6, 4)) + "-" + std::string(dmy.substr(3, 2)) + "-" +
           std::string(dmy.substr(0, 2));
}

std::string indexHtml() {
    const IssueContent& c = issueContent;
    const IssueWords& w = CompiledIssue.words;
    const std::string title = htmlOf(c.menuTitle);
    std::string released = htmlOf(c.introTitleLines[6]);
    // The text continues a sentence after a comma, so its first letter is made small. An empty
    // line has no first letter to change. The cast to unsigned char is needed because tolower() is
    // undefined for negative values, which bytes above 127 can be.
    if (!released.empty())
        released[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(released[0])));
    // Serves twice, as the page's description in the head and as its opening paragraph. The parts
    // are escaped already.
    const std::string lead = htmlOf(c.introTitleLines[5]) + ", " + released + " " +
                             htmlOf(c.introTitleLines[7]) +
                             ". Every page of the magazine as text, in the viewer's font and colours.";
    std::string html = head(title, lead, "index.html");
    // Page 0 stands for the index here, so the bar has no previous or next link.
    html += topBar(0);
    html += "<main>\n<h1>" + title + "</h1>\n<p class=\"prose\">" + lead + "</p>\n";
    html +=
        "<p class=\"prose\">Colours: <span class=\"look-normal\">the magazine's own palette, as the viewer "
        "shows it.</span><span class=\"look-more\">every colour lifted to at least 7:1 contrast on the "
        "black page.</span> The &quot;More contrast&quot; switch at the top of every page changes this; "
        "with scripts on, the choice is remembered from page to page.</p>\n";
    html += "<div class=\"menus\">\n" + menuNav(MenuMode::Charts, "charts", "Charts Menu") +
            menuNav(MenuMode::Articles, "articles", "Articles Menu") +
            "<nav aria-labelledby=\"buttons\">\n<h2 id=\"buttons\">Buttons</h2>\n<ul class=\"buttons\">\n"
            "<li><a href=\"" +
            pageFile(HelpPage) + "\">HELP</a></li>\n<li><a href=\"" + pageFile(RulesPage) +
            "\">RULES</a></li>\n<li><a href=\"" + pageFile(MusicPage) +
            "#tunes\">MUSIC</a></li>\n</ul>\n</nav>\n</div>\n";
    // What scene databases list for a release.
    std::string magazine = title;
    // "NAME ISSUE 12" is cut to "NAME". A title without that word is kept whole.
    if (const size_t cut = magazine.find(" ISSUE"); cut != std::string::npos) magazine.resize(cut);
    const std::string date = htmlOf(c.introTitleLines[7]), iso = isoDate(c.introTitleLines[7]);
    // Takes the digits at the end of the title: "NAME ISSUE 12" gives "12". A title that does not
    // end in a digit gives an empty string, and the list below then shows the intro's issue line
    // instead. A title of digits only also works, as npos + 1 wraps to 0.
    const std::string number = title.substr(title.find_last_not_of("0123456789") + 1);
    html += "<section aria-labelledby=\"release\">\n<h2 id=\"release\">Release information</h2>\n"
            "<dl class=\"credits\">\n<dt>Release</dt><dd>" +
            title + "</dd>\n<dt>Type</dt><dd>Disk magazine</dd>\n<dt>Issue</dt><dd>" +
            (number.empty() ? htmlOf(c.introTitleLines[5]) : number) + "</dd>\n<dt>Released</dt><dd>" +
            (iso.empty() ? date : "<time datetime=\"" + iso + "\">" + date + "</time>") +
            "</dd>\n<dt>Group</dt><dd>" + magazine +
            "</dd>\n<dt>Platform</dt><dd>PC (Windows, Linux), web browser</dd>\n<dt>Music</dt><dd>" +
            htmlOf(trimmed(w.composer)) + "</dd>\n<dt>Code</dt><dd>" + htmlOf(trimmed(w.programmer)) +
            "</dd>\n<dt>SID replay</dt><dd>" + htmlOf(trimmed(w.sidAuthor)) + "</dd>\n</dl>\n</section>\n";
    html += "<h2>Intro credits</h2>\n<dl class=\"credits\">\n<dt>Music by</dt><dd>" +
            htmlOf(trimmed(w.composer)) + "</dd>\n<dt>Programming by</dt><dd>" +
            htmlOf(trimmed(w.programmer)) + "</dd>\n<dt>SID replay routine by</dt><dd>" +
            htmlOf(trimmed(w.sidAuthor)) + "</dd>\n</dl>\n";
    // Every small a is dropped, since in this text the letter is a control mark and not something
    // to read.
    std::string scroller;
    for (char ch : c.introScrollText)
        if (ch != 'a') scroller += ch; // hold markers: the scroller pauses there
    html += "<h2>Intro scroller</h2>\n<p class=\"prose\">" + htmlOf(trimmed(scroller)) + "</p>\n";
    return html + "</main>\n</body>\n</html>\n";
}

std::string sitemapXml() {
    // The address goes into the XML unescaped, which is possible because main() admits only
    // characters that have no meaning in markup. The names match the canonical addresses in
    // head(), so both give one address for a page.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n<url><loc>" +
                      siteUrlOf + "index.html</loc></url>\n";
    for (int page = FirstPage; page <= LastPage; ++page)
        xml += "<url><loc>" + siteUrlOf + pageFile(page) + "</loc></url>\n";
    return xml + "</urlset>\n";
}

// The id more-contrast links three places: the checkbox in ContrastSwitch, the selectors in the
// style sheet and this script. Only the stored word "more" ticks the box; a missing or different
// value leaves it off. Setting checked from a script fires no change event, so restoring the
// choice does not write it back.
const char* const SiteScript =
    R"(// Remembers the reader's choice of the more-contrast look from page to page; the style sheet does
// the rest, so the switch works on its own page without this.
(() => {
  const box = document.getElementById('more-contrast');
  if (!box) return;
  const key = 'quillmere-contrast';
  try {
    box.checked = localStorage.getItem(key) === 'more';
  } catch (e) {
    // Storage refused (private mode, file:// in some browsers): the switch still works here.
  }
  box.addEventListener('change', () => {
    try {
      localStorage.setItem(key, box.checked ? 'more' : 'normal');
    } catch (e) {
      // As above.
    }
  });
})();
)";

} // namespace

// Zero means that there is no character to show. Callers either test for it, as htmlOf() does, or
// rule out codes below 0x20 first. Code 0x7F is handled here because it is a picture of a house in
// this character set, U+2302, and not the control character DEL.
char32_t unicodeOf(uint8_t code) {
    if (code < 0x20) return 0;
    if (code == 0x7F) return 0x2302;
    return pagec::cp437ToUnicode(code);
}

void appendHtml(std::string& out, char32_t c) {
    // Enough for text between tags. Double quotes pass unchanged, so a value meant for an
    // attribute must also go through attrOf().
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: appendUtf8(out, c);
    }
}

std::string htmlOf(std::string_view cp437) {
    // One byte gives one visible position: a control code becomes a space and is not dropped,
    // which keeps fixed-width text aligned. The cast to uint8_t keeps bytes above 127 from turning
    // negative where char is signed.
    std::string out;
    for (char ch : cp437) {
        const char32_t c = unicodeOf(static_cast<uint8_t>(ch));
        appendHtml(out, c ? c : U' ');
    }
    return out;
}

// Writes the cells from..to as text, with a span around each stretch of equal style and colour.
// Blanks are held back in pending until the next visible glyph shows whether its run continues.
// This saves markup, as a gap inside one colour does not split the span, and trailing blanks can
// be dropped at the end.
std::string lineHtml(const LineCells& line, bool (*blank)(int style, uint8_t code), int from, int to,
                     bool pad) {
    std::string out, pending;
    int open = 0; // style * 32 + variant (+ 1024 when decorative) of the open run, 0 when none
    // The range is clamped to the text columns, so column 0 is left out and a caller may ask for
    // more than a line has.
    for (int col = std::max(from, 1); col <= std::min(to, PageColumns - 1); ++col) {
        const uint8_t code = line.characters[col];
        const int style = line.styles[col];
        const bool visible = code >= 0x20 && (style == 1 || style == 2) && line.variants[col] >= 1 &&
                             line.variants[col] <= ColourVariantCount;
        if (!visible || blank(style, code)) {
            // Blank cells look the same in any run: they join the next glyph's run if it continues this one.
            appendHtml(pending, visible ? unicodeOf(code) : U' ');
            continue;
        }
        const bool decor = decorative(unicodeOf(code));
        // Packs what makes two glyphs share a span into one number: style 1 in variant 5 is 37,
        // and 1061 when decorative. This needs variants below 32. As the style is at least 1, the
        // value cannot be 0, which marks that no span is open.
        const int run = style * 32 + line.variants[col] + (decor ? 1024 : 0);
        // On a change, the old span is closed before the waiting blanks are written, so they stand
        // between the two spans. If the run goes on, they are written inside it. Decorative glyphs
        // form their own runs because they are hidden from screen readers.
        if (run != open) {
            if (open) out += "</span>";
            out += pending;
            out += std::string("<span class=\"") + ClassLetter[style] + std::to_string(line.variants[col]) +
                   (decor ? "\" aria-hidden=\"true\">" : "\">");
            open = run;
        } else {
            out += pending;
        }
        pending.clear();
        appendHtml(out, unicodeOf(code));
    }
    if (open) out += "</span>";
    // Table cells ask for this: their trailing blanks hold the column's width.
    if (pad) return out + pending;
    // Trailing blanks other than plain spaces (a no-break space glyph) still belong to the text.
    const size_t keep = pending.find_last_not_of(' ');
    // Only the plain spaces after the last other blank are dropped. If pending holds nothing else,
    // nothing is added and the line ends at its last glyph.
    if (keep != std::string::npos) out += pending.substr(0, keep + 1);
    return out;
}

// Writes the whole site and returns whether all of it was written. The steps before the first page
// matter: the address must be set and the rules captured, as the pages use both. It works through
// shared state, the screen buffer and the prepared page, and changes both.
bool writeSite(const std::string& dir, const std::string& cellsDir, const std::string& siteUrl) {
    namespace fs = std::filesystem;
    const fs::path root(dir);
    // A slash is added only when it is missing, so file names can be appended directly everywhere
    // else.
    siteUrlOf = siteUrl.ends_with('/') ? siteUrl : siteUrl + "/";
    // With an error code passed in, creating a directory does not throw. The code is not looked
    // at; the result depends on the file writes that follow.
    std::error_code ec;
    for (const char* sub : {"fonts", "images", "tunes"})
        fs::create_directories(root / sub, ec);
    fs::create_directories(cellsDir, ec);

    captureRules();
    // From here on ok carries the outcome. Each write comes after an && or a loop condition that
    // tests it, so nothing further is written once a file has failed, and the report is about the
    // first failure.
    bool ok = writeText(root / "quillmere.css", styleSheet()) && writeText(root / "quillmere.js", SiteScript);
    for (int s = 1; s <= 2; ++s)
        ok = ok && writeText(fs::path(cellsDir) / (std::string(FontFile[s]) + ".cells"), glyphCells(s));
    // Comes after captureRules(), which has finished with the screen by then; both clear it before
    // they draw.
    const std::vector<uint32_t> icon = iconPixels();
    const std::vector<uint8_t> iconPng = toolio::encodePngRgb(IconSize, IconSize, icon.data());
    ok = ok && writeBytes(root / "images" / "icon.png", iconPng.data(), iconPng.size());
    // The dimensions must match what captureRules() stored, three rows of RuleWidth + 1 pixels, as
    // the encoder gets only a bare pointer.
    const std::vector<uint8_t> rulePng = toolio::encodePngRgb(RuleWidth + 1, RuleRows, animatedRule.data());
    ok = ok && writeBytes(root / "images" / "rule8.png", rulePng.data(), rulePng.size());
    // The tune bytes are written as they are compiled in, under the names that tunesSection()
    // links to.
    for (int n = 1; ok && n <= SidTuneCount; ++n)
        ok = writeBytes(root / sidFile(n), sidTunes.table.bytes[n],
                        static_cast<size_t>(sidTunes.table.lengths[n]));
    for (int n = 1; ok && n <= TuneCount; ++n)
        ok = writeBytes(root / xmFile(n), embeddedTune(n).bytes, embeddedTune(n).size);
    // Goes through the pages in turn, and pageHtml() loads each into the shared prepared page. The
    // index and the sitemap after it do not read that state.
    for (int page = FirstPage; ok && page <= LastPage; ++page)
        ok = writeText(root / pageFile(page), pageHtml(page));
    ok = ok && writeText(root / "index.html", indexHtml());
    ok = ok && writeText(root / "sitemap.xml", sitemapXml());
    // The sitemap line needs a full address, so it is built from siteUrlOf and not from a relative
    // name.
    ok = ok &&
         writeText(root / "robots.txt", "User-agent: *\nAllow: /\nSitemap: " + siteUrlOf + "sitemap.xml\n");
    // Runs after a failure as well, so the shared page state is the editorial page on return and
    // not whichever page was exported last.
    preparePage(EditorialPage);
    return ok;
}

} // namespace webexport
