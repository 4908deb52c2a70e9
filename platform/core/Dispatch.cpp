#include "platform/core/Dispatch.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The queue whose block this thread is running: a serial queue's state or the global pool.
thread_local const void* tCurrentQueue = nullptr;
// The entry, in the log of work under way, of the block this thread is running; 0 outside one.
thread_local std::uint64_t tCurrentWork = 0;

void runBlock(const std::string& label, const std::function<void()>& block) {
    try {
        if (block) block();
    } catch (const std::exception& e) {
        TLOG_ERROR("Dispatch queue {} block threw: {}", label, e.what());
    } catch (...) {
        TLOG_ERROR("Dispatch queue {} block threw an unknown exception", label);
    }
}

// Blocks queued on the global queue, a serial queue or for a delay (asyncAfter) that have not yet run to
// their end or been dropped. One count for all, so that a block that queues another before it ends keeps
// the count above zero throughout.
std::atomic<int> gBackgroundBlocks{0};

// What is under way off the main thread, each with what it is and when it began on the real clock, for a
// scripted run's clock to stop waiting for work that never ends (DispatchQueue::overdueBackgroundWork).
// A block is counted from when it is queued until its captures are gone, as gBackgroundBlocks counts it.
class BackgroundWorkLog {
public:
    static BackgroundWorkLog& shared() {
        // Never destroyed: blocks left running at exit end after static destructors.
        static auto* log = new BackgroundWorkLog;
        return *log;
    }

    // Registers the work until the last copy of the answer is released; `id` names it to noteProgress.
    std::shared_ptr<void> begin(std::string what, std::uint64_t* id = nullptr) {
        std::lock_guard lock(mutex_);
        const std::uint64_t entryId = nextId_++;
        const auto now = std::chrono::steady_clock::now();
        entries_.emplace(entryId, Entry{std::move(what), now, now, false, false});
        if (id) *id = entryId;
        return std::shared_ptr<void>(nullptr, [this, entryId](void*) {
            std::lock_guard lock(mutex_);
            entries_.erase(entryId);
        });
    }

    void noteProgress(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        auto entry = entries_.find(id);
        if (entry == entries_.end()) return;
        entry->second.active = std::chrono::steady_clock::now();
        entry->second.progressed = true;
        entry->second.reported = false; // going again: a later stall is said again
    }

    // Work that began, or made progress, after `since`; only progress with `progressOnly`.
    bool hasWorkSince(std::chrono::steady_clock::time_point since, bool progressOnly) const {
        std::lock_guard lock(mutex_);
        return std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) {
            return entry.second.active > since && (entry.second.progressed || !progressOnly);
        });
    }

    // Work idle since before `since` (neither begun nor progressing after it) and not answered by an earlier
    // call, each with the seconds since it began.
    std::vector<std::pair<std::string, double>> takeOverdue(std::chrono::steady_clock::time_point since) {
        std::vector<std::pair<std::string, double>> overdue;
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        for (auto& [id, entry] : entries_) {
            if (entry.reported || entry.active > since) continue;
            entry.reported = true;
            overdue.emplace_back(entry.what, std::chrono::duration<double>(now - entry.began).count());
        }
        return overdue;
    }

private:
    struct Entry {
        std::string what;
        std::chrono::steady_clock::time_point began;
        std::chrono::steady_clock::time_point active; // when it began or last reported progress
        bool progressed = false;
        bool reported = false;
    };
    mutable std::mutex mutex_;
    std::map<std::uint64_t, Entry> entries_; // in the order begun
    std::uint64_t nextId_ = 1;
};

// The block, holding its entry in the log of work under way for as long as the block itself is held; while
// it runs, the progress its thread reports is its own.
std::function<void()> logged(std::function<void()> block, std::string what) {
    std::uint64_t id = 0;
    auto entry = BackgroundWorkLog::shared().begin(std::move(what), &id);
    return [entry = std::move(entry), id, block = std::move(block)] {
        const std::uint64_t outer = tCurrentWork;
        tCurrentWork = id;
        block();
        tCurrentWork = outer;
    };
}

std::function<void()>& progressHook() {
    static std::function<void()> hook;
    return hook;
}

// How long a pool destroyed without a finish first (a process that never called finishBackgroundWork)
// waits for its running blocks.
constexpr auto kDestroyedPoolWait = std::chrono::seconds(2);

