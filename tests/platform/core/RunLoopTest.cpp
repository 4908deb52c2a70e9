/*
 * Drives the shared main run loop with timers, posted blocks, idle blocks and clock changes, and
 * checks what ran, in which order and at what loop time. The fixture puts the loop on a manual
 * clock starting at 0, where runFor steps from one due timer to the next instead of waiting for
 * real time to pass. Callbacks made by record append to one list, which the test body then
 * compares. Because the loop outlives each test, the fixture resets it both before and after.
 */
#include "platform/core/RunLoop.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Fired {
    std::string name;
    double time;
    // Compares times exactly, so it suits times the loop reaches as the very same double, such as
    // 0.1 scheduled from 0. Times built up by repeats need EXPECT_NEAR.
    bool operator==(const Fired&) const = default;
};

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset puts the loop back on the real clock, so the manual clock has to be chosen
        // after it.
        loop.resetForTesting();
        loop.useManualClock();
    }
    void TearDown() override { loop.resetForTesting(); }

    // The time is read when the block runs, not when it is made. The block points into the
    // fixture, so none may stay in the loop after the test; the reset in TearDown drops those left
    // over.
    std::function<void()> record(const std::string& name) {
        return [this, name] { fired.push_back({name, loop.now()}); };
    }

    RunLoop& loop = RunLoop::main();
    std::vector<Fired> fired;
};

TEST_F(RunLoopTest, ManualClockFiresTimersAtTheirTimesInOrder) {
    loop.after(1.0, record("b"));
    loop.after(0.5, record("a"));
    TimerId repeating = loop.schedule(0.3, true, record("r"));
    loop.schedule(2.0, false, record("late"));

    loop.runFor(1.0);

    std::vector<Fired> expected{{"r", 0.3}, {"a", 0.5}, {"r", 0.6}, {"r", 0.9}, {"b", 1.0}};
    ASSERT_EQ(fired.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fired[i].name, expected[i].name) << i;
        EXPECT_NEAR(fired[i].time, expected[i].time, 1e-9) << i;
    }
    EXPECT_DOUBLE_EQ(loop.now(), 1.0);
    EXPECT_TRUE(loop.isScheduled(repeating));
    // The two left are the repeating timer, next due at 1.2, and "late", due at 2.0.
    EXPECT_EQ(loop.scheduledTimerCount(), 2u);
}

TEST_F(RunLoopTest, TimersDueTogetherFireInSchedulingOrder) {
    loop.after(1.0, record("first"));
    // Fires at 0.5 and again at 1.0. Although it is armed again after "first" and "third" were
    // scheduled, it keeps the place of its original scheduling and runs between them.
    loop.schedule(0.5, true, record("repeating"));
    loop.after(1.0, record("third"));
    // The last argument is the delay to the first firing and takes the place of the interval, so
    // this timer is due at 1.0 and not at 5.0.
    loop.schedule(5.0, false, record("fourth"), 1.0);

    loop.runFor(1.0);

    std::vector<std::string> names;
    for (const auto& f : fired)
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"repeating", "first", "repeating", "third", "fourth"}));
}

TEST_F(RunLoopTest, SixtyHertzTimerFiresSixtyTimesASecondHoweverTheClockIsStepped) {
    int ticks = 0;
    loop.schedule(1.0 / 60, true, [&] { ++ticks; });
    loop.runFor(1.0);
    EXPECT_EQ(ticks, 60);
    // Sixty steps of 1/60 add up with rounding, so the clock can land a hair beside a timer's due
    // time. The count must still grow by exactly 60.
    for (int frame = 0; frame < 60; ++frame)
        loop.runFor(1.0 / 60);
    EXPECT_EQ(ticks, 120);
}

TEST_F(RunLoopTest, TimerCancelledByAnotherDoesNotFire) {
    TimerId victim = 0;
    // Both timers are due at 1.0 and this one was scheduled first, so the cancel arrives when the
    // victim is already due in the same turn. The id is captured by reference because it is
    // assigned only afterwards.
    loop.after(1.0, [&] {
        fired.push_back({"killer", loop.now()});
        loop.cancel(victim);
    });
    victim = loop.after(1.0, record("victim"));
    TimerId self = 0;
    // Cancels itself from inside its own callback. Without that it would fire eight times in the 2
    // s, at 0.25, 0.5 and so on up to 2.0.
    self = loop.schedule(0.25, true, [&] {
        fired.push_back({"self", loop.now()});
        loop.cancel(self);
    });

    loop.runFor(2.0);

    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].name, "self");
    EXPECT_EQ(fired[1].name, "killer");
    EXPECT_FALSE(loop.isScheduled(victim));
    EXPECT_FALSE(loop.isScheduled(self));
    EXPECT_EQ(loop.scheduledTimerCount(), 0u);
}

