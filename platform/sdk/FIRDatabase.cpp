/*
 * Keeps one in-process tree of values behind a mutex and serves references that hold just a path,
 * so all references to a path see the same data. Reads and writes split the path into segments and
 * walk the tree from the root under the lock. Callers' blocks run without the lock, because the
 * mutex isn't recursive and a block may call back into the database. Observers and completions are
 * posted to the main queue with a snapshot taken earlier, so the tree may have changed by the time
 * they run.
 */
#include "platform/sdk/FIRDatabase.h"

#include "platform/core/Dispatch.h"

#include <mutex>
#include <vector>

namespace {

constexpr const char* kFIRConnectedPath = ".info/connected";

// Empty pieces are dropped: "/a//b/" gives {"a", "b"}, and both "" and "/" give the empty list
// that stands for the root.
std::vector<std::string> firPathSegments(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        // For the last piece find returns npos; capping it at the size keeps end + 1 from wrapping
        // to 0 and starting the loop over.
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

std::string firJoinedPath(const std::vector<std::string>& segments) {
    std::string path;
    for (const auto& s : segments)
        path += (path.empty() ? "" : "/") + s;
    return path;
}

} // namespace

struct FIRDatabase::Impl {
    mutable std::mutex mutex;
    Value root;
    bool persistence = false;
    bool connected = true;
    int failuresLeft = 0;
    std::string failureDescription;
    std::vector<std::function<void(const FIRDataSnapshot&)>> connectionObservers;

    // Returns a reference into the tree, or to a shared null when a step is absent or its parent
    // isn't a dictionary. Callers must hold the mutex and copy the value before releasing it.
    const Value& valueAt(const std::vector<std::string>& segments) const {
        static const Value kNull;
        const Value* node = &root;
        for (const auto& s : segments) {
            if (!node->isDictionary() || !node->contains(s)) return kNull;
            node = &(*node)[s];
        }
        return *node;
    }

    // Walks to the parent of the last segment, making dictionaries on the way, then sets or erases
    // that last key. A plain value in the way is replaced: with {a: 5} stored, setting "a/b" to 1
    // gives {a: {b: 1}}. An empty path replaces the whole tree. The caller must hold the mutex.
    void setValueAt(const std::vector<std::string>& segments, const Value& value) {
        if (segments.empty()) {
            root = value;
            return;
        }
        Value* node = &root;
        for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
            auto& children = node->mutableDictionary();
            node = &children[segments[i]];
            // The next step asks this node for its children, so it has to be a dictionary by then.
            if (!node->isDictionary()) *node = Value(ValueDictionary{});
        }
        auto& children = node->mutableDictionary();
        if (value.isNull()) {
            children.erase(segments.back());
        } else {
            children[segments.back()] = value;
        }
    }
};

FIRDatabase::FIRDatabase() : impl_(std::make_unique<Impl>()) {}

FIRDatabase& FIRDatabase::database() {
    static FIRDatabase shared;
    return shared;
}

std::shared_ptr<FIRDatabaseReference> FIRDatabase::reference() const {
    return std::make_shared<FIRDatabaseReference>("");
}

// Splitting and rejoining turns "/a//b/" into "a/b", so the exact comparison with the connection
// path also works for "/.info/connected".
std::shared_ptr<FIRDatabaseReference> FIRDatabase::referenceWithPath(const std::string& path) const {
    return std::make_shared<FIRDatabaseReference>(firJoinedPath(firPathSegments(path)));
}

bool FIRDatabase::persistenceEnabled() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->persistence;
}

void FIRDatabase::setPersistenceEnabled(bool enabled) {
    std::lock_guard lock(impl_->mutex);
    impl_->persistence = enabled;
}

Value FIRDatabase::valueAtPathForTesting(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->valueAt(firPathSegments(path));
}

