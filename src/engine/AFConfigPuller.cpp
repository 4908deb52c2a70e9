/*
 * Downloads configuration files into the configuration folder through one shared puller. The
 * server area and directory held in the slot decide the base URL. A call to get registers an item,
 * fetches the bytes, has the base class validate and store them as the ".new" copy, swaps that in
 * when asked, and finally runs the item's action. The outcome travels through the item's status,
 * so the action runs after success and failure alike.
 */
#include "engine/AFConfigPuller.h"

#include <mutex>

#include "ads/TavikBackend.h"
#include "engine/AFPullerSlot.h"
#include "engine/BaseSharedObject.h"
#include "foundation/FolderConstants.h"
#include "foundation/UIInfo.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/TextUtil.h"

namespace {

AFPullerSlot<AFConfigPuller>& sharedConfigPuller() {
    // Built on first use, which avoids depending on the order in which globals are initialised.
    static AFPullerSlot<AFConfigPuller> slot;
    return slot;
}

std::string dataText(const Data& data) {
    return std::string(data.begin(), data.end());
}

} // namespace

std::string AFConfigPuller::serverBaseURL(const std::string& directory, std::int64_t area) {
    // Area 1 always takes the first server, and area 0 leaves the choice to UIInfo. Any other
    // value goes on to the second form, where the image host is a path segment behind the prefix,
    // followed by "/game" and the directory.
    if (area == 1 || (area == 0 && UIInfo::isChinese())) {
        return TextUtil::joinURLPath(
            Settings::shared().string("GameStorageChinaURL", "http://game-oss.tavik.invalid"), directory);
    }
    const std::string prefix = TavikBackend::getMaterialHTTPPrefix().value_or("http://127.0.0.1/");
    const std::string host = Settings::shared().string("GameImageServerHost", "img.tavik.invalid");
    return TextUtil::joinURLPath(TextUtil::joinURLPath(prefix, host) + "/game", directory);
}

std::shared_ptr<AFConfigPuller> AFConfigPuller::instance() {
    return sharedConfigPuller().instance(&serverBaseURL);
}

void AFConfigPuller::setServerDirectory(const std::string& directory) {
    sharedConfigPuller().setDirectory(directory);
    TLOG_INFO("Set server config directory to: {}", directory);
}

void AFConfigPuller::setServerArea(std::int64_t area) {
    sharedConfigPuller().setArea(area);
}

void AFConfigPuller::resetForTesting() {
    sharedConfigPuller().reset();
}

void AFConfigPuller::setInstanceForTesting(std::shared_ptr<AFConfigPuller> puller) {
    sharedConfigPuller().setInstance(std::move(puller));
}

std::string AFConfigPuller::itemPath(const std::string& name) {
    return FolderConstants::configDirectory() + "/" + name;
}

bool AFConfigPuller::initWithBaseURL(const std::string& baseURL) {
    // The base class has to succeed first; the response settings below are applied only to a
    // client that has its URL.
    if (!AFBasePuller::initWithBaseURL(baseURL)) {
        return false;
    }
    // Raw bytes are needed because save validates and encrypts exactly what arrived. The content
    // type says little here, so an HTML page gets through and is turned down by the JSON check
    // while validationType_ is 0.
    setResponseSerializer(ResponseSerializer::Data);
    addAcceptableContentTypes({"application/octet-stream", "text/html", "text/plain"});
    return true;
}

void AFConfigPuller::get(const std::string& name, bool autoReplace, bool encrypt,
                         const std::shared_ptr<void>& target, AFInfo::Action action) {
    TLOG_INFO("Try to get config {}/{}", baseURL(), name);
    auto item = AFInfo::initWithName(name, autoReplace);
    item->addTarget(target, std::move(action));
    // Appended before the request starts, since save and replace find the item by name to record
    // their status. A refused name is listed as well.
    append(item);
    // The name becomes a file in the configuration folder: only a plain file name will do.
    if (!FileSystem::isPlainFileName(name)) {
        TLOG_ERROR("Fail to load config file[{}]: error={}", name, "not a plain file name");
        item->setStatus(AFInfo::kStatusInvalid);
        // Here the action runs before get returns, whereas after a request it runs from the
        // response callbacks.
        item->runAction();
        return;
    }
    // The client cancels its tasks unanswered when it goes, so the callbacks may use it.
    GET(
        name, Value(),
        [this, item, name, autoReplace, encrypt](const std::shared_ptr<HTTPTask>&, const Value& response) {
            // The result can be dropped because loaded reads it from the status. The path must be
            // the file that newPathOfItem names, or replace would not find it.
            save(response.data(), itemNewPath(name), encrypt, name);
            // The check on loaded matters: replace only asks whether a ".new" file exists, so
            // after a refused download it could swap in one left from earlier. Without autoReplace
            // the download waits as ".new" until replace is called.
            if (autoReplace && loaded(name)) {
                replace(name);
            }
            if (item->prepared()) {
                TLOG_INFO("Success to pull config file[{}]", name);
            } else {
                TLOG_ERROR("Fail to pull config file[{}]: error={}", name, item->status());
            }
            item->runAction();
        },
        [item, name](const std::shared_ptr<HTTPTask>&, const HTTPError& error) {
            TLOG_ERROR("Fail to load config file[{}]: error={}", name, error.description);
            item->setStatus(AFInfo::kStatusDownloadFailed);
            item->runAction();
        });
}

bool AFConfigPuller::validate(const Data& data, const std::string& name) {
    // Any validationType_ other than 0 skips the JSON check and accepts the bytes as they are.
    return validationType_ != 0 || validateJson(data, name);
}

bool AFConfigPuller::validateJson(const Data& data, const std::string& name) {
    const std::string text = dataText(data);
    const std::optional<Value> json =
        BaseSharedObject::parseJsonString(text, BaseSharedObject::kDownloadedConfigLimits);
    if (!json) {
        TLOG_ERROR("fail to parse json data <{}>.\n{}", name, Log::excerpt(text));
        return false;
    }
    if (json->isArray()) {
        // An empty array or dictionary parses well but is refused, so "[]" cannot take the place
        // of a filled configuration, while "[0]" passes. The items themselves are not examined.
        if (json->size() == 0) {
            TLOG_ERROR("fail to validate json data [{}], array item count=0. \n{}", name, Log::excerpt(text));
            return false;
        }
        return true;
    }
    if (json->isDictionary()) {
        if (json->size() == 0) {
            TLOG_ERROR("fail to validate json data {{{}}}, dictionary item count=0. \n{}", name,
                       Log::excerpt(text));
            return false;
        }
        return true;
    }
    // Reached by JSON that is a single value, such as a bare number or string.
    TLOG_ERROR("fail to validate json data <{}>, not array or dictionary.\n{}", name, Log::excerpt(text));
    return false;
}