TEST_F(RunLoopTest, PostedBlocksRunInOrderBeforeTimersAndNewWorkWaitsForTheNextTurn) {
    std::vector<std::string> order;
    loop.after(0, [&] {
        order.push_back("timer");
        loop.after(0, [&] { order.push_back("timer from timer"); });
    });
    loop.post([&] {
        order.push_back("one");
        loop.post([&] { order.push_back("posted from block"); });
    });
    loop.post([&] { order.push_back("two"); });

    // One turn runs the blocks and due timers that were there when it began. Work added meanwhile
    // waits for the next turn even with no delay, so a block that keeps posting can't keep a
    // single turn from ending.
    loop.runPending();
    EXPECT_EQ(order, (std::vector<std::string>{"one", "two", "timer"}));
    loop.runPending();
    EXPECT_EQ(order,
              (std::vector<std::string>{"one", "two", "timer", "posted from block", "timer from timer"}));
}

TEST_F(RunLoopTest, IdleBlocksRunOneAtATimeInOrderOnlyWhenAsked) {
    loop.postWhenIdle(record("idle 1"));
    loop.postWhenIdle(record("idle 2"));
    loop.post(record("posted"));
    // Passing time and running out of other work do not start idle blocks; only runIdleBlock does,
    // one for each call, and it returns false when none is left.
    loop.runFor(1.0);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].name, "posted");
    EXPECT_EQ(loop.idleBlockCount(), 2u);

    EXPECT_TRUE(loop.runIdleBlock());
    EXPECT_EQ(fired.back().name, "idle 1");
    EXPECT_TRUE(loop.runIdleBlock());
    EXPECT_EQ(fired.back().name, "idle 2");
    EXPECT_FALSE(loop.runIdleBlock());
    EXPECT_EQ(fired.size(), 3u);

    loop.postWhenIdle(record("dropped"));
    loop.resetForTesting();
    EXPECT_FALSE(loop.runIdleBlock());
}

TEST_F(RunLoopTest, RunForFinishesWorkThatArrivesAtItsLastInstant) {
    int depth = 0;
    // The timer posts the first link and each of the first four links posts another, so five
    // further blocks have to run at 1.0 before runFor may return. The lambda refers to itself by
    // reference, so it must outlive the run.
    std::function<void()> chain = [&] {
        if (++depth < 5) loop.post(chain);
    };
    loop.after(1.0, [&] { loop.post(chain); });
    loop.runFor(1.0);
    EXPECT_EQ(depth, 5);
    EXPECT_DOUBLE_EQ(loop.now(), 1.0);
}

// Work elsewhere that posts its result while the clock is held: the result runs at the instant the work
// began in, and the clock moves on only once the work is over, in run as in runFor.
TEST_F(RunLoopTest, AHeldClockWaitsForWorkElsewhereAndItsResultRunsAtTheSameInstant) {
    for (const bool useRun : {false, true}) {
        SCOPED_TRACE(useRun ? "run" : "runFor");
        loop.resetForTesting();
        loop.useManualClock();
        fired.clear();
        std::atomic<bool> working{false};
        std::atomic<int> checks{0};
        std::thread worker;
        loop.after(0.1, [&] {
            // Called at once and not scheduled, so it notes the instant the work is asked for.
            record("asked")();
            // Set before the thread starts, so the loop can't look at the hold between the two and
            // find no work.
            working = true;
            // Discards the looks taken before the work began; the worker is to wait for two that
            // found it under way.
            checks = 0;
            worker = std::thread([&] {
                // Late: the loop has looked at the work twice, or (with no hold) two seconds have passed.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                while (checks < 2 && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::yield();
                loop.post(record("result"));
                working = false; // after the post: the clock may not move before the result has run
            });
        });
        loop.after(0.2, record("next"));
        loop.holdClockWhile([&] {
            ++checks;
            return working.load();
        });
        if (useRun) {
            // run has no end time of its own, so a timer stops it where runFor would have ended.
            loop.after(0.3, [&] { loop.stop(); });
            loop.run();
        } else {
            loop.runFor(0.3);
        }
        worker.join();
        EXPECT_EQ(fired, (std::vector<Fired>{{"asked", 0.1}, {"result", 0.1}, {"next", 0.2}}));
    }
}

TEST_F(RunLoopTest, AdvanceSkipsMissedRepeatsAndKeepsThePhase) {
    loop.schedule(1.0, true, record("r"));
    // Moves the clock past the firings due at 1, 2 and 3 without running anything. The next turn
    // makes up for them with one firing at 3.5, and the one after comes at 4.0, not 4.5, since
    // repeats stay on multiples of the interval.
    loop.advance(3.5);
    EXPECT_TRUE(fired.empty());
    loop.runPending();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_DOUBLE_EQ(fired[0].time, 3.5);
    loop.runFor(0.5);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_DOUBLE_EQ(fired[1].time, 4.0);
}

TEST_F(RunLoopTest, WallTimeMovesWithTheManualClock) {
    loop.setWallTime(1'000'000);
    EXPECT_DOUBLE_EQ(loop.wallTime(), 1'000'000);
    loop.runFor(2.5);
    EXPECT_DOUBLE_EQ(loop.wallTime(), 1'000'002.5);
}

