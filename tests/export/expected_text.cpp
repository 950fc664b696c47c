// expected_text: what the exported pages must read as, from the compiled-in issue content. Prints JSON:
// for every page of the issue the lines up to the end marker, each as hex code page 437 bytes, with every
// position the viewer leaves empty (style other than 1 or 2, codes below 32, past the text) as a space.
#include "app/app.h"
#include "content/issue_content.h"
#include "content/issue_facts.h"

#include <cstdio>
#include <string_view>

namespace {

// The line count as page preparation finds it: the last end marker in lines 0..4999, else 4999.
int lineCountOf(int page) {
    int count = 4999;
    for (int line = 0; line < 5000; ++line)
        if (pageText(line, page).starts_with("<END>")) count = line;
    return count;
}

} // namespace

int main() {
    buildProgramTables();
    std::printf("{\"pages\": [\n");
    for (int page = 1; page <= IssuePageCount; ++page) {
        std::printf("  [");
        const int count = lineCountOf(page);
        for (int line = 0; line < count; ++line) {
            const std::string_view text = pageText(line, page), styles = pageStyleMap(line, page);
            std::printf("%s\"", line ? ", " : "");
            for (size_t pos = 0; pos < 80; ++pos) {
                const unsigned code = pos < text.size() ? static_cast<unsigned char>(text[pos]) : 0;
                const char style = pos < styles.size() ? styles[pos] : 0;
                std::printf("%02x", code >= 32 && (style == '1' || style == '2') ? code : 32u);
            }
            std::printf("\"");
        }
        std::printf("]%s\n", page < IssuePageCount ? "," : "");
    }
    std::printf("]}\n");
    return 0;
}
