#pragma once
// Internal to the graphics library: splits per-row pixel work over the cores. Each band is a run of whole
// rows, so a kernel that computes every row from its input alone gives the same result on any thread count.

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace ParallelBands {

// Work below this many operations runs on the caller's thread: starting threads costs more.
inline constexpr double kThreadedWork = 4e6;

// Runs work(begin, end) over bands of [0, count), on up to eight threads when count × workPerItem is large.
template <typename Work> void forEachBand(int count, double workPerItem, Work&& work) {
    const int threads = std::min({int(std::thread::hardware_concurrency()), 8, count});
    if (threads <= 1 || double(count) * workPerItem < kThreadedWork) {
        work(0, count);
        return;
    }
    std::vector<std::thread> started;
    const int band = (count + threads - 1) / threads;
    int begin = band; // the caller's thread takes the first band
    try {
        for (; begin < count; begin += band)
            started.emplace_back(work, begin, std::min(count, begin + band));
    } catch (const std::system_error&) {
        work(begin, count); // no more threads: the rest here
    }
    work(0, std::min(count, band));
    for (auto& t : started)
        t.join();
}

} // namespace ParallelBands
