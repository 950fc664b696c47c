// The web site of the issue: HTML pages, the style sheet, the glyph cells for the fonts, the tunes.
#include "site.h"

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

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace webexport {

namespace {

constexpr int FirstPage = 1;
constexpr int LastPage = 20;
constexpr int MusicPage = 15;
constexpr int PaletteEntries = 11; // glyph sheet pixels use indices 0..11; 0 is never drawn
constexpr int AnimatedRule = 8;
constexpr int RuleRows = 3;
constexpr int ShortPageLines = 32; // pages this short are drawn 5 pixels lower by the viewer

const char* const FontFamily[3] = {"", "Quillmere Bold", "Quillmere Thin"};
const char* const FontFile[3] = {"", "quillmere-bold", "quillmere-thin"};
const char* const ClassLetter[3] = {"", "a", "b"};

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

std::string hexColour(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return buf;
}

std::string pageFile(int page) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "page%02d.html", page);
    return buf;
}

bool writeText(const std::filesystem::path& path, const std::string& text) {
    toolio::Diagnostic fault;
    if (toolio::writeFile(path.string(), text, fault)) return true;
    toolio::report(fault);
    return false;
}

bool writeBytes(const std::filesystem::path& path, const uint8_t* bytes, size_t size) {
    return writeText(path, std::string(reinterpret_cast<const char*>(bytes), size));
}

// A glyph with no ink in the sheet draws like a space, whatever its colour.
bool blankGlyph(int style, uint8_t code) {
    if (code < 32 || (style != 1 && style != 2)) return true;
    for (int r = 0; r < PageLineHeight; ++r)
        for (int c = 0; c < GlyphWidth; ++c)
            if (fontTables.FontSheet[glyphPixelIndex(style, code, r, c)] != 0) return false;
    return true;
}

std::string pageTitle(int page) {
    if (page == HelpPage) return "Help";
    if (page == RulesPage) return "Rules";
    std::string_view label = issueContent.menuEntries[page].label;
    if (label.starts_with("> ")) label.remove_prefix(2);
    return htmlOf(label);
}

// PSID header strings: 32 bytes, zero-padded, Latin-1 in practice.
std::string psidField(const uint8_t* bytes, int32_t size, int offset) {
    std::string out;
    for (int i = 0; i < 32 && offset + i < size && bytes[offset + i] != 0; ++i)
        appendHtml(out, bytes[offset + i]);
    return out;
}

std::string head(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           title +
           "</title>\n<link rel=\"icon\" href=\"images/icon.png\" type=\"image/png\">\n<link "
           "rel=\"stylesheet\" href=\"quillmere.css\">\n</head>\n<body>\n";
}

// WCAG contrast of a colour against the panel's black.
double contrastOnBlack(uint32_t rgb) {
    double luminance = 0.0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        const double v = ((rgb >> (16 - 8 * c)) & 255) / 255.0;
        luminance += weights[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return (luminance + 0.05) / 0.05;
}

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
    std::string css = std::string("@font-palette-values --") + ClassLetter[style] + std::to_string(variant) +
                      suffix + " {\n  font-family: \"" + FontFamily[style] + "\";\n  override-colors:";
    for (int p = 1; p <= PaletteEntries; ++p)
        css += (p > 1 ? ", " : " ") + std::to_string(p - 1) + " " +
               hexColour(lighten(fontTables.TextColourTable[p][variant], lift));
    return css + ";\n}\n";
}

std::string runClass(int style, int variant, double lift, const char* suffix) {
    const std::string name = ClassLetter[style] + std::to_string(variant);
    return "." + name + " { font-family: \"" + FontFamily[style] + "\"; font-palette: --" + name + suffix +
           "; color: " + hexColour(lighten(fontTables.TextColourTable[BrightestInk][variant], lift)) +
           "; }\n";
}

