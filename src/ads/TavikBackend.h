#pragma once
// Where the maker's back-end servers are: the cross-promotion service, the material server (remote images
// and game configuration files) and the remote ad configuration. Each host name is tried first; when it
// does not resolve, the addresses of the ad configuration's "dns" object serve as fallbacks. Only IP
// address literals are taken from there, so the remote file cannot send traffic to arbitrary hosts.
//
// The host names, ports and base URLs are settings of the bundle (see the README). Every operation is
// class-level and safe from any thread; name resolution blocks the calling thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TavikBackend {
public:
    // Always YES: the cross-promotion controller uses the promotion server's fixed address.
    static bool oldMachineForAD();
    static void setOldMachineForAD(bool value);
    // Always NO: the launch takes getADConfigReleaseBaseURL.
    static bool oldMachineForConfig();
    static void setOldMachineForConfig(bool value);
    // When YES the ad-configuration client also logs every configuration object it receives.
    static bool logConfig();
    static void setLogConfig(bool value);

    // The cross-promotion service's address: the resolved service host, else one of the configured
    // "serviceIPs". Kept for the process once found; nil when neither is there.
    static std::optional<std::string> getServiceIP();
    // The material server: the content-delivery host (unless materialBackupWithS3), else the storage host,
    // else one of the configured "materialIPs" (drawn anew on every call); nil when none.
    static std::optional<std::string> getMaterialAddress();
    // "http://" + the material address (with ":port" when the material port is not 80) + "/"; nil when
    // there is no address.
    static std::optional<std::string> getMaterialHTTPPrefix();

    // The ad-configuration server, plain HTTP: the "ADConfigBaseURL" setting.
    static std::string getADConfigReleaseBaseURL();
    // Not for release builds: logs so, then answers the release URL.
    static std::string getADConfigDebugBaseURL();
    // The legacy ad-configuration server, for oldMachineForConfig: the "ADConfigLegacyBaseURL" setting.
    static std::string getADConfigLegacyBaseURL();
    // "ad-config.txt", requested directly under the base URL.
    static std::string getADConfigQuery();

    // The cross-promotion server's fixed address and port ("PromotionServerHost", "PromotionServerPort").
    static std::string getPromotionServerHost();
    static std::uint16_t getPromotionServerPort();

    // One IPv4 address for a host name, nullopt when it does not resolve. CommonUtility::getIPFromHost by
    // default; tests answer instead.
    using HostResolver = std::function<std::optional<std::string>(const std::string& host)>;
    static void setHostResolverForTesting(HostResolver resolver);
    // Forgets the found addresses, the log switch and the resolver hook.
    static void resetForTesting();
};
