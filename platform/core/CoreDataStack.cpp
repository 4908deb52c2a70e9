/*
 * Keeps keyed values in an SQLite table and serves reads from memory. Set-up opens the file, loads
 * the rows into committed_ and only then gives the store its queue, where later writes run. New
 * values go to pending_, which reads consult first; a save copies pending_, writes the copy in one
 * transaction, then moves what was written to committed_. The stack's mutex guards the current
 * path and context, a context's mutex_ its two maps, and neither is held while SQL runs.
 */
#include "platform/core/CoreDataStack.h"

#include <sqlite3.h>

#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Sandbox.h"

struct NSManagedObjectContext::Store {
    sqlite3* db = nullptr;
    // Every statement runs here: one connection, one thread at a time.
    std::shared_ptr<DispatchQueue> queue;

    // The order matters: queued blocks still use db, so the queue must be gone before the
    // connection closes. After a failed set-up there may be no queue yet.
    ~Store() {
        queue.reset(); // runs what is queued, then ends its thread
        if (db) sqlite3_close(db);
    }
};

namespace {

struct Stack {
    std::mutex mutex;
    std::string path;
    std::shared_ptr<NSManagedObjectContext> context;
};

Stack& stack() {
    static Stack s;
    return s;
}

std::string lastError(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// SQLite allocates the message, so it is copied into error before being freed.
bool execute(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (error) *error = message ? message : lastError(db);
    sqlite3_free(message);
    return false;
}

// The objects saved before: key and JSON text.
std::optional<ValueDictionary> readObjects(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ZKEY, ZVALUE FROM ZOBJECT", -1, &statement, nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    ValueDictionary objects;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        if (!key || !text) continue;
        // The column pointers last only until the next step, so the key is copied and the text
        // parsed now. Text that does not parse is left out of the map.
        if (auto value = PropertyList::fromJSON(text)) objects[key] = std::move(*value);
    }
    sqlite3_finalize(statement);
    return objects;
}

} // namespace

bool CoreDataStack::setupCoreDataStackWithStoreNamed(const std::string& storeName) {
    // Checked before cleanUp(), so a bad name leaves the present stack in use. A slash could lead
    // out of the store folder.
    if (storeName.empty() || storeName.find('/') != std::string::npos || storeName == "." ||
        storeName == "..") {
        TLOG_ERROR("[CoreData] Store name[{}] is not a file name", storeName);
        return false;
    }
    cleanUp();
    const std::string folder = FileSystem::joinPath(Sandbox::libraryDirectory(), "Application Support");
    if (!FileSystem::isDirectory(folder) && !FileSystem::createDirectories(folder)) {
        TLOG_ERROR("[CoreData] Cannot create the store folder[{}]", folder);
        return false;
    }
    const std::string file = storeName.find('.') == std::string::npos ? storeName + ".sqlite" : storeName;
    const std::string path = FileSystem::joinPath(folder, file);

    auto store = std::make_shared<NSManagedObjectContext::Store>();
    std::string error;
    // SQLite opens files lazily, so one that is not a database fails at the CREATE TABLE. A failed
    // open can still leave a handle, which Store's destructor closes.
    if (sqlite3_open_v2(path.c_str(), &store->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        !execute(store->db,
                 "CREATE TABLE IF NOT EXISTS ZOBJECT (ZKEY TEXT PRIMARY KEY, ZVALUE TEXT NOT NULL)",
                 &error)) {
        TLOG_ERROR("[CoreData] Cannot open the store[{}]: {}", path,
                   error.empty() ? lastError(store->db) : error);
        return false;
    }
    auto objects = readObjects(store->db);
    if (!objects) {
        TLOG_ERROR("[CoreData] Cannot read the store[{}]: {}", path, lastError(store->db));
        return false;
    }
    store->queue = DispatchQueue::create("CoreData." + file);
    auto context = std::make_shared<NSManagedObjectContext>(std::move(store), std::move(*objects));

    std::lock_guard lock(stack().mutex);
    stack().path = path;
    stack().context = std::move(context);
    return true;
}

std::shared_ptr<NSManagedObjectContext> CoreDataStack::defaultContext() {
    std::lock_guard lock(stack().mutex);
    return stack().context;
}

std::string CoreDataStack::storePath() {
    std::lock_guard lock(stack().mutex);
    return stack().path;
}

void CoreDataStack::cleanUp() {
    std::shared_ptr<NSManagedObjectContext> context;
    {
        // Only the swap is done under the lock, so defaultContext() and storePath() can answer
        // while saves finish. A caller still holding the context keeps the store open.
        std::lock_guard lock(stack().mutex);
        context.swap(stack().context);
        stack().path.clear();
    }
    // Saves under way end first, so the context (and its queue) never goes on the queue's own thread.
    if (context) context->waitForSaves();
}

NSManagedObjectContext::NSManagedObjectContext(std::shared_ptr<Store> store, ValueDictionary committed)
    : store_(std::move(store)), committed_(std::move(committed)) {}

NSManagedObjectContext::~NSManagedObjectContext() = default;

void NSManagedObjectContext::setValue(const std::string& key, const Value& value) {
    std::lock_guard lock(mutex_);
    pending_[key] = value;
}

Value NSManagedObjectContext::valueForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    // A pending null counts as found, so it hides the stored value.
    if (auto it = pending_.find(key); it != pending_.end()) return it->second;
    if (auto it = committed_.find(key); it != committed_.end()) return it->second;
    return Value();
}

