/*
 * Fetches the remote ad configuration, decodes it into the ADConfigInfo object and announces the
 * outcome with a notification. initClient builds the shared client and starts a fetch at once; it
 * blocks the caller until a first attempt has been recorded in the user defaults, and later
 * fetches run in the background. Both routes end in processConfigData, which marks the attempt,
 * decodes on success and notifies in either case. Settings are looked up in the app, vendor and
 * global sections, in that order, and fall back to the value already held.
 */
#include "ads/ADConfigClient.h"

#include "ads/ADConfigInfo.h"
#include "ads/TavikBackend.h"
#include "foundation/CommonUtility.h"
#include "foundation/TavikLog.h"
#include "platform/core/DNSResolver.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/TextUtil.h"
#include "platform/core/UserDefaults.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

constexpr const char* kHasGotConfigKey = "hasGotConfig";
constexpr double kDefaultSynchronousTimeout = 10;
// The platform's code for a connection refused because it is not secure.
constexpr int kAppTransportSecurityCode = -1022;

// Process-wide state behind the static functions. isGameSet tells a value that was never given
// from an explicit false.
struct ClientState {
    std::shared_ptr<ADConfigClient> client;
    bool isGame = false;
    bool isGameSet = false;
    double synchronousTimeout = kDefaultSynchronousTimeout;
};

// Built on first use, so it does not depend on the order in which static objects are initialized.
ClientState& clientState() {
    static ClientState s;
    return s;
}

// A number's single-precision value; nullopt when it does not fit (infinite intervals make no sense).
std::optional<double> singlePrecision(const Value& value) {
    double d = value.asDouble();
    // The range is checked before the cast, because converting a double beyond the float range is
    // undefined.
    if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX)) return std::nullopt;
    // The round trip drops the extra digits: 0.1 comes back as roughly 0.1000000015.
    return double(float(d));
}

// Text is accepted beside numbers; the getters leave its conversion to Value.
bool isNumberOrString(const Value& value) {
    return value.isNumber() || value.isString();
}

// Both fetch routes and the parser report an oversized answer with this same error.
HTTPError tooLargeError() {
    HTTPError error;
    error.domain = kURLErrorDomain;
    error.code = URLErrorCode::DataLengthExceedsMaximum;
    error.description =
        fmt::format("The ad configuration is larger than {} bytes.", ADConfigClient::kMaxConfigBytes);
    return error;
}

HTTPError formatError(const std::string& url = {}) {
    return HTTPError::invalidJSON(0, url);
}

// Only IP address literals: the list redirects other traffic (see TavikBackend).
std::vector<std::string> addressList(const Value& list, const char* name) {
    // Bad entries are dropped one by one and the good ones keep their order, so a list with no
    // valid address comes back empty.
    std::vector<std::string> addresses;
    for (const auto& item : list.array()) {
        if (item.isString() && DNSResolver::isIPAddressLiteral(item.string()))
            addresses.push_back(item.string());
        else
            TLOG_ERROR("Ignored {} entry that is no IP address: {}", name, Log::excerpt(item.description()));
    }
    return addresses;
}

// Returns a copy. A missing key and a value of another type look the same to the caller.
std::optional<ValueDictionary> member(const ValueDictionary& dict, const std::string& key) {
    auto it = dict.find(key);
    if (it == dict.end() || !it->second.isDictionary()) return std::nullopt;
    return it->second.dictionary();
}

} // namespace

// One set of callbacks for the whole process, returned by reference so that callers can fill it
// in. The decoders test each callback before use, so any of them may stay unset.
ADConfigClient::Hooks& ADConfigClient::hooks() {
    static Hooks h;
    return h;
}

void ADConfigClient::setIsGame(bool isGame) {
    clientState().isGame = isGame;
    clientState().isGameSet = true;
}

bool ADConfigClient::isGame() {
    if (!clientState().isGameSet) {
        TLOG_ERROR("Can't be here...");
        return false;
    }
    return clientState().isGame;
}

bool ADConfigClient::initClient(const std::string& baseURL) {
    // The old client is let go first, so a failed set-up leaves none behind, and sharedInstance
    // then logs and returns null.
    clientState().client.reset();
    if (baseURL.empty()) {
        TLOG_ERROR("[ADConfig] No base URL for the ad configuration");
        return false;
    }
    auto client = std::make_shared<ADConfigClient>();
    if (!client->initWithBaseURL(baseURL)) return false; // logged
    // Stored before getConfig, because a blocking fetch finishes and posts its notification inside
    // that call; an observer that asks for sharedInstance then already finds the client.
    clientState().client = client;
    client->setAdConfigInfo(ADConfigInfo::sharedInstancePtr());
    client->getConfig();
    // True means that the client was set up, not that a configuration arrived; failed fetches are
    // reported by processConfigData.
    return true;
}

