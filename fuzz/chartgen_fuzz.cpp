// The chart generator through its pages: a release table (and, after a line "%%notes NN", the
// notes of page NN) that it accepts gives pages the page compiler accepts, each the page its file
// name says; a refusal names a line of the table or of the notes.
#include "chartgen.h"
#include "fuzz_check.h"
#include "pagec.h"

#include <cstdlib>

using namespace fuzzcheck;

namespace {

// Shared by every refusal of the table. Since expect aborts, the first bad fault ends the run, and
// an empty list counts as bad because a refusal has to give a reason.
void expectTableFaults(const std::vector<chartgen::TableFault>& faults, const std::string& csv) {
    expect(!faults.empty(), "table refused without a message");
    for (const chartgen::TableFault& f : faults) {
        expect(f.line >= 1 && f.line <= lineCount(csv), "fault names no line of the table: " + f.message);
        expect(!f.message.empty() && f.message.size() < 400, "bad table message");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = asText(data, size);
    // The newline in the marker means it counts only at the start of a later line, never on the
    // first. The table keeps that newline, so "a\n%%notes 05\nhi" gives the table "a\n", which
    // lineCount takes as two lines.
    const size_t split = input.find("\n%%notes ");
    const std::string csv = split == std::string::npos ? input : input.substr(0, split + 1);
    std::vector<chartgen::Notes> notes;
    if (split != std::string::npos) {
        const size_t body = input.find('\n', split + 1);
        // The marker is 9 characters long with its newline. In the example above split is 1 and
        // body is 12, so the number starts at 10 and has 12 - 1 - 9 = 2 characters, "05". Without
        // a line end after the marker the number is empty, and so is the notes text.
        const std::string number = input.substr(split + 9, body == std::string::npos ? 0 : body - split - 9);
        chartgen::Notes n;
        // Exactly two digits are read as a page, "05" as 5. Anything else, such as "5" or "123",
        // falls back to page 3, so that a damaged marker still exercises the notes.
        n.page =
            number.size() == 2 && number[0] >= '0' && number[0] <= '9' && number[1] >= '0' && number[1] <= '9'
                ? (number[0] - '0') * 10 + (number[1] - '0')
                : 3;
        n.name = "notes.txt";
        n.text = body == std::string::npos ? "" : input.substr(body + 1);
        std::vector<std::string> faults;
        // Refused notes are left out and the run goes on with the table alone, which then has to
        // give pages that compile.
        if (chartgen::checkNotes(n, n.name, faults)) {
            expect(faults.empty(), "notes accepted with faults");
            notes.push_back(n);
        } else {
            expect(!faults.empty(), "notes refused without a message");
            for (const std::string& f : faults) {
                expect(f.rfind("notes.txt:", 0) == 0 || f.rfind(n.name + ":", 0) == 0,
                       "notes fault names another file: " + f);
                // Skips the name and its colon, so "notes.txt:12: ..." reads as 12. atoi gives 0
                // where no digits follow, and 0 is let through below.
                const int line = std::atoi(f.c_str() + n.name.size() + 1);
                expect(line >= 0 && line <= lineCount(n.text),
                       "notes fault names no line of the notes: " + f);
            }
        }
    }
    std::vector<chartgen::Release> releases;
    std::vector<chartgen::TableFault> faults;
    if (!chartgen::parseReleases(csv, releases, faults)) {
        expectTableFaults(faults, csv);
        return 0;
    }
    if (releases.empty()) return 0;
    const std::vector<chartgen::PageFile> pages = chartgen::buildChartPages(releases, notes);
    // Has to hold before the loop, which uses the same index for ChartPages.
    expect(pages.size() == size_t(chartgen::ChartPageCount), "not the six chart pages");
    for (size_t i = 0; i < pages.size(); ++i) {
        const chartgen::PageFile& p = pages[i];
        pagec::PageOut page;
        std::vector<pagec::Fault> pageFaults;
        // Compiles the page text afresh, so the faults the generator stored with the page are
        // compared with an independent verdict.
        const bool compiles = pagec::parsePage({p.name, p.text}, page, pageFaults);
        expect(compiles == p.faults.empty(),
               p.name + ": the generator's verdict differs from the page compiler's");
        // Only notes can make a page too long: the table's own limits keep every page in bounds.
        expect(compiles || !notes.empty(), p.name + ": an accepted table gives a page that does not compile");
        if (!compiles) continue;
        expect(page.number == chartgen::ChartPages[i], p.name + ": the page says another number");
        // The last line is the end marker and is not counted. With 41 lines count is 40, and
        // lines[39] has to be blank; up to 32 lines any ending will do.
        const size_t count = page.lines.size() - 1;
        expect(count <= 32 || page.lines[count - 1].text.find_first_not_of(' ') == std::string::npos,
               p.name + ": longer than a screen and ends on a text line");
    }
    return 0;
}
