#pragma once
// Dispatch queues: the main queue (blocks run by the main run loop), one global concurrent queue (a
// small thread pool) and named serial queues, each with its own thread. Work done off the main thread
// hands its result back with DispatchQueue::main().async(...).

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    static DispatchQueue& main();
    static DispatchQueue& global();
    // A serial queue: blocks run one at a time, in order, on the queue's own thread. Releasing the last
    // reference runs what is already queued, then ends the thread.
    static std::shared_ptr<DispatchQueue> create(const std::string& label);
    static bool isMainThread();
    // How many of the global queue's blocks run at once: the threads of its pool.
    static unsigned globalThreadCount();
    // Whether a block waits or runs on the global queue or a serial queue, or waits for its delay
    // (asyncAfter on those): work off the main thread whose result may yet reach the main queue. A block
    // that queues another before it ends keeps this true throughout. (The main queue's blocks are the run
    // loop's, and other threads, such as the HTTP engine's, are not counted.)
    static bool hasBackgroundWork();
    // Counts as background work (hasBackgroundWork) until the last copy is released: held by work that
    // runs on a thread of its own (an HTTP transfer) for as long as its result may yet reach the main queue.
    // `what` names it in overdueBackgroundWork.
    static std::shared_ptr<void> holdBackgroundWork(std::string what = "work on a thread of its own");
    // Whether some of that work began, or reported progress, less than `realSecondsAgo` ago (real time, not
    // the run loop's).
    static bool hasBackgroundWorkSince(double realSecondsAgo);
    // Whether some of it reported progress less than `realSecondsAgo` ago.
    static bool hasProgressSince(double realSecondsAgo);
    // Said by a block on the global queue or a serial queue at each step of long work (a picture decoded or
    // encoded): the block is going on, not stalled. Nothing outside such a block.
    static void noteProgress();
    // Runs on the working thread at every noteProgress: tests slow work down or stop it at a step. Set it
    // before the work starts; empty by default.
    static void setProgressHookForTesting(std::function<void()> hook);
    // The work that neither began nor reported progress in the last `realSeconds` that no earlier call
    // answered (since its last progress): what each is ("a block on queue NAME", an HTTP transfer's address)
    // and its age in real seconds.
    static std::vector<std::pair<std::string, double>> overdueBackgroundWork(double realSeconds);
    // Called on the main thread before the process ends, while what blocks use still exists: delayed and
    // waiting global blocks are dropped (released before the wait, so a block waiting for one of them goes
    // on), threads waiting on a main-queue sync are released without their block, and running global blocks
    // get up to `limitSeconds` to end. Later work for those queues is dropped. False when some were still
    // running at the limit (they are left to end on their own).
    static bool finishBackgroundWork(double limitSeconds);
    // After finishBackgroundWork, the queues take work again, as in a fresh process: for tests that end the
    // background work and are followed by others in the same process. Nothing when none was finished.
    static void resetForTesting();

    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return label_; }
    void async(std::function<void()> block);
    // Runs the block on the queue and waits for it. A sync onto the queue the caller is already on (the
    // main queue from the main thread, a serial queue from its own block) would never return: it is
    // logged and the block runs at once instead. The global queue runs sync blocks on the caller's thread.
    void sync(const std::function<void()>& block);
    // The main queue delays on the run loop's clock; the others on the real clock. The queue stays alive
    // until the block has been queued.
    void asyncAfter(double seconds, std::function<void()> block);
    // True on the thread that runs this queue's blocks (any pool thread for the global queue).
    bool isCurrent() const;

    struct Impl;

private:
    enum class Kind { Main, Global, Serial };
    DispatchQueue(Kind kind, std::string label);
    void syncOnMain(const std::function<void()>& block);

    Kind kind_;
    std::string label_;
    std::shared_ptr<Impl> impl_; // the serial queue's worker state, shared with its thread
};

// Shorthand for DispatchQueue::main().async(block).
void dispatchAsyncToMain(std::function<void()> block);
