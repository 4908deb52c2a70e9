#pragma once
// The main thread's run loop: one clock, timers, delayed blocks and the main queue. The app runs it on
// the real clock; tests switch to the manual clock and step it, so timings are exact and nothing sleeps.

#include <cstddef>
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

    // Replaces the real clock by a manual one that only moves in runFor/advance. Timers already
    // scheduled keep the time they had left.
    void useManualClock(double start = 0);
    bool usesManualClock() const;
    double now() const;
    // Wall-clock time (seconds since 1970) that moves with the run loop's clock.
    double wallTime() const;
    // Makes wallTime() read this value now (tests pin dates with it); the clock itself does not move.
    void setWallTime(double secondsSince1970);
    // Manual clock: while `busy()` holds, run and runFor keep the clock where it is, running what is posted
    // as it comes and waiting on the real clock for the rest. The host holds the clock for work on other
    // threads in a scripted run: a worker's result then reaches the main thread at the instant its work
    // began in, however long the work took. Empty (the default): the clock moves once nothing is due. Called
    // on the main thread, without the run loop's lock.
    void holdClockWhile(std::function<bool()> busy);
    // Manual clock: moves time forward without running anything; overdue timers fire at the next turn,
    // a repeating one once (missed firings are skipped, as on the real clock).
    void advance(double seconds);

    // Blocks from any thread, run on the main thread in the order they were posted.
    void post(std::function<void()> block);
    // Work done ahead of need, one block a frame once the frame has gone to the GPU (the host calls
    // runIdleBlock then): what a coming screen shows is loaded while the rasteriser draws, not in the frame
    // that first shows it. Blocks run in the order posted, on the main thread; posted from any thread.
    void postWhenIdle(std::function<void()> block);
    // Runs the oldest block postWhenIdle left; false when none waits.
    bool runIdleBlock();
    std::size_t idleBlockCount() const;
    // A block run once after the delay (seconds).
    TimerId after(double delay, std::function<void()> block);
    // A timer: first fire after `interval` (or `firstDelay` when >= 0), then every `interval` when repeating.
    // Timers due at the same time fire in the order they were scheduled.
    TimerId schedule(double interval, bool repeats, std::function<void()> block, double firstDelay = -1);
    void cancel(TimerId timer);
    bool isScheduled(TimerId timer) const;
    std::size_t scheduledTimerCount() const;

    // Runs everything due now: posted blocks, then timers whose time has come, in time order. Work
    // that arrives while it runs waits for the next turn.
    void runPending();
    // Manual clock: moves time forward in steps to each due timer, firing them, until `seconds` passed.
    // Real clock: runs the loop for that long.
    void runFor(double seconds);
    // Runs posted blocks and due timers until `done()` holds or `realTimeoutSeconds` of real time passed;
    // the manual clock does not move. Tests wait with it for worker results that hop to the main queue.
    bool runUntil(std::function<bool()> done, double realTimeoutSeconds);
    // Runs until stop() is called (the app's main loop). `idle` runs between turns (the host's frame);
    // with one the loop never sleeps longer than a few milliseconds.
    void run(std::function<void()> idle = {});
    // Ends the current run, runFor or runUntil once the turn under way is over.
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
