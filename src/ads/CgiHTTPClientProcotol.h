#pragma once
// What the CGI client tells its delegate, on the main thread. Each operation answers whether it is
// implemented: the defaults answer false, and the client then logs that the protocol is missing.

#include "platform/core/HTTPError.h"
#include "platform/core/Value.h"

class CgiHTTPClient;

class CgiHTTPClientProcotol {
public:
    virtual ~CgiHTTPClientProcotol() = default;
    // The request succeeded with this parsed JSON answer.
    virtual bool cgiHTTPClientDidGotResponse(CgiHTTPClient& client, const Value& response) {
        (void)client, (void)response;
        return false;
    }
    // The request failed.
    virtual bool cgiHTTPClientDidFailWithError(CgiHTTPClient& client, const HTTPError& error) {
        (void)client, (void)error;
        return false;
    }
};
