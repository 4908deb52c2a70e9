/*
 * Counts uses of the app, looks the app up in the App Store and asks for a rating once enough uses
 * or events have come together. Creation queues applicationLaunched, which reaches becomeActive
 * directly or through countingSteps; from there a lookup may run on a background queue and hand
 * its result to the main thread, ending in the rating alert or showSelfAD. Results live in atomics
 * for this run and in UserDefaults for later ones. A first launch may block in
 * waitForOnlineDetect, so the lookup must signal it before needing the main thread.
 */
#include "appshell/Lauvio.h"

#include <fmt/format.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <semaphore>

#include "ads/ADConfigClient.h"
#include "ads/ADHTTPClient.h"
#include "ads/RecommendedAD.h"
#include "ads/SKStoreProductViewController+Tavik.h"
#include "ads/TavikAD.h"
#include "foundation/ControllerHooks.h"
#include "foundation/NSString+Tavik.h"
#include "foundation/SaturatingCount.h"
#include "foundation/TavikLog.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Dispatch.h"
#include "platform/core/HTTPClient.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/TextUtil.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Weakly.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"

namespace {

// Values stored under these names outlive the process. Changing a name orphans its value: counters
// would start again at zero, and a new kDetectOnlineKey would make waitForOnlineDetect wait once
// more.
constexpr const char* kOnlineKey = "LauvioOnline";
constexpr const char* kDetectOnlineKey = "LauvioDetectOnline";
constexpr const char* kAppStoreIDKey = "LauvioAppStoreID";
constexpr const char* kUserRatingCountKey = "LauvioUserRatingCount";
constexpr const char* kDeveloperNameKey = "LauvioDeveloperName";
constexpr const char* kLastVersionUsedKey = "LauvioLastVersionUsed";
constexpr const char* kFirstUsedKey = "LauvioFirstUsed";
constexpr const char* kUseCountKey = "LauvioUseCount";
constexpr const char* kTotalUseCountKey = "LauvioTotalUseCount";
constexpr const char* kEventCountKey = "LauvioEventCount";
constexpr const char* kDeclinedVersionKey = "LauvioDeclinedVersion";
constexpr const char* kRatedVersionKey = "LauvioRatedVersionChecked";
constexpr const char* kHasUsedAppKey = "LauvioHasUsedApp";

// Settings can replace the store host through this key; appStoreURL and ratingsURLForAppID both
// read it and fall back to the default below.
constexpr const char* kStorePageHostSetting = "AppStorePageHost";
constexpr const char* kDefaultStorePageHost = "itunes.apple.com";

// The developer's own accounts, used while the store has not named the app's developer.
constexpr std::uint64_t kFallbackGameVendorID = 91520734;
constexpr std::uint64_t kFallbackAppVendorID = 91520733;

constexpr double kSecondsPerDay = 86400;

// The "%@" marker is filled in by withAppName after the localized text has been picked, so a
// translation must keep the marker to show the app's name.
constexpr const char* kGameMessage =
    "If you enjoy playing %@, would you mind taking a moment to rate it? It won’t "
    "take more than a minute. Thanks for your support!";
constexpr const char* kAppMessage =
    "If you enjoy using %@, would you mind taking a moment to rate it? It won’t "
    "take more than a minute. Thanks for your support!";

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

std::string orNull(const std::optional<std::string>& text) {
    return text ? *text : "(null)";
}

// Works byte by byte, so a space becomes "%20" and a UTF-8 "é" becomes "%C3%A9". The loop variable
// is unsigned because std::isalnum is undefined for the negative values a plain char can hold.
std::string percentEscape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += char(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// The search resumes behind the inserted text, so a replacement that contains the target is not
// expanded again. The target must not be empty, as it would then match forever.
void replaceAll(std::string& text, const std::string& target, const std::string& replacement) {
    for (std::size_t at = text.find(target); at != std::string::npos;
         at = text.find(target, at + replacement.size()))
        text.replace(at, target.size(), replacement);
}

void onlineDetectFrame(const char* line) {
    TLOG_ERROR("[OnlineDetect] ****************************");
    TLOG_ERROR("{}", line);
    TLOG_ERROR("[OnlineDetect] ****************************");
}

// The region of the current locale: "AppleLocale" ("de_DE"), else the region subtag of the first
// preferred language ("en-US", "es-419"); none when neither names one.
std::optional<std::string> currentCountryCode() {
    // Takes what follows the last separator: "zh-Hans-CN" gives "CN", while plain "en" or a
    // trailing separator gives none.
    auto regionOf = [](const std::string& identifier) -> std::optional<std::string> {
        const auto cut = identifier.find_last_of("_-");
        if (cut == std::string::npos || cut + 1 >= identifier.size()) return std::nullopt;
        std::string region = identifier.substr(cut + 1);
        // A script subtag ("Hans") is no region.
        if (region.size() == 4) return std::nullopt;
        return region;
    };
    // A locale without a region does not end the search; the preferred language is still tried.
    if (auto locale = defaults().stringForKey("AppleLocale"); locale && !locale->empty()) {
        if (auto region = regionOf(*locale)) return region;
    }
    const auto& languages = DeviceProfile::current().preferredLanguages;
    if (!languages.empty()) return regionOf(languages.front());
    return std::nullopt;
}

struct Identity {
    std::string name;
    std::string version;
    std::string bundleID;
};

std::mutex& identityMutex() {
    static std::mutex mutex;
    return mutex;
}

// Empty means not read yet. Hold identityMutex around each access.
std::optional<Identity>& identitySlot() {
    static std::optional<Identity> identity;
    return identity;
}

// Reads the bundle on the first call and returns copies, so no caller keeps a reference into the
// slot after the lock is released. An empty short version falls back to the build version, and an
// empty display name to the bundle name.
Identity identity() {
    std::lock_guard lock(identityMutex());
    auto& slot = identitySlot();
    if (!slot) {
        const Bundle& bundle = Bundle::mainBundle();
        Identity id;
        id.version = bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").asString();
        if (id.version.empty()) id.version = bundle.objectForInfoDictionaryKey("CFBundleVersion").asString();
        id.name = bundle.objectForInfoDictionaryKey("CFBundleDisplayName").asString();
        if (id.name.empty()) id.name = bundle.objectForInfoDictionaryKey("CFBundleName").asString();
        id.bundleID = bundle.bundleIdentifier();
        slot = std::move(id);
    }
    return *slot;
}

std::shared_ptr<Lauvio>& instanceSlot() {
    static std::shared_ptr<Lauvio> instance;
    return instance;
}

// Set while one lookup does its work, including its part on the main thread. Another lookup that
// finds it set gives up and does not queue.
std::atomic<bool>& lookupBusy() {
    static std::atomic<bool> busy{false};
    return busy;
}

// Lookup threads still running (tests let them end before starting afresh).
std::atomic<int>& lookupThreads() {
    static std::atomic<int> count{0};
    return count;
}

std::atomic<double>& firstRunWaitLimit() {
    static std::atomic<double> limit{Lauvio::kFirstRunWaitLimit};
    return limit;
}

HTTPError lauvioError(int code, std::string description) {
    HTTPError error;
    error.domain = kLauvioErrorDomain;
    error.code = code;
    error.description = std::move(description);
    return error;
}

Value errorInfo(const HTTPError& error) {
    ValueDictionary info;
    info["domain"] = error.domain;
    info["code"] = error.code;
    info["description"] = error.description;
    return info;
}

} // namespace

// A semaphore keeps its count, so a lookup that ends before the launch begins to wait is not
// missed: the release leaves 1 and the wait returns at once.
struct Lauvio::FirstRunSignal {
    std::counting_semaphore<> semaphore{0};
};

// ---- Creation

Lauvio& Lauvio::sharedInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        // init() is apart from the constructor because shared_from_this needs an owning
        // shared_ptr. The slot is filled first, so a sharedInstance() call made during init() gets
        // this object and does not create a second.
        slot = std::make_shared<Lauvio>();
        slot->init();
    }
    return *slot;
}