bool NSManagedObjectContext::hasChanges() const {
    std::lock_guard lock(mutex_);
    return !pending_.empty();
}

std::optional<std::string> NSManagedObjectContext::write(const ValueDictionary& changes) {
    sqlite3* db = store_->db;
    std::string error;
    // Takes the write lock at once, so a busy database fails here, with no row touched and nothing
    // to roll back.
    if (!execute(db, "BEGIN IMMEDIATE", &error)) return error;
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO ZOBJECT (ZKEY, ZVALUE) VALUES (?1, ?2)", -1,
                                 &statement, nullptr) == SQLITE_OK;
    for (auto it = changes.begin(); ok && it != changes.end(); ++it) {
        // Bound, never spliced into the statement: keys are the app's data.
        const std::string text = PropertyList::toJSON(it->second);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since text ends with this pass. The
        // statement must be reset before the next pass can bind.
        sqlite3_bind_text(statement, 1, it->first.c_str(), int(it->first.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
    }
    // Read before the ROLLBACK, which could replace the message on the connection.
    if (!ok) error = lastError(db);
    sqlite3_finalize(statement);
    if (ok && execute(db, "COMMIT", &error)) return std::nullopt;
    execute(db, "ROLLBACK", nullptr);
    return error;
}

// Say "a" is 1 when the save copies it and becomes 2 while the save runs. committed_ gets 1, but
// the pending 2 differs and stays, so valueForKey gives 2 and hasChanges stays true.
void NSManagedObjectContext::saved(const ValueDictionary& changes) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : changes) {
        committed_[key] = value;
        // A change made while the save ran stays pending.
        if (auto it = pending_.find(key); it != pending_.end() && it->second == value) pending_.erase(it);
    }
}

void NSManagedObjectContext::saveToPersistentStoreWithCompletion(SaveCompletion completion) {
    ValueDictionary changes;
    {
        std::lock_guard lock(mutex_);
        changes = pending_;
    }
    if (changes.empty()) {
        if (completion) dispatchAsyncToMain([completion] { completion(false, std::nullopt); });
        return;
    }
    // Held weakly, so a waiting save does not keep the context alive. If the context is gone when
    // the block runs, nothing is written and no completion is called.
    std::weak_ptr<NSManagedObjectContext> weak = weak_from_this();
    store_->queue->async([weak, changes = std::move(changes), completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self) return;
        const std::optional<std::string> error = self->write(changes);
        if (!error) self->saved(changes);
        if (completion) dispatchAsyncToMain([completion, error] { completion(!error, error); });
    });
}

// The queue runs blocks in order, so an empty one finishes only after the saves queued before it.
void NSManagedObjectContext::waitForSaves() {
    store_->queue->sync([] {});
}

std::optional<std::string> NSManagedObjectContext::saveToPersistentStoreAndWait() {
    ValueDictionary changes;
    {
        // The lock is released before the sync: a save already queued needs mutex_ in saved(), and
        // this call would wait for it forever.
        std::lock_guard lock(mutex_);
        changes = pending_;
    }
    if (changes.empty()) return std::nullopt;
    std::optional<std::string> error;
    store_->queue->sync([&] { error = write(changes); });
    if (!error) saved(changes);
    return error;
}
