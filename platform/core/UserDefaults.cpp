#include "platform/core/UserDefaults.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Sandbox.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace {

constexpr const char* kDefaultDomainName = "com.tavik.gameset";
constexpr PropertyList::Limits kLimits{UserDefaults::kMaxFileSize, UserDefaults::kMaxElements};

// Nulls exist only as "absent" at the top; a property list has no null inside containers.
bool isPropertyListValue(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null:
        return false;
    case Value::Type::Array:
        for (const auto& item : value.array())
            if (!isPropertyListValue(item)) return false;
        return true;
    case Value::Type::Dictionary:
        for (const auto& [key, item] : value.dictionary())
            if (!isPropertyListValue(item)) return false;
        return true;
    default:
        return true;
    }
}

// Writes the domain's file atomically and durably; false, logged, when it cannot.
bool writeDomain(const std::string& path, const ValueDictionary& domain) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!FileSystem::createDirectories(folder)) {
        TLOG_ERROR("UserDefaults: cannot create the folder for {}", path);
        return false;
    }
    // Held to the limits its reader keeps at the next launch: XML while it fits, else binary, as the
    // platform writes (a binary file of 809 KB came back as XML of 1.11 MB, refused, and every later change
    // was lost). A domain past both is not written and the file keeps the last domain it can give back; one
    // line says so once, not at every change, until the file is written again.
    // Never destroyed: defaults destroyed as the process ends still write here.
    static auto* mutex = new std::mutex();
    static auto* failing = new std::set<std::string>(); // files whose last write failed
    std::string error;
    const bool written = PropertyList::writeFile(path, Value(domain), kLimits, &error);
    std::lock_guard lock(*mutex);
    if (written) {
        failing->erase(path);
    } else if (failing->insert(path).second) {
        TLOG_ERROR("UserDefaults: {}", error);
    }
    return written;
}

// The files' writer, off the thread that made a change. A change comes from the main thread in the middle
// of a frame (a game keeps its best score at every point), and writing the file there waited for the disk:
// the two flushes of a durable write took 7 to 60 ms, and even creating and renaming the file waits for the
// file system's journal on a busy disk. So a change is handed to a pool thread, which writes the newest
// content of each file, in the order the changes were made. Whoever reads the file next (a fresh load, a
// caller that asks for its path, synchronize, the process's end) first writes what is still waiting, so it
// never reads a state older than the changes made before it; only a process killed within moments of a
// change can lose it, as with the platform's own defaults.
class FileWriter {
public:
    static FileWriter& shared() {
        // Never destroyed: defaults destroyed as the process ends still write through it.
        static FileWriter* writer = new FileWriter();
        return *writer;
    }

    void writeSoon(const std::string& path, const ValueDictionary& domain) {
        {
            std::lock_guard lock(mutex_);
            pending_[path] = domain;
        }
        DispatchQueue::global().async([this] { writePending(); });
    }

    // Writes what waits, on this thread unless a pool thread has taken it; returns once every change handed
    // over before is in its file.
    void writePending() {
        std::lock_guard writing(writing_);
        std::map<std::string, ValueDictionary> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(pending_);
        }
        // A home that keeps no file was reported once at launch: no error line at every change.
        if (!Sandbox::keepsFiles()) return;
        for (const auto& [path, domain] : batch)
            writeDomain(path, domain);
    }

private:
    std::mutex writing_; // held while files are written, so a newer content never lands before an older
    std::mutex mutex_;
    std::map<std::string, ValueDictionary> pending_; // the newest content of each file not yet taken
};

} // namespace

struct UserDefaults::Impl {
    mutable std::mutex mutex;
    std::string domainName = kDefaultDomainName;
    ValueDictionary registered;
    ValueDictionary app;
    bool loaded = false;

    std::string filePathLocked() const {
        return FileSystem::joinPath(Sandbox::preferencesDirectory(), domainName + ".plist");
    }

    void ensureLoadedLocked() {
        if (loaded) return;
        FileWriter::shared().writePending();
        loaded = true;
        app.clear();
        std::string path = filePathLocked();
        if (!FileSystem::fileExists(path)) return;
        // A file that cannot be read is kept aside: the next change writes a fresh one in its place.
        std::string reason;
        auto bytes = FileSystem::readFile(path, kMaxFileSize, &reason);
        auto value = bytes ? PropertyList::fromData(*bytes, PropertyList::NullEncoding::Reject, kLimits)
                           : std::nullopt;
        if (!value || !value->isDictionary()) {
            FileSystem::setAsideDamagedFile(path, bytes ? "not a property-list dictionary" : reason);
            return;
        }
        app = value->dictionary();
    }

    Value lookupLocked(const std::string& key) {
        ensureLoadedLocked();
        if (auto it = app.find(key); it != app.end()) return it->second;
        if (auto it = registered.find(key); it != registered.end()) return it->second;
        // Last, the device's global domain (its preferred languages, "AppleLanguages"), which every app
        // reads through on the platform and no app writes.
        const Value global = DeviceProfile::current().registrationDefaults();
        if (global.isDictionary()) {
            if (auto it = global.dictionary().find(key); it != global.dictionary().end()) return it->second;
        }
        return Value();
    }

