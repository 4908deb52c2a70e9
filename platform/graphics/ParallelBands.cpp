#include "platform/graphics/ParallelBands.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// True on a pool thread, and on a caller while its split runs: a split from there runs in place.
thread_local bool tlInsideBands = false;

class BandPool {
public:
    // Never destroyed: its threads wait for work until the process ends.
    static BandPool& shared() {
        static BandPool* pool = new BandPool();
        return *pool;
    }

    int threadCount() const { return int(workers_.size()) + 1; }

    void run(int bands, void (*run)(void*, int), void* context) {
        std::unique_lock<std::mutex> splitting(splitMutex_, std::try_to_lock);
        if (tlInsideBands || !splitting.owns_lock() || workers_.empty()) {
            for (int b = 0; b < bands; ++b)
                run(context, b);
            return;
        }
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // A thread that woke too late for the last split may still be looking at it.
            idle_.wait(lock, [&] { return active_ == 0; });
            job_ = {run, context, bands};
            next_.store(0);
            ++generation_;
        }
        wake_.notify_all();
        tlInsideBands = true;
        takeBands(job_);
        tlInsideBands = false;
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [&] { return active_ == 0; });
    }

private:
    struct Job {
        void (*run)(void*, int) = nullptr;
        void* context = nullptr;
        int bands = 0;
    };

    BandPool() {
        const int cores = std::min(int(std::thread::hardware_concurrency()), 8);
        try {
            for (int i = 1; i < cores; ++i)
                workers_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            // Fewer threads than cores: the bands share the ones there are.
        }
    }

    void takeBands(const Job& job) {
        for (int b = next_.fetch_add(1); b < job.bands; b = next_.fetch_add(1))
            job.run(job.context, b);
    }

    void serve() {
        tlInsideBands = true;
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return generation_ != seen; });
            seen = generation_;
            const Job job = job_;
            ++active_;
            lock.unlock();
            takeBands(job);
            lock.lock();
            if (--active_ == 0) idle_.notify_all();
        }
    }

    std::vector<std::thread> workers_;
    std::mutex splitMutex_; // one split at a time
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    Job job_;
    std::atomic<int> next_{0};
    std::uint64_t generation_ = 0;
    int active_ = 0;
};

} // namespace

namespace ParallelBands {

int threadCount() {
    return BandPool::shared().threadCount();
}

void runBands(int bands, void (*run)(void* context, int band), void* context) {
    BandPool::shared().run(bands, run, context);
}

} // namespace ParallelBands
