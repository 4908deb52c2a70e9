#include "platform/core/RunLoop.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Timers within this of "now" count as due, so sums of steps (60 × 1/60 s) meet their timers.
constexpr double kTimeSlack = 1e-9;
// A timer interval of zero or less becomes this, as the platform's timers do.
constexpr double kMinimumTimerInterval = 0.0001;
// Longer delays are clamped so that due times stay finite.
constexpr double kLongestDelay = 1e9;
// Waiting for posted work, runUntil also looks at its condition this often (it may not depend on a post).
constexpr double kUntilPoll = 0.005;
// With an idle block the loop wakes at least this often.
constexpr double kIdleWait = 0.004;
// While the clock is held, the loop looks again this often for the work it waits on (which may end
// without posting anything).
constexpr double kHoldPoll = 0.0005;
// Turns at one instant of the manual clock before the loop assumes work keeps re-posting itself.
constexpr int kMaxTurnsPerInstant = 100000;

// The longest single wait; the loop re-checks its state after it.
constexpr double kLongestWait = 3600;

SteadyClock::duration toDuration(double s) {
    return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(s));
}

class RealClock : public Clock {
public:
    RealClock() : start_(SteadyClock::now()) {}
    double now() const override { return std::chrono::duration<double>(SteadyClock::now() - start_).count(); }
    // The steady time point for a reading of this clock, no further away than the longest wait.
    SteadyClock::time_point timePoint(double seconds) const {
        double wait = std::clamp(seconds - now(), 0.0, kLongestWait);
        return SteadyClock::now() + toDuration(wait);
    }

private:
    SteadyClock::time_point start_;
};

class ManualClock : public Clock {
public:
    double now() const override { return now_; }
    void set(double t) { now_ = t; }

private:
    double now_ = 0;
};

double systemTime() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void runBlock(const std::function<void()>& block) {
    try {
        if (block) block();
    } catch (const std::exception& e) {
        TLOG_ERROR("Run loop block threw: {}", e.what());
    } catch (...) {
        TLOG_ERROR("Run loop block threw an unknown exception");
    }
}

} // namespace

struct RunLoop::Impl {
    struct Timer {
        double anchor = 0;         // the first due time; later ones are anchor + n × interval
        std::uint64_t firings = 0; // intervals elapsed since the anchor
        double interval = 0;
        bool repeats = false;
        std::shared_ptr<std::function<void()>> block;
        double due() const { return anchor + double(firings) * interval; }
    };
    using OrderKey = std::pair<double, TimerId>; // due time, then scheduling order

    mutable std::mutex mutex;
    std::condition_variable wake;

    RealClock realClock;
    ManualClock manualClock;
    bool manual = false;
    double wallBase = systemTime(); // wall time when the clock read clockBase
    double clockBase = 0;

    std::deque<std::function<void()>> posted;
    std::deque<std::function<void()>> idle; // postWhenIdle's, one a frame
    std::unordered_map<TimerId, Timer> timers;
    std::map<OrderKey, TimerId> order;
    TimerId nextTimerId = 1;

    std::atomic<bool> stopRequested{false};
    std::atomic<int> runDepth{0};
    std::atomic<std::uint64_t> generation{0}; // bumped on reset, so a batch in flight is abandoned
    std::function<bool()> holdClock;          // main thread only

    const Clock& clock() const { return manual ? static_cast<const Clock&>(manualClock) : realClock; }
    double nowLocked() const { return clock().now(); }

    void insertTimer(TimerId id, Timer timer) {
        order.emplace(OrderKey{timer.due(), id}, id);
        timers.emplace(id, std::move(timer));
    }

    // Due time of the earliest timer, or infinity.
    double nextDueLocked() const {
        return order.empty() ? std::numeric_limits<double>::infinity() : order.begin()->first.first;
    }

    bool hasDueWorkLocked() const { return !posted.empty() || nextDueLocked() <= nowLocked() + kTimeSlack; }

    // Moves every timer so it keeps the time it had left when the clock changes from `from` to `to`.
    void shiftTimersLocked(double from, double to) {
        double delta = to - from;
        if (delta == 0 || timers.empty()) return;
        order.clear();
        for (auto& [id, timer] : timers) {
            timer.anchor += delta;
            order.emplace(OrderKey{timer.due(), id}, id);
        }
    }

    // Waits on the real clock until something is posted, a timer may be due, or `deadline` passes.
    void waitLocked(std::unique_lock<std::mutex>& lock, SteadyClock::time_point deadline) {
        if (!posted.empty() || stopRequested) return;
        if (!manual) {
            double due = nextDueLocked();
            if (due != std::numeric_limits<double>::infinity())
                deadline = std::min(deadline, realClock.timePoint(due));
        }
        wake.wait_until(lock, deadline);
    }

    // Manual clock, nothing due now: whether the clock must wait for work elsewhere. Then waits a moment
    // for it on the real clock (a post ends the wait at once).
    bool holdsClock(std::unique_lock<std::mutex>& lock) {
        if (!manual || !holdClock) return false;
        const std::function<bool()> busy = holdClock;
        lock.unlock();
        const bool held = busy();
        lock.lock();
        if (held) waitLocked(lock, SteadyClock::now() + toDuration(kHoldPoll));
        return held;
    }
};

