#include "platform/core/Dispatch.h"

#include "platform/core/RunLoop.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace dispatchtest {

namespace {

constexpr double kPatience = 30; // real seconds a test waits for worker threads before failing

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.resetForTesting();
        loop.useManualClock();
    }
    void TearDown() override { loop.resetForTesting(); }

    RunLoop& loop = RunLoop::main();
};

TEST_F(DispatchTest, SerialQueueRunsInOrderOnItsOwnThreadAndHopsBackToMain) {
    auto queue = DispatchQueue::create("com.tavik.test.serial");
    EXPECT_EQ(queue->label(), "com.tavik.test.serial");
    EXPECT_TRUE(DispatchQueue::isMainThread());
    EXPECT_TRUE(DispatchQueue::main().isCurrent());
    EXPECT_FALSE(queue->isCurrent());

    std::vector<int> order; // touched only on the queue, then handed to main
    std::set<std::thread::id> threads;
    std::vector<int> result;
    bool onMain = false;
    for (int i = 0; i < 100; ++i) {
        queue->async([&, i] {
            EXPECT_FALSE(DispatchQueue::isMainThread());
            EXPECT_TRUE(queue->isCurrent());
            threads.insert(std::this_thread::get_id());
            order.push_back(i);
        });
    }
    queue->async([&] {
        auto copy = order;
        DispatchQueue::main().async([&, copy] {
            onMain = DispatchQueue::isMainThread();
            result = copy;
        });
    });

    ASSERT_TRUE(loop.runUntil([&] { return !result.empty(); }, kPatience));
    EXPECT_TRUE(onMain);
    ASSERT_EQ(result.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(result[i], i);
    EXPECT_EQ(threads.size(), 1u);
}

TEST_F(DispatchTest, SyncWaitsForTheBlockAndNeverDeadlocksOnItsOwnQueue) {
    LogCapture log(true);
    auto queue = DispatchQueue::create("sync");
    int value = 0;
    queue->sync([&] { value = 1; });
    EXPECT_EQ(value, 1);

    queue->sync([&] { queue->sync([&] { value = 2; }); });
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(log.contains("deadlock", LogFlagError));

    // Main from main: also run in place instead of hanging.
    DispatchQueue::main().sync([&] { value = 3; });
    EXPECT_EQ(value, 3);

    // The global queue runs sync blocks on the caller's thread.
    std::thread::id ranOn;
    DispatchQueue::global().sync([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(DispatchTest, WorkerSyncOntoMainWaitsForTheRunLoop) {
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        DispatchQueue::main().sync([&] { ranOnMain = DispatchQueue::isMainThread(); });
        workerDone = true;
    });
    EXPECT_TRUE(loop.runUntil([&] { return workerDone.load(); }, kPatience));
    worker.join();
    EXPECT_TRUE(ranOnMain);
}

TEST_F(DispatchTest, GlobalQueueRunsBlocksConcurrentlyOffTheMainThread) {
    constexpr int kBlocks = 64;
    std::atomic<int> done{0};
    std::atomic<int> onMain{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;
    for (int i = 0; i < kBlocks; ++i) {
        DispatchQueue::global().async([&] {
            if (DispatchQueue::isMainThread()) ++onMain;
            EXPECT_TRUE(DispatchQueue::global().isCurrent());
            {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            DispatchQueue::main().async([&] { ++done; });
        });
    }
    EXPECT_TRUE(loop.runUntil([&] { return done == kBlocks; }, kPatience));
    EXPECT_EQ(onMain, 0);
    EXPECT_GE(threads.size(), 1u);
    EXPECT_FALSE(DispatchQueue::global().isCurrent());
}

TEST_F(DispatchTest, MainAsyncAfterFollowsTheRunLoopClock) {
    bool fired = false;
    DispatchQueue::main().asyncAfter(2.0, [&] { fired = true; });
    loop.runFor(1.9);
    EXPECT_FALSE(fired);
    loop.runFor(0.1);
    EXPECT_TRUE(fired);
}

TEST_F(DispatchTest, AsyncAfterKeepsASerialQueueAliveUntilTheBlockRuns) {
    std::atomic<bool> ran{false};
    std::atomic<bool> globalRan{false};
    {
        auto queue = DispatchQueue::create("delayed");
        queue->asyncAfter(0.01, [&] { ran = true; });
    }
    DispatchQueue::global().asyncAfter(0, [&] { globalRan = true; });
    EXPECT_TRUE(loop.runUntil([&] { return ran && globalRan; }, kPatience));
}

TEST_F(DispatchTest, ReleasingASerialQueueRunsWhatIsQueuedFirst) {
    std::atomic<int> count{0};
    auto queue = DispatchQueue::create("drain");
    for (int i = 0; i < 50; ++i)
        queue->async([&] { ++count; });
    queue.reset();
    EXPECT_EQ(count, 50);
}

TEST_F(DispatchTest, SerialQueueReleasedByItsOwnBlockEndsCleanly) {
    std::atomic<bool> finished{false};
    std::promise<void> released;
    auto queue = DispatchQueue::create("self-release");
    // Hold the queue until this thread has let go, so the block below owns the last reference.
    queue->async([ready = released.get_future().share()] { ready.wait(); });
    auto* holder = new std::shared_ptr<DispatchQueue>(queue);
    queue->async([&, holder] {
        delete holder; // the last reference, dropped on the queue's own thread
        finished = true;
    });
    queue.reset();
    released.set_value();
    EXPECT_TRUE(loop.runUntil([&] { return finished.load(); }, kPatience));
}

TEST_F(DispatchTest, ThrowingBlockIsLoggedAndTheQueueGoesOn) {
    LogCapture log(true);
    auto queue = DispatchQueue::create("throws");
    queue->async([] { throw std::runtime_error("worker boom"); });
    int after = 0;
    queue->sync([&] { after = 1; });
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.contains("worker boom", LogFlagError));
}

TEST_F(DispatchTest, DispatchAsyncToMainRunsOnTheNextTurn) {
    bool ran = false;
    dispatchAsyncToMain([&] { ran = true; });
    EXPECT_FALSE(ran);
    loop.runPending();
    EXPECT_TRUE(ran);
}

} // namespace

// In a child process, as finishing is once per process: a worker stuck on a main-queue sync that will never
// run is released, the running block ends before the call returns, and later global work is dropped.
TEST(DispatchExitTest, FinishingReleasesMainSyncWaitersAndWaitsForRunningBlocks) {
    // A forked child would have none of the parent's worker threads: run the test body afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> waiting{false};
            std::atomic<bool> ranOnMain{false};
            std::atomic<bool> ended{false};
            DispatchQueue::global().async([&] {
                waiting = true;
                DispatchQueue::main().sync([&] { ranOnMain = true; });
                ended = true;
            });
            while (!waiting)
                std::this_thread::yield();
            DispatchQueue::finishBackgroundWork(kPatience);
            std::atomic<bool> late{false};
            DispatchQueue::global().async([&] { late = true; });
            DispatchQueue::main().sync([&] { late = true; }); // from the main thread: runs in place
            std::_Exit(ended && !ranOnMain ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// After a test has finished the background work, a reset opens the queues for the tests after it in the same
// process: global, delayed and main-sync work runs again, and what came while finished stays dropped.
TEST(DispatchExitTest, AResetAfterFinishingTakesWorkAgain) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DispatchQueue::finishBackgroundWork(kPatience);
            std::atomic<bool> dropped{false};
            DispatchQueue::global().async([&] { dropped = true; });
            DispatchQueue::resetForTesting();
            std::atomic<bool> ranOnMain{false};
            std::atomic<bool> ended{false};
            std::atomic<bool> delayed{false};
            DispatchQueue::global().async([&] {
                DispatchQueue::main().sync([&] { ranOnMain = true; });
                ended = true;
            });
            DispatchQueue::global().asyncAfter(0.01, [&] { delayed = true; });
            const bool ran = RunLoop::main().runUntil([&] { return ended && delayed; }, kPatience);
            std::_Exit(ran && ranOnMain && !dropped ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace dispatchtest
