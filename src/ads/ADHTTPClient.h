#pragma once
// The App Store lookup client of promoted apps: for an app id it reports the icon URL, optionally one
// screenshot URL, and a short display name to its one delegate, on the main thread. One client per
// process; the last caller to set itself as delegate hears every result, each naming its app id.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "ads/ADHTTPClientProcotol.h"
#include "platform/core/HTTPClient.h"
#include "platform/core/Value.h"

class ADHTTPClient : public HTTPClient {
public:
    // The largest lookup answer taken: a full page of results is well under a megabyte.
    static constexpr std::size_t kMaxLookupBytes = 4 * 1024 * 1024;

    // What a lookup answer says of the app.
    struct AppInfo {
        std::optional<std::string> iconURL;
        std::optional<std::string> screenshotURL;
        std::optional<std::string> appName;
    };

    static std::shared_ptr<ADHTTPClient> sharedADHTTPClient();
    // The lookup service's root from the settings ("AppStoreLookupBaseURL"), without a trailing "/". Its
    // answers set what the app shows and, for this app, its store identity, so only HTTPS is accepted,
    // besides plain HTTP to this machine (local test servers); empty, with a logged error, otherwise.
    static std::string lookupServiceURL();

    [[nodiscard]] bool initWithBaseURL(const std::string& baseURL) override;

    std::shared_ptr<ADHTTPClientProcotol> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ADHTTPClientProcotol>& delegate) { delegate_ = delegate; }

    // Starts one lookup. An id that is not all digits is refused: the failure reaches the delegate with a
    // bad-URL error, also on the main queue.
    void getAppInfo(const std::string& appID, bool needScreenshot);

    // The store name cut at its first "-", without spaces and without a trailing "HD".
    static std::optional<std::string> displayAppName(const std::optional<std::string>& name);
    // The app in a lookup answer; none (logged) when "resultCount" is below 1. On a pad the iPad
    // screenshots serve, the phone ones when it lists none.
    static std::optional<AppInfo> appInfoFromAnswer(const Value& answer, bool needScreenshot, bool pad);

    // Drops the shared client (it reads its base address again when made next).
    static void resetForTesting();

private:
    void reportFailure(const std::optional<HTTPError>& error, const std::string& appID);

    std::weak_ptr<ADHTTPClientProcotol> delegate_;
    // Ends with the client, so a refusal queued for the main thread finds it gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