RunLoop& RunLoop::main() {
    // Never destroyed: worker threads may still post while the process exits.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {
    impl_->clockBase = impl_->realClock.now();
}

RunLoop::~RunLoop() = default;

void RunLoop::useManualClock(double start) {
    std::lock_guard lock(impl_->mutex);
    double before = impl_->nowLocked();
    impl_->manual = true;
    impl_->manualClock.set(start);
    impl_->wallBase = systemTime();
    impl_->clockBase = start;
    impl_->shiftTimersLocked(before, start);
}

bool RunLoop::usesManualClock() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->manual;
}

double RunLoop::now() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->nowLocked();
}

double RunLoop::wallTime() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->wallBase + (impl_->nowLocked() - impl_->clockBase);
}

void RunLoop::setWallTime(double secondsSince1970) {
    std::lock_guard lock(impl_->mutex);
    impl_->wallBase = secondsSince1970;
    impl_->clockBase = impl_->nowLocked();
}

void RunLoop::holdClockWhile(std::function<bool()> busy) {
    std::lock_guard lock(impl_->mutex);
    impl_->holdClock = std::move(busy);
}

void RunLoop::advance(double seconds) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->manual) {
        TLOG_WARN("RunLoop advance({}) ignored: the real clock moves by itself", seconds);
        return;
    }
    if (seconds > 0) impl_->manualClock.set(impl_->manualClock.now() + seconds);
}

void RunLoop::post(std::function<void()> block) {
    if (!block) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->posted.push_back(std::move(block));
    }
    impl_->wake.notify_all();
}

void RunLoop::postWhenIdle(std::function<void()> block) {
    if (!block) return;
    std::lock_guard lock(impl_->mutex);
    impl_->idle.push_back(std::move(block));
}

bool RunLoop::runIdleBlock() {
    std::function<void()> block;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->idle.empty()) return false;
        block = std::move(impl_->idle.front());
        impl_->idle.pop_front();
    }
    runBlock(block);
    return true;
}

std::size_t RunLoop::idleBlockCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->idle.size();
}

TimerId RunLoop::after(double delay, std::function<void()> block) {
    delay = delay > 0 ? std::min(delay, kLongestDelay) : 0;
    TimerId id;
    {
        std::lock_guard lock(impl_->mutex);
        id = impl_->nextTimerId++;
        Impl::Timer timer;
        timer.anchor = impl_->nowLocked() + delay;
        timer.block = std::make_shared<std::function<void()>>(std::move(block));
        impl_->insertTimer(id, std::move(timer));
    }
    impl_->wake.notify_all();
    return id;
}

TimerId RunLoop::schedule(double interval, bool repeats, std::function<void()> block, double firstDelay) {
    if (std::isnan(interval) || std::isinf(interval)) {
        TLOG_ERROR("RunLoop schedule: interval {} is not a number of seconds", interval);
        return 0;
    }
    if (interval <= 0) interval = kMinimumTimerInterval;
    double first = firstDelay >= 0 ? std::min(firstDelay, kLongestDelay) : interval;
    TimerId id;
    {
        std::lock_guard lock(impl_->mutex);
        id = impl_->nextTimerId++;
        Impl::Timer timer;
        timer.anchor = impl_->nowLocked() + first;
        timer.interval = interval;
        timer.repeats = repeats;
        timer.block = std::make_shared<std::function<void()>>(std::move(block));
        impl_->insertTimer(id, std::move(timer));
    }
    impl_->wake.notify_all();
    return id;
}

void RunLoop::cancel(TimerId timer) {
    std::shared_ptr<std::function<void()>> dropped; // released after the lock: its captures may call back
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->timers.find(timer);
        if (it == impl_->timers.end()) return;
        impl_->order.erase({it->second.due(), timer});
        dropped = std::move(it->second.block);
        impl_->timers.erase(it);
    }
}

bool RunLoop::isScheduled(TimerId timer) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->timers.count(timer) > 0;
}

std::size_t RunLoop::scheduledTimerCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->timers.size();
}

