/*
 * Looks up promoted apps by store id and hands the icon, screenshot and short name to a delegate.
 * getAppInfo checks the id, sends the request, and passes the JSON answer through
 * appInfoFromAnswer and displayAppName. The shared client is made under a mutex at first use and
 * reads its address from the settings only then. The delegate is held weakly and fetched when a
 * result arrives, so a result may reach a different delegate from the one set at the request, or
 * none.
 */
#include "ads/ADHTTPClient.h"

#include <algorithm>
#include <mutex>

#include "foundation/UIDeviceHardware.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

namespace {

constexpr const char* kLookupURLSetting = "AppStoreLookupBaseURL";
// A placeholder that never resolves: a deployment names its lookup service in the settings.
constexpr const char* kDefaultLookupURL = "https://appstore-lookup.tavik.invalid";

std::mutex& adHTTPClientMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ADHTTPClient>& adHTTPClientSlot() {
    static std::shared_ptr<ADHTTPClient> client;
    return client;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool hasPrefix(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Store ids are decimal numbers; anything else would change the lookup's query.
bool isAppID(const std::string& text) {
    // The empty test is needed because all_of is true for an empty range. "123" passes; "", "12a",
    // "-5" and a 21-digit number do not.
    return !text.empty() && text.size() <= 20 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Turns a missing or wrongly typed field into nullopt, so one bad field does not cost the rest of
// the answer.
std::optional<std::string> stringOf(const Value& value) {
    if (!value.isString()) return std::nullopt;
    return value.string();
}

} // namespace

std::shared_ptr<ADHTTPClient> ADHTTPClient::sharedADHTTPClient() {
    std::lock_guard lock(adHTTPClientMutex());
    auto& slot = adHTTPClientSlot();
    if (!slot) {
        slot = std::make_shared<ADHTTPClient>();
        // The client stays, without an address: its lookups then fail one by one, each with its error.
        if (!slot->initWithBaseURL(lookupServiceURL()))
            TLOG_ERROR("[ADHTTPClient] No App Store lookup address");
    }
    return slot;
}

void ADHTTPClient::resetForTesting() {
    std::lock_guard lock(adHTTPClientMutex());
    adHTTPClientSlot().reset();
}

std::string ADHTTPClient::lookupServiceURL() {
    std::string base = Settings::shared().string(kLookupURLSetting, kDefaultLookupURL);
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const bool local = hasPrefix(base, "http://127.0.0.1") || hasPrefix(base, "http://localhost");
    if (!hasPrefix(base, "https://") && !local) {
        TLOG_ERROR("Refused App Store lookup address[{}]: not HTTPS", base);
        return {};
    }
    return base;
}

bool ADHTTPClient::initWithBaseURL(const std::string& baseURL) {
    // The base class goes first; when it refuses the address, the JSON reading and the size limit
    // are left unset.
    if (!HTTPClient::initWithBaseURL(baseURL)) return false;
    setResponseSerializer(ResponseSerializer::JSON);
    setMaximumResponseBytes(kMaxLookupBytes);
    return true;
}

void ADHTTPClient::getAppInfo(const std::string& appID, bool needScreenshot) {
    if (!isAppID(appID)) {
        TLOG_ERROR("Refused App Store lookup for app id[{}]: not a store id", appID);
        // Through the main queue like every other answer; the delegate is read when it runs.
        dispatchAsyncToMain([this, appID, alive = std::weak_ptr<int>(alive_)] {
            // Has to precede any use of this: the weak pointer does not keep the client alive
            // while the block waits.
            if (alive.expired()) return;
            reportFailure(HTTPError::urlError(URLErrorCode::BadURL, appID), appID);
        });
        return;
    }
    // Read once and captured, so the answer is parsed for the same device kind that the request
    // asked for.
    const bool pad = UIDeviceHardware::isPad();
    ValueDictionary parameters{{"id", appID}};
    if (pad) parameters["entity"] = "iPadSoftware";
    GET(
        "lookup", Value(parameters),
        [this, appID, needScreenshot, pad](const std::shared_ptr<HTTPTask>&, const Value& answer) {
            auto info = appInfoFromAnswer(answer, needScreenshot, pad);
            if (!info) {
                // The request itself succeeded but named no app. The empty optional picks the
                // failure overload and tells the delegate there was no transport error.
                if (auto d = delegate()) d->adHTTPClient(*this, std::optional<HTTPError>(), appID);
                return;
            }
            if (auto d = delegate())
                d->adHTTPClient(*this, info->iconURL, info->screenshotURL, info->appName, appID);
            else
                TLOG_WARN("No methods...");
        },
        [this, appID](const std::shared_ptr<HTTPTask>&, const HTTPError& error) {
            reportFailure(error, appID);
        });
}

void ADHTTPClient::reportFailure(const std::optional<HTTPError>& error, const std::string& appID) {
    // Locking the weak delegate into d keeps it alive for the length of the call.
    if (auto d = delegate())
        d->adHTTPClient(*this, error, appID);
    else
        TLOG_WARN("No methods...");
}

std::optional<ADHTTPClient::AppInfo> ADHTTPClient::appInfoFromAnswer(const Value& answer, bool needScreenshot,
                                                                     bool pad) {
    const std::int64_t count = answer["resultCount"].asInt();
    if (count < 1) {
        TLOG_ERROR("ResultCountError, count={}", count);
        return std::nullopt;
    }
    const Value& result = answer["results"].at(0);
    if (pad) TLOG_INFO("{}", result.description());
    AppInfo info;
    info.iconURL = stringOf(result["artworkUrl512"]);
    // A pointer lets the choice switch lists without copying; it points into the answer and must
    // not outlive it.
    const Value* screenshots = &result["screenshotUrls"];
    if (pad && result["ipadScreenshotUrls"].isArray() && result["ipadScreenshotUrls"].size() > 0)
        screenshots = &result["ipadScreenshotUrls"];
    TLOG_INFO("screenshotUrls={}", screenshots->description());
    if (needScreenshot && screenshots->isArray() && screenshots->size() > 0)
        info.screenshotURL = stringOf(screenshots->at(0));
    info.appName = displayAppName(stringOf(result["trackName"]));
    // Fields that were not found stay nullopt; only a low result count makes the whole lookup
    // yield nothing.
    return info;
}

// "Photo Editor HD - Filters" is cut to "Photo Editor HD ", loses its spaces to become
// "PhotoEditorHD", and ends as "PhotoEditor". A name without "-" is kept whole up to the later
// steps, and one that starts with "-" gives an empty string.
std::optional<std::string> ADHTTPClient::displayAppName(const std::optional<std::string>& name) {
    if (!name) {
        TLOG_ERROR("Name error: {}", "(null)");
        return name;
    }
    std::string first = name->substr(0, name->find('-'));
    first.erase(std::remove(first.begin(), first.end(), ' '), first.end());
    // Spaces must be gone by now, or the one left before the "-" would hide the ending. The size
    // test comes first because size() - 2 would wrap round on a shorter name. Only one "HD" is
    // removed, and only in capitals.
    if (first.size() >= 2 && first.compare(first.size() - 2, 2, "HD") == 0) first.resize(first.size() - 2);
    return first;
}