void Lauvio::resetForTesting() {
    // The main loop has to run here, not just block, because a lookup in progress hands its result
    // to the main queue and waits for it.
    RunLoop::main().runUntil([] { return !isLookupRunning(); }, 30);
    if (auto& slot = instanceSlot()) {
        // An alert still on screen could outlive the instance, so its delegate is cleared before a
        // late dismissal can call back.
        if (slot->visibleAlert_) slot->visibleAlert_->setDelegate(nullptr);
        slot.reset();
    }
    {
        std::lock_guard lock(identityMutex());
        identitySlot().reset();
    }
    firstRunWaitLimit() = kFirstRunWaitLimit;
}

bool Lauvio::isLookupRunning() {
    // The flag covers a lookup at work; the count also covers blocks that are queued or are just
    // letting go of their references.
    return lookupBusy().load() || lookupThreads().load() > 0;
}

void Lauvio::setFirstRunWaitLimitForTesting(double seconds) {
    firstRunWaitLimit() = seconds;
}

const std::map<std::string, std::string>& Lauvio::developerVendorInfo() {
    // The lambda runs once, so the table is built and logged a single time. Keys are names without
    // spaces, compared through normalizedString; ids stay text until developerVendorID parses
    // them.
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> t = {
            {"AdrianKovacs", "10452781"},   {"BeatrizMonteiro", "10611953"}, {"CaiLingfeng", "10783264"},
            {"DaliaHaddad", "10829417"},    {"EmilBergstrom", "11036582"},   {"FionaMcAllister", "11274903"},
            {"GustavoReyes", "11395826"},   {"HanaNovotna", "11508341"},     {"IgorPetrenko", "11647290"},
            {"JunaidQureshi", "11862735"},  {"KatrinVogel", "12014658"},     {"LucaFerraro", "12237491"},
            {"MeiTakahashi", "12389506"},   {"NikolaiSorensen", "12546813"}, {"OlaAdeyemi", "12790364"},
            {"PriyaRaman", "12915487"},     {"QuentinLaurent", "13068249"},  {"RosaIbanez", "13241876"},
            {"SamirBenali", "13487520"},    {"TuvaLindqvist", "13652938"},   {"UrielCastillo", "13804175"},
            {"VeraKuznetsova", "14027659"}, {"WeiZhangming", "14286301"},    {"XimenaOrtiz", "14430892"},
            {"YusufDemir", "14671548"},
        };
        std::string listing;
        for (const auto& [name, id] : t)
            listing += fmt::format("\n    {} = {};", name, id);
        TLOG_INFO("DeveloperVendorInfo: {{{}\n}}", listing);
        return t;
    }();
    return table;
}

Lauvio::Lauvio() = default;

// Releasing the observer token ends the observation.
Lauvio::~Lauvio() = default;

