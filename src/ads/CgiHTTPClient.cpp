/*
 * Keeps one client for the whole class and sends GET or PUT requests through it. A client must
 * have been set up with a base URL before the first request. Each request builds a success and a
 * failure handler that share the delegate, log the outcome and pass it on; the delegate's false
 * answer is logged as a missing implementation.
 */
#include "ads/CgiHTTPClient.h"

#include "ads/JSONClientSetup.h"
#include "foundation/TavikLog.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"

namespace {

// Returned by reference so that the functions below can replace or reset the held client itself.
std::shared_ptr<CgiHTTPClient>& heldCgiClient() {
    static std::shared_ptr<CgiHTTPClient> client;
    return client;
}

} // namespace

bool CgiHTTPClient::initWithRequestPrefix(const std::string& URLString) {
    auto client = std::make_shared<CgiHTTPClient>();
    if (!client->initWithBaseURL(URLString)) {
        return false;
    }
    // Stored only after the URL was accepted, so a refused URL leaves an earlier client in place.
    heldCgiClient() = std::move(client);
    return true;
}

std::shared_ptr<CgiHTTPClient> CgiHTTPClient::sharedClient() {
    return heldCgiClient();
}

bool CgiHTTPClient::initWithBaseURL(const std::string& baseURL) {
    if (!HTTPClient::initWithBaseURL(baseURL)) {
        return false;
    }
    JSONClientSetup::apply(*this);
    return true;
}

void CgiHTTPClient::sendRequest(const std::string& path, const Value& parameters, std::int32_t requestMethod,
                                std::shared_ptr<CgiHTTPClientProcotol> delegate) {
    TLOG_INFO("Try to send CGI request: {}", path);
    // This local copy keeps the client alive until the request has been issued, even if the held
    // one is replaced.
    auto client = heldCgiClient();
    if (!client) {
        TLOG_ERROR("[CgiHTTPClient] No client: call initWithRequestPrefix first");
        return;
    }
    // Any other method ends here without a delegate call, so a caller waiting for an answer gets
    // none.
    if (requestMethod != kGET && requestMethod != kPUT) {
        return;
    }
    // The client is captured weakly: a replaced client cancels its tasks silently.
    auto success = weakly(
        client, [delegate](CgiHTTPClient& self, const std::shared_ptr<HTTPTask>&, const Value& response) {
            TavikLog::attentionLog();
            TLOG_INFO("Got CGI response success: {}", response.description());
            TavikLog::attentionLog();
            // A null delegate and one that answers false end in the same log line.
            if (!delegate || !delegate->cgiHTTPClientDidGotResponse(self, response)) {
                TLOG_ERROR("Please implement CgiHTTPClientProcotol");
            }
        });
    auto failure = weakly(
        client, [delegate](CgiHTTPClient& self, const std::shared_ptr<HTTPTask>&, const HTTPError& error) {
            TavikLog::attentionLog();
            TLOG_ERROR("Got CGI response fail: {}", error.localizedDescription());
            TavikLog::attentionLog();
            if (!delegate || !delegate->cgiHTTPClientDidFailWithError(self, error)) {
                TLOG_ERROR("Please implement CgiHTTPClientProcotol");
            }
        });
    if (requestMethod == kGET) {
        client->GET(path, parameters, std::move(success), std::move(failure));
    } else {
        client->PUT(path, parameters, std::move(success), std::move(failure));
    }
}

void CgiHTTPClient::resetForTesting() {
    heldCgiClient().reset();
}
