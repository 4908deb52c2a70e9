#pragma once
// What a bench's main does to measure with the app's allocator: huge pages for large blocks (starting again
// with the app's environment when it was not given) and the app's mapping threshold, then the benchmarks.
//
//     int main(int argc, char** argv) { return runBenchmarksWithAppAllocator(argc, argv); }

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include "platform/host/Host.h"

inline int runBenchmarksWithAppAllocator(int argc, char** argv) {
    benchtiming::useAppAllocator(argv);
    Host::tuneAllocator();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