TEST_F(RunLoopTest, SwitchingToTheManualClockKeepsTimeLeft) {
    loop.resetForTesting();
    ASSERT_FALSE(loop.usesManualClock());
    loop.after(2.0, record("t"));
    // The time left is carried over, so the timer falls due at 102 less the real time spent. The
    // steps below reach 101.4 and 102.1, which allows for up to 0.6 s of delay.
    loop.useManualClock(100);
    EXPECT_TRUE(loop.usesManualClock());
    // What is left is 2 s less the real time spent until the switch (a busy machine may take a while).
    loop.runFor(1.4);
    EXPECT_TRUE(fired.empty());
    loop.runFor(0.7);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_GT(fired[0].time, 101.4);
    EXPECT_LE(fired[0].time, 102.0);
}

TEST_F(RunLoopTest, PostsFromOtherThreadsKeepEachThreadsOrder) {
    constexpr int kThreads = 4, kBlocks = 200;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> total{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kBlocks; ++i)
                loop.post([&, t, i] {
                    seen[t].push_back(i);
                    ++total;
                });
        });
    }
    EXPECT_TRUE(loop.runUntil([&] { return total == kThreads * kBlocks; }, 30));
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(kBlocks));
        for (int i = 0; i < kBlocks; ++i)
            EXPECT_EQ(seen[t][i], i);
    }
}

TEST_F(RunLoopTest, RunUntilNeverMovesTheManualClock) {
    loop.after(1.0, record("later"));
    loop.after(0, record("now"));
    bool posted = false;
    loop.post([&] { posted = true; });
    // Even with a limit of 0 and a condition that never holds, one turn is run: the posted block
    // and the timer due now both go, while the one due at 1.0 stays.
    EXPECT_FALSE(loop.runUntil([] { return false; }, 0));
    EXPECT_TRUE(posted);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].name, "now");
    EXPECT_DOUBLE_EQ(loop.now(), 0);
    EXPECT_TRUE(loop.runUntil([&] { return posted; }, 0));
}

TEST_F(RunLoopTest, StopEndsRunForAndRun) {
    loop.after(1.0, [&] { loop.stop(); });
    loop.after(2.0, record("after stop"));
    // The stop leaves the clock at 1.0 instead of moving it on to 5.0, and the timer due at 2.0
    // stays scheduled for the run below.
    loop.runFor(5.0);
    EXPECT_DOUBLE_EQ(loop.now(), 1.0);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(loop.isRunning());

    // run() on the manual clock steps from timer to timer until stopped.
    int idles = 0;
    // Counted from the present time of 1.0, so it stops the loop at 4.0, after the leftover timer
    // has fired at 2.0. The earlier stop must not end this new run.
    loop.after(3.0, [&] {
        EXPECT_TRUE(loop.isRunning());
        loop.stop();
    });
    loop.run([&] { ++idles; });
    EXPECT_DOUBLE_EQ(loop.now(), 4.0);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_DOUBLE_EQ(fired[0].time, 2.0);
    EXPECT_GE(idles, 1);
}

TEST_F(RunLoopTest, ResetDropsWorkAndReturnsToTheRealClock) {
    loop.after(1.0, record("timer"));
    loop.post(record("posted"));
    loop.resetForTesting();
    EXPECT_FALSE(loop.usesManualClock());
    EXPECT_EQ(loop.scheduledTimerCount(), 0u);
    loop.runPending();
    EXPECT_TRUE(fired.empty());
}

TEST_F(RunLoopTest, RealClockRunsDueWork) {
    loop.resetForTesting();
    double before = loop.now();
    loop.after(0, record("timer"));
    loop.post(record("posted"));
    // A length of 0 still runs what is due, and the posted block goes before the timer although
    // the timer was scheduled first.
    loop.runFor(0);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].name, "posted");
    EXPECT_EQ(fired[1].name, "timer");
    EXPECT_GE(loop.now(), before);
}

TEST_F(RunLoopTest, ThrowingBlockIsLoggedAndTheLoopGoesOn) {
    LogCapture log(true);
    loop.post([] { throw std::runtime_error("boom"); });
    // The first exception leaves a posted block and this one a timer, so both ways of running work
    // are covered; the recording timer then shows that later work still runs.
    loop.after(0.5, [] { throw std::runtime_error("late boom"); });
    loop.after(1.0, record("after"));
    loop.runFor(1.0);
    EXPECT_TRUE(log.contains("boom", LogFlagError));
    EXPECT_TRUE(log.contains("late boom", LogFlagError));
    ASSERT_EQ(fired.size(), 1u);
}

TEST_F(RunLoopTest, ZeroIntervalRepeatingTimerStillLetsTimeMove) {
    int ticks = 0;
    loop.schedule(0, true, [&] { ++ticks; });
    loop.runFor(0.01);
    // 100 ticks in 0.01 s means a zero interval counts as 0.0001 s. With a true zero the next
    // firing would always be due at once and runFor could not end.
    EXPECT_EQ(ticks, 100);
}

} // namespace
