#pragma once
// Named remote configuration files (JSON objects) fetched from one base URL. The last good copy of each
// is kept on disk (a keyed archive in a Documents folder of the same name), seeded once from a default
// file of the bundle, and delivered in place of a failed fetch. Every delivered configuration is
// announced with "Tavik_Msg_RefreshConfig_OK".
//
// Configuration names are plain file names: a name with "/" or ".." is refused, so a name never points
// the disk copy outside its folder.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/HTTPClient.h"
#include "platform/core/Value.h"

class MaterialHTTPClientProcotol;

inline constexpr const char* kMaterialHTTPClientRefreshConfigOK = "Tavik_Msg_RefreshConfig_OK";

class MaterialHTTPClient : public HTTPClient {
public:
    [[nodiscard]] bool initWithBaseURL(const std::string& baseURL) override;

    // The shared client for the object-storage base address followed by the folder.
    static void initWithConfigDir(const std::string& dir);
    // The shared client for that base URL.
    static void initWithConfigWholeDir(const std::string& url);
    // The current shared client; null before the first of the two calls above.
    static std::shared_ptr<MaterialHTTPClient> sharedClient();

    // Copies the bundle's default file as the disk copy, once per name.
    static void setDefaultConfig(const std::string& name, const std::string& localConfigName);
    // Fetches the named configuration; the delegate hears on the main queue.
    static void getConfig(const std::string& name,
                          const std::shared_ptr<MaterialHTTPClientProcotol>& delegate);
    static std::optional<ValueDictionary> getCachedConfig(const std::string& name);
    static std::optional<ValueDictionary> getDefaultConfig(const std::string& name) {
        return getCachedConfig(name);
    }
    // Writes the disk copy, on this thread or on the global queue (logging on the main queue after).
    static void setCachedConfig(const std::string& name, const ValueDictionary& configContent, bool sync);

    // Whether the name can be used as a configuration name (logged when not).
    static bool isValidConfigName(const std::string& name);
    // The object-storage base address of initWithConfigDir ("MaterialConfigBaseURL" setting).
    static std::string configBaseURL();
    // Drops the shared client.
    static void resetForTesting();
};