void Lauvio::init() {
    developerVendorInfo();
    // Must exist before any lookup starts, since runLookup releases its semaphore.
    firstRun_ = std::make_shared<FirstRunSignal>();

    // The stored token keeps the observation alive, and the weak handler keeps the notification
    // center from owning this object.
    foregroundObserver_ = NotificationCenter::defaultCenter().addObserver(
        UIApplicationWillEnterForegroundNotification, nullptr,
        weakly(shared_from_this(),
               [](Lauvio& self, const Notification&) { self.applicationWillEnterForeground(); }));

    // Set before the first lookup is started, because the country is part of the lookup address.
    appStoreCountry_ = storefrontForCountryCode(currentCountryCode());
    TLOG_INFO("[LauvioInfo] appStoreContry={}", appStoreCountry_);

    const Bundle& bundle = Bundle::mainBundle();
    if (bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").asString().empty())
        TLOG_ERROR("[LauvioInfo] applicationVersionLong={}", applicationVersion());
    else
        TLOG_INFO("[LauvioInfo] applicationVersion={}", applicationVersion());
    TLOG_INFO("[LauvioInfo] applicationName={}", applicationName());
    TLOG_INFO("[LauvioInfo] applicationBundleID={}", applicationBundleID());

    // Runs once the current main-thread work (the launch) has returned.
    DispatchQueue::main().async(weakly(shared_from_this(), &Lauvio::applicationLaunched));
    // Until a lookup has once ended, one starts right here without waiting for
    // applicationLaunched, which cannot run while the main thread is blocked in
    // waitForOnlineDetect. If becomeActive asks for another meanwhile, runLookup drops whichever
    // comes second.
    if (!detectOnline()) checkForConnectivityInBackground();
}

void Lauvio::installHooks() {
    // Hooks reach the instance of the moment, so a fresh one after resetForTesting is found too.
    auto& ad = ADConfigClient::hooks();
    // A hook that goes through sharedInstance() creates the instance when there is none, so an
    // early call sets off the whole of init().
    ad.developerVendorIDString = [] { return sharedInstance().developerVendorIDString(); };
    ad.appStoreIDString = [] { return sharedInstance().appStoreIDString(); };
    ad.setUsesUntilPrompt = [](std::uint64_t uses) { sharedInstance().setUsesUntilPrompt(uses); };
    ad.usesUntilPrompt = [] { return sharedInstance().usesUntilPrompt(); };

    auto& root = TavikAD::hooks();
    root.hasUsedApp = [] { return sharedInstance().hasUsedApp(); };
    root.setHasUsedApp = [](bool used) { sharedInstance().setHasUsedApp(used); };
    root.offlineRelease = [] { return sharedInstance().offlineRelease(); };

    auto& store = SKStoreProductViewControllerTavik::hooks();
    store.appStoreIDString = [] { return sharedInstance().appStoreIDString(); };
    store.applicationName = [] { return applicationName(); };
    store.openRatingsPageInAppStore = [] { sharedInstance().openRatingsPageInAppStore(); };
    store.openRatingsPageInAppStoreForAppID = [](std::uint64_t id) {
        return sharedInstance().openRatingsPageInAppStoreForAppID(id);
    };

    auto& promotion = RecommendedAD::hooks();
    promotion.appStoreIDString = [] { return sharedInstance().appStoreIDString(); };
    promotion.developerVendorID = [] {
        return static_cast<std::int64_t>(sharedInstance().developerVendorID());
    };
    promotion.developerVendorIDString = [] { return sharedInstance().developerVendorIDString(); };
    promotion.offlineRelease = [] { return sharedInstance().offlineRelease(); };
    promotion.applicationVersion = []() -> std::optional<std::string> { return applicationVersion(); };

    ControllerHooks::sharedInstance().applicationName = [] { return applicationName(); };
}

// ---- Identity

std::string Lauvio::applicationName() {
    return identity().name;
}
std::string Lauvio::applicationVersion() {
    return identity().version;
}
std::string Lauvio::applicationBundleID() {
    return identity().bundleID;
}

// A two-letter code passes through in its own letter case, so "DE" stays "DE". The area code "150"
// becomes "eu"; any other number, such as "419", and a missing code become "us".
std::string Lauvio::storefrontForCountryCode(const std::optional<std::string>& countryCode) {
    if (!countryCode) return "us";
    if (*countryCode == "150") return "eu";
    const bool twoLetters = countryCode->size() == 2 &&
                            std::isalpha(static_cast<unsigned char>((*countryCode)[0])) &&
                            std::isalpha(static_cast<unsigned char>((*countryCode)[1]));
    return twoLetters ? *countryCode : "us";
}

std::string Lauvio::lookupBaseURL() {
    return ADHTTPClient::lookupServiceURL();
}

// ---- Store identity and presence

std::uint64_t Lauvio::appStoreID() const {
    // The id found in this run wins over the one stored by an earlier run, and a stored value of
    // zero or less counts as none. Code that reads appStoreID_ directly asks a narrower question:
    // whether this run knows the id yet.
    if (auto id = appStoreID_.load()) return id;
    const std::int64_t stored = defaults().integerForKey(kAppStoreIDKey);
    return stored > 0 ? std::uint64_t(stored) : 0;
}

std::string Lauvio::appStoreIDString() const {
    return std::to_string(appStoreID());
}

std::string Lauvio::appStoreURL() const {
    return fmt::format("https://{}/app/id{}",
                       Settings::shared().string(kStorePageHostSetting, kDefaultStorePageHost),
                       std::int64_t(appStoreID()));
}

// Updates both copies. After a lookup the atomic already holds the id, and this call adds the
// stored one.
void Lauvio::setAppStoreIDOnMainThread(std::uint64_t appStoreID) {
    appStoreID_ = appStoreID;
    defaults().setInteger(kAppStoreIDKey, std::int64_t(appStoreID));
    defaults().synchronize();
}

// Zero in developerVendorID_ means not resolved yet. Only a match is cached; the fallback is not,
// so a later call can still find the real id once a lookup has stored the developer's name.
std::uint64_t Lauvio::developerVendorID() {
    if (auto id = developerVendorID_.load()) return id;
    const auto name = developerName();
    if (name) {
        // Both sides are normalized, so a stored "Ab Cd" becomes "abcd" and matches a key "AbCd".
        const std::string wanted = normalizedString(*name);
        for (const auto& [key, id] : developerVendorInfo()) {
            if (normalizedString(key) != wanted) continue;
            TLOG_INFO("[GetVendorID] success: DeveloperName={}, VendorID={}", key, id);
            const std::uint64_t value = std::strtoull(id.c_str(), nullptr, 10);
            developerVendorID_ = value;
            return value;
        }
    }
    TLOG_ERROR("[GetVendorID] failed: Can't find vendor id for developer name[{}]", orNull(name));
    return ADConfigClient::isGame() ? kFallbackGameVendorID : kFallbackAppVendorID;
}

std::string Lauvio::developerVendorIDString() {
    return std::to_string(developerVendorID());
}

bool Lauvio::online() const {
    return defaults().boolForKey(kOnlineKey);
}

void Lauvio::setOnline(bool online) {
    defaults().setBool(kOnlineKey, online);
    defaults().synchronize();
}

// Tells that a lookup has ended, whatever its result; online() tells what a matching store record
// said.
bool Lauvio::detectOnline() const {
    return defaults().boolForKey(kDetectOnlineKey);
}

void Lauvio::setDetectOnline(bool detected) {
    defaults().setBool(kDetectOnlineKey, detected);
    defaults().synchronize();
}

std::int64_t Lauvio::userRatingCount() const {
    return defaults().integerForKey(kUserRatingCountKey);
}

void Lauvio::setUserRatingCount(std::int64_t count) {
    setCount(kUserRatingCountKey, count);
}

std::optional<std::string> Lauvio::developerName() const {
    return defaults().stringForKey(kDeveloperNameKey);
}

void Lauvio::setDeveloperName(const std::string& name) {
    defaults().setObject(kDeveloperNameKey, name);
    defaults().synchronize();
}

Value Lauvio::valueForKey(const std::string& key, const Value& json) {
    return json[key];
}

// Drops spaces and lowers ASCII letters only. Other bytes are copied unchanged, so accented
// letters have to agree exactly.
std::string Lauvio::normalizedString(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ') continue;
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return out;
}

// Synchronizes after the write, so a new count does not wait for a later save.
void Lauvio::setCount(const char* key, std::int64_t value) {
    defaults().setInteger(key, value);
    defaults().synchronize();
}

// ---- First-run wait and the lookup

void Lauvio::waitForOnlineDetect() {
    // Blocks the calling thread, but only until a first lookup has been recorded. When the
    // semaphore ends the wait, the results of that lookup are already stored, because runLookup
    // releases it after lookUpStore returns.
    if (detectOnline()) {
        onlineDetectFrame("[OnlineDetect] Wait: none...");
        return;
    }
    onlineDetectFrame("[OnlineDetect] Wait: before...");
    const double limit = firstRunWaitLimit().load();
    // The limit is in fractional seconds, so 2.5 becomes 2500 milliseconds.
    const auto span =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(limit));
    // False means the time ran out. The lookup carries on, and its later release simply stays in
    // the semaphore.
    if (!firstRun_->semaphore.try_acquire_for(span))
        TLOG_WARN("[OnlineDetect] The first lookup did not end within {} s; the launch goes on", limit);
    onlineDetectFrame("[OnlineDetect] Wait: after...");
}