std::shared_ptr<ADConfigClient> ADConfigClient::sharedInstance() {
    if (!clientState().client) TLOG_ERROR("Can't be here...");
    return clientState().client;
}

bool ADConfigClient::initWithBaseURL(const std::string& baseURL) {
    if (!HTTPClient::initWithBaseURL(baseURL)) return false;
    // The answer is decoded here, under a size limit, so the serializer hands over the bytes; it still
    // checks the status and the content types of the JSON serializer, widened by plain text and HTML.
    setResponseSerializer(ResponseSerializer::Data);
    setMaximumResponseBytes(kMaxConfigBytes);
    setAcceptableContentTypes(
        std::set<std::string>{"application/json", "text/json", "text/javascript", "text/plain", "text/html"});
    TLOG_INFO("acceptableContentTypes={}", acceptableContentTypesDescription());
    return true;
}

bool ADConfigClient::hasGotConfig() const {
    return UserDefaults::standardUserDefaults().boolForKey(kHasGotConfigKey);
}

void ADConfigClient::setHasGotConfig(bool got) {
    auto& defaults = UserDefaults::standardUserDefaults();
    // Kept in the user defaults, so the choice between a blocking and a background fetch carries
    // over to later launches.
    defaults.setBool(kHasGotConfigKey, got);
    defaults.synchronize();
}

void ADConfigClient::getConfig() {
    // Counts attempts, failed ones included.
    ++refreshCount_;
    std::string query = TavikBackend::getADConfigQuery();
    TLOG_WARN("Try to get AD config [{}] times from {}", refreshCount_,
              TextUtil::joinURLPath(baseURL(), query));
    // Without an earlier attempt the caller waits here, so the outcome has been processed by the
    // time getConfig returns.
    if (!hasGotConfig()) {
        TLOG_WARN("Get ad config in main thread...");
        fetchSynchronously(query);
        return;
    }
    TLOG_INFO("Get ad config in background thread...");
    // The client cancels its tasks without calling back when it is destroyed, so `this` is safe here.
    GET(
        query, Value(),
        [this](const std::shared_ptr<HTTPTask>&, const Value& response) {
            // Parsing can fail after a successful transfer, so the result holds either a
            // dictionary or an error, and both end in the same handler.
            auto parsed = parseConfigData(response.data());
            if (auto* dict = std::get_if<ValueDictionary>(&parsed))
                processConfigData(Value(std::move(*dict)), std::nullopt);
            else
                processConfigData(std::nullopt, std::get<HTTPError>(parsed));
        },
        [this](const std::shared_ptr<HTTPTask>&, const HTTPError& error) {
            // The transfer's own size error is replaced by the one that names the limit, as on the
            // blocking route.
            processConfigData(std::nullopt,
                              error.code == URLErrorCode::DataLengthExceedsMaximum ? tooLargeError() : error);
        });
}

void ADConfigClient::fetchSynchronously(const std::string& query) {
    std::string url = TextUtil::joinURLPath(baseURL(), query);
    // The time-out bounds the whole fetch (the launch waits for it), and the size is checked as it arrives.
    HTTPRequest request(url, clientState().synchronousTimeout);
    request.maxBodyBytes = kMaxConfigBytes;
    auto result = HTTPClient::sendSynchronousRequest(request);
    // The cases are tested from the most specific to the least: too large, any other transfer
    // error, no response at all, wrong status. The body is parsed after all of them have been
    // ruled out.
    if (result.error && result.error->code == URLErrorCode::DataLengthExceedsMaximum) {
        processConfigData(std::nullopt, tooLargeError());
    } else if (result.error) {
        processConfigData(std::nullopt, result.error);
    } else if (!result.response) {
        // A result with neither an error nor a response still needs a reason to report, so one is
        // made up here.
        processConfigData(std::nullopt, HTTPError::urlError(URLErrorCode::Unknown, url, "No answer"));
    } else if (result.response->statusCode != 200) {
        // Nothing but 200 passes on this route; a 204, for example, is reported as a failure.
        processConfigData(std::nullopt, HTTPError::unacceptableStatusCode(result.response->statusCode, url));
    } else {
        auto parsed = parseConfigData(result.data);
        if (auto* dict = std::get_if<ValueDictionary>(&parsed))
            processConfigData(Value(std::move(*dict)), std::nullopt);
        else
            processConfigData(std::nullopt, std::get<HTTPError>(parsed));
    }
}

