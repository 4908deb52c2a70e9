#pragma once
// The Core Data set-up kit: one persistent store, named by the app, kept as an SQLite file in the sandbox
// ("Library/Application Support/<name>.sqlite", ".sqlite" added to a name without an extension), and the
// default context the app's objects live in. A save commits the context's pending changes to the store in
// one transaction, on the store's own queue.
//
//     CoreDataStack::setupCoreDataStackWithStoreNamed("Model");
//     CoreDataStack::defaultContext()->saveToPersistentStoreWithCompletion([](bool ok, auto error) { ... });

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/Value.h"

class NSManagedObjectContext;

class CoreDataStack {
public:
    // Opens (creating when missing) the store and makes its default context. False, logged, when the file
    // cannot be opened or is not a store; the stack is then left unset.
    static bool setupCoreDataStackWithStoreNamed(const std::string& storeName);
    // The default context; nullptr before a set-up.
    static std::shared_ptr<NSManagedObjectContext> defaultContext();
    // The store file's path; empty before a set-up.
    static std::string storePath();
    // Closes the store (waiting for saves under way) and forgets the stack.
    static void cleanUp();
};

class NSManagedObjectContext : public std::enable_shared_from_this<NSManagedObjectContext> {
public:
    // Success, and on failure the error's description (none when there was nothing to report).
    using SaveCompletion = std::function<void(bool success, const std::optional<std::string>& error)>;

    struct Store;
    // Over an open store, with the objects it holds.
    NSManagedObjectContext(std::shared_ptr<Store> store, ValueDictionary committed);
    ~NSManagedObjectContext();

    // The app's objects, reduced to what this app stores: values under keys, pending until saved.
    void setValue(const std::string& key, const Value& value);
    // The pending value when there is one, else the stored one; null when neither.
    Value valueForKey(const std::string& key) const;
    bool hasChanges() const;

    // Writes the pending changes in the background; the completion runs on the main queue. A context
    // without changes writes nothing and completes with no success and no error, as the kit does.
    void saveToPersistentStoreWithCompletion(SaveCompletion completion);
    // Writes them and returns once the store has them; the error's description, none on success (or
    // with nothing to write).
    std::optional<std::string> saveToPersistentStoreAndWait();
    // Returns once the saves begun so far have ended.
    void waitForSaves();

private:
    // On the store's queue: the changes in one transaction.
    std::optional<std::string> write(const ValueDictionary& changes);
    void saved(const ValueDictionary& changes);

    std::shared_ptr<Store> store_;
    mutable std::mutex mutex_;
    ValueDictionary pending_;
    ValueDictionary committed_;
};