void Lauvio::checkForConnectivityInBackground() {
    auto self = shared_from_this();
    // Counted while the block lives: a block the queue drops unrun (the process is finishing) is no longer
    // running either, and a reset then has nothing to wait for.
    struct Counted {
        // The count rises on the caller's thread as the block is built, so a lookup counts as
        // running before it gets a thread. Copies of the block share one guard and count once.
        Counted() { ++lookupThreads(); }
        ~Counted() { --lookupThreads(); }
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
    };
    // On the global queue, so the lookup is waited for (or dropped) before the process's objects go.
    DispatchQueue::global().async([self, counted = std::make_shared<Counted>()]() mutable {
        self->runLookup();
        // The instance is let go before the count falls, so when isLookupRunning() turns false
        // this block no longer keeps the old object alive.
        self.reset();
        counted.reset();
    });
}

void Lauvio::runLookup() {
    bool expected = false;
    // The exchange lets a single thread turn the flag from false to true; a loser leaves without a
    // retry. A prompt asked for meanwhile is not lost, as checkingForPrompt_ is read on the main
    // thread when the running lookup succeeds.
    if (!lookupBusy().compare_exchange_strong(expected, true)) return;

    const std::optional<HTTPError> error = lookUpStore();

    // Released whatever the outcome, before the hand-over below, so a waiting launch never blocks it.
    if (!detectOnline()) {
        TLOG_ERROR("[OnlineDetect] ****************************");
        TLOG_ERROR("[OnlineDetect] Set: has detect online...");
        TLOG_ERROR("[OnlineDetect] ****************************");
        // Stored before the release, so code that runs after the wait already reads detectOnline()
        // as true. Later lookups skip this block.
        setDetectOnline(true);
        firstRun_->semaphore.release();
    }

    // Being synchronous, the call keeps the captured reference to error valid, and it moves the
    // prompt state, delegate calls and alert to the main thread.
    DispatchQueue::main().sync([this, &error] {
        bool success = !error;
        if (error) {
            TLOG_ERROR("[LauvioInfo] iTunes error: {}", error->description);
            // This one POSIX error is passed over when the run already knows its store id; the
            // flow then goes on as after a good lookup.
            if (error->domain == "NSPOSIXErrorDomain" && error->code == 1 && appStoreID_.load() != 0)
                success = true;
            else
                connectionError(error);
        }
        if (success) {
            // Uses the getter with its stored fallback, so a lookup that found no record can still
            // lead to the prompt when an earlier run saved an id.
            if (appStoreID() != 0)
                connectionSucceeded();
            else
                showSelfAD();
        }
    });
    // Cleared only after the main-thread part, so two lookups never hand over their results at the
    // same time.
    lookupBusy() = false;
}

