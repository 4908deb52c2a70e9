#pragma once
// Internal to the graphics library: splits per-row pixel work over the cores. Each band is a run of whole
// rows, so a kernel that computes every row from its input alone gives the same result on any thread count.
// The bands run on a pool of threads started once: a render makes dozens of splits, and starting threads
// afresh for each (their stacks mapped and unmapped) cost as much as the pixels.

#include <algorithm>

namespace ParallelBands {

// Work below this many operations runs on the caller's thread: waking the pool costs more.
inline constexpr double kThreadedWork = 4e6;

// How many threads a split may use: the caller's and the pool's, at most eight.
int threadCount();

// Runs run(context, band) for every band in [0, bands), on the pool's threads and the caller's, and returns
// when all are done. A split made from inside a band, or while another thread's split runs, runs on the
// caller's thread alone.
void runBands(int bands, void (*run)(void* context, int band), void* context);

// Runs work(begin, end) over bands of [0, count), on up to eight threads when count × workPerItem is large.
template <typename Work> void forEachBand(int count, double workPerItem, Work&& work) {
    const int threads = std::min(threadCount(), count);
    if (threads <= 1 || double(count) * workPerItem < kThreadedWork) {
        work(0, count);
        return;
    }
    const int band = (count + threads - 1) / threads;
    auto each = [&](int index) { work(index * band, std::min(count, (index + 1) * band)); };
    runBands((count + band - 1) / band,
             [](void* context, int index) { (*static_cast<decltype(each)*>(context))(index); }, &each);
}

} // namespace ParallelBands