void nameThread(const std::string& name) {
    // Linux allows 15 characters.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

// The global queue's threads. Joined at exit; blocks still waiting then are dropped.
class WorkerPool {
public:
    static WorkerPool& shared() {
        static WorkerPool pool;
        return pool;
    }

    void async(std::function<void()> block) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            ++gBackgroundBlocks;
            blocks_.push_back(logged(std::move(block), "a block on the global queue"));
        }
        wake_.notify_one();
    }

    // After a finish, what it left behind is not waited for again: running blocks have had their time.
    ~WorkerPool() { finish(std::chrono::steady_clock::now() + kDestroyedPoolWait); }

    // Drops the blocks still waiting and gives the running ones until `deadline`; threads still busy then
    // are left to end on their own. False when some were.
    bool finish(std::chrono::steady_clock::time_point deadline) {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex_);
            if (stopping_ && threads_.empty()) return busy_ == 0;
            stopping_ = true;
            dropped.swap(blocks_);
            gBackgroundBlocks -= int(dropped.size());
        }
        wake_.notify_all();
        // Gone before the wait: a running block waiting for one of them (a completion handler) is released.
        dropped.clear();
        bool idle = false;
        {
            std::unique_lock lock(mutex_);
            idle = idle_.wait_until(lock, deadline, [this] { return busy_ == 0; });
        }
        if (!idle) TLOG_WARN("Dispatch queue global: blocks still running at exit are left behind");
        for (auto& thread : threads_) {
            if (!idle || thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
        threads_.clear();
        return idle;
    }

    // The threads each start makes: one a core, two to four.
    static unsigned threadCount() { return std::clamp(std::thread::hardware_concurrency(), 2u, 4u); }

    // New threads after finish. Threads left behind by it end on their own once their block returns.
    void restart() {
        std::lock_guard lock(mutex_);
        if (!stopping_) return;
        stopping_ = false;
        ++generation_;
        startThreads();
    }

private:
    WorkerPool() { startThreads(); }

    void startThreads() {
        for (unsigned i = 0; i < threadCount(); ++i)
            threads_.emplace_back([this, generation = generation_] { work(generation); });
    }

    void work(unsigned generation) {
        nameThread("global-queue");
        tCurrentQueue = this;
        for (;;) {
            std::function<void()> block;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this, generation] {
                    return stopping_ || generation != generation_ || !blocks_.empty();
                });
                if (stopping_ || generation != generation_) return;
                block = std::move(blocks_.front());
                blocks_.pop_front();
                ++busy_;
            }
            runBlock("global", block);
            block = nullptr; // what the block holds goes before the pool counts it done
            --gBackgroundBlocks;
            std::lock_guard lock(mutex_);
            if (--busy_ == 0) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> blocks_;
    int busy_ = 0;
    bool stopping_ = false;
    unsigned generation_ = 0; // threads of an earlier start, left behind by finish, do not take new blocks
    std::vector<std::thread> threads_;
};

// One thread that holds delayed blocks for the queues that have no run loop, then queues them.
class DelayedDispatcher {
public:
    static DelayedDispatcher& shared() {
        // The pool is built first so that it is torn down after this thread has stopped.
        WorkerPool::shared();
        static DelayedDispatcher dispatcher;
        return dispatcher;
    }