std::variant<ValueDictionary, HTTPError> ADConfigClient::parseConfigData(const Data& data) {
    // The limit is checked here as well, so it holds for data from any caller. Exactly
    // kMaxConfigBytes is still accepted.
    if (data.size() > kMaxConfigBytes) return tooLargeError();
    std::string text(data.begin(), data.end());
    // Checked first so that malformed input is reported once, as the format error.
    if (!nlohmann::json::accept(text)) return formatError();
    auto value = PropertyList::fromJSON(text);
    // Valid JSON is not enough: a top-level list such as [1] gives the format error too.
    if (!value || !value->isDictionary()) return formatError();
    return value->dictionary();
}

void ADConfigClient::processConfigData(const std::optional<Value>& jsonObject,
                                       const std::optional<HTTPError>& givenError) {
    // A given error outranks the object. After the next lines exactly one of dict and error is
    // set, which is why the failure branch may read error without testing it.
    std::optional<HTTPError> error = givenError;
    // Points into jsonObject and is not used beyond this call.
    const ValueDictionary* dict = nullptr;
    if (!error && jsonObject && jsonObject->isDictionary()) dict = &jsonObject->dictionary();
    if (!error && !dict) error = formatError(); // nothing, or not an object: no configuration to apply

    if (error && error->code == kJSONReadingErrorCode) TLOG_ERROR("Json format error...");
    // Set after failures too, so a failed first fetch does not make the next launch wait again;
    // from then on fetches run in the background.
    setHasGotConfig(true);
    // Decoding comes before the notification, so observers read the new settings.
    if (dict) decodeDict(*dict);
    TavikLog::attentionLog();
    if (!dict) {
        TLOG_ERROR("Got AD config fail: {}", error->localizedDescription());
        if (error->code == kAppTransportSecurityCode)
            TLOG_ERROR("Please read TavikAD to fix this problem!!!!!!!!!!");
        TavikLog::attentionLog();
        CommonUtility::showDebugAlert("Get ad config fail", error->localizedDescription());
    } else {
        TLOG_INFO("Got AD config success");
        TavikLog::attentionLog();
        if (TavikBackend::logConfig()) TLOG_INFO("{}", Value(*dict).description());
    }
    // Sent on failure as well, so whoever waits for the configuration can go on with the values
    // already held.
    sendNotification();
}

void ADConfigClient::decodeDict(const ValueDictionary& dict) {
    // Covers a client that was not given an info object by initClient.
    if (!adConfigInfo_) adConfigInfo_ = ADConfigInfo::sharedInstancePtr();
    ADConfigInfo& info = *adConfigInfo_;

    // These settings do not depend on the app or vendor and are applied even if no section below
    // matches. A missing key or a wrong type leaves the held value alone, whereas a list that is
    // present replaces the old one, even with an empty result.
    if (auto dns = member(dict, "dns")) {
        if (auto it = dns->find("materialIPs"); it != dns->end() && it->second.isArray()) {
            info.setMaterialIPs(addressList(it->second, "materialIPs"));
            TLOG_WARN("Got materialIPs: {}",
                      Value(ValueArray(info.materialIPs().begin(), info.materialIPs().end())).description());
        }
        if (auto it = dns->find("materialBackupWithS3"); it != dns->end() && isNumberOrString(it->second)) {
            info.setMaterialBackupWithS3(it->second.asBool());
            TLOG_WARN("Got materialBackupWithS3: {}", int(info.materialBackupWithS3()));
        }
        if (auto it = dns->find("serviceIPs"); it != dns->end() && it->second.isArray()) {
            info.setServiceIPs(addressList(it->second, "serviceIPs"));
            TLOG_WARN("Got serviceIPs: {}",
                      Value(ValueArray(info.serviceIPs().begin(), info.serviceIPs().end())).description());
        }
    }

    // All three sections are dropped first, so that one left from an earlier answer cannot mix
    // with the new ones.
    globalConfig_.reset();
    vendorConfig_.reset();
    appConfig_.reset();
    globalConfig_ = member(dict, "globalField");

    // Without a callback the ID is "0", which is then looked up like any other key.
    std::string vendorID = hooks().developerVendorIDString ? hooks().developerVendorIDString() : "0";
    std::string appID = hooks().appStoreIDString ? hooks().appStoreIDString() : "0";
    if (auto it = dict.find("vendorField"); it != dict.end()) {
        // This is just a reminder in the log; the vendor section is read either way.
        if (!clientState().isGameSet) TLOG_ERROR("Please set |ADConfigClient setIsGame:| in |preConfigure|");
        if (auto vendors = member(dict, "vendorField")) {
            // The section is keyed by vendor: with ID "42", {"42": {...}, "43": {...}} yields the
            // first object, and an unlisted ID yields nothing.
            vendorConfig_ = member(*vendors, vendorID);
            if (vendorConfig_)
                TLOG_WARN("Get vendor ad config success: {}\n{}", vendorID,
                          Log::excerpt(Value(*vendorConfig_).description()));
        }
    }
    if (auto apps = member(dict, "appField")) {
        appConfig_ = member(*apps, appID);
        if (appConfig_)
            TLOG_WARN("Get app ad config success: {}\n{}", appID,
                      Log::excerpt(Value(*appConfig_).description()));
    }

    // One matching section is enough. With none, decodeConfig is skipped, so the settings it would
    // read and crc_ keep their earlier values.
    if (globalConfig_ || vendorConfig_ || appConfig_)
        decodeConfig();
    else
        TLOG_ERROR("!!! Got special AD config fail: vendorID={}, appID={}", vendorID, appID);
}

