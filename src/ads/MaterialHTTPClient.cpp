/*
 * Fetches named configurations through one shared HTTP client and falls back to a disk copy when a
 * fetch fails. A base URL has to be set through one of the two init calls before getConfig can do
 * anything. A good reply is written to disk in the background and handed to the delegate, while a
 * failed or non-object reply goes through the cached copy first and reaches the delegate as an
 * error only when there is none. The name of a configuration serves as request path, folder and
 * file name, so it is checked before each of these uses.
 */
#include "ads/MaterialHTTPClient.h"

#include "ads/JSONClientSetup.h"
#include "ads/MaterialHTTPClientProcotol.h"
#include "foundation/FolderUtility.h"
#include "foundation/TavikLog.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"

#include <mutex>

namespace {

// Guards gShared only. sharedClient hands out its own shared pointer under the lock, and requests
// then run without holding it.
std::mutex gMutex;
std::shared_ptr<MaterialHTTPClient> gShared;

// Followed by the configuration name, so "shop" has its seeding flag under
// "MaterialHTTPClient-shop".
constexpr const char* kDefaultFlagPrefix = "MaterialHTTPClient-";

// The new client is set up before the lock is taken and published only if its URL was accepted. A
// refused URL therefore leaves the previous shared client in use.
void makeShared(const std::string& url) {
    auto client = std::make_shared<MaterialHTTPClient>();
    if (!client->initWithBaseURL(url)) {
        TLOG_ERROR("Material config base URL refused: {}", url);
        return;
    }
    std::lock_guard lock(gMutex);
    gShared = std::move(client);
}

// The delegate is told first and the notification follows. The notification goes out even without
// a delegate, since other observers may depend on it; fail posts none.
void deliver(MaterialHTTPClient& client, const std::shared_ptr<MaterialHTTPClientProcotol>& delegate,
             const ValueDictionary& config) {
    if (delegate)
        delegate->materialHTTPClient(client, config);
    else
        TLOG_ERROR("Please implement MaterialHTTPClientProcotol");
    NotificationCenter::defaultCenter().postNotification(kMaterialHTTPClientRefreshConfigOK, nullptr);
}

void fail(MaterialHTTPClient& client, const std::shared_ptr<MaterialHTTPClientProcotol>& delegate,
          const HTTPError& error) {
    if (delegate)
        delegate->materialHTTPClient(client, error);
    else
        TLOG_ERROR("Please implement MaterialHTTPClientProcotol");
}

} // namespace

bool MaterialHTTPClient::initWithBaseURL(const std::string& baseURL) {
    if (!HTTPClient::initWithBaseURL(baseURL)) return false;
    JSONClientSetup::apply(*this);
    return true;
}

std::string MaterialHTTPClient::configBaseURL() {
    return Settings::shared().string("MaterialConfigBaseURL", "https://material-s3.tavik.invalid/config/");
}

// The folder is appended as it is, with no separator added, so the base address has to end in "/":
// "config/" and "shop" give "config/shop".
void MaterialHTTPClient::initWithConfigDir(const std::string& dir) {
    makeShared(configBaseURL() + dir);
}

void MaterialHTTPClient::initWithConfigWholeDir(const std::string& url) {
    makeShared(url);
}

std::shared_ptr<MaterialHTTPClient> MaterialHTTPClient::sharedClient() {
    std::lock_guard lock(gMutex);
    return gShared;
}

bool MaterialHTTPClient::isValidConfigName(const std::string& name) {
    // The name is both the folder under Documents and the file in it: a plain name only.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        TLOG_ERROR("Config name refused: [{}]", name);
        return false;
    }
    return true;
}

// Checking the flag first keeps a later call from overwriting a fetched copy with the bundled
// default. The write is synchronous, so it comes before the flag is set, and the flag is left
// unset when the bundled file cannot be read.
void MaterialHTTPClient::setDefaultConfig(const std::string& name, const std::string& localConfigName) {
    if (!isValidConfigName(name)) return;
    auto& defaults = UserDefaults::standardUserDefaults();
    const std::string flagKey = kDefaultFlagPrefix + name;
    if (!defaults.objectForKey(flagKey).isNull()) return;
    auto config = FolderUtility::getDictionaryFromFile(localConfigName);
    if (!config || !config->isDictionary()) return; // tried again on the next call
    setCachedConfig(name, config->dictionary(), true);
    defaults.setBool(flagKey, true);
    defaults.synchronize();
    TLOG_INFO("Set default config: name=[{}:{}], config={}", name, localConfigName, config->description());
}

