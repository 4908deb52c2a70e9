#pragma once
// Usage counters in the realtime database: every addition goes to three counters under one base name, an
// all-time total (base/summary/P), a per-day one (base/P/yyyy-MM-dd) and a per-device one
// (base/device/<vendor identifier>/P), each as its own transaction. Expects the database client to be
// configured already.
//
//     FirebaseWrapper::setBaseName("app");
//     FirebaseWrapper::addInt(1, "launch");

#include <cstdint>
#include <string>

class FirebaseWrapper {
public:
    // Starts watching the connection on the first call; no until the database has reported it up.
    static bool connected();
    static void enablePersistence();
    static void unablePersistence();
    // The first segment of every counter path; "unknown-name" until set.
    static void setBaseName(const std::string& name);

    static void addInt(std::int64_t value, const std::string& path);
    static void addFloat(double value, const std::string& path);
    // One transaction: an absent or null value counts as 0; a sum beyond the 64-bit range stays at its limit.
    // A failure is logged and not repeated.
    static void addIntToFullPath(std::int64_t value, const std::string& fullPath);
    // The stored value is read as a single-precision float, widened and added; the sum is stored as a double.
    static void addFloatToFullPath(double value, const std::string& fullPath);

    static std::string summaryPath(const std::string& path);
    static std::string datePath(const std::string& path);
    static std::string devicePath(const std::string& path);
    // Base name, key and path joined by "/".
    static std::string path(const std::string& path, const std::string& key);
    // The vendor identifier of this device.
    static std::string UID();
};