// Applies the sections chosen by decodeDict. Each setting passes its current value as the default,
// so a key that no section holds leaves it unchanged. A new setting should follow the same pattern
// and come before saveData.
void ADConfigClient::decodeConfig() {
    if (!adConfigInfo_) adConfigInfo_ = ADConfigInfo::sharedInstancePtr();
    ADConfigInfo& info = *adConfigInfo_;

    info.setUsesUntilPrompt(getFloat("usesUntilPrompt", info.usesUntilPrompt()));
    double uses = info.usesUntilPrompt();
    std::uint64_t wholeUses = 0;
    // Converting a negative or too large double to an unsigned integer is undefined, so both ends
    // are handled first: 2.7 becomes 2, -3 becomes 0, and anything from 1.8e19, just under the
    // 64-bit limit, becomes the maximum.
    if (uses >= 1.8e19)
        wholeUses = UINT64_MAX;
    else if (uses > 0)
        wholeUses = std::uint64_t(uses);
    if (hooks().setUsesUntilPrompt) hooks().setUsesUntilPrompt(wholeUses);
    // Logs the value that the callback reports back, if there is one, so the line shows what was
    // really taken over.
    TLOG_INFO("[ADConfig] Set usesUntilPrompt to {}",
              hooks().usesUntilPrompt ? hooks().usesUntilPrompt() : wholeUses);

    info.setEnableDispatchFlow(getBoolean("enableDispatchFlow", info.enableDispatchFlow()));
    info.setDisableBanner(getBoolean("disableBanner", info.disableBanner()));
    // Tests the stored flag, so a banner disabled by an earlier configuration is disabled again
    // when this one leaves the key out. A false value updates the flag and calls nothing.
    if (info.disableBanner()) {
        if (hooks().disableBannerAD) hooks().disableBannerAD();
        TLOG_INFO("[ADConfig] Disable banner ad...");
    }

    info.setDisableSplashInterstitial(
        getBoolean("disableSplashInterstitial", info.disableSplashInterstitial()));
    info.setDisableShareInterstitial(getBoolean("disableShareInterstitial", info.disableShareInterstitial()));
    info.setDisableTimerInterstitial(getBoolean("disableTimerInterstitial", info.disableTimerInterstitial()));
    info.setHitCountBased(getBoolean("hitCountBased", info.hitCountBased()));
    info.setInterstitialSource(getInteger("interstitialSource", info.interstitialSource()));
    info.setInterstitialTimeInterval(getFloat("interstitialTimeInterval", info.interstitialTimeInterval()));
    info.setInterstitialMaxShowCount(getInteger("interstitialMaxShowCount", info.interstitialMaxShowCount()));
    info.setNativeADTimeInterval(getFloat("nativeADTimeInterval", info.nativeADTimeInterval()));
    info.setInterstitialModulo(getInteger("interstitialModulo", info.interstitialModulo()));
    info.setInterstitialChinaModulo(getInteger("interstitialChinaModulo", info.interstitialChinaModulo()));
    info.setVideoInterstitialModulo(getInteger("videoInterstitialModulo", info.videoInterstitialModulo()));
    info.setVideoInterstitialChinaModulo(
        getInteger("videoInterstitialChinaModulo", info.videoInterstitialChinaModulo()));
    info.setFirstShowInterval(getFloat("firstShowInterval", info.firstShowInterval()));
    info.setAutoShowInterval(getFloat("autoShowInterval", info.autoShowInterval()));
    info.setDisableRecommended(getBoolean("disableRecommended", info.disableRecommended()));
    info.setRecommendedShowType(getInt("recommendedShowType", info.recommendedShowType()));
    info.setRecommendedVendorIDs(getArray("recommendedVendorIDs", info.recommendedVendorIDs()));
    info.setEmail(getString("email", info.email()));
    // Picks the optional overload of getString, so a message that was never set stays unset
    // instead of becoming empty text.
    info.setFeedbackMessage(getString("feedbackMessage", info.feedbackMessage()));
    info.setDisableGameCenter(getBoolean("disableGameCenter", info.disableGameCenter()));

    // Falls back to 0 and not to the old value, so a crc from an earlier configuration is not
    // carried over to this one.
    crc_ = getInteger("crc", 0);
    // Saved once, after all the settings above are in place.
    info.saveData();
}