    void add(double seconds, std::shared_ptr<DispatchQueue> queue, std::function<void()> block) {
        auto due = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(seconds > 0 ? std::min(seconds, 1e7) : 0.0));
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            ++gBackgroundBlocks;
            std::string what = "a block after a delay on queue " + queue->label();
            pending_.emplace(due, Entry{std::move(queue), logged(std::move(block), std::move(what))});
        }
        wake_.notify_one();
    }

    ~DelayedDispatcher() { finish(); }

    // Drops every block not yet due and ends the thread.
    void finish() {
        std::multimap<std::chrono::steady_clock::time_point, Entry> dropped;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            dropped.swap(pending_);
            gBackgroundBlocks -= int(dropped.size());
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    // A new thread after finish.
    void restart() {
        std::lock_guard lock(mutex_);
        if (!stopping_) return;
        stopping_ = false;
        thread_ = std::thread([this] { work(); });
    }

private:
    struct Entry {
        std::shared_ptr<DispatchQueue> queue;
        std::function<void()> block;
    };

    DelayedDispatcher() : thread_([this] { work(); }) {}

    void work() {
        nameThread("dispatch-after");
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (pending_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto first = pending_.begin();
            if (first->first > std::chrono::steady_clock::now()) {
                wake_.wait_until(lock, first->first);
                continue;
            }
            Entry entry = std::move(first->second);
            pending_.erase(first);
            lock.unlock();
            entry.queue->async(std::move(entry.block));
            entry.queue.reset(); // may end a serial queue: not under the lock
            --gBackgroundBlocks; // counted by its queue now
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<std::chrono::steady_clock::time_point, Entry> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

// A thread waiting for its block on the main queue. The main thread releases it unrun when the process
// is finishing, as the run loop will not turn again.
struct MainSyncWaiter {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool abandoned = false;
};

struct MainSyncRegistry {
    std::mutex mutex;
    std::set<std::shared_ptr<MainSyncWaiter>> waiting;
    bool finishing = false;
};

MainSyncRegistry& mainSyncRegistry() {
    static auto* registry = new MainSyncRegistry; // used by threads that may outlive static destruction
    return *registry;
}

// The serial queues' blocks running now, for the process's end to wait for as it waits for the pool's.
struct RunningSerialBlocks {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;

    static RunningSerialBlocks& shared() {
        static auto* blocks = new RunningSerialBlocks; // used by threads that may outlive static destruction
        return *blocks;
    }
    void add(int change) {
        std::lock_guard lock(mutex);
        running += change;
        if (running == 0) ended.notify_all();
    }
    bool waitUntilNone(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex);
        return ended.wait_until(lock, deadline, [this] { return running == 0; });
    }
};

} // namespace

struct DispatchQueue::Impl {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> blocks;
    bool stopping = false;
    std::thread thread;
};

namespace {

void serialWork(std::shared_ptr<DispatchQueue::Impl> state, std::string label) {
    nameThread(label);
    tCurrentQueue = state.get();
    for (;;) {
        std::function<void()> block;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->blocks.empty(); });
            if (state->blocks.empty()) return; // stopping, and everything queued has run
            block = std::move(state->blocks.front());
            state->blocks.pop_front();
        }
        RunningSerialBlocks::shared().add(1);
        runBlock(label, block);
        block = nullptr; // what the block holds goes before the queue counts it done
        --gBackgroundBlocks;
        RunningSerialBlocks::shared().add(-1);
    }
}

} // namespace

DispatchQueue::DispatchQueue(Kind kind, std::string label) : kind_(kind), label_(std::move(label)) {}

DispatchQueue& DispatchQueue::main() {
    // Never destroyed, like the run loop it feeds.
    static auto* queue = new std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Main, "main"));
    return **queue;
}

DispatchQueue& DispatchQueue::global() {
    static auto* queue = new std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Global, "global"));
    return **queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::create(const std::string& label) {
    std::shared_ptr<DispatchQueue> queue(new DispatchQueue(Kind::Serial, label));
    queue->impl_ = std::make_shared<Impl>();
    queue->impl_->thread = std::thread(serialWork, queue->impl_, label);
    return queue;
}

bool DispatchQueue::isMainThread() {
    // On Linux the main thread's id is the process id.
    return ::syscall(SYS_gettid) == ::getpid();
}

DispatchQueue::~DispatchQueue() {
    if (kind_ != Kind::Serial || !impl_) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    // Released by one of its own blocks: the thread finishes the queue by itself.
    if (impl_->thread.get_id() == std::this_thread::get_id())
        impl_->thread.detach();
    else if (impl_->thread.joinable())
        impl_->thread.join();
}

void DispatchQueue::async(std::function<void()> block) {
    if (!block) return;
    switch (kind_) {
    case Kind::Main:
        RunLoop::main().post(std::move(block));
        break;
    case Kind::Global:
        WorkerPool::shared().async(std::move(block));
        break;
    case Kind::Serial: {
        std::lock_guard lock(impl_->mutex);
        ++gBackgroundBlocks;
        impl_->blocks.push_back(logged(std::move(block), "a block on queue " + label_));
        impl_->wake.notify_one();
        break;
    }
    }
}

void DispatchQueue::sync(const std::function<void()>& block) {
    if (!block) return;
    if (kind_ == Kind::Global) {
        runBlock(label_, block);
        return;
    }
    if (isCurrent()) {
        TLOG_ERROR("Dispatch queue {}: sync from its own thread would deadlock; running the block in place",
                   label_);
        runBlock(label_, block);
        return;
    }
    if (kind_ == Kind::Main) {
        syncOnMain(block);
        return;
    }
    std::promise<void> finished;
    auto done = finished.get_future();
    async([&] {
        runBlock(label_, block);
        finished.set_value();
    });
    done.wait();
}

