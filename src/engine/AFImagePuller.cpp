/*
 * Downloads images into the image folder and reports each request through the AFInfo it returns.
 * The static methods go through one process-wide slot that builds the shared puller on the first
 * instance() call, so directory and area have to be set before it. A get() registers an item,
 * turns down unusable names at once, and otherwise leaves it to the two GET callbacks to set the
 * final status and then run the item's action.
 */
#include "engine/AFImagePuller.h"

#include <algorithm>
#include <optional>

#include "engine/AFConfigPuller.h"
#include "engine/AFPullerSlot.h"
#include "foundation/FolderConstants.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

namespace {

AFPullerSlot<AFImagePuller>& sharedImagePuller() {
    static AFPullerSlot<AFImagePuller> slot;
    return slot;
}

} // namespace

std::shared_ptr<AFImagePuller> AFImagePuller::instance() {
    // The config puller's function forms the base URL, so both pullers derive it alike from
    // directory and area; the slot calls it only when a directory is set.
    return sharedImagePuller().instance(&AFConfigPuller::serverBaseURL);
}

// Only stores the value: once instance() has run, a new directory has no effect until
// resetForTesting().
void AFImagePuller::setServerDirectory(const std::string& directory) {
    sharedImagePuller().setDirectory(directory);
    TLOG_INFO("Set server image directory to: {}", directory);
}

void AFImagePuller::setServerArea(std::int64_t area) {
    sharedImagePuller().setArea(area);
}

void AFImagePuller::resetForTesting() {
    sharedImagePuller().reset();
}

void AFImagePuller::setInstanceForTesting(std::shared_ptr<AFImagePuller> puller) {
    sharedImagePuller().setInstance(std::move(puller));
}

std::string AFImagePuller::itemPath(const std::string& name) {
    return FolderConstants::imageDirectory() + "/" + name;
}

bool AFImagePuller::initWithBaseURL(const std::string& baseURL) {
    if (!AFBasePuller::initWithBaseURL(baseURL)) {
        return false;
    }
    // The success callback of get() takes the body from response.data(), so it is requested as raw
    // data.
    setResponseSerializer(ResponseSerializer::Data);
    addAcceptableContentTypes({"image/jpeg", "image/png", "image/svg+xml", "application/xml", "text/octet"});
    return true;
}

std::shared_ptr<AFInfo> AFImagePuller::get(const std::string& name, bool encrypt,
                                           const std::shared_ptr<void>& target, AFInfo::Action action) {
    TLOG_INFO("Try to get image:{}/{}", baseURL(), name);
    std::string requestPath = name;
    // Only the request is changed: "icons/a#2.png" is asked for as "icons/a_2.png" but stored as
    // "a#2.png".
    std::replace(requestPath.begin(), requestPath.end(), '#', '_');
    auto item = AFInfo::initWithName(name, true);
    item->addTarget(target, std::move(action));
    append(item);
    const auto slash = name.rfind('/');
    const std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
    // Stored in the image folder under its last path segment, which must be a plain file name.
    if (!FileSystem::isPlainFileName(fileName) || requestPath.find("..") != std::string::npos) {
        TLOG_ERROR("Fail to load image: {}, \nError info:{}", name, "not a plain file name");
        item->setStatus(AFInfo::kStatusInvalid);
        item->runAction();
        return item;
    }
    GET(
        requestPath, Value(),
        [this, item, name, fileName, encrypt](const std::shared_ptr<HTTPTask>&, const Value& response) {
            // The outcome of the save is read from the item's status afterwards, not from a return
            // value.
            save(response.data(), itemPath(fileName), encrypt, name);
            if (item->failed()) {
                TLOG_ERROR("Fail to pull image[{}]: error={}", name, item->status());
            } else {
                TLOG_INFO("Success to pull image[{}]", name);
                // The file went straight to its final path, so no swap follows; an auto-replaced
                // item counts as prepared() only with this status.
                item->setStatus(AFInfo::kStatusReplaced);
            }
            item->runAction();
        },
        [item, name](const std::shared_ptr<HTTPTask>&, const HTTPError& error) {
            TLOG_ERROR("Fail to load image: {}, \nError info:{}", name, error.description);
            item->setStatus(AFInfo::kStatusDownloadFailed);
            item->runAction();
        });
    return item;
}