void ADConfigClient::logConfig() {
    // Falls back to the shared object, so the log also works before anything has been decoded. The
    // local pointer keeps the object alive while it is read.
    std::shared_ptr<ADConfigInfo> held = adConfigInfo_ ? adConfigInfo_ : ADConfigInfo::sharedInstancePtr();
    const ADConfigInfo& info = *held;
    // Wraps a list of strings in a Value to print it in the same form as the other arrays.
    auto strings = [](const std::vector<std::string>& list) {
        return Value(ValueArray(list.begin(), list.end())).description();
    };
    TavikLog::attentionLog();
    TLOG_WARN("************* Rate *****************");
    TLOG_INFO("usesUntilPrompt={:f}", info.usesUntilPrompt());
    TLOG_WARN("************** Flow AD ***************");
    TLOG_INFO("enableDispatchFlow={}", unsigned(info.enableDispatchFlow()));
    TLOG_WARN("************** Banner ***************");
    TLOG_INFO("disableBanner={}", unsigned(info.disableBanner()));
    TLOG_WARN("*********** Interstitial ************");
    TLOG_INFO("disableSplashInterstitial={}", unsigned(info.disableSplashInterstitial()));
    TLOG_INFO("disableShareInterstitial={}", unsigned(info.disableShareInterstitial()));
    TLOG_INFO("disableTimerInterstitial={}", unsigned(info.disableTimerInterstitial()));
    TLOG_INFO("hitCountBased={}", unsigned(info.hitCountBased()));
    TLOG_INFO("interstitialSource={}", info.interstitialSource());
    TLOG_INFO("interstitialTimeInterval={:.1f}", info.interstitialTimeInterval());
    TLOG_INFO("interstitialMaxShowCount={}", info.interstitialMaxShowCount());
    TLOG_INFO("nativeADTimeInterval={:.1f}", info.nativeADTimeInterval());
    TLOG_INFO("interstitialModulo={}", info.interstitialModulo());
    TLOG_INFO("interstitialChinaModulo={}", info.interstitialChinaModulo());
    TLOG_INFO("videoInterstitialModulo={}", info.videoInterstitialModulo());
    TLOG_INFO("videoInterstitialChinaModulo={}", info.videoInterstitialChinaModulo());
    TLOG_INFO("firstShowInterval={:.1f}", info.firstShowInterval());
    TLOG_INFO("autoShowInterval={:.1f}", info.autoShowInterval());
    TLOG_WARN("*********** Recommended **************");
    TLOG_INFO("disableRecommended={}", unsigned(info.disableRecommended()));
    TLOG_INFO("recommendedShowType={}", std::uint32_t(info.recommendedShowType()));
    TLOG_INFO("recommendedVendorIDs={}", Value(info.recommendedVendorIDs()).description());
    TLOG_WARN("************* Other ******************");
    TLOG_INFO("email={}", info.email());
    TLOG_INFO("feedbackMessage={}", info.feedbackMessage().value_or("(null)"));
    TLOG_INFO("disableGameCenter={}", unsigned(info.disableGameCenter()));
    TLOG_INFO("crc={}", crc_);
    TLOG_WARN("************** dns *******************");
    TLOG_INFO("serviceIPs={}", strings(info.serviceIPs()));
    TLOG_INFO("materialIPs={}", strings(info.materialIPs()));
    TLOG_INFO("materialBackupWithS3={}", int(info.materialBackupWithS3()));
    TavikLog::attentionLog();
}

