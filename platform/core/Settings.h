#pragma once
// The constants of one deployment (service hosts and ports, network ids, share keys, the resource password)
// read from the bundle's "Settings.plist", each overridable for a run with --set NAME=VALUE.
// Values are never logged: some are secrets.

#include "platform/core/Value.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Settings {
public:
    static Settings& shared();

    // Unknown names log an error and give the fallback (null for value()). The reference stays valid
    // until the setting is overridden again.
    const Value& value(const std::string& name) const;
    std::string string(const std::string& name, const std::string& fallback = "") const;
    std::int64_t integer(const std::string& name, std::int64_t fallback = 0) const;
    double real(const std::string& name, double fallback = 0) const;
    bool boolean(const std::string& name, bool fallback = false) const;
    bool contains(const std::string& name) const;
    std::vector<std::string> names() const;

    // Replaces a setting for this run. The text is read as the type the setting already has (a number, a
    // boolean such as "yes" or "0", JSON for arrays and dictionaries); a new name becomes a string.
    // False, with a logged error, when the text does not fit.
    bool override(const std::string& name, const std::string& valueText);
    // "NAME=VALUE", as given to --set.
    bool overrideAssignment(const std::string& assignment);

    // Drops the loaded file and every override; the next read loads the bundle's file again.
    void resetForTesting();

private:
    Settings() = default;
    void loadIfNeeded() const;
    // The stored value, nullptr when unknown.
    const Value* lookUp(const std::string& name) const;

    mutable std::mutex mutex_;
    mutable std::optional<ValueDictionary> file_;
    std::map<std::string, Value> overrides_;
};