    void storeLocked(const std::string& key, Value value) {
        ensureLoadedLocked();
        auto it = app.find(key);
        if (value.isNull()) {
            if (it == app.end()) return;
            app.erase(it);
        } else {
            if (it != app.end() && it->second == value) return;
            app[key] = std::move(value);
        }
        FileWriter::shared().writeSoon(filePathLocked(), app);
    }
};

UserDefaults& UserDefaults::standardUserDefaults() {
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults() : impl_(std::make_unique<Impl>()) {}
UserDefaults::~UserDefaults() {
    FileWriter::shared().writePending();
}

void UserDefaults::setDomainName(const std::string& name) {
    if (!FileSystem::isPlainFileName(name + ".plist") || name.empty() || name.front() == '.') {
        TLOG_ERROR("UserDefaults: \"{}\" cannot name a preferences file", name);
        return;
    }
    std::lock_guard lock(impl_->mutex);
    if (impl_->domainName == name) return;
    impl_->domainName = name;
    impl_->loaded = false;
    impl_->app.clear();
}

std::string UserDefaults::domainName() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->domainName;
}

std::string UserDefaults::filePath() const {
    // The caller is about to look at the file: it holds every change made so far.
    FileWriter::shared().writePending();
    std::lock_guard lock(impl_->mutex);
    return impl_->filePathLocked();
}

void UserDefaults::registerDefaults(const ValueDictionary& defaults) {
    std::lock_guard lock(impl_->mutex);
    for (const auto& [key, value] : defaults) {
        if (value.isNull()) continue;
        impl_->registered[key] = value;
    }
}

Value UserDefaults::objectForKey(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    return impl_->lookupLocked(key);
}

void UserDefaults::setObject(const std::string& key, Value value) {
    if (!value.isNull() && !isPropertyListValue(value)) {
        TLOG_ERROR("UserDefaults: refused a non-property-list value {} for key {}", value.description(), key);
        return;
    }
    // Refused here, not when the file is written: a domain that XML cannot hold would be written in binary.
    std::string why = PropertyList::textXMLCannotHold(Value(key));
    why = why.empty() ? PropertyList::textXMLCannotHold(value) : "its key: " + why;
    if (!why.empty()) {
        TLOG_ERROR("UserDefaults: refused a value that the preferences file cannot hold, {}", why);
        return;
    }
    std::lock_guard lock(impl_->mutex);
    impl_->storeLocked(key, std::move(value));
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    setObject(key, Value());
}

bool UserDefaults::boolForKey(const std::string& key) {
    return objectForKey(key).asBool(false);
}

std::int64_t UserDefaults::integerForKey(const std::string& key) {
    return objectForKey(key).asInt(0);
}

float UserDefaults::floatForKey(const std::string& key) {
    return float(objectForKey(key).asDouble(0));
}

double UserDefaults::doubleForKey(const std::string& key) {
    return objectForKey(key).asDouble(0);
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) {
    Value value = objectForKey(key);
    if (value.isString() || value.isNumber()) return value.asString();
    return std::nullopt;
}

std::optional<ValueArray> UserDefaults::arrayForKey(const std::string& key) {
    Value value = objectForKey(key);
    if (!value.isArray()) return std::nullopt;
    return value.array();
}

std::optional<ValueDictionary> UserDefaults::dictionaryForKey(const std::string& key) {
    Value value = objectForKey(key);
    if (!value.isDictionary()) return std::nullopt;
    return value.dictionary();
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) {
    Value value = objectForKey(key);
    if (!value.isData()) return std::nullopt;
    return value.data();
}

void UserDefaults::setBool(const std::string& key, bool value) {
    setObject(key, Value(value));
}

void UserDefaults::setInteger(const std::string& key, std::int64_t value) {
    setObject(key, Value(value));
}

void UserDefaults::setFloat(const std::string& key, float value) {
    setObject(key, Value(value));
}

void UserDefaults::setDouble(const std::string& key, double value) {
    setObject(key, Value(value));
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(impl_->mutex);
    impl_->ensureLoadedLocked();
    // What waits is older than the domain now: written first, so it cannot land over it afterwards.
    FileWriter::shared().writePending();
    return Sandbox::keepsFiles() && writeDomain(impl_->filePathLocked(), impl_->app);
}

ValueDictionary UserDefaults::dictionaryRepresentation() {
    std::lock_guard lock(impl_->mutex);
    impl_->ensureLoadedLocked();
    ValueDictionary merged = impl_->registered;
    for (const auto& [key, value] : impl_->app)
        merged[key] = value;
    return merged;
}

void UserDefaults::resetForTesting() {
    FileWriter::shared().writePending();
    std::lock_guard lock(impl_->mutex);
    impl_->registered.clear();
    impl_->app.clear();
    impl_->loaded = false;
}