void ADConfigClient::sendNotification() {
    // Logs the settings now in force, which after a failed fetch are the earlier ones. The
    // notification carries no object, so observers have to fetch the settings themselves.
    logConfig();
    NotificationCenter::defaultCenter().postNotification(kADConfigClientFinishedNotification, nullptr);
}

const Value* ADConfigClient::lookUp(const std::string& key,
                                    const std::function<bool(const Value&)>& fits) const {
    // The most specific section comes first. A value that does not fit is passed over and the
    // search goes on: with a list under the key in the app section and 8 in the vendor section, a
    // numeric getter finds the 8. The returned pointer leads into the section and is valid until
    // decodeDict replaces it.
    for (const auto* level : {&appConfig_, &vendorConfig_, &globalConfig_}) {
        if (!*level) continue;
        auto it = (*level)->find(key);
        if (it != (*level)->end() && fits(it->second)) return &it->second;
    }
    return nullptr;
}

double ADConfigClient::getFloat(const std::string& key, double defaultValue) const {
    // The range test is part of the fit, so 1e60 in the app section gives way to a usable vendor
    // value, and the conversion below cannot come back empty.
    const Value* v = lookUp(key, [](const Value& x) { return isNumberOrString(x) && singlePrecision(x); });
    return v ? *singlePrecision(*v) : defaultValue;
}

std::int64_t ADConfigClient::getInteger(const std::string& key, std::int64_t defaultValue) const {
    // A key found with the wrong type in every section counts as missing and gives the default.
    const Value* v = lookUp(key, isNumberOrString);
    return v ? v->asInt() : defaultValue;
}

std::int32_t ADConfigClient::getInt(const std::string& key, std::int32_t defaultValue) const {
    const Value* v = lookUp(key, isNumberOrString);
    if (!v) return defaultValue;
    std::int64_t n = v->asInt();
    // Text saturates, as the platform's text reading does; numbers keep their low 32 bits.
    if (v->isString()) return std::int32_t(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX));
    // The detour through unsigned types makes large numbers wrap: 4294967297 becomes 1 and
    // 3000000000 becomes -1294967296. As text, a value beyond the range would have stopped at
    // 2147483647.
    return std::int32_t(std::uint32_t(std::uint64_t(n)));
}

bool ADConfigClient::getBoolean(const std::string& key, bool defaultValue) const {
    const Value* v = lookUp(key, isNumberOrString);
    return v ? v->asBool() : defaultValue;
}

std::string ADConfigClient::getString(const std::string& key, const std::string& defaultValue) const {
    // Numbers are not turned into text here; a number under the key is passed over like a missing
    // entry.
    const Value* v = lookUp(key, [](const Value& x) { return x.isString(); });
    return v ? v->string() : defaultValue;
}

std::optional<std::string> ADConfigClient::getString(const std::string& key,
                                                     const std::optional<std::string>& defaultValue) const {
    // Text found in a section is returned even if it is empty; the default, possibly nullopt,
    // stands for no text found.
    const Value* v = lookUp(key, [](const Value& x) { return x.isString(); });
    return v ? std::optional<std::string>(v->string()) : defaultValue;
}

ValueArray ADConfigClient::getArray(const std::string& key, const ValueArray& defaultValue) const {
    // The first list found ends the search: with [] in the app section and [7] in the vendor
    // section, the result is the default, not [7].
    const Value* v = lookUp(key, [](const Value& x) { return x.isArray(); });
    // An empty list decides too: it keeps the current one.
    return v && !v->array().empty() ? v->array() : defaultValue;
}

void ADConfigClient::setSynchronousTimeoutForTesting(double seconds) {
    // Zero, a negative number or NaN restores the default time-out.
    clientState().synchronousTimeout = seconds > 0 ? seconds : kDefaultSynchronousTimeout;
}

void ADConfigClient::resetForTesting() {
    // The callbacks and the flag in the user defaults are left as they are, so a test that needs
    // the blocking route has to clear that flag itself.
    clientState().client.reset();
    clientState().isGame = false;
    clientState().isGameSet = false;
    clientState().synchronousTimeout = kDefaultSynchronousTimeout;
}