void FIRDatabase::setConnectedForTesting(bool connected) {
    // Copied under the lock and posted after it is released, so no observer work happens while the
    // mutex is held. Each post carries its own copy of the state, so two quick changes are
    // reported as two separate values.
    std::vector<std::function<void(const FIRDataSnapshot&)>> observers;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->connected = connected;
        observers = impl_->connectionObservers;
    }
    for (auto& observer : observers) {
        dispatchAsyncToMain([observer, connected] { observer({"connected", Value(connected)}); });
    }
}

void FIRDatabase::failNextTransactionsForTesting(int count, const std::string& description) {
    std::lock_guard lock(impl_->mutex);
    impl_->failuresLeft = count;
    impl_->failureDescription = description;
}

void FIRDatabase::resetForTesting() {
    std::lock_guard lock(impl_->mutex);
    impl_->root = Value();
    impl_->persistence = false;
    impl_->connected = true;
    // The description can stay, since it is read just while this count is above zero and setting
    // the count replaces it.
    impl_->failuresLeft = 0;
    impl_->connectionObservers.clear();
}

std::shared_ptr<FIRDatabaseReference> FIRDatabaseReference::child(const std::string& pathString) const {
    auto segments = firPathSegments(path_);
    for (auto& s : firPathSegments(pathString))
        segments.push_back(std::move(s));
    return std::make_shared<FIRDatabaseReference>(firJoinedPath(segments));
}

void FIRDatabaseReference::observeEventType(FIRDataEventType /*type*/,
                                            std::function<void(const FIRDataSnapshot&)> block) const {
    auto& impl = *FIRDatabase::database().impl_;
    const auto segments = firPathSegments(path_);
    FIRDataSnapshot snapshot{segments.empty() ? "" : segments.back(), Value()};
    {
        std::lock_guard lock(impl.mutex);
        // Registering and taking the first reading under one lock means no connection change can
        // slip between them. Other paths get a single reading and no registration.
        if (path_ == kFIRConnectedPath) {
            impl.connectionObservers.push_back(block);
            snapshot.value = Value(impl.connected);
        } else {
            snapshot.value = impl.valueAt(segments);
        }
    }
    dispatchAsyncToMain([block = std::move(block), snapshot] { block(snapshot); });
}

void FIRDatabaseReference::setValue(const Value& value) const {
    auto& impl = *FIRDatabase::database().impl_;
    std::lock_guard lock(impl.mutex);
    impl.setValueAt(firPathSegments(path_), value);
}

// With 4 stored and a block that adds 1, the completion gets committed true and a snapshot of 5.
// If the block aborts, or a scripted failure keeps it from running, the completion gets false and
// 4.
void FIRDatabaseReference::runTransactionBlock(const TransactionBlock& block,
                                               TransactionCompletion completion) const {
    auto& impl = *FIRDatabase::database().impl_;
    const auto segments = firPathSegments(path_);
    FIRDataSnapshot snapshot{segments.empty() ? "" : segments.back(), Value()};
    std::optional<FIRDatabaseError> error;
    bool committed = false;
    Value current;
    {
        std::lock_guard lock(impl.mutex);
        if (impl.failuresLeft > 0) {
            --impl.failuresLeft;
            error = FIRDatabaseError{1, impl.failureDescription};
        }
        // Read even for a scripted failure, so the snapshot still carries the stored value.
        current = impl.valueAt(segments);
    }
    if (!error) {
        // The block works on a copy with the lock released; nothing reaches the tree unless it
        // answers success.
        FIRMutableData data(current);
        const FIRTransactionResult result = block(data);
        committed = result.isSuccess();
        if (committed) {
            std::lock_guard lock(impl.mutex);
            impl.setValueAt(segments, result.value());
            current = result.value();
        }
    }
    snapshot.value = current;
    // A missing completion skips just the report; a committed value is already stored.
    if (!completion) return;
    dispatchAsyncToMain([completion = std::move(completion), error, committed, snapshot] {
        completion(error, committed, snapshot);
    });
}
