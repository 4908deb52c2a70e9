/*
 * Keeps image files on disk and a matching list in the user defaults, both found through the
 * gallery's name. Saving takes a file name from the current serial, writes the files, then appends
 * the entry and raises the serial, so the next save gets another name. Deleting goes the other
 * way, from the entry to its files. The list and serial are cached on first use, and every change
 * is written through to the defaults at once. initWithName must succeed before anything else is
 * called, because it sets the defaults pointer, the keys and the folder.
 */
#include "engine/LocalGallery.h"

#include "foundation/FolderConstants.h"
#include "foundation/FolderUtility.h"
#include "foundation/TimeUtils.h"
#include "foundation/UIImage+Tavik.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/UIImage.h"

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>

namespace {

// The gallery folder is made when the class is first used.
void localGalleryInitialize() {
    // A function-local static runs its initializer once per process, so later galleries skip the
    // call.
    static const bool made = FolderUtility::createDirectory(FolderConstants::galleryDirectory());
    (void)made;
}

} // namespace

std::shared_ptr<LocalGallery> LocalGallery::instance() {
    // Made once and kept for the life of the process.
    static const std::shared_ptr<LocalGallery> shared = create("DEFAULT");
    return shared;
}

std::shared_ptr<LocalGallery> LocalGallery::create(const std::string& name) {
    auto gallery = std::make_shared<LocalGallery>();
    // A gallery that fails to initialize is dropped here, so callers never hold a half-made one.
    return gallery->initWithName(name) ? gallery : nullptr;
}

std::string LocalGallery::ID() {
    auto home = std::filesystem::path(Sandbox::homeDirectory()).lexically_normal();
    // A path such as "/data/App/" has an empty file name; its parent path "/data/App" gives "App".
    if (!home.has_filename()) home = home.parent_path(); // a trailing "/"
    return home.filename().string();
}

bool LocalGallery::initWithName(const std::string& name) {
    // The name becomes a folder: it must stay one level inside the gallery folder.
    if (!FileSystem::isPlainFileName(name)) {
        TLOG_ERROR("Gallery name <{}> is not a plain folder name", name);
        return false;
    }
    localGalleryInitialize();
    // Must be set before the two init calls below, which build the keys and the folder path from
    // it.
    name_ = name;
    thumbSize_ = {0, 0};
    initUserDefaults();
    return initFolder();
}

void LocalGallery::initUserDefaults() {
    defaults_ = &UserDefaults::standardUserDefaults();
    // For the container "App" and the name "DEFAULT" this gives "gallery-config-App-DEFAULT", so
    // galleries with different names don't share a list.
    configKey_ = fmt::format("gallery-config-{}-{}", ID(), name_);
    flowNOKey_ = fmt::format("gallery-flowno-{}-{}", ID(), name_);
    // Registered values are only fallbacks for keys that have no stored value, so an existing list
    // and serial survive.
    defaults_->registerDefaults({{configKey_, Value(ValueArray{})}, {flowNOKey_, Value(0)}});
}

bool LocalGallery::initFolder() {
    imageDirectory_ = FileSystem::joinPath(FolderConstants::galleryDirectory(), name_);
    return FolderUtility::createDirectory(imageDirectory_);
}

// --- Saving, replacing, deleting

bool LocalGallery::saveImage(const std::shared_ptr<UIImage>& image, const std::string& title) {
    return saveImage(image, nullptr, title);
}

bool LocalGallery::saveImage(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& bg,
                             const std::string& title) {
    // Computed once, before addConfig raises the serial, so that the image, its companions and the
    // entry share one name.
    const std::string fileName = nameWithPrefix(title);
    FolderUtility::saveImage(image, imageDirectory_, fileName);
    if (bg) FolderUtility::saveImage(bg, imageDirectory_, bgName(fileName));
    if (thumbEnabled_) writeThumb(image, fileName);
    // Last step: it lists the name and raises the serial, which frees nameWithPrefix to give a new
    // name.
    addConfig(Value(ValueDictionary{{"title", Value(title)}, {"name", Value(fileName)}}));
    return true;
}

bool LocalGallery::replaceImage(const std::shared_ptr<UIImage>& image, std::int64_t index) {
    return replaceImage(image, nullptr, index);
}

// Works in the order image, background, thumbnail, and stops at the first failed image or
// background write; files already replaced are not restored.
bool LocalGallery::replaceImage(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& bg,
                                std::int64_t index) {
    const auto& list = config();
    // The signed index is checked before the cast to size_t, where a negative value would become
    // huge.
    if (index < 0 || index >= std::int64_t(list.size())) return false;
    const std::string fileName = list[std::size_t(index)]["name"].asString();
    // The result is ignored, so a missing old file doesn't prevent the replacement.
    deleteImageFromDir(imageDirectory_, fileName);
    if (!FolderUtility::saveImage(image, imageDirectory_, fileName)) {
        TLOG_ERROR("Fail to save file <{}> under <{}>", fileName, imageDirectory_);
        return false;
    }
    if (bg) {
        deleteImageFromDir(imageDirectory_, bgName(fileName));
        if (!FolderUtility::saveImage(bg, imageDirectory_, bgName(fileName))) {
            TLOG_ERROR("Fail to save file <{}> under <{}>", fileName, imageDirectory_);
            return false;
        }
    }
    if (thumbEnabled_) {
        deleteImageFromDir(imageDirectory_, thumbName(fileName));
        writeThumb(image, fileName);
    }
    return true;
}

