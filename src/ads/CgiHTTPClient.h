#pragma once
// Sends JSON requests to server scripts under one base URL and hands the parsed answer to a delegate.
// The class holds one client; setting a new base URL replaces it.

#include "ads/CgiHTTPClientProcotol.h"
#include "platform/core/HTTPClient.h"

#include <cstdint>
#include <memory>
#include <string>

class CgiHTTPClient : public HTTPClient {
public:
    // Request methods of sendRequest.
    static constexpr std::int32_t kGET = 0;
    static constexpr std::int32_t kPUT = 1;

    // Makes the class-held client on that base URL; false (and no client) when the URL is refused.
    static bool initWithRequestPrefix(const std::string& URLString);
    // The class-held client; null before initWithRequestPrefix.
    static std::shared_ptr<CgiHTTPClient> sharedClient();

    // GET with the parameters in the query (0) or PUT with them as a JSON body (1); any other method
    // sends nothing. The delegate is held until its answer has been handed over. Without a client nothing
    // is sent and an error is logged.
    static void sendRequest(const std::string& path, const Value& parameters, std::int32_t requestMethod,
                            std::shared_ptr<CgiHTTPClientProcotol> delegate);

    [[nodiscard]] bool initWithBaseURL(const std::string& baseURL) override;

    static void resetForTesting();
};