// Needs a shared client; without one the call returns and starts nothing. Otherwise the outcome
// reaches the delegate through deliver or fail, after this call has returned for a refused name.
void MaterialHTTPClient::getConfig(const std::string& name,
                                   const std::shared_ptr<MaterialHTTPClientProcotol>& delegate) {
    TLOG_INFO("Try to get material config from {}", name);
    auto client = sharedClient();
    if (!client) return;
    if (!isValidConfigName(name)) {
        // Told like any failed fetch, so the caller is not left waiting.
        HTTPError error = HTTPError::urlError(URLErrorCode::BadURL, name, "bad configuration name");
        dispatchAsyncToMain([client, delegate, error] { fail(*client, delegate, error); });
        return;
    }
    // Shared by transport errors and by replies that are not an object. With a cached copy the
    // delegate sees an ordinary delivery, not an error, so it cannot tell from the call that the
    // data is old.
    auto onFailure = [name, delegate](MaterialHTTPClient& self, const HTTPError& error) {
        TavikLog::attentionLog();
        TLOG_ERROR("Got material config fail: {}", error.localizedDescription());
        TavikLog::attentionLog();
        if (auto cached = getCachedConfig(name)) {
            TLOG_WARN("Get material config fail, use cache data instead...");
            deliver(self, delegate, *cached);
        } else {
            fail(self, delegate, error);
        }
    };
    // The request keeps its client: the next name's fresh shared client must not cancel this fetch.
    client->GET(
        name, Value(),
        [self = client, name, delegate, onFailure](const std::shared_ptr<HTTPTask>&, const Value& object) {
            if (!object.isDictionary()) {
                // Only an object is a configuration; anything else counts as a failed fetch.
                onFailure(*self, HTTPError::invalidJSON(200, name));
                return;
            }
            TavikLog::attentionLog();
            TLOG_INFO("Got material config success: {}", object.description());
            TavikLog::attentionLog();
            // The disk write is queued while the delivery below uses the object in memory, so a
            // delegate that calls getCachedConfig at once may still read the previous copy.
            setCachedConfig(name, object.dictionary(), false);
            deliver(*self, delegate, object.dictionary());
        },
        [self = client, onFailure](const std::shared_ptr<HTTPTask>&, const HTTPError& error) {
            onFailure(*self, error);
        });
}

// A refused name, an unreadable file and a stored value that is not a dictionary all end in the
// same empty result, so callers have one case to handle.
std::optional<ValueDictionary> MaterialHTTPClient::getCachedConfig(const std::string& name) {
    std::optional<Value> value;
    if (isValidConfigName(name)) value = FolderUtility::readDictionaryFromDir(name, name);
    if (!value || !value->isDictionary()) {
        TLOG_ERROR("Get config for file[{}] fail", name);
        return std::nullopt;
    }
    TLOG_INFO("Get config for file[{}] success: {}", name, Log::excerpt(value->description()));
    return value->dictionary();
}

void MaterialHTTPClient::setCachedConfig(const std::string& name, const ValueDictionary& configContent,
                                         bool sync) {
    if (!isValidConfigName(name)) return;
    // Holds its own copies of the name and content, because the asynchronous path logs after the
    // caller's references may have ended.
    auto logResult = [name, configContent](bool ok) {
        if (ok)
            TLOG_INFO("Set config for file[{}] success: {}", name,
                      Log::excerpt(Value(configContent).description()));
        else
            TLOG_ERROR("Set config for file[{}] failed: {}", name,
                       Log::excerpt(Value(configContent).description()));
    };
    if (sync) {
        logResult(FolderUtility::saveDictionary(Value(configContent), name, name));
        return;
    }
    DispatchQueue::global().async([name, configContent, logResult] {
        bool ok = FolderUtility::saveDictionary(Value(configContent), name, name);
        dispatchAsyncToMain([logResult, ok] { logResult(ok); });
    });
}

// Only the shared pointer goes; a request already running keeps its client through the pointer
// captured in its callbacks.
void MaterialHTTPClient::resetForTesting() {
    std::lock_guard lock(gMutex);
    gShared.reset();
}
