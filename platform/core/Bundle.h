#pragma once
// The app bundle: one resources folder with Info.plist, the settings file, layout lists, art, sounds and
// "<language>.lproj" folders of strings tables. Lookups never leave the folder.

#include "platform/core/Value.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Bundle {
public:
    // The app's bundle. Its folder, unless set: $TAVIK_BUNDLE, else a "bundle" folder beside the
    // executable or beside the executable's folder, else the build's bundle folder.
    static Bundle& mainBundle();
    // Another bundle (a resource bundle inside the main one, say); nullptr when the folder does not exist.
    static std::shared_ptr<Bundle> bundleWithPath(const std::string& path);

    explicit Bundle(std::string path);
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    void setBundlePath(const std::string& path);
    std::string bundlePath() const;
    std::string resourcePath() const { return bundlePath(); }

    // "<subdirectory>/<name>.<type>" (type may be empty when the name carries the extension), then the
    // same inside the language folders in preference order. Nullopt when missing or when the name or
    // folder would leave the bundle.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                               const std::string& subdirectory = "") const;
    // Entry names of a folder of the bundle, sorted; hidden entries left out. Empty when there is none.
    std::vector<std::string> contentsOfDirectory(const std::string& relativeSubfolder = "") const;

    // Info.plist at the bundle's top; an empty dictionary when missing or unreadable.
    // The references stay valid until the bundle's folder changes.
    const Value& infoDictionary() const;
    const Value& objectForInfoDictionaryKey(const std::string& key) const;
    std::string bundleIdentifier() const;

    // The languages with a "<language>.lproj" folder, sorted.
    std::vector<std::string> localizations() const;
    // The language folder used for lookups: the first of the device's preferred languages (or a shorter
    // form of it, "zh-Hans-CN" → "zh-Hans" → "zh") that the bundle has, else "en", else "Base".
    std::optional<std::string> preferredLocalization() const;
    // The text for a key of "<table>.strings" in that language folder; the fallback value, or the key
    // itself when that is empty, for a key the table lacks.
    std::string localizedString(const std::string& key, const std::string& fallbackValue = "",
                                const std::string& table = "Localizable") const;

    // Forgets cached files and returns the main bundle to its default folder.
    void resetForTesting();

    // The largest strings file read: a language's table of every text the app shows is some tens of
    // kilobytes.
    static constexpr std::size_t kMaxStringsFileSize = std::size_t(4) << 20;

private:
    Bundle(std::string path, bool main);
    std::optional<std::string> resolve(const std::string& relative) const;
    std::vector<std::string> localizationChain() const;
    // The text for the key in the strings file at that path (read once, then kept).
    std::optional<std::string> lookUp(const std::string& path, const std::string& key) const;

    mutable std::mutex mutex_;
    std::string path_;
    bool main_ = false;
    mutable std::optional<Value> info_;
    mutable std::map<std::string, std::optional<ValueDictionary>> tables_;
};