std::optional<HTTPError> Lauvio::lookUpStore() {
    // An empty result from this method means no error, which is not the same as having found the
    // app. Without a service address it stops before any request.
    const std::string base = lookupBaseURL();
    if (base.empty()) return HTTPError::urlError(URLErrorCode::BadURL);
    std::string url = TextUtil::joinURLPath(TextUtil::joinURLPath(base, appStoreCountry_), "lookup");
    // A known id is the more direct query: 42 gives "?id=42". Otherwise the bundle id is sent,
    // escaped because it is free text.
    if (const auto id = appStoreID_.load())
        url += fmt::format("?id={}", id);
    else
        url += "?bundleId=" + percentEscape(applicationBundleID());
    TLOG_INFO("[LauvioInfo] Lauvio is checking <{}> to retrieve the App Store details...", url);

    // Bounded in time (a synchronous request) and in size, whatever the server sends.
    HTTPRequest request(url, kLookupTimeout);
    request.maxBodyBytes = ADHTTPClient::kMaxLookupBytes;
    const HTTPClient::SyncResult result = HTTPClient::sendSynchronousRequest(request);

    // A transfer cut short (timed out, too large) may leave part of an answer: it is no answer.
    if (!result.error && result.response && result.response->statusCode == 200 && !result.data.empty()) {
        const auto json = PropertyList::fromJSON(std::string(result.data.begin(), result.data.end()));
        if (!json) return HTTPError::invalidJSON(200, url);
        // The last entry is used, so of three results it is index 2. An empty or malformed list
        // gives a null record, which falls through to the not-found handling below.
        const Value& results = (*json)["results"];
        const Value record =
            results.size() > 0 && results.isArray() ? results.at(results.size() - 1) : Value();
        TLOG_INFO("[LauvioInfo] iTunes info: {}", record.description());

        const Value storeBundleID = valueForKey("bundleId", record);
        if (!storeBundleID.isNull()) {
            // Only an exact match may change stored data. A record of another app is reported as
            // an error and nothing is taken from it.
            if (storeBundleID.asString() == applicationBundleID()) {
                applyStoreRecord(record);
                return std::nullopt;
            }
            TLOG_ERROR(
                "Lauvio found that the application bundle ID ({}) does not match the bundle ID of the app "
                "found on iTunes ({}) with the specified App Store ID ({})",
                applicationBundleID(), storeBundleID.asString(), appStoreID_.load());
            return lauvioError(kLauvioErrorBundleIdDoesNotMatchAppStore,
                               fmt::format("Application bundle ID does not match expected value of {}",
                                           storeBundleID.asString()));
        }
        // With a known id, a missing record is an error. Without one it is normal for an app that
        // is not on the store yet, so the method then returns no error.
        if (appStoreID_.load() != 0) {
            TLOG_ERROR(
                "Lauvio could not find this application on iTunes. If your app is not intended for App "
                "Store release then you must specify a custom ratingsURL. If this is the first release "
                "of your application then it's not a problem that it cannot be found on the store yet");
            return lauvioError(kLauvioErrorApplicationNotFoundOnAppStore,
                               "The application could not be found on the App Store.");
        }
        TLOG_ERROR("Lauvio could not find your app on iTunes. If your app is not yet on the store or is not "
                   "intended for App Store release then don't worry about this");
        return std::nullopt;
    }
    // Reached without a usable answer. A status such as 404 is turned into its own error and takes
    // precedence over a transfer error; for the rest the transfer's error is passed on.
    if (result.response && result.response->statusCode >= 400) {
        HTTPError error;
        error.domain = kLauvioHTTPResponseErrorDomain;
        error.code = result.response->statusCode;
        error.statusCode = result.response->statusCode;
        error.description = fmt::format("The server returned a {} error", result.response->statusCode);
        error.failingURL = url;
        return error;
    }
    return result.error;
}

// Runs on the lookup thread. Genre and app id are filled only while they are 0, so the first value
// found stands for the run, while rating count, developer and online state are refreshed by each
// matching record.
void Lauvio::applyStoreRecord(const Value& record) {
    setUserRatingCount(valueForKey("userRatingCountForCurrentVersion", record).asInt());
    if (appStoreGenreID_.load() == 0) {
        const std::int64_t genre = valueForKey("primaryGenreId", record).asInt();
        appStoreGenreID_ = genre > 0 ? std::uint64_t(genre) : 0;
        TLOG_INFO("[LauvioInfo] appStoreGenreID={}", appStoreGenreID_.load());
    }
    if (appStoreID_.load() == 0) {
        const std::int64_t trackID = valueForKey("trackId", record).asInt();
        if (trackID > 0) {
            // The atomic is set at once so later checks in this run see the id. Storing it follows
            // on the main thread and is dropped if the instance has gone by then.
            appStoreID_ = std::uint64_t(trackID);
            dispatchAsyncToMain(weakly(shared_from_this(), [trackID](Lauvio& self) {
                self.setAppStoreIDOnMainThread(std::uint64_t(trackID));
            }));
            TLOG_INFO("[LauvioInfo] Lauvio found the app on iTunes. The App Store ID is {}", trackID);
        }
    }
    const Value artist = valueForKey("artistName", record);
    // A record without an artist leaves the name from an earlier lookup in place.
    if (!artist.isNull()) {
        setDeveloperName(artist.asString());
        TLOG_INFO("[LauvioInfo] developer={}", artist.asString());
    } else {
        TLOG_ERROR("[LauvioInfo] developer={}", "(null)");
    }

    const Value storeVersion = valueForKey("version", record);
    const std::string installed = applicationVersion();
    TLOG_INFO("[LauvioInfo] iTunesVersion={} currentVersion={}",
              storeVersion.isNull() ? "(null)" : storeVersion.asString(), installed);
    // A positive result is taken as the store being ahead of the installed version. A missing
    // store version counts as equal, so such a record still marks the app as online.
    const int order =
        storeVersion.isNull() ? 0 : NSStringTavik::numericCompare(storeVersion.asString(), installed);
    if (order > 0) {
        setOnline(true);
        TLOG_WARN("[LauvioInfo] Online but not latest version...");
    } else if (order == 0) {
        setOnline(true);
        TLOG_INFO("[LauvioInfo] Online and latest version...");
    } else {
        // The installed version is ahead, for example 2.1 against 2.0 on the store, so this build
        // counts as not released.
        setOnline(false);
        TLOG_WARN("[LauvioInfo] !!! offlineRelease={}, offlineDebug={}", 1, 0);
    }
}

// ---- Persisted counters

std::optional<double> Lauvio::firstUsed() const {
    const Value value = defaults().objectForKey(kFirstUsedKey);
    // A value of another type counts as no first use, which makes countingSteps start over.
    if (value.isDate()) return value.date().secondsSince1970;
    return std::nullopt;
}