const char* const BaseCss = R"(html { background: #101014; color: #E8E8E8; }
/* Line heights in whole pixels keep the page panel on whole pixels too. */
body { margin: 0; font: 16px/23px "DejaVu Sans", Verdana, sans-serif; }
a { color: #9CC8FF; }
a:visited { color: #D0A8FF; }
a:focus-visible { outline: 2px solid #FFFF00; outline-offset: 2px; }
.bar { max-width: 760px; margin: 0 auto; padding: 8px 0; display: flex; flex-wrap: wrap; gap: 4px 18px; }
.bar .issue { font-weight: bold; }
main { display: block; }
h1, h2, h3 { font-weight: bold; letter-spacing: 0.04em; max-width: 760px; margin: 12px auto; color: #FFFFFF; }
h1 { font-size: 20px; line-height: 28px; }
h2 { font-size: 18px; }
h3 { font-size: 16px; }
.prose { max-width: 760px; margin: 12px auto; }
/* The viewer's page panel: rules behind the text, one line every 12 pixels, columns 9 pixels apart. */
/* At least the viewer's 33 lines; a page of 32 lines or fewer sits 5 pixels lower, as the viewer shows it. */
.panel { position: relative; width: 760px; min-height: 396px; margin: 0 auto 24px; background: #000000; }
.panel.short { min-height: 401px; }
.panel.short > .rules, .panel.short > .page { top: 5px; }
/* Whole pixels: a glyph placed between two pixels would be smeared over both. */
.panel, .bar, h1, h2, h3, .prose, .menus, table, dl.credits {
  margin-left: max(0px, round(down, (100% - 760px) / 2, 1px)); }
.rules { position: absolute; left: 0; top: 0; }
.page { position: relative; margin: 0 0 0 12px; padding: 0; font: 12px/12px "Quillmere Bold", monospace;
  white-space: pre; color: #FCFEFC; font-kerning: none; font-variant-ligatures: none; font-synthesis: none;
  text-rendering: optimizeSpeed; overflow: visible; }
.menus { max-width: 760px; margin: 0 auto; display: flex; flex-wrap: wrap; gap: 0 40px; }
.menus ul, .buttons { list-style: none; padding: 0; margin: 0 0 12px; }
.menus li, .buttons li { font: 12px/18px "Quillmere Bold", monospace; white-space: pre; }
/* A disabled entry in the thin style at two thirds brightness, as no enabled label is drawn. */
.off { font-family: "Quillmere Thin"; font-palette: --b2; color: #A8A9A8; }
.menus nav { display: grid; grid-template-columns: auto auto; column-gap: 40px; align-content: start; }
.menus nav h2 { grid-column: 1 / 3; margin: 12px 0; }
.note { font: 13px/18px "DejaVu Sans", Verdana, sans-serif; white-space: normal; color: #C8C8C8; }
table { width: 760px; margin: 0 auto 16px; border-collapse: collapse; }
th, td { text-align: left; padding: 3px 10px 3px 0; vertical-align: top; }
thead th { border-bottom: 1px solid #808080; }
.status { font: 12px/14px "Quillmere Bold", monospace; color: #FCFEFC; }
dl.credits { max-width: 760px; margin: 0 auto; display: grid; grid-template-columns: max-content 1fr; gap: 2px 16px; }
dl.credits dt { font-weight: bold; }
dl.credits dd { margin: 0; }
)";

std::string styleSheet() {
    std::string css =
        "/* Style sheet of the exported issue: the page font in two styles and 31 colour variants. */\n";
    for (int s = 1; s <= 2; ++s)
        css += std::string("@font-face {\n  font-family: \"") + FontFamily[s] + "\";\n  src: url(\"fonts/" +
               FontFile[s] + ".woff2\") format(\"woff2\");\n  font-display: block;\n}\n";
    css += BaseCss;
    std::string more = "@media (prefers-contrast: more) {\n";
    for (int s = 1; s <= 2; ++s)
        for (int v = 1; v <= ColourVariantCount; ++v) {
            css += paletteValues(s, v, 0.0, "") + paletteValues(s, v, contrastLift(v), "-more");
            css += runClass(s, v, 0.0, "");
            more += runClass(s, v, contrastLift(v), "-more");
        }
    return css + more + "}\n";
}

// What make_font.py reads: the style's name, its default palette, and every glyph's 12 x 9 indices.
std::string glyphCells(int style) {
    std::string out = "# Glyph cells of the page font, one hex digit per pixel: the sheet's palette index.\n";
    out += std::string("family ") + FontFamily[style] + "\nstyle Regular\n";
    for (int p = 1; p <= PaletteEntries; ++p)
        out += "palette " + std::to_string(p) + " " + hexColour(fontTables.TextColourTable[p][1]).substr(1) +
               "\n";
    for (int code = 32; code <= 255; ++code) {
        char buf[16];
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
    uint32_t outer = 0, centre = 0;
};
RuleLook ruleLooks[AnimatedRule + 1];
std::vector<uint32_t> animatedRule; // RuleRows rows of RuleWidth + 1 pixels

void captureRules() {
    clearScreen();
    for (int style = 1; style <= AnimatedRule; ++style)
        drawRule(2 + 4 * style, 0, RuleWidth, style);
    for (int style = 1; style < AnimatedRule; ++style)
        ruleLooks[style] = {screenBuffer.at(0, 1 + 4 * style), screenBuffer.at(0, 2 + 4 * style)};
    animatedRule.clear();
    for (int r = 0; r < RuleRows; ++r)
        for (int x = 0; x <= RuleWidth; ++x)
            animatedRule.push_back(screenBuffer.at(x, 1 + 4 * AnimatedRule + r));
    clearScreen();
}

// The site's icon: the magazine's initial in the bold style, yellow, as the page headings have it.
constexpr int IconSize = 12;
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

std::string rulesSvg() {
    const int height = preparedPage.lineCount * PageLineHeight;
    std::string svg = "<svg class=\"rules\" width=\"" + std::to_string(RuleWidth + 1) + "\" height=\"" +
                      std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(RuleWidth + 1) + " " +
                      std::to_string(height) + "\" aria-hidden=\"true\" shape-rendering=\"crispEdges\">";
    for (int line = 0; line < preparedPage.lineCount; ++line) {
        const int style = preparedPage.ruleStyles[line];
        const int top = line * PageLineHeight + PageLineHeight / 2 - 1; // rows 5..7 of the cell
        if (style >= 1 && style < AnimatedRule) {
            const RuleLook& look = ruleLooks[style];
            svg += "<rect y=\"" + std::to_string(top) + "\" width=\"" + std::to_string(RuleWidth) +
                   "\" height=\"3\" fill=\"" + hexColour(look.outer) + "\"/><rect y=\"" +
                   std::to_string(top + 1) + "\" width=\"" + std::to_string(RuleWidth) +
                   "\" height=\"1\" fill=\"" + hexColour(look.centre) + "\"/>";
        } else if (style == AnimatedRule) {
            svg += "<image href=\"images/rule8.png\" y=\"" + std::to_string(top) + "\" width=\"" +
                   std::to_string(RuleWidth + 1) + "\" height=\"3\"/>";
        }
    }
    return svg + "</svg>";
}

std::string topBar(int page) {
    std::string bar =
        "<header>\n<nav class=\"bar\" aria-label=\"Issue\">\n<a class=\"issue\" href=\"index.html\">" +
        htmlOf(issueContent.menuTitle) + "</a>\n";
    if (page > FirstPage)
        bar += "<a rel=\"prev\" href=\"" + pageFile(page - 1) + "\">Previous page: " + pageTitle(page - 1) +
               "</a>\n";
    if (page > 0 && page < LastPage)
        bar += "<a rel=\"next\" href=\"" + pageFile(page + 1) + "\">Next page: " + pageTitle(page + 1) +
               "</a>\n";
    if (page != MusicPage) bar += "<a href=\"" + pageFile(MusicPage) + "#tunes\">Music</a>\n";
    return bar + "</nav>\n</header>\n";
}

std::string sidFile(int n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "tunes/tune%02d.sid", n);
    return buf;
}

std::string xmFile(int n) { return "tunes/tune" + std::to_string(n) + ".xm"; }

std::string tunesSection() {
    std::string s =
        "<section id=\"tunes\" aria-labelledby=\"tunes-title\">\n<h2 id=\"tunes-title\">The tunes of "
        "this issue</h2>\n<p class=\"prose\">The files exactly as the magazine carries them: the intro "
        "plays the twelve SID tunes (PSID files, keys F1 to F12), the viewer the four XM modules "
        "(buttons MUSIC 1 to MUSIC 4).</p>\n";
    s += "<h3>Intro tunes</h3>\n<table>\n<thead><tr><th scope=\"col\">Key</th><th scope=\"col\">Title</th>"
         "<th scope=\"col\">Composer</th><th scope=\"col\">Released</th><th "
         "scope=\"col\">File</th></tr></thead>\n"
         "<tbody>\n";
    for (int n = 1; n <= SidTuneCount; ++n) {
        const uint8_t* bytes = sidTunes.table.bytes[n];
        const int32_t size = sidTunes.table.lengths[n];
        s += "<tr><td>F" + std::to_string(n) + "</td><td>" + psidField(bytes, size, 0x16) + "</td><td>" +
             psidField(bytes, size, 0x36) + "</td><td>" + psidField(bytes, size, 0x56) +
             "</td><td><a href=\"" + sidFile(n) + "\" type=\"audio/prs.sid\">" + sidFile(n).substr(6) +
             "</a> (" + std::to_string(size) + " bytes)</td></tr>\n";
    }
    s += "</tbody>\n</table>\n<h3>Viewer tunes</h3>\n<table>\n<thead><tr><th scope=\"col\">Button</th>"
         "<th scope=\"col\">Title</th><th scope=\"col\">Composer</th><th "
         "scope=\"col\">File</th></tr></thead>\n"
         "<tbody>\n";
    const IssueWords& words = CompiledIssue.words;
    for (int n = 1; n <= TuneCount; ++n)
        s += "<tr><td>MUSIC " + std::to_string(n) + "</td><td>" + htmlOf(words.tuneTitles[n]) + "</td><td>" +
             htmlOf(words.tuneComposers[n]) + "</td><td><a href=\"" + xmFile(n) + "\" type=\"audio/xm\">" +
             xmFile(n).substr(6) + "</a> (" + std::to_string(embeddedTune(n).size) + " bytes)</td></tr>\n";
    s += "</tbody>\n</table>\n<h3>Status lines</h3>\n<p class=\"prose\">The viewer's status scroller shows "
         "the "
         "line of the tune playing:</p>\n<ul class=\"prose\">\n";
    for (int n = 1; n <= TuneCount; ++n) {
        std::string_view text = issueContent.statusTexts[n];
        while (text.starts_with(' '))
            text.remove_prefix(1);
        s += "<li>MUSIC " + std::to_string(n) + ": <span class=\"status\">" + htmlOf(text) + "</span></li>\n";
    }
    return s + "</ul>\n</section>\n";
}

std::string pageHtml(int page) {
    preparePage(page);
    std::string html = head(pageTitle(page) + " - " + htmlOf(issueContent.menuTitle));
    html += topBar(page);
    html += "<main>\n<h1>" + pageTitle(page) + "</h1>\n<div class=\"" +
            (preparedPage.lineCount <= ShortPageLines ? "panel short" : "panel") + "\">" + rulesSvg() +
            "<pre class=\"page\">\n"; // the parser drops this first newline
    for (int line = 0; line < preparedPage.lineCount; ++line) {
        if (line > 0) html += '\n';
        html += lineHtml({preparedPage.characters[line], preparedPage.glyphStyles[line],
                          preparedPage.colourVariants[line]},
                         blankGlyph);
    }
    html += "</pre></div>\n";
    if (page == MusicPage) html += tunesSection();
    return html + "</main>\n</body>\n</html>\n";
}

std::string menuItem(int page) {
    const MenuEntry& e = issueContent.menuEntries[page];
    if (e.enabled) return "<li><a href=\"" + pageFile(page) + "\">" + htmlOf(e.label) + "</a></li>\n";
    return "<li><span class=\"off\">" + htmlOf(e.label) +
           "</span> <span class=\"note\">(disabled in the viewer; <a href=\"" + pageFile(page) +
           "\">the page as archived</a>)</span></li>\n";
}

std::string menuNav(MenuMode mode, const char* id, const char* title) {
    std::string nav =
        std::string("<nav aria-labelledby=\"") + id + "\">\n<h2 id=\"" + id + "\">" + title + "</h2>\n";
    for (int column = 0; column < 2; ++column) {
        nav += "<ul>\n";
        for (int row = 1; row <= 5; ++row) {
            const int page = menuRowPage(mode, column, row);
            if (page >= FirstPage && page <= LastPage) nav += menuItem(page);
        }
        nav += "</ul>\n";
    }
    return nav + "</nav>\n";
}

std::string indexHtml() {
    const IssueContent& c = issueContent;
    std::string html = head(htmlOf(c.menuTitle));
    html += topBar(0);
    html += "<main>\n<h1>" + htmlOf(c.menuTitle) + "</h1>\n<p class=\"prose\">" +
            htmlOf(c.introTitleLines[5]) + ", " + htmlOf(c.introTitleLines[6]) + " " +
            htmlOf(c.introTitleLines[7]) +
            ". Every page of the magazine as text, in the viewer's font and colours.</p>\n";
    html += "<div class=\"menus\">\n" + menuNav(MenuMode::Charts, "charts", "Charts Menu") +
            menuNav(MenuMode::Articles, "articles", "Articles Menu") +
            "<nav aria-labelledby=\"buttons\">\n<h2 id=\"buttons\">Buttons</h2>\n<ul class=\"buttons\">\n"
            "<li><a href=\"" +
            pageFile(HelpPage) + "\">HELP</a></li>\n<li><a href=\"" + pageFile(RulesPage) +
            "\">RULES</a></li>\n<li><a href=\"" + pageFile(MusicPage) +
            "#tunes\">MUSIC</a></li>\n</ul>\n</nav>\n</div>\n";
    const IssueWords& w = CompiledIssue.words;
    html += "<h2>Intro credits</h2>\n<dl class=\"credits\">\n<dt>Music by</dt><dd>" + htmlOf(w.composer) +
            "</dd>\n<dt>Programming by</dt><dd>" + htmlOf(w.programmer) +
            "</dd>\n<dt>SID replay routine by</dt><dd>" + htmlOf(w.sidAuthor) + "</dd>\n</dl>\n";
    std::string scroller;
    for (char ch : c.introScrollText)
        if (ch != 'a') scroller += ch; // hold markers: the scroller pauses there
    html += "<h2>Intro scroller</h2>\n<p class=\"prose\">" +
            htmlOf(scroller.substr(scroller.find_first_not_of(' '))) + "</p>\n";
    return html + "</main>\n</body>\n</html>\n";
}

} // namespace

char32_t unicodeOf(uint8_t code) {
    if (code < 0x20) return 0;
    if (code == 0x7F) return 0x2302;
    return pagec::cp437ToUnicode(code);
}

void appendHtml(std::string& out, char32_t c) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: appendUtf8(out, c);
    }
}

std::string htmlOf(std::string_view cp437) {
    std::string out;
    for (char ch : cp437) {
        const char32_t c = unicodeOf(static_cast<uint8_t>(ch));
        appendHtml(out, c ? c : U' ');
    }
    return out;
}

std::string lineHtml(const LineCells& line, bool (*blank)(int style, uint8_t code)) {
    std::string out, pending;
    int open = 0; // style * 32 + variant of the open run, 0 when none
    for (int col = 1; col < PageColumns; ++col) {
        const uint8_t code = line.characters[col];
        const int style = line.styles[col];
        const bool visible = code >= 0x20 && (style == 1 || style == 2) && line.variants[col] >= 1 &&
                             line.variants[col] <= ColourVariantCount;
        if (!visible || blank(style, code)) {
            // Blank cells look the same in any run: they join the next glyph's run if it continues this one.
            appendHtml(pending, visible ? unicodeOf(code) : U' ');
            continue;
        }
        const int run = style * 32 + line.variants[col];
        if (run != open) {
            if (open) out += "</span>";
            out += pending;
            out += std::string("<span class=\"") + ClassLetter[style] + std::to_string(line.variants[col]) +
                   "\">";
            open = run;
        } else {
            out += pending;
        }
        pending.clear();
        appendHtml(out, unicodeOf(code));
    }
    if (open) out += "</span>";
    // Trailing blanks other than plain spaces (a no-break space glyph) still belong to the text.
    const size_t keep = pending.find_last_not_of(' ');
    if (keep != std::string::npos) out += pending.substr(0, keep + 1);
    return out;
}

bool writeSite(const std::string& dir, const std::string& cellsDir) {
    namespace fs = std::filesystem;
    const fs::path root(dir);
    std::error_code ec;
    for (const char* sub : {"fonts", "images", "tunes"})
        fs::create_directories(root / sub, ec);
    fs::create_directories(cellsDir, ec);

    captureRules();
    bool ok = writeText(root / "quillmere.css", styleSheet());
    for (int s = 1; s <= 2; ++s)
        ok = ok && writeText(fs::path(cellsDir) / (std::string(FontFile[s]) + ".cells"), glyphCells(s));
    const std::vector<uint32_t> icon = iconPixels();
    const std::vector<uint8_t> iconPng = toolio::encodePngRgb(IconSize, IconSize, icon.data());
    ok = ok && writeBytes(root / "images" / "icon.png", iconPng.data(), iconPng.size());
    const std::vector<uint8_t> rulePng = toolio::encodePngRgb(RuleWidth + 1, RuleRows, animatedRule.data());
    ok = ok && writeBytes(root / "images" / "rule8.png", rulePng.data(), rulePng.size());
    for (int n = 1; ok && n <= SidTuneCount; ++n)
        ok = writeBytes(root / sidFile(n), sidTunes.table.bytes[n],
                        static_cast<size_t>(sidTunes.table.lengths[n]));
    for (int n = 1; ok && n <= TuneCount; ++n)
        ok = writeBytes(root / xmFile(n), embeddedTune(n).bytes, embeddedTune(n).size);
    for (int page = FirstPage; ok && page <= LastPage; ++page)
        ok = writeText(root / pageFile(page), pageHtml(page));
    ok = ok && writeText(root / "index.html", indexHtml());
    preparePage(EditorialPage);
    return ok;
}

} // namespace webexport