void RunLoop::runPending() {
    std::deque<std::function<void()>> batch;
    TimerId firstLateTimer;
    std::uint64_t generation = impl_->generation;
    {
        std::lock_guard lock(impl_->mutex);
        batch.swap(impl_->posted);
        firstLateTimer = impl_->nextTimerId;
    }
    for (auto& block : batch) {
        if (impl_->generation != generation) return;
        runBlock(block);
        block = nullptr;
    }

    for (;;) {
        std::shared_ptr<std::function<void()>> block;
        {
            std::lock_guard lock(impl_->mutex);
            if (impl_->generation != generation) return;
            double now = impl_->nowLocked();
            auto it = impl_->order.begin();
            // Timers scheduled during this turn wait for the next one.
            while (it != impl_->order.end() && it->first.first <= now + kTimeSlack &&
                   it->second >= firstLateTimer)
                ++it;
            if (it == impl_->order.end() || it->first.first > now + kTimeSlack) break;
            TimerId id = it->second;
            impl_->order.erase(it);
            auto found = impl_->timers.find(id);
            Impl::Timer& timer = found->second;
            if (timer.repeats) {
                block = timer.block;
                // Next firing after now; firings missed while the loop was busy are skipped.
                double due = timer.due();
                std::uint64_t missed = 0;
                if (now > due) missed = std::uint64_t(std::floor((now - due) / timer.interval));
                timer.firings += missed + 1;
                while (timer.due() <= now + kTimeSlack)
                    ++timer.firings;
                impl_->order.emplace(Impl::OrderKey{timer.due(), id}, id);
            } else {
                block = std::move(timer.block);
                impl_->timers.erase(found);
            }
        }
        runBlock(*block);
    }
}

void RunLoop::runFor(double seconds) {
    Impl& d = *impl_;
    if (!(seconds >= 0) || !std::isfinite(seconds)) seconds = 0;
    d.stopRequested = false;
    ++d.runDepth;

    bool manual;
    double end;
    {
        std::lock_guard lock(d.mutex);
        manual = d.manual;
        end = d.nowLocked() + seconds;
    }

    if (manual) {
        for (;;) {
            int turns = 0;
            for (;;) {
                {
                    std::lock_guard lock(d.mutex);
                    if (!d.hasDueWorkLocked() || d.stopRequested) break;
                }
                if (++turns > kMaxTurnsPerInstant) {
                    TLOG_WARN("RunLoop: work keeps arriving at time {}; moving the clock on", now());
                    break;
                }
                runPending();
            }
            if (d.stopRequested) break;
            std::unique_lock lock(d.mutex);
            if (!d.manual) break; // reset during a block
            if (d.holdsClock(lock)) continue;
            double current = d.manualClock.now();
            double next = d.nextDueLocked();
            if (next <= end + kTimeSlack) {
                d.manualClock.set(std::max(current, next));
            } else if (current < end) {
                d.manualClock.set(end);
            } else {
                break;
            }
        }
    } else {
        for (;;) {
            runPending();
            std::unique_lock lock(d.mutex);
            if (d.stopRequested || d.nowLocked() >= end) break;
            if (d.hasDueWorkLocked()) continue;
            d.waitLocked(lock, d.realClock.timePoint(end));
        }
    }
    --d.runDepth;
    d.stopRequested = false;
}

bool RunLoop::runUntil(std::function<bool()> done, double realTimeoutSeconds) {
    Impl& d = *impl_;
    if (!done) return false;
    if (done()) return true;
    auto deadline = SteadyClock::now() +
                    toDuration(realTimeoutSeconds > 0 ? std::min(realTimeoutSeconds, kLongestWait) : 0.0);
    d.stopRequested = false;
    ++d.runDepth;
    bool finished = false;
    for (;;) {
        runPending();
        if (done()) {
            finished = true;
            break;
        }
        std::unique_lock lock(d.mutex);
        if (d.stopRequested || SteadyClock::now() >= deadline) break;
        if (d.hasDueWorkLocked()) continue;
        d.waitLocked(lock, std::min(deadline, SteadyClock::now() + toDuration(kUntilPoll)));
    }
    --d.runDepth;
    d.stopRequested = false;
    return finished;
}

void RunLoop::run(std::function<void()> idle) {
    Impl& d = *impl_;
    d.stopRequested = false;
    ++d.runDepth;
    for (;;) {
        runPending();
        if (d.stopRequested) break;
        if (idle) runBlock(idle);
        if (d.stopRequested) break;
        std::unique_lock lock(d.mutex);
        if (d.hasDueWorkLocked() || d.holdsClock(lock)) continue;
        if (d.manual && !d.order.empty()) {
            // Nothing else can move the manual clock while the loop runs: step to the next timer.
            d.manualClock.set(std::max(d.manualClock.now(), d.nextDueLocked()));
            continue;
        }
        d.waitLocked(lock, SteadyClock::now() + toDuration(idle ? kIdleWait : kLongestWait));
    }
    --d.runDepth;
    d.stopRequested = false;
}

void RunLoop::stop() {
    impl_->stopRequested = true;
    impl_->wake.notify_all();
}

bool RunLoop::isRunning() const {
    return impl_->runDepth > 0;
}

void RunLoop::resetForTesting() {
    std::deque<std::function<void()>> posted, idle;
    std::unordered_map<TimerId, Impl::Timer> timers;
    {
        std::lock_guard lock(impl_->mutex);
        ++impl_->generation;
        posted.swap(impl_->posted);
        idle.swap(impl_->idle);
        timers.swap(impl_->timers);
        impl_->order.clear();
        impl_->manual = false;
        impl_->holdClock = nullptr;
        impl_->manualClock.set(0);
        impl_->wallBase = systemTime();
        impl_->clockBase = impl_->realClock.now();
        impl_->stopRequested = false;
    }
    impl_->wake.notify_all();
}