std::int64_t Lauvio::usesCount() const {
    return defaults().integerForKey(kUseCountKey);
}
std::int64_t Lauvio::totalUsesCount() const {
    return defaults().integerForKey(kTotalUseCountKey);
}
std::int64_t Lauvio::eventCount() const {
    return defaults().integerForKey(kEventCountKey);
}

bool Lauvio::declinedThisVersion() const {
    const auto declined = defaults().stringForKey(kDeclinedVersionKey);
    // The decline is kept as a version text, so after an update from 1.2 to 1.3 this turns false
    // while declinedAnyVersion() stays true until the key is removed.
    return declined && *declined == applicationVersion();
}

void Lauvio::setDeclinedThisVersion(bool declined) {
    // Passing false removes the entry whichever version it names.
    if (declined)
        defaults().setObject(kDeclinedVersionKey, applicationVersion());
    else
        defaults().removeObjectForKey(kDeclinedVersionKey);
    defaults().synchronize();
}

bool Lauvio::declinedAnyVersion() const {
    const auto declined = defaults().stringForKey(kDeclinedVersionKey);
    return declined && !declined->empty();
}

bool Lauvio::ratedVersion(const std::string& version) const {
    const auto rated = defaults().stringForKey(kRatedVersionKey);
    // Compares the exact text, so "1.2" and "1.2.0" are different versions.
    return rated && *rated == version;
}

void Lauvio::setRatedThisVersion(bool rated) {
    if (rated)
        defaults().setObject(kRatedVersionKey, applicationVersion());
    else
        defaults().removeObjectForKey(kRatedVersionKey);
    defaults().synchronize();
}

bool Lauvio::ratedAnyVersion() const {
    const auto rated = defaults().stringForKey(kRatedVersionKey);
    return rated && !rated->empty();
}

bool Lauvio::hasUsedApp() const {
    return defaults().boolForKey(kHasUsedAppKey);
}

void Lauvio::setHasUsedApp(bool used) {
    defaults().setBool(kHasUsedAppKey, used);
    defaults().synchronize();
}

// Both counters rise together, but only the first is set back to 0 by a due prompt or by
// countingSteps; the total keeps growing.
void Lauvio::incrementUseCount() {
    setCount(kUseCountKey, SaturatingCount::increment(usesCount()));
    setCount(kTotalUseCountKey, SaturatingCount::increment(totalUsesCount()));
}

void Lauvio::incrementEventCount() {
    setCount(kEventCountKey, SaturatingCount::increment(eventCount()));
}

// ---- Launch, activation and the decision

void Lauvio::applicationLaunched() {
    // Both values are read before the code below overwrites them. A first launch has no last
    // version and so counts as a change, with an empty old version.
    const auto lastVersion = defaults().stringForKey(kLastVersionUsedKey);
    const auto first = firstUsed();
    TLOG_INFO("[LauvioInfo] firstUsed={}", first ? fmt::format("{}", *first) : "(null)");
    TLOG_INFO("[LauvioInfo] lastUsedVersion={}", orNull(lastVersion));

    const std::string version = applicationVersion();
    const bool changed = !lastVersion || *lastVersion != version;
    if (changed) {
        versionHasChanged_ = true;
        versionChangedOldVersion_ = lastVersion;
        versionChangedNewVersion_ = version;
        NotificationCenter::defaultCenter().postNotification(kTavikMsgAppVersionChanged, this);
    }
    // The ordinary launch. Any other one stores the version and goes through countingSteps, which
    // also ends in becomeActive, so either way one use is counted.
    if (first && !changed) {
        becomeActive();
        return;
    }
    defaults().setObject(kLastVersionUsedKey, version);
    defaults().synchronize();
    TLOG_WARN("[LauvioInfo] setLastUsedVersion to {}", version);
    countingSteps();
}

void Lauvio::countingSteps() {
    const double now = RunLoop::main().wallTime();
    auto first = firstUsed();
    if (first && !ratedAnyVersion()) {
        // Pulls an old first-use date forward. With daysUntilPrompt_ at 10 the span is 9 * 86400 =
        // 777600 seconds: a date 30 days back moves to 9 days back, and one 3 days back stays.
        const double span = (double(daysUntilPrompt_) - 1) * kSecondsPerDay;
        if (now - *first > span) defaults().setObject(kFirstUsedKey, Date{now - span});
    }
    // With no date yet, or after a rating, counting begins afresh from now, so uses gathered
    // before the rating do not count towards the next prompt.
    if (!first || ratedAnyVersion()) {
        defaults().setObject(kFirstUsedKey, Date{now});
        defaults().setInteger(kUseCountKey, 0);
        defaults().setInteger(kEventCountKey, 0);
        defaults().synchronize();
        TLOG_WARN("[LauvioInfo] Reset defaults...");
    }
    defaults().synchronize();
    delegate()->LauvioDidDetectAppUpdate();
    NotificationCenter::defaultCenter().postNotification(kLauvioDidDetectAppUpdateNotification);
    becomeActive();
}

void Lauvio::applicationWillEnterForeground() {
    // Coming back from the background, the app still reports Background at this point. In any
    // other state no use is counted.
    if (UIApplication::sharedApplication().applicationState() == UIApplicationState::Background)
        becomeActive();
}

void Lauvio::becomeActive() {
    // Counted first, because the decision below reads the new value. A due prompt still goes
    // through a lookup, a known id needs no network, and the remaining case looks the app up
    // without asking for a rating.
    incrementUseCount();
    if (shouldPromptForRating()) {
        checkingForPrompt_ = true;
        checkForConnectivityInBackground();
        TLOG_WARN("**$$** Should prompt, refresh data from iTunes...");
    } else if (appStoreID_.load() != 0) {
        showSelfAD();
        TLOG_INFO("**$$** No prompt, has appID, show self ad...");
    } else {
        // Withdraws a prompt request that an earlier failed lookup may have left behind.
        checkingForPrompt_ = false;
        checkForConnectivityInBackground();
        TLOG_WARN("**$$** No prompt, no appID, get data from iTunes...");
    }
}

