// Reading documents of many tiny parts: texts of character references (libplist once decoded them in time
// that grew with their number squared) and configuration JSON of tiny elements (once a whole JSON tree was
// built first). Each reports the peak resident memory of the process so far ("peak_MB"), which the JSON
// case keeps under 200 MB above idle by refusing the document as it reads.

#include "engine/BaseSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

std::string repeated(const std::string& item, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + item.size());
    while (out.size() + item.size() <= bytes)
        out += item;
    return out;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// One string of references filling `range(0)` megabytes.
void readReferences(benchmark::State& state, const std::string& reference) {
    const std::string xml = "<plist version=\"1.0\"><string>" +
                            repeated(reference, std::size_t(state.range(0)) << 20) + "</string></plist>";
    for (auto _ : state) {
        auto value = PropertyList::fromXML(xml);
        if (!value) state.SkipWithError("refused");
        benchmark::DoNotOptimize(value);
    }
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_XMLAmpersands(benchmark::State& state) {
    readReferences(state, "&amp;");
}
BENCHMARK(BM_XMLAmpersands)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// An emoji list of 15 MB of the largest character, inside its 16 MB limit.
void BM_XMLLargestCharacters(benchmark::State& state) {
    readReferences(state, "&#x10FFFF;");
}
BENCHMARK(BM_XMLLargestCharacters)->Arg(15)->Unit(benchmark::kMillisecond);

// 16 MB of "[0,0,…]" as an encrypted configuration gives: refused, at little memory.
void BM_ConfigurationOfTinyElements(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    const std::string zeros = "[" + repeated("0,", PropertyList::kMaxFileSize - 4) + "0]";
    for (auto _ : state) {
        auto value = BaseSharedObject::parseJsonString(zeros);
        benchmark::DoNotOptimize(value);
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ConfigurationOfTinyElements)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
