// The layout resources, configuration reading and material environment of the shared object.
#include "engine/BaseSharedObject.h"

#include <filesystem>
#include <fmt/format.h>
#include <system_error>
#include <vector>

#include "foundation/FolderConstants.h"
#include "foundation/FolderUtility.h"
#include "foundation/UIImage+Encryption.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Copies once went through "<destination>.copying", a name without the writer's pid that the launch's
// sweep of stale temporaries cannot judge. No copy makes one now, so any such file left in a folder the
// copies fill was left by a copy that was killed.
bool isOldCopyTemporary(const std::string& fileName) {
    static const std::string kSuffix = ".copying";
    return fileName.size() > kSuffix.size() && endsWith(fileName, kSuffix);
}

} // namespace

// --- Layout resources

std::optional<Value> BaseSharedObject::resources() {
    return resources("resource", "resource");
}

std::optional<Value> BaseSharedObject::resources(const std::string& name) {
    return resources(name, fmt::format("{}_{}", name, "resource"));
}

std::optional<Value> BaseSharedObject::resources(const std::string& cacheName, const std::string& file) {
    auto cached = resourceDatas_.find(cacheName);
    if (cached != resourceDatas_.end()) return cached->second;
    auto path = Bundle::mainBundle().pathForResource(file, "plist");
    if (!path) return std::nullopt;
    auto list = PropertyList::readFile(*path);
    if (!list || !list->isDictionary()) return std::nullopt;
    resourceDatas_[cacheName] = *list;
    return list;
}

// --- Configuration files

std::optional<Value> BaseSharedObject::loadConfigData(const std::string& name) {
    auto path = pathForConfig(name);
    if (!path) return std::nullopt;
    return parseJsonFromEncryptedFileWithPath(*path);
}

std::optional<std::string> BaseSharedObject::pathForConfig(const std::string& name) {
    // Names come from configuration lists: keep them inside the configuration folder.
    if (!FileSystem::isPlainFileName(name)) {
        TLOG_ERROR("Config<{}> not exists...", name);
        return std::nullopt;
    }
    const std::string directory = FolderConstants::configDirectory();
    const std::string path = fmt::format("{}/{}", directory, name);
    if (FileSystem::fileExists(path)) return path;
    const std::string backup = fmt::format("{}/{}.bak", directory, name);
    if (FileSystem::fileExists(backup)) return backup;
    TLOG_ERROR("Config<{}> not exists...", name);
    return std::nullopt;
}

std::optional<Value> BaseSharedObject::parseJsonFromEncryptedFileWithPath(const std::string& path) {
    return parseJsonString(FolderUtility::readEncryptedFileWithPath(path));
}

std::optional<Value> BaseSharedObject::parseJsonString(const std::optional<std::string>& text,
                                                       PropertyList::Limits limits) {
    if (!text) {
        TLOG_ERROR("[ParseJsonString] Nil input...");
        return std::nullopt;
    }
    // Read as it is parsed, with no whole JSON tree first: 16 MB of "[0,0,…]" once took 298 MB that way.
    std::string error;
    std::optional<Value> value = PropertyList::fromJSON(*text, limits, &error);
    // As the platform's reader without options: the root is an object or an array.
    if (value && !value->isDictionary() && !value->isArray()) {
        error = "the root is neither an object nor an array";
        value.reset();
    }
    if (!value) {
        TLOG_ERROR("[ParseJsonString] Nil result for input[{}]: {}", Log::excerpt(*text), error);
        return Value(ValueDictionary{});
    }
    return value;
}

std::optional<std::string> BaseSharedObject::jsonString(const Value& object, PropertyList::Limits limits) {
    if (!object.isArray() && !object.isDictionary()) return std::nullopt;
    std::string text = PropertyList::toJSON(object, true, limits);
    if (text.empty()) return std::nullopt;
    return text;
}

std::string BaseSharedObject::configNameWithKey(const std::string& key, const std::string& suffix) {
    return fmt::format("{}_{}", key, suffix);
}

std::shared_ptr<UIViewController> BaseSharedObject::controllerForView(const std::shared_ptr<UIView>& view) {
    if (!view) return nullptr;
    for (auto* responder = view->nextResponder(); responder; responder = responder->nextResponder()) {
        if (auto* controller = dynamic_cast<UIViewController*>(responder))
            return controller->weak_from_this().lock();
    }
    return nullptr;
}

// --- Material environment

bool BaseSharedObject::createMaterialEnvironment() {
    if (environmentBuilt()) return true;
    if (!doCreateMaterialEnvironment()) return false;
    setEnvironmentBuilt(true);
    return true;
}

bool BaseSharedObject::doCreateMaterialEnvironment() {
    const std::string imageDirectory = FolderConstants::imageDirectory();
    const std::string configDirectory = FolderConstants::configDirectory();
    for (const std::string& directory : {FolderConstants::baseDirectory(), imageDirectory, configDirectory}) {
        std::error_code ec;
        fs::create_directories(directory, ec);
        if (ec || !fs::is_directory(directory)) {
            TLOG_ERROR("Fail to create directory[{}]: {}", directory,
                       ec ? ec.message() : std::string("not a directory"));
            return false;
        }
    }

    for (const std::string& directory : {imageDirectory, configDirectory}) {
        for (const std::string& path : FileSystem::removeLeftoverFiles(directory, &isOldCopyTemporary))
            TLOG_INFO("Removed the unfinished copy [{}]", path);
    }

    const std::string source = UIImageEncryption::encryptFullDir();
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }

    // A failed copy leaves the environment unbuilt, so the next launch tries again.
    bool copied = true;
    for (const std::string& name : names) {
        std::string destination;
        if (endsWith(name, ".jpg") || endsWith(name, ".png") || endsWith(name, ".svg")) {
            destination = FileSystem::joinPath(imageDirectory, name);
        } else if (endsWith(name, ".conf")) {
            destination = FileSystem::joinPath(configDirectory, name);
        } else {
            continue;
        }
        if (!copyItemAtPath(FileSystem::joinPath(source, name), destination)) {
            TLOG_ERROR("Setup environment: copy of [{}] failed", name);
            copied = false;
        }
    }
    if (!copied) return false;
    TLOG_INFO("Setup environment success...");
    return true;
}

bool BaseSharedObject::copyItemAtPath(const std::string& source, const std::string& destination) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(destination, ec)) && !fs::is_regular_file(destination, ec)) {
        fs::remove_all(destination, ec);
        if (ec) {
            Log::systemLog(fmt::format("Could not remove old file {}. Error:{}", destination, ec.message()));
            return false;
        }
    }
    // Copied beside the destination and renamed over it, so a reader never sees half a file. The temporary
    // is named as the atomic writes name theirs, so the one a killed copy left goes at the next launch.
    const std::string temporary = FileSystem::temporaryPathBeside(destination);
    fs::copy_file(source, temporary, ec);
    if (!ec) fs::rename(temporary, destination, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        Log::systemLog(fmt::format("Could not copy item from path {} to path {}. Error {}", source,
                                   destination, ec.message()));
        return false;
    }
    return true;
}
