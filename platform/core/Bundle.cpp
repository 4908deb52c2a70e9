/*
 * Finds resources in a bundle folder and reads its Info.plist and localised strings. Resource
 * paths go through resolve, which refuses those that lead out of the folder, and localised lookups
 * follow the language order of localizationChain. The Info.plist and the strings tables are read
 * on first use and kept until setBundlePath or resetForTesting drops them. `mutex_` guards the
 * path and both caches; bundlePath() locks it itself, so methods call that before taking the lock.
 */
#include "platform/core/Bundle.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Chooses the main bundle's folder: a non-empty TAVIK_BUNDLE wins without a check that it exists.
// Otherwise a program at /opt/app/bin/tool looks for /opt/app/bin/bundle, then /opt/app/bundle,
// and last falls back to the built-in folder or to "bundle" under the working directory.
std::string defaultBundlePath() {
    if (const char* env = std::getenv("TAVIK_BUNDLE"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& candidate :
             {exe.parent_path() / "bundle", exe.parent_path().parent_path() / "bundle"}) {
            if (fs::is_directory(candidate, ec)) return candidate.string();
        }
    }
#ifdef TAVIK_BUNDLE_DIR
    return TAVIK_BUNDLE_DIR;
#else
    return "bundle";
#endif
}

// A path inside the bundle: relative, without ".." steps or NUL bytes.
bool isSafeRelativePath(const std::string& relative) {
    // C file functions stop at a NUL, so the path opened would differ from the one checked here.
    if (relative.find('\0') != std::string::npos) return false;
    fs::path p(relative);
    if (p.is_absolute()) return false;
    // Whole steps are compared, so "a..b" passes while "a/../b" is refused even though it would
    // stay inside.
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

} // namespace

Bundle& Bundle::mainBundle() {
    static Bundle bundle(defaultBundlePath(), true);
    return bundle;
}

std::shared_ptr<Bundle> Bundle::bundleWithPath(const std::string& path) {
    if (!FileSystem::isDirectory(path)) return nullptr;
    return std::make_shared<Bundle>(path);
}

Bundle::Bundle(std::string path) : path_(std::move(path)) {}

Bundle::Bundle(std::string path, bool main) : path_(std::move(path)), main_(main) {}

void Bundle::setBundlePath(const std::string& path) {
    std::lock_guard lock(mutex_);
    path_ = path;
    // Both caches hold content of the old folder. References handed out by infoDictionary() end
    // here too.
    info_.reset();
    tables_.clear();
}

std::string Bundle::bundlePath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

std::optional<std::string> Bundle::resolve(const std::string& relative) const {
    if (!isSafeRelativePath(relative)) {
        TLOG_ERROR("[Bundle] Resource path[{}] leaves the bundle", relative);
        return std::nullopt;
    }
    return FileSystem::joinPath(bundlePath(), relative);
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                   const std::string& subdirectory) const {
    if (name.empty()) return std::nullopt;
    // Accepts the type with or without its dot: ".png" and "png" mean the same.
    std::string extension = !type.empty() && type.front() == '.' ? type.substr(1) : type;
    std::vector<std::string> fileNames;
    fileNames.push_back(extension.empty() ? name : name + "." + extension);
    // For the name "logo.png" and type "png", "logo.png.png" is tried first and then "logo.png". A
    // name that is nothing but ".png" gets no second form.
    if (!extension.empty() && name.size() > extension.size() + 1 &&
        name.compare(name.size() - extension.size() - 1, std::string::npos, "." + extension) == 0)
        fileNames.push_back(name); // the name already carries the extension

    // The plain folder comes before the language folders, so an unlocalised file hides its
    // localised versions.
    std::vector<std::string> folders{subdirectory};
    for (const auto& language : localizationChain())
        folders.push_back(FileSystem::joinPath(subdirectory, language + ".lproj"));
    for (const auto& folder : folders) {
        for (const auto& fileName : fileNames) {
            auto path = resolve(FileSystem::joinPath(folder, fileName));
            if (!path) return std::nullopt;
            if (FileSystem::fileExists(*path)) return path;
        }
    }
    return std::nullopt;
}

std::vector<std::string> Bundle::contentsOfDirectory(const std::string& relativeSubfolder) const {
    std::vector<std::string> names;
    auto folder = resolve(relativeSubfolder);
    if (!folder) return names;
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!name.empty() && name.front() != '.') names.push_back(std::move(name));
    }
    // The file system lists entries in no fixed order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

