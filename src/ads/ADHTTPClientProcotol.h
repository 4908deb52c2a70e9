#pragma once
// What the App Store lookup client of promoted apps reports; both operations are required.

#include <optional>
#include <string>

#include "platform/core/HTTPError.h"

class ADHTTPClient;

class ADHTTPClientProcotol {
public:
    virtual ~ADHTTPClientProcotol() = default;
    // A lookup found the app: its icon URL, one screenshot URL when asked for and listed, its short name.
    virtual void adHTTPClient(ADHTTPClient& client, const std::optional<std::string>& didGotIconURL,
                              const std::optional<std::string>& screenshotURL,
                              const std::optional<std::string>& appName, const std::string& appID) = 0;
    // A lookup failed; no error when the service found no such app.
    virtual void adHTTPClient(ADHTTPClient& client, const std::optional<HTTPError>& didFailWithError,
                              const std::string& appID) = 0;
};
