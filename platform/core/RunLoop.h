#pragma once
// The main thread's run loop: one clock, timers, delayed blocks and the main queue. The app runs it on
// the real clock; tests switch to the manual clock and step it, so timings are exact and nothing sleeps.

#include <cstdint>
#include <functional>
#include <memory>

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a monotonic scale; only differences mean anything.
    virtual double now() const = 0;
};

using TimerId = std::uint64_t;

class RunLoop {
public:
    static RunLoop& main();

    // Replaces the real clock by a manual one that only moves in runFor/advance.
    void useManualClock(double start = 0);
    bool usesManualClock() const;
    double now() const;
    // Wall-clock time (seconds since 1970) that moves with the run loop's clock.
    double wallTime() const;

    // Blocks from any thread, run on the main thread in the order they were posted.
    void post(std::function<void()> block);
    // A block run once after the delay (seconds).
    TimerId after(double delay, std::function<void()> block);
    // A timer: first fire after `interval` (or `firstDelay` when >= 0), then every `interval` when repeating.
    TimerId schedule(double interval, bool repeats, std::function<void()> block, double firstDelay = -1);
    void cancel(TimerId timer);
    bool isScheduled(TimerId timer) const;

    // Runs everything due now: posted blocks, then timers whose time has come, in time order.
    void runPending();
    // Manual clock: moves time forward in steps to each due timer, firing them, until `seconds` passed.
    // Real clock: runs the loop for that long.
    void runFor(double seconds);
    // Runs until stop() is called (the app's main loop). `idle` runs between turns (the host's frame).
    void run();
    void stop();
    bool isRunning() const;

    // Drops every timer and posted block and returns to the real clock (between tests).
    void resetForTesting();

    struct Impl;

private:
    RunLoop();
    ~RunLoop();
    std::unique_ptr<Impl> impl_;
};
