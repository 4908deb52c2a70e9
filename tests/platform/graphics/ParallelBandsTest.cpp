#include "platform/graphics/ParallelBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Enough work per item that every split below goes to the pool.
constexpr double kHeavy = ParallelBands::kThreadedWork;

// How many times each item of [0, count) was visited by forEachBand.
std::vector<int> visits(int count, double workPerItem) {
    auto seen = std::vector<std::atomic<int>>(std::size_t(count));
    ParallelBands::forEachBand(count, workPerItem, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            ++seen[std::size_t(i)];
    });
    std::vector<int> counts;
    for (const auto& n : seen)
        counts.push_back(n.load());
    return counts;
}

TEST(ParallelBandsTest, EveryItemRunsOnceWhateverTheSplit) {
    for (int count : {0, 1, 7, 8, 9, 211, 2208})
        for (double work : {1.0, kHeavy}) {
            SCOPED_TRACE(testing::Message() << count << " items of work " << work);
            EXPECT_EQ(visits(count, work), std::vector<int>(std::size_t(count), 1));
        }
}

TEST(ParallelBandsTest, SplitsInsideBandsAndFromOtherThreadsFinish) {
    // Nested splits run in place, and a second thread's splits wait for no one: neither may deadlock or lose
    // an item, however often they meet.
    auto nested = [] {
        std::atomic<long> total = 0;
        ParallelBands::forEachBand(16, kHeavy, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                auto inner = visits(64, kHeavy);
                for (int v : inner)
                    total += v;
            }
        });
        return total.load();
    };
    std::vector<long> totals(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < totals.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round)
                totals[t] += nested();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(totals, std::vector<long>(totals.size(), 50L * 16 * 64));
}

} // namespace
