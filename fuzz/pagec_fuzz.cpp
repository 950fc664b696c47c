// The page compiler's readers: a page source (and the same bytes as a texts file). A page it
// accepts keeps every promise the viewer relies on; a refusal names a line of the input.
#include "fuzz_check.h"
#include "pagec.h"

using namespace fuzzcheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = asText(data, size);
    const int lines = lineCount(text);
    // Serves both readers below, which get the same bytes under the same file name, so one line
    // count bounds the faults of either.
    auto checkFaults = [&](const std::vector<pagec::Fault>& faults) {
        expect(!faults.empty(), "refused without a message");
        for (const pagec::Fault& f : faults) {
            expect(f.file == "fuzz.txt", "fault names another file: " + f.file);
            expect(f.line >= 0 && f.line <= lines,
                   "fault names no line of the input: " + pagec::formatFault(f));
            expect(!f.message.empty() && f.message.size() < 400, "bad message: " + pagec::formatFault(f));
        }
    };
    pagec::PageOut page;
    std::vector<pagec::Fault> faults;
    if (pagec::parsePage({"fuzz.txt", text}, page, faults)) {
        expect(faults.empty(), "accepted with faults");
        expect(page.number >= pagec::FirstPage && page.number <= pagec::MaxPages, "page number out of range");
        // The end marker is itself an entry, hence the + 1: its index may be at most
        // MaxMarkerLine. The test for an empty page also has to come before back() is called.
        expect(!page.lines.empty() && page.lines.size() <= pagec::MaxMarkerLine + 1,
               "page length out of range");
        expect(page.lines.back().text.rfind("<END>", 0) == 0, "accepted page without its end marker");
        for (const pagec::LineOut& l : page.lines) {
            expect(l.text.size() <= pagec::LineWidth, "line longer than 80");
            // The text may be shorter than the line width, but both maps have to cover every
            // column of it.
            expect(l.colourMap.size() == pagec::LineWidth && l.styleMap.size() == pagec::LineWidth,
                   "map not 80 wide");
            expect(l.ruleFlag.size() == 1, "rule flag not one character");
        }
    } else {
        checkFaults(faults);
    }
    pagec::WordsOut words;
    // Messages left over from a refused page would otherwise hide a texts refusal that gives none
    // of its own.
    faults.clear();
    if (!pagec::parseTexts({"fuzz.txt", text}, words, faults)) checkFaults(faults);
    return 0;
}