const Value& Bundle::infoDictionary() const {
    std::string path = FileSystem::joinPath(bundlePath(), "Info.plist");
    std::lock_guard lock(mutex_);
    if (!info_) {
        // The empty dictionary is stored before reading, so a missing or unusable file is
        // remembered as well and not tried again on each call.
        info_ = Value(ValueDictionary{});
        if (FileSystem::fileExists(path)) {
            auto value = PropertyList::readFile(path);
            if (value && value->isDictionary())
                info_ = std::move(*value);
            else if (value)
                TLOG_ERROR("[Bundle] Info.plist[{}] is no dictionary", path);
        } else {
            TLOG_WARN("[Bundle] No Info.plist in bundle[{}]", path_);
        }
    }
    return *info_;
}

const Value& Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    return infoDictionary()[key];
}

std::string Bundle::bundleIdentifier() const {
    return objectForInfoDictionaryKey("CFBundleIdentifier").string();
}

std::vector<std::string> Bundle::localizations() const {
    std::vector<std::string> languages;
    const std::string suffix = ".lproj";
    for (const auto& name : contentsOfDirectory()) {
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            FileSystem::isDirectory(FileSystem::joinPath(bundlePath(), name)))
            languages.push_back(name.substr(0, name.size() - suffix.size()));
    }
    return languages;
}

// Lists languages from most to least wanted. A preferred "zh-Hans-CN" gives zh-Hans-CN, zh-Hans,
// zh, en, Base, as each round cuts off the last part. A duplicate keeps its first place: with
// en-GB and de preferred, the result is en-GB, en, de, Base.
std::vector<std::string> Bundle::localizationChain() const {
    std::vector<std::string> chain;
    auto add = [&](const std::string& language) {
        if (!language.empty() && FileSystem::isPlainFileName(language + ".lproj") &&
            std::find(chain.begin(), chain.end(), language) == chain.end())
            chain.push_back(language);
    };
    const DeviceProfile& profile = DeviceProfile::current();
    for (std::string language : profile.preferredLanguages) {
        for (;;) {
            add(language);
            auto dash = language.rfind('-');
            if (dash == std::string::npos) break;
            language.erase(dash);
        }
    }
    add("en");
    add("Base");
    return chain;
}

std::optional<std::string> Bundle::preferredLocalization() const {
    for (const auto& language : localizationChain()) {
        if (FileSystem::isDirectory(FileSystem::joinPath(bundlePath(), language + ".lproj"))) return language;
    }
    return std::nullopt;
}

// Reads each strings file once and caches it by full path. A failed read is cached as an empty
// optional, so the error is logged once and later lookups return nothing without touching the
// file.
std::optional<std::string> Bundle::lookUp(const std::string& path, const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = tables_.find(path);
    if (it == tables_.end()) {
        std::optional<ValueDictionary> table;
        std::string reason = "no strings table";
        if (auto bytes = FileSystem::readFile(path, kMaxStringsFileSize, &reason)) {
            if (auto value = PropertyList::fromStrings(*bytes)) table = value->dictionary();
        }
        if (!table) TLOG_ERROR("[Bundle] Strings file[{}] unreadable: {}", path, reason);
        it = tables_.emplace(path, std::move(table)).first;
    }
    if (!it->second) return std::nullopt;
    auto entry = it->second->find(key);
    if (entry == it->second->end()) return std::nullopt;
    return entry->second.string();
}

std::string Bundle::localizedString(const std::string& key, const std::string& fallbackValue,
                                    const std::string& table) const {
    std::string fallback = fallbackValue.empty() ? key : fallbackValue;
    std::string tableName = table.empty() ? "Localizable" : table;
    if (!FileSystem::isPlainFileName(tableName + ".strings")) {
        TLOG_ERROR("[Bundle] Bad strings table name[{}]", tableName);
        return fallback;
    }
    // The first language in preference order that has this table decides.
    for (const auto& language : localizationChain()) {
        std::string path = FileSystem::joinPath(bundlePath(), language + ".lproj/" + tableName + ".strings");
        if (!FileSystem::fileExists(path)) continue;
        // A key missing from this table gives the fallback, not the next language's text: if the
        // German table lacks it, an English entry is not consulted.
        return lookUp(path, key).value_or(fallback);
    }
    return fallback;
}

void Bundle::resetForTesting() {
    std::lock_guard lock(mutex_);
    info_.reset();
    tables_.clear();
    // Searching again picks up a changed TAVIK_BUNDLE. Other bundles keep the path they have.
    if (main_) path_ = defaultBundlePath();
}
