#pragma once
// Fetches the remote ad configuration "ad-config.txt", picks out the settings that apply to this app from
// its three levels (this app, this app's developer account, every app), writes them into ADConfigInfo,
// saves it, logs the result and posts "adConfigClientFinishedNotification" at the end of every attempt.
//
// The first attempt of an installation is synchronous (10 s at most) and holds the launch; every later
// one is asynchronous and ends on the main queue.

#include "platform/core/HTTPClient.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class ADConfigInfo;

inline constexpr const char* kADConfigClientFinishedNotification = "adConfigClientFinishedNotification";

class ADConfigClient : public HTTPClient {
public:
    // What the client needs from the layers above it, installed by them at launch. An empty hook means
    // "not there yet": ids read "0", the rating prompt and the banner switch are left alone.
    struct Hooks {
        std::function<std::string()> developerVendorIDString;  // the store presence
        std::function<std::string()> appStoreIDString;         // the store presence
        std::function<void(std::uint64_t)> setUsesUntilPrompt; // the rating prompt
        std::function<std::uint64_t()> usesUntilPrompt;        // the rating prompt
        std::function<void()> disableBannerAD;                 // the root navigation-and-ad controller
    };
    static Hooks& hooks();

    // Larger answers are refused rather than decoded.
    static constexpr std::size_t kMaxConfigBytes = 1024 * 1024;
    // The platform's code for an answer over the size limit, in the URL loading domain.
    static constexpr int kDataLengthExceedsMaximumCode = URLErrorCode::DataLengthExceedsMaximum;

    static void setIsGame(bool isGame);
    // The switch; NO with the error "Can't be here..." when it was never set.
    static bool isGame();

    // Makes a client for the base URL the one client, points it at ADConfigInfo's shared object and
    // starts a fetch. False when the base URL is refused.
    static bool initClient(const std::string& baseURL);
    // The client made by initClient; null with the error "Can't be here..." before.
    static std::shared_ptr<ADConfigClient> sharedInstance();

    [[nodiscard]] bool initWithBaseURL(const std::string& baseURL) override;

    // Starts one attempt.
    void getConfig();

    std::int64_t refreshCount() const { return refreshCount_; }
    void setRefreshCount(std::int64_t count) { refreshCount_ = count; }
    std::shared_ptr<ADConfigInfo> adConfigInfo() const { return adConfigInfo_; }
    void setAdConfigInfo(std::shared_ptr<ADConfigInfo> info) { adConfigInfo_ = std::move(info); }
    // Kept in user defaults under "hasGotConfig"; written and flushed at once.
    bool hasGotConfig() const;
    void setHasGotConfig(bool got);

    const std::optional<ValueDictionary>& globalConfig() const { return globalConfig_; }
    const std::optional<ValueDictionary>& vendorConfig() const { return vendorConfig_; }
    const std::optional<ValueDictionary>& appConfig() const { return appConfig_; }
    std::int64_t crc() const { return crc_; }

    // The answer's bytes as the configuration object: refused (with an error to report) when larger than
    // kMaxConfigBytes, not JSON, or not a JSON object.
    static std::variant<ValueDictionary, HTTPError> parseConfigData(const Data& data);

    // The end of every attempt: either the configuration object or the error. An object that is not a
    // dictionary counts as a format error.
    void processConfigData(const std::optional<Value>& jsonObject, const std::optional<HTTPError>& error);
    void decodeDict(const ValueDictionary& dict);
    void decodeConfig();
    void logConfig();
    void sendNotification();

    // A setting by key, asked of the app, vendor and global levels in turn; the first level that holds
    // the key with a value of a fitting kind decides. Absent everywhere: the default.
    double getFloat(const std::string& key, double defaultValue) const;
    std::int64_t getInteger(const std::string& key, std::int64_t defaultValue) const;
    std::int32_t getInt(const std::string& key, std::int32_t defaultValue) const;
    bool getBoolean(const std::string& key, bool defaultValue) const;
    std::string getString(const std::string& key, const std::string& defaultValue) const;
    std::optional<std::string> getString(const std::string& key,
                                         const std::optional<std::string>& defaultValue) const;
    // An empty array at the deciding level yields the default; lower levels are not asked then.
    ValueArray getArray(const std::string& key, const ValueArray& defaultValue) const;

    // The time-out of the synchronous first attempt (10 s); tests shorten it.
    static void setSynchronousTimeoutForTesting(double seconds);
    // Drops the client and the isGame switch; restores the time-out. Hooks are kept.
    static void resetForTesting();

private:
    // The value that decides for a key: the first level, app then vendor then global, whose value for it
    // fits the reading; values of another JSON kind count as absent. Null when none.
    const Value* lookUp(const std::string& key, const std::function<bool(const Value&)>& fits) const;
    void fetchSynchronously(const std::string& query);

    std::optional<ValueDictionary> globalConfig_;
    std::optional<ValueDictionary> vendorConfig_;
    std::optional<ValueDictionary> appConfig_;
    std::int64_t crc_ = 0;
    std::int64_t refreshCount_ = 0;
    std::shared_ptr<ADConfigInfo> adConfigInfo_;
};
