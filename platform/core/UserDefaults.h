#pragma once
// User defaults: the app's settings domain, kept as a property list in Library/Preferences (XML, binary when
// the XML would pass the limits), over a registration domain of defaults that is never written. Lookups try
// the app domain first.
// A change is handed at once to a pool thread that writes the file within moments, without synchronize, so
// the thread that made it (the main one, mid-frame) never waits for the disk; only a process killed in those
// moments loses it. Whoever reads the file next (a fresh load, filePath(), synchronize, the process's end)
// first writes what still waits. synchronize() writes the domain again and waits for the disk. Safe to use
// from any thread.

#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class UserDefaults {
public:
    // What the file may hold, read or written: settings and best scores take a few kilobytes. Every change
    // writes the whole file, so these also bound what a launch's dozen changes cost (about half a second
    // at the limit). A file past them is set aside when read; a domain past them is not written (the file
    // keeps the last one it can give back, with one logged line).
    static constexpr std::size_t kMaxFileSize = std::size_t(1) << 20;
    static constexpr std::size_t kMaxElements = 20'000;

    static UserDefaults& standardUserDefaults();

    // The file's name without ".plist"; the app sets its bundle identifier at start.
    void setDomainName(const std::string& name);
    std::string domainName() const;
    // Library/Preferences/<domain>.plist in the current sandbox, holding every change made before the call.
    std::string filePath() const;

    // Adds to the registration domain (kept in memory only).
    void registerDefaults(const ValueDictionary& defaults);

    // A null value when the key is in neither domain.
    Value objectForKey(const std::string& key);
    // Stores a property-list value; a null value removes the key. Values that a property list cannot
    // hold (nulls inside containers), and keys or text that its XML cannot hold (control characters, bytes
    // that are no UTF-8; see PropertyList::textXMLCannotHold), are refused with a logged error, so that the
    // file stays XML that every reader takes.
    void setObject(const std::string& key, Value value);
    void removeObjectForKey(const std::string& key);

    // Numbers and numeric strings convert as the platform does; anything else gives false / 0.
    bool boolForKey(const std::string& key);
    std::int64_t integerForKey(const std::string& key);
    float floatForKey(const std::string& key);
    double doubleForKey(const std::string& key);
    // Strings as stored, numbers as text; empty for other types.
    std::optional<std::string> stringForKey(const std::string& key);
    std::optional<ValueArray> arrayForKey(const std::string& key);
    std::optional<ValueDictionary> dictionaryForKey(const std::string& key);
    std::optional<Data> dataForKey(const std::string& key);

    void setBool(const std::string& key, bool value);
    void setInteger(const std::string& key, std::int64_t value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);

    // Writes the app domain to its file (atomically); false when it could not be written.
    bool synchronize();

    // Both domains merged, the app domain winning.
    ValueDictionary dictionaryRepresentation();

    // Forgets both domains; the file is read again on the next use. The domain name is kept.
    void resetForTesting();

    struct Impl;

    UserDefaults();
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

private:
    std::unique_ptr<Impl> impl_;
};