void LocalGallery::writeThumb(const std::shared_ptr<UIImage>& image, const std::string& fileName) {
    // No picture, no thumbnail; an existing one is not touched here.
    if (!image) return;
    auto thumb = UIImageTavik::scaleToFixSize(image, thumbSize_, 1, true, true);
    FolderUtility::saveImage(thumb, imageDirectory_, thumbName(fileName));
}

void LocalGallery::deleteImageByName(const std::string& name) {
    const auto& list = config();
    auto entry =
        std::find_if(list.begin(), list.end(), [&](const Value& e) { return e["name"].asString() == name; });
    // An unlisted name stops here, so files outside the list are never deleted by this method.
    if (entry == list.end()) return;
    // Passes a copy, because removeConfig erases from the very list that entry points into.
    removeConfig(Value(*entry));
    deleteImageFromDir(imageDirectory_, name);
    // These two may not exist; deleteImageFromDir then just notes it on the console and returns
    // false.
    deleteImageFromDir(imageDirectory_, bgName(name));
    deleteImageFromDir(imageDirectory_, thumbName(name));
}

// --- Reading

std::shared_ptr<UIImage> LocalGallery::readImageFromDir(const std::string& dir, const std::string& name) {
    const std::string path = FileSystem::joinPath(dir, name);
    if (!FileSystem::fileExists(path)) {
        Log::systemLog(fmt::format("Image file[{}] not exists...", path));
        return nullptr;
    }
    Log::systemLog(fmt::format("Image file[{}] exists...", path));
    return FolderUtility::readImageFromDir(dir, name);
}

bool LocalGallery::deleteImageFromDir(const std::string& dir, const std::string& name) {
    const std::string path = FileSystem::joinPath(dir, name);
    if (!FileSystem::fileExists(path)) {
        Log::systemLog(fmt::format("Image file[{}] not exists...", path));
        return false;
    }
    const bool removed = FolderUtility::deleteImageFromDir(dir, name);
    // Checks the disk again after the removal; a file still there is logged, but the return value
    // stays that of the delete call.
    if (FileSystem::fileExists(path)) TLOG_ERROR("Image still exists: {}...", path);
    return removed;
}

std::shared_ptr<UIImage> LocalGallery::readImageByName(const std::string& name) const {
    return readImageFromDir(imageDirectory_, name);
}

std::shared_ptr<UIImage> LocalGallery::readThumbImageByName(const std::string& name) const {
    return readImageFromDir(imageDirectory_, thumbName(name));
}

std::shared_ptr<UIImage> LocalGallery::readBGImageByName(const std::string& name) const {
    return readImageFromDir(imageDirectory_, bgName(name));
}

// --- Names, serial and list

std::string LocalGallery::newImageName() {
    // Doesn't raise the serial, so two calls on the same day without a save in between give the
    // same name.
    return fmt::format("{}-{}", TimeUtils::dateString(), flowNO());
}

std::string LocalGallery::nameWithPrefix(const std::string& title) {
    std::string safe = title;
    // A "/" would otherwise point into a subfolder. With serial 3, the title "a/b" becomes
    // "a_b_3".
    std::replace(safe.begin(), safe.end(), '/', '_');
    return fmt::format("{}_{}", safe, flowNO());
}

std::int64_t LocalGallery::flowNO() {
    // Reads the defaults once; after that the cached number counts.
    if (!flowNO_) flowNO_ = defaults_->integerForKey(flowNOKey_);
    return *flowNO_;
}

void LocalGallery::setFlowNO(std::int64_t number) {
    // Cache and defaults are updated together, so that they agree after a restart.
    flowNO_ = number;
    defaults_->setInteger(flowNOKey_, number);
}

// Returns the live list, not a copy: addConfig and removeConfig can invalidate references to its
// elements.
const ValueArray& LocalGallery::config() {
    if (!config_) config_ = defaults_->arrayForKey(configKey_).value_or(ValueArray{});
    return *config_;
}

void LocalGallery::addConfig(const Value& entry) {
    // Called for its side effect: it loads the list, so that config_ can be dereferenced below.
    config();
    config_->push_back(entry);
    defaults_->setObject(configKey_, Value(*config_));
    // Raised even though the list was already stored; removals never lower it, so freed names are
    // not reused.
    setFlowNO(flowNO() + 1);
}

void LocalGallery::removeConfig(const Value& entry) {
    config();
    // Removes all equal entries at once and does nothing if there are none; the list is stored
    // again either way.
    std::erase(*config_, entry);
    defaults_->setObject(configKey_, Value(*config_));
}
