/*
 * Finds back-end addresses and URLs by trying a configured host name first and turning to the ad
 * configuration's address list only when lookups fail. Answers worth keeping sit in one
 * mutex-guarded state object shared by all callers, while settings are read again whenever a value
 * has to be worked out. Lookups run with the mutex released, so each getter checks the cache under
 * the lock, resolves without it, then locks again to store.
 */
#include "ads/TavikBackend.h"

#include "ads/ADConfigInfo.h"
#include "foundation/CommonUtility.h"
#include "platform/core/DNSResolver.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Settings.h"

#include <mutex>
#include <vector>

namespace {

// Placeholders until a deployment sets its own: names that never resolve and the loopback address, so an
// unconfigured build sends nothing anywhere.
constexpr const char* kDefaultServiceHost = "service.tavik.invalid";
constexpr const char* kDefaultMaterialCDNHost = "cdn.tavik.invalid";
constexpr const char* kDefaultMaterialStorageHost = "material-s3.tavik.invalid";
constexpr const char* kDefaultADConfigBaseURL = "http://adconfig.tavik.invalid/release";
constexpr const char* kDefaultADConfigLegacyBaseURL =
    "http://adconfig.tavik.invalid:8080/tavik_config/ad/release";
constexpr const char* kDefaultPromotionServerHost = "127.0.0.1";
// getPromotionServerPort narrows this fallback to 16 bits without checking it again, so it must
// stay within 1 to 65535.
constexpr std::int64_t kDefaultPromotionServerPort = 36002;
constexpr std::int64_t kDefaultMaterialServerPort = 80;

// The mutex guards every field below it. An empty optional means no success yet: failures are not
// stored, so the next call looks up again. serviceAddress holds an address, whereas cdnHost and
// storageHost hold host names that have resolved once.
struct BackendState {
    std::mutex mutex;
    std::optional<std::string> serviceAddress;
    std::optional<std::string> cdnHost;
    std::optional<std::string> storageHost;
    bool logConfig = false;
    TavikBackend::HostResolver resolver;
};

// Built on first use, which C++ makes thread-safe, so callers need no start-up order.
BackendState& state() {
    static BackendState s;
    return s;
}

std::string settingString(const char* name, const char* fallback) {
    const Settings& settings = Settings::shared();
    return settings.contains(name) ? settings.string(name, fallback) : fallback;
}

std::int64_t settingInteger(const char* name, std::int64_t fallback) {
    const Settings& settings = Settings::shared();
    return settings.contains(name) ? settings.integer(name, fallback) : fallback;
}

// The hook is copied under the lock and called after its release. The mutex is not recursive, so a
// resolver that called back into this class would otherwise deadlock.
std::optional<std::string> resolve(const std::string& host) {
    TavikBackend::HostResolver resolver;
    {
        std::lock_guard lock(state().mutex);
        resolver = state().resolver;
    }
    return resolver ? resolver(host) : CommonUtility::getIPFromHost(host);
}

// The configured fallbacks that are IP address literals; anything else could point traffic at any host.
std::vector<std::string> addressLiterals(const std::vector<std::string>& configured) {
    // Order and duplicates are kept, so an address listed twice takes two places in the draw.
    std::vector<std::string> literals;
    for (const auto& address : configured)
        if (DNSResolver::isIPAddressLiteral(address)) literals.push_back(address);
    return literals;
}

// The list must not be empty; both callers test that first. The result refers into the caller's
// vector, and both callers copy it at once.
const std::string& pickAtRandom(const std::vector<std::string>& addresses) {
    return addresses[Random::uniform(std::uint32_t(addresses.size()))];
}

} // namespace

bool TavikBackend::oldMachineForAD() {
    return true;
}
// The argument is dropped, so the getter's answer stays constant.
void TavikBackend::setOldMachineForAD(bool) {}
bool TavikBackend::oldMachineForConfig() {
    return false;
}
void TavikBackend::setOldMachineForConfig(bool) {}

bool TavikBackend::logConfig() {
    std::lock_guard lock(state().mutex);
    return state().logConfig;
}

void TavikBackend::setLogConfig(bool value) {
    std::lock_guard lock(state().mutex);
    state().logConfig = value;
}

