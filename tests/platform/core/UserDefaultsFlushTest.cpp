// When the user defaults' changes, handed to a pool thread, reach the file: at the defaults' end and in
// synchronize's order. The pool's threads are kept busy, so that only those flushes can write.
#include "platform/core/UserDefaults.h"

#include "TempSandbox.h"
#include "platform/core/Dispatch.h"
#include "platform/core/PropertyList.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Every thread of the global queue waits in a block of its own until release(): changes handed to the pool
// stay queued meanwhile. The blocks share the state they wait on, so that it outlives the pool's last waker.
class BusyPool {
public:
    BusyPool() {
        for (unsigned i = 0; i < threads_; ++i) {
            DispatchQueue::global().async([state = state_] {
                std::unique_lock lock(state->mutex);
                ++state->waiting;
                state->changed.notify_all();
                state->changed.wait(lock, [&state] { return state->released; });
            });
        }
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [this] { return state_->waiting == threads_; });
    }
    ~BusyPool() { release(); }
    BusyPool(const BusyPool&) = delete;
    BusyPool& operator=(const BusyPool&) = delete;

    void release() {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        unsigned waiting = 0;
        bool released = false;
    };
    const unsigned threads_ = DispatchQueue::globalThreadCount(); // one block for each
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

ValueDictionary fileAt(const std::string& path) {
    auto value = PropertyList::readFile(path);
    return value && value->isDictionary() ? value->dictionary() : ValueDictionary{};
}

TEST(UserDefaultsFlush, ChangesStillWaitingAreWrittenWhenTheDefaultsEnd) {
    TempSandbox sandbox;
    std::string path;
    {
        BusyPool busy;
        {
            UserDefaults defaults;
            defaults.setDomainName("ending");
            path = defaults.filePath();
            defaults.setInteger("best", 42);
        }
        EXPECT_EQ(fileAt(path), (ValueDictionary{{"best", 42}})) << "written as the defaults went";
    }
}

// A change of another holder of the same file waits in the pool while synchronize writes: it is written
// first, so what synchronize wrote is what the file keeps.
TEST(UserDefaultsFlush, SynchronizeWritesWhatWaitsBeforeItsOwnDomain) {
    TempSandbox sandbox;
    UserDefaults first, second;
    const std::string path = first.filePath();
    ASSERT_EQ(second.filePath(), path);
    EXPECT_TRUE(second.objectForKey("level").isNull()); // loaded while the file is empty
    {
        BusyPool busy;
        first.setInteger("best", 7);
        second.setInteger("level", 2); // waits in the pool: {level 2}, without the best score
        ASSERT_TRUE(first.synchronize());
        EXPECT_EQ(fileAt(path), (ValueDictionary{{"best", 7}}));
    }
    // The pool free again, nothing older lands over it.
    EXPECT_EQ(first.filePath(), path);
    EXPECT_EQ(fileAt(path), (ValueDictionary{{"best", 7}}));
}

} // namespace