void DispatchQueue::syncOnMain(const std::function<void()>& block) {
    auto waiter = std::make_shared<MainSyncWaiter>();
    MainSyncRegistry& registry = mainSyncRegistry();
    {
        std::lock_guard lock(registry.mutex);
        if (registry.finishing) {
            TLOG_WARN("Dispatch queue main: the process is finishing; a sync block is dropped");
            return;
        }
        registry.waiting.insert(waiter);
    }
    // A block the run loop drops unrun releases its waiter too.
    struct Release {
        std::shared_ptr<MainSyncWaiter> waiter;
        ~Release() {
            if (!waiter) return;
            std::lock_guard lock(waiter->mutex);
            if (!waiter->done) waiter->abandoned = true;
            waiter->changed.notify_all();
        }
    };
    auto release = std::make_shared<Release>();
    release->waiter = waiter;
    RunLoop::main().post([this, release, &block] {
        MainSyncWaiter& w = *release->waiter;
        {
            std::lock_guard lock(w.mutex);
            if (w.abandoned) return; // the caller has gone on; `block` may be gone with it
        }
        runBlock(label_, block);
        std::lock_guard lock(w.mutex);
        w.done = true;
        w.changed.notify_all();
    });
    release.reset();
    {
        std::unique_lock lock(waiter->mutex);
        waiter->changed.wait(lock, [&] { return waiter->done || waiter->abandoned; });
    }
    std::lock_guard lock(registry.mutex);
    registry.waiting.erase(waiter);
}

bool DispatchQueue::finishBackgroundWork(double limitSeconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(std::clamp(limitSeconds, 0.0, 3600.0)));
    {
        // Runs on the main thread, so no main-queue block is running now: each waiter is released unrun.
        MainSyncRegistry& registry = mainSyncRegistry();
        std::lock_guard lock(registry.mutex);
        registry.finishing = true;
        for (const auto& waiter : registry.waiting) {
            std::lock_guard waiterLock(waiter->mutex);
            if (waiter->done) continue;
            waiter->abandoned = true;
            waiter->changed.notify_all();
        }
    }
    DelayedDispatcher::shared().finish();
    const bool poolEnded = WorkerPool::shared().finish(deadline);
    // Serial queues keep their blocks (a queue's release runs them), but the one running now has to end
    // within the same limit.
    const bool serialEnded = RunningSerialBlocks::shared().waitUntilNone(deadline);
    if (!serialEnded)
        TLOG_WARN("Dispatch queue: a serial queue's block still running at exit is left behind");
    return poolEnded && serialEnded;
}

unsigned DispatchQueue::globalThreadCount() {
    return WorkerPool::threadCount();
}

bool DispatchQueue::hasBackgroundWork() {
    return gBackgroundBlocks.load() > 0;
}

std::shared_ptr<void> DispatchQueue::holdBackgroundWork(std::string what) {
    ++gBackgroundBlocks;
    return std::shared_ptr<void>(nullptr, [entry = BackgroundWorkLog::shared().begin(std::move(what))](
                                              void*) { --gBackgroundBlocks; });
}

namespace {

std::chrono::steady_clock::time_point realSecondsBefore(double seconds) {
    return std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(seconds));
}

} // namespace

bool DispatchQueue::hasBackgroundWorkSince(double realSecondsAgo) {
    return BackgroundWorkLog::shared().hasWorkSince(realSecondsBefore(realSecondsAgo), false);
}

bool DispatchQueue::hasProgressSince(double realSecondsAgo) {
    return BackgroundWorkLog::shared().hasWorkSince(realSecondsBefore(realSecondsAgo), true);
}

void DispatchQueue::noteProgress() {
    if (tCurrentWork != 0) BackgroundWorkLog::shared().noteProgress(tCurrentWork);
    if (const auto& hook = progressHook()) hook();
}

void DispatchQueue::setProgressHookForTesting(std::function<void()> hook) {
    progressHook() = std::move(hook);
}

std::vector<std::pair<std::string, double>> DispatchQueue::overdueBackgroundWork(double realSeconds) {
    return BackgroundWorkLog::shared().takeOverdue(realSecondsBefore(realSeconds));
}

void DispatchQueue::resetForTesting() {
    {
        MainSyncRegistry& registry = mainSyncRegistry();
        std::lock_guard lock(registry.mutex);
        registry.finishing = false;
    }
    WorkerPool::shared().restart();
    DelayedDispatcher::shared().restart();
}

void DispatchQueue::asyncAfter(double seconds, std::function<void()> block) {
    if (!block) return;
    if (kind_ == Kind::Main) {
        RunLoop::main().after(seconds, std::move(block));
        return;
    }
    DelayedDispatcher::shared().add(seconds, shared_from_this(), std::move(block));
}

bool DispatchQueue::isCurrent() const {
    switch (kind_) {
    case Kind::Main:
        return isMainThread();
    case Kind::Global:
        return tCurrentQueue == &WorkerPool::shared();
    case Kind::Serial:
        return tCurrentQueue == impl_.get();
    }
    return false;
}

void dispatchAsyncToMain(std::function<void()> block) {
    DispatchQueue::main().async(std::move(block));
}