std::optional<std::string> TavikBackend::getServiceIP() {
    {
        std::lock_guard lock(state().mutex);
        if (state().serviceAddress) return state().serviceAddress;
    }
    // Resolved outside the lock so that a slow lookup on a worker does not hold up the main thread.
    std::string host = settingString("ServiceHost", kDefaultServiceHost);
    std::optional<std::string> address = resolve(host);
    if (address) {
        TLOG_WARN("Get service ip from dns({}): {}", host, *address);
    } else {
        TLOG_ERROR("Get service ip from dns fail");
        auto configured = addressLiterals(ADConfigInfo::sharedInstance().serviceIPs());
        if (!configured.empty()) {
            address = pickAtRandom(configured);
            TLOG_WARN("Get service ip from config: {}", *address);
        } else {
            TLOG_ERROR("Get service ip from config fail");
            return std::nullopt;
        }
    }
    // A configured fallback is stored just like a resolved address, so later calls return it
    // without trying the host name again until resetForTesting.
    std::lock_guard lock(state().mutex);
    // A concurrent caller may have found one first; every caller then gets that one.
    if (!state().serviceAddress) state().serviceAddress = address;
    return state().serviceAddress;
}

std::optional<std::string> TavikBackend::getMaterialAddress() {
    // Read on every call, so once the configuration turns this on, even a CDN host already cached
    // is passed over.
    bool backupWithS3 = ADConfigInfo::sharedInstance().materialBackupWithS3();
    if (!backupWithS3) {
        {
            std::lock_guard lock(state().mutex);
            if (state().cdnHost) return state().cdnHost;
        }
        std::string host = settingString("MaterialCDNHost", kDefaultMaterialCDNHost);
        // The lookup serves only as a test. The name itself is stored and returned, so URLs built
        // from it carry the host name and not the resolved address.
        if (resolve(host)) {
            std::lock_guard lock(state().mutex);
            state().cdnHost = host;
            return host;
        }
        TLOG_ERROR("Get material ip from cdn fail");
    }
    {
        // Reached on each call while the CDN name fails to resolve: a cached storage host does not
        // stop the next call from trying the CDN first.
        std::lock_guard lock(state().mutex);
        if (state().storageHost) return state().storageHost;
    }
    std::string host = settingString("MaterialStorageHost", kDefaultMaterialStorageHost);
    if (resolve(host)) {
        std::lock_guard lock(state().mutex);
        state().storageHost = host;
        return host;
    }
    TLOG_ERROR("Get material ip from s3 fail");
    auto configured = addressLiterals(ADConfigInfo::sharedInstance().materialIPs());
    if (configured.empty()) {
        TLOG_ERROR("Get material ip from config fail");
        return std::nullopt;
    }
    // Not stored, so the next call starts again with the host names and returns to them as soon as
    // one resolves.
    std::string address = pickAtRandom(configured);
    TLOG_WARN("Get material ip from config: {}", address);
    return address;
}

std::optional<std::string> TavikBackend::getMaterialHTTPPrefix() {
    auto address = getMaterialAddress();
    if (!address) return std::nullopt;
    // Only an IPv6 literal contains a colon here, and a URL needs it in brackets to tell it from
    // the port: ::1 with port 8080 becomes [::1]:8080.
    std::string host = address->find(':') != std::string::npos ? "[" + *address + "]" : *address;
    std::int64_t port = settingInteger("MaterialServerPort", kDefaultMaterialServerPort);
    if (port != 80) host += ":" + std::to_string(port);
    return "http://" + host + "/";
}

std::string TavikBackend::getADConfigReleaseBaseURL() {
    return settingString("ADConfigBaseURL", kDefaultADConfigBaseURL);
}

std::string TavikBackend::getADConfigDebugBaseURL() {
    TLOG_ERROR("************************");
    TLOG_ERROR("Can't call this method in release mode...");
    TLOG_ERROR("************************");
    return getADConfigReleaseBaseURL();
}

std::string TavikBackend::getADConfigLegacyBaseURL() {
    return settingString("ADConfigLegacyBaseURL", kDefaultADConfigLegacyBaseURL);
}

std::string TavikBackend::getADConfigQuery() {
    return "ad-config.txt";
}

std::string TavikBackend::getPromotionServerHost() {
    return settingString("PromotionServerHost", kDefaultPromotionServerHost);
}

std::uint16_t TavikBackend::getPromotionServerPort() {
    // Checked as a 64-bit value before narrowing, since 70000 would otherwise turn silently into
    // 4464. Zero and negative values also give way to the default.
    std::int64_t port = settingInteger("PromotionServerPort", kDefaultPromotionServerPort);
    if (port <= 0 || port > 65535) {
        TLOG_ERROR("Invalid PromotionServerPort[{}], using {}", port, kDefaultPromotionServerPort);
        port = kDefaultPromotionServerPort;
    }
    return std::uint16_t(port);
}

void TavikBackend::setHostResolverForTesting(HostResolver resolver) {
    std::lock_guard lock(state().mutex);
    state().resolver = std::move(resolver);
}

// Clears the resolver hook as well, so a test must install its own after this call, not before.
void TavikBackend::resetForTesting() {
    std::lock_guard lock(state().mutex);
    state().serviceAddress.reset();
    state().cdnHost.reset();
    state().storageHost.reset();
    state().logConfig = false;
    state().resolver = nullptr;
}