void Lauvio::logEvent(bool deferPrompt) {
    incrementEventCount();
    // A deferred event is still counted and weighs in at the next decision.
    if (!deferPrompt) promptIfAllCriteriaMet();
}

void Lauvio::promptIfAllCriteriaMet() {
    if (!shouldPromptForRating()) return;
    checkingForPrompt_ = true;
    checkForConnectivityInBackground();
}

bool Lauvio::shouldPromptForRating() {
    // More than a query: it can drop a stored decline, raise usesUntilPrompt_ and set the use
    // count to 0. Call it once per decision and act on a true result, since asking again may give
    // another answer.
    TLOG_INFO("[LauvioInfo] useCount={}, promptCount={} totalUseCount={}", usesCount(), usesUntilPrompt_,
              totalUsesCount());
    // A decline lasts until this decision; the use count it restarted is what keeps the prompt away.
    if (declinedAnyVersion()) {
        setDeclinedThisVersion(false);
        if (usesUntilPrompt_ == 0) usesUntilPrompt_ = 1;
    }
    if (ratedThisVersion()) {
        TLOG_INFO("Lauvio did not prompt for rating because the user has already rated this version");
        return false;
    }
    // A rating given to an earlier version blocks the prompt unless new versions are allowed to
    // ask again.
    if (ratedAnyVersion() && !promptForNewVersionIfUserRated_) {
        TLOG_INFO("Lauvio did not prompt for rating because the user has already rated this app, and "
                  "promptForNewVersionIfUserRated is disabled");
        return false;
    }
    const std::uint64_t uses = std::uint64_t(usesCount());
    const std::uint64_t events = std::uint64_t(eventCount());
    // Reaching either threshold is enough. With both at 10, 3 uses and 4 events stay quiet, while
    // 10 uses and no events prompt. A threshold of 0 is always reached, as an unsigned count
    // cannot be below it.
    if (uses < usesUntilPrompt_ && events < eventsUntilPrompt_) {
        TLOG_INFO("Lauvio did not prompt for rating because the app has only been used {} times and only {} "
                  "events have been logged",
                  uses, events);
        return false;
    }
    TLOG_WARN("[LauvioInfo] Lauvio should prompt!!!");
    // The next prompt earned by uses then needs the full number again.
    setCount(kUseCountKey, 0);
    TLOG_WARN("[LauvioInfo] Reset usesCount...");
    return true;
}

void Lauvio::connectionSucceeded() {
    TLOG_INFO("[LauvioInfo] Connectivity success...");
    if (checkingForPrompt_) {
        // Cleared before the delegate is asked, so one request leads to at most one prompt.
        checkingForPrompt_ = false;
        if (delegate()->LauvioShouldPromptForRating()) {
            promptForRating();
            return;
        }
        TLOG_ERROR(
            "[LauvioInfo] Lauvio did not display the rating prompt because the LauvioShouldPromptForRating "
            "delegate method returned NO");
    }
    showSelfAD();
}

void Lauvio::connectionError(const std::optional<HTTPError>& error) {
    if (error)
        TLOG_ERROR("[LauvioInfo] Lauvio rating process failed because: {}", error->description);
    else
        TLOG_ERROR("[LauvioInfo] Lauvio rating process failed because an unknown error occured");
    delegate()->LauvioCouldNotConnectToAppStore(error);
    // The object is a pointer to this call's own error, so an observer has to copy what it wants
    // to keep; the dictionary carries the same details as values.
    NotificationCenter::defaultCenter().postNotification(kLauvioCouldNotConnectToAppStoreNotification,
                                                         error ? &*error : nullptr,
                                                         error ? errorInfo(*error) : Value());
    // checkingForPrompt_ is left as it was, so the next lookup to succeed can still show the
    // held-back prompt unless becomeActive clears the request first.
    showSelfAD();
}

// Where an activation without a prompt ends; nothing in this app listens here.
void Lauvio::showSelfAD() {}

// ---- The alert

std::string Lauvio::withAppName(std::string text) const {
    replaceAll(text, "%@", applicationName());
    return text;
}

std::string Lauvio::messageTitle() {
    return withAppName(messageTitle_ ? *messageTitle_
                                     : localizedStringForKey("LauvioMessageTitle", "Rate %@"));
}

std::string Lauvio::message() {
    // A text set by the app wins over both defaults. Until a record has supplied the genre it is
    // 0, and the wording for ordinary apps is used.
    if (message_) return withAppName(*message_);
    if (appStoreGenreID_.load() == kGameGenreID)
        return withAppName(localizedStringForKey("LauvioGameMessage", kGameMessage));
    return withAppName(localizedStringForKey("LauvioAppMessage", kAppMessage));
}

std::string Lauvio::updateMessage() {
    // Without a text of its own for updates, the normal message serves as the default.
    return withAppName(updateMessage_ ? *updateMessage_
                                      : localizedStringForKey("LauvioUpdateMessage", message()));
}

std::string Lauvio::cancelButtonLabel() {
    return cancelButtonLabel_ ? *cancelButtonLabel_
                              : localizedStringForKey("LauvioCancelButton", "No, Thanks");
}

std::string Lauvio::rateButtonLabel() {
    return rateButtonLabel_ ? *rateButtonLabel_ : localizedStringForKey("LauvioRateButton", "Rate It Now");
}

std::shared_ptr<LauvioDelegate> Lauvio::delegate() {
    // Looks for the delegate that was set, then for an application delegate that implements the
    // interface, and last uses a default. delegate_ is weak, so the default is owned by
    // defaultDelegate_. The result is never null, which is why callers use it unchecked.
    if (auto set = delegate_.lock()) return set;
    if (auto app = std::dynamic_pointer_cast<LauvioDelegate>(UIApplication::sharedApplication().delegate())) {
        delegate_ = app;
        return app;
    }
    if (!defaultDelegate_) defaultDelegate_ = std::make_shared<LauvioDelegate>();
    return defaultDelegate_;
}

