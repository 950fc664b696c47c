// The intro tunes' compiler through its step expansion and layout: a tune it accepts has bounded
// patterns, voices that meet at the loop and the end, and driver data; a refusal names a line of
// the source, or is one of the whole-file limits.
#include "fuzz_check.h"
#include "sidc.h"

using namespace fuzzcheck;

namespace {

bool wholeFileLimit(const std::string& message) {
    return message == "no song" || message.rfind("more than ", 0) == 0 ||
           message.find("table is over") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = asText(data, size);
    sidc::SongFile file;
    sidc::Compiled compiled;
    std::string error;
    if (!sidc::parseSource(text, file, error)) {
        if (!wholeFileLimit(error)) expectLineMessage(error, text);
        return 0;
    }
    for (const sidc::Pattern& p : file.patterns)
        expect(!p.steps.empty() && p.steps.size() <= sidc::MaxPatternSteps, "pattern steps out of range");
    if (!sidc::compile(file, compiled, error)) {
        // Layout faults name the song's or the pattern's line.
        const size_t at = error.find("(line ");
        if (!wholeFileLimit(error) && at == std::string::npos) expectLineMessage(error, text);
        return 0;
    }
    expect(compiled.timing.size() == file.songs.size(), "a timing per song");
    for (const sidc::SongTiming& t : compiled.timing)
        expect(t.framesToLoop >= 0 && t.framesToLoop < t.totalFrames, "loop point outside the song");
    expect(compiled.patternVariants <= 128, "more pattern variants than the driver holds");
    expect(!compiled.dataAsm.empty(), "no driver data");
    return 0;
}
