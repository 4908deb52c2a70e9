// Run-loop throughput: timers fired per second on the manual clock (the tests' and headless frames'
// clock) and on the real clock, plus main-queue blocks posted from another thread.

#include "platform/core/RunLoop.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

// Many 60 Hz timers (display links, animations) stepped through one second of manual time.
void BM_ManualClockRepeatingTimers(benchmark::State& state) {
    RunLoop& loop = RunLoop::main();
    loop.resetForTesting();
    loop.useManualClock();
    std::int64_t fired = 0;
    for (int i = 0; i < state.range(0); ++i)
        loop.schedule(1.0 / 60, true, [&] { ++fired; });
    for (auto _ : state)
        loop.runFor(1.0);
    state.SetItemsProcessed(fired);
    state.counters["timers/s"] = benchmark::Counter(double(fired), benchmark::Counter::kIsRate);
    loop.resetForTesting();
}
BENCHMARK(BM_ManualClockRepeatingTimers)->Arg(1)->Arg(100)->Arg(1000);

// One-shot delayed blocks scheduled and fired through the manual clock.
void BM_ManualClockOneShotTimers(benchmark::State& state) {
    RunLoop& loop = RunLoop::main();
    loop.resetForTesting();
    loop.useManualClock();
    std::int64_t fired = 0;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i)
            loop.after(0.001 * (i % 100), [&] { ++fired; });
        loop.runFor(0.1);
    }
    state.SetItemsProcessed(fired);
    state.counters["timers/s"] = benchmark::Counter(double(fired), benchmark::Counter::kIsRate);
    loop.resetForTesting();
}
BENCHMARK(BM_ManualClockOneShotTimers)->Arg(1000);

// Timers that are due at once on the real clock: the loop's own cost per firing.
void BM_RealClockDueTimers(benchmark::State& state) {
    RunLoop& loop = RunLoop::main();
    loop.resetForTesting();
    std::int64_t fired = 0;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i)
            loop.after(0, [&] { ++fired; });
        loop.runPending();
    }
    state.SetItemsProcessed(fired);
    state.counters["timers/s"] = benchmark::Counter(double(fired), benchmark::Counter::kIsRate);
    loop.resetForTesting();
}
BENCHMARK(BM_RealClockDueTimers)->Arg(1000);

// A 1 kHz repeating timer run for a tenth of a second of real time: how closely the loop keeps up.
void BM_RealClockKilohertzTimer(benchmark::State& state) {
    RunLoop& loop = RunLoop::main();
    loop.resetForTesting();
    std::int64_t fired = 0;
    loop.schedule(0.001, true, [&] { ++fired; });
    for (auto _ : state)
        loop.runFor(0.1);
    state.counters["fired per 0.1 s"] =
        benchmark::Counter(double(fired) / double(state.iterations()), benchmark::Counter::kDefaults);
    loop.resetForTesting();
}
BENCHMARK(BM_RealClockKilohertzTimer)->Iterations(10)->Unit(benchmark::kMillisecond);

// Blocks posted from a worker thread and run by the main loop.
void BM_PostFromWorker(benchmark::State& state) {
    RunLoop& loop = RunLoop::main();
    loop.resetForTesting();
    const int count = int(state.range(0));
    std::int64_t total = 0;
    for (auto _ : state) {
        std::atomic<int> ran{0};
        std::thread worker([&] {
            for (int i = 0; i < count; ++i)
                loop.post([&] { ++ran; });
        });
        loop.runUntil([&] { return ran == count; }, 60);
        worker.join();
        total += count;
    }
    state.SetItemsProcessed(total);
    loop.resetForTesting();
}
BENCHMARK(BM_PostFromWorker)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