void Lauvio::promptForRating() {
    // Only one alert at a time; visibleAlert_ stays set until the dismissal has been handled.
    if (visibleAlert_) return;
    const std::string text = ratedAnyVersion() ? updateMessage() : message();
    // No cancel title is passed, so the rate button has index 0 and the cancel button added next
    // has index 1. didDismissAlert depends on this order.
    auto alert =
        UIAlertView::create(messageTitle(), text, shared_from_this(), std::nullopt, {rateButtonLabel()});
    if (showCancelButton()) alert->addButtonWithTitle(cancelButtonLabel());
    visibleAlert_ = alert;
    alert->show();
    delegate()->LauvioDidPromptForRating();
    NotificationCenter::defaultCenter().postNotification(kLauvioDidPromptForRatingNotification);
}

void Lauvio::alertViewDidDismissWithButtonIndex(UIAlertView& alertView, long buttonIndex) {
    didDismissAlert(alertView, buttonIndex);
}

void Lauvio::didDismissAlert(UIAlertView& alert, long buttonIndex) {
    (void)alert;
    if (buttonIndex == 0)
        rate();
    else if (buttonIndex == 1 && showCancelButton())
        declineThisVersion();
    // Dropped last, so the member keeps its reference to the alert while the choice is handled,
    // and a prompt requested in between is refused.
    visibleAlert_ = nullptr;
}

void Lauvio::rate() {
    // The press itself is recorded as the rating, before the store opens. A store page that fails
    // to open does not undo it.
    setRatedThisVersion(true);
    delegate()->LauvioUserDidAttemptToRateApp();
    NotificationCenter::defaultCenter().postNotification(kLauvioUserDidAttemptToRateAppNotification);
    if (delegate()->LauvioShouldOpenAppStore()) openRatingsPageInAppStore();
}

void Lauvio::declineThisVersion() {
    setDeclinedThisVersion(true);
    delegate()->LauvioUserDidDeclineToRateApp();
    NotificationCenter::defaultCenter().postNotification(kLauvioUserDidDeclineToRateAppNotification);
}

// ---- Store pages

void Lauvio::openRatingsPageInAppStore() {
    if (const auto id = appStoreID()) {
        openRatingsPageInAppStoreForAppID(id);
        return;
    }
    TLOG_ERROR("openRatingsPageInAppStore: no url and id...");
}

bool Lauvio::openRatingsPageInAppStoreForAppID(std::uint64_t appID) {
    const std::string url = ratingsURLForAppID(appID);
    // The delegate and the notifications hear only about this app's own page. For another app's id
    // the result is the return value and the log.
    const bool self = appID == appStoreID();
    auto& application = UIApplication::sharedApplication();
    if (!application.canOpenURL(url)) {
        const HTTPError error =
            lauvioError(kLauvioErrorCouldNotOpenRatingPageURL,
                        fmt::format("Lauvio was unable to open the specified ratings URL: {}", url));
        TLOG_ERROR("Open ratings page failed: {}", error.description);
        if (self) {
            delegate()->LauvioCouldNotConnectToAppStore(error);
            NotificationCenter::defaultCenter().postNotification(kLauvioCouldNotConnectToAppStoreNotification,
                                                                 &error, errorInfo(error));
        }
        return false;
    }
    TLOG_INFO("Lauvio will open URL: {}", url);
    if (application.openURL(url)) {
        if (self) {
            delegate()->LauvioDidOpenAppStore();
            NotificationCenter::defaultCenter().postNotification(kLauvioDidOpenAppStoreNotification);
            TLOG_INFO("Lauvio did opened URL for self: {}", url);
        } else {
            TLOG_WARN("Lauvio did opened URL for other: {}", url);
        }
        return true;
    }
    if (self) {
        // Here the URL was accepted but opening it failed, and no error object exists; the refused
        // URL above comes with one.
        delegate()->LauvioCouldNotConnectToAppStore(std::nullopt);
        NotificationCenter::defaultCenter().postNotification(kLauvioCouldNotConnectToAppStoreNotification);
        TLOG_ERROR("Lauvio fail to open URL for self: {}", url);
    } else {
        TLOG_ERROR("Lauvio fail to open URL for other: {}", url);
    }
    return false;
}

std::string Lauvio::ratingsURLForAppID(std::uint64_t appID) const {
    const std::string host = Settings::shared().string(kStorePageHostSetting, kDefaultStorePageHost);
    // Parsing stops at the second dot: "7.0.4" reads as 7.0 and gets the short page address, while
    // "7.1.2" reads as 7.1 and "10.3.1" as 10.3 and get the review address.
    const double system = std::strtod(UIDevice::currentDevice().systemVersion().c_str(), nullptr);
    std::string url;
    if (system >= 7.0 && system < 7.1)
        url = fmt::format("itms-apps://{}/app/id{}", host, appID);
    else
        url = fmt::format(
            "itms-apps://{}/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id={}",
            host, appID);
    TLOG_WARN("[LauvioInfo] generatedRatingsURL={}", url);
    return url;
}

std::string Lauvio::localizedStringForKey(const std::string& key, const std::string& defaultValue) {
    if (!stringsBundleChosen_) {
        // Set even when no bundle is found, so the search is made only once.
        stringsBundleChosen_ = true;
        if (auto path = Bundle::mainBundle().pathForResource("Lauvio", "bundle"))
            stringsBundle_ = Bundle::bundleWithPath(*path);
    }
    // The caller's default goes into this first search, and its result becomes the default of the
    // second one.
    const std::string own = stringsBundle_ ? stringsBundle_->localizedString(key, defaultValue)
                                           : Bundle::mainBundle().localizedString(key, defaultValue);
    // The app's own strings win over the resource bundle's.
    return Bundle::mainBundle().localizedString(key, own);
}
