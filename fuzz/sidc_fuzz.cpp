// The intro tunes' compiler through its step expansion and layout: a tune it accepts has bounded
// patterns, voices that meet at the loop and the end, and driver data; a refusal names a line of
// the source, or is one of the whole-file limits.
#include "fuzz_check.h"
#include "sidc.h"

using namespace fuzzcheck;

namespace {

// The faults of the file as a whole; every other one names a line of it.
bool wholeFileLimit(const std::string& message) {
    return message == "no song" || message.rfind("more than 128 patterns", 0) == 0;
}

void expectFault(const toolio::Diagnostic& fault, const std::string& text) {
    if (fault.line == 0) {
        expect(wholeFileLimit(fault.message), "a fault without a line: " + fault.message);
        return;
    }
    expect(fault.line >= 1 && fault.line <= lineCount(text),
           "fault names no line of the input: " + fault.message);
    expect(fault.message.size() < 400, "message longer than 400 bytes: " + fault.message.substr(0, 80));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = asText(data, size);
    sidc::SongFile file;
    sidc::Compiled compiled;
    toolio::Diagnostic fault;
    if (!sidc::parseSource(text, file, fault)) {
        expectFault(fault, text);
        return 0;
    }
    for (const sidc::Pattern& p : file.patterns)
        expect(!p.steps.empty() && p.steps.size() <= sidc::MaxPatternSteps, "pattern steps out of range");
    if (!sidc::compile(file, compiled, fault)) {
        expectFault(fault, text);
        return 0;
    }
    expect(compiled.timing.size() == file.songs.size(), "a timing per song");
    for (const sidc::SongTiming& t : compiled.timing)
        expect(t.framesToLoop >= 0 && t.framesToLoop < t.totalFrames, "loop point outside the song");
    expect(compiled.patternVariants <= 128, "more pattern variants than the driver holds");
    expect(!compiled.dataAsm.empty(), "no driver data");
    return 0;
}
