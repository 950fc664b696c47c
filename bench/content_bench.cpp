// Page preparation: the work between the closing and opening halves of a page transition.
#include "content/issue_content.h"
#include "content/prepared_page.h"

#include <benchmark/benchmark.h>

namespace {

void preparePages(benchmark::State& state) {
    fillIssuePages();
    const int page = static_cast<int>(state.range(0));
    for (auto _ : state) {
        preparePage(page);
        benchmark::DoNotOptimize(preparedPage.lineCount);
    }
}

// The longest sample page, the editorial, and a page number with no lines at all.
BENCHMARK(preparePages)->Arg(4)->Arg(11)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
