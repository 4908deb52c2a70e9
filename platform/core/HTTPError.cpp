/*
 * Builds the error values that transfers and response checks report, together with the texts they
 * carry. Each factory fills a fresh HTTPError with a domain, a code and a description; the domain
 * decides how the code is to be read, so the two belong together. Two lookups supply the wording,
 * one for URL loading codes and one for HTTP status codes, and both end in a generic text for a
 * number they do not list. No state is shared, so the calls can come in any order.
 */
#include "platform/core/HTTPError.h"

#include <fmt/core.h>

namespace {

// Codes without a case, CannotDecodeContentData and Unknown among them, fall through to "unknown
// error"; a new constant in URLErrorCode needs a case here to get its own text.
std::string standardDescription(int code) {
    switch (code) {
    case URLErrorCode::Cancelled:
        return "cancelled";
    case URLErrorCode::BadURL:
        return "bad URL";
    case URLErrorCode::TimedOut:
        return "The request timed out.";
    case URLErrorCode::UnsupportedURL:
        return "unsupported URL";
    case URLErrorCode::CannotFindHost:
        return "A server with the specified hostname could not be found.";
    case URLErrorCode::CannotConnectToHost:
        return "Could not connect to the server.";
    case URLErrorCode::NetworkConnectionLost:
        return "The network connection was lost.";
    case URLErrorCode::HTTPTooManyRedirects:
        return "too many HTTP redirects";
    case URLErrorCode::BadServerResponse:
        return "bad server response";
    case URLErrorCode::DataLengthExceedsMaximum:
        return "resource exceeds maximum size";
    case URLErrorCode::SecureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case URLErrorCode::ServerCertificateUntrusted:
        return "The certificate for this server is invalid.";
    case URLErrorCode::CannotCreateFile:
        return "cannot create file";
    case URLErrorCode::CannotWriteToFile:
        return "cannot write file";
    default:
        return "unknown error";
    }
}

} // namespace

HTTPError HTTPError::urlError(int code, const std::string& url, const std::string& detail) {
    HTTPError error;
    error.domain = kURLErrorDomain;
    error.code = code;
    error.description = standardDescription(code);
    // The detail replaces the text only for Unknown, where the table has nothing specific to say.
    // For example, code -1001 with detail "x" still reads "The request timed out.", while -1 with
    // detail "x" reads "x".
    if (code == URLErrorCode::Unknown && !detail.empty()) error.description = detail;
    error.failingURL = url;
    return error;
}

HTTPError HTTPError::unacceptableStatusCode(int statusCode, const std::string& url) {
    HTTPError error;
    error.domain = kHTTPResponseSerializationErrorDomain;
    // The code is the same whatever the status, so the status itself survives only in statusCode
    // and in the text. A 408 answer therefore leaves isTimedOut() false: both domain and code
    // differ from those of a transfer time-out.
    error.code = URLErrorCode::BadServerResponse;
    error.description =
        fmt::format("Request failed: {} ({})", localizedStringForStatusCode(statusCode), statusCode);
    error.statusCode = statusCode;
    error.failingURL = url;
    return error;
}

HTTPError HTTPError::unacceptableContentType(const std::optional<std::string>& mimeType, int statusCode,
                                             const std::string& url) {
    HTTPError error;
    error.domain = kHTTPResponseSerializationErrorDomain;
    error.code = URLErrorCode::CannotDecodeContentData;
    // An empty optional, meaning the answer named no type, prints as "(null)".
    error.description =
        fmt::format("Request failed: unacceptable content-type: {}", mimeType.value_or("(null)"));
    error.statusCode = statusCode;
    error.failingURL = url;
    return error;
}

// The status is kept because an answer did arrive: a 200 whose body does not parse gives
// statusCode 200 beside code 3840, which is not a URL loading code.
HTTPError HTTPError::invalidJSON(int statusCode, const std::string& url) {
    HTTPError error;
    error.domain = kCocoaErrorDomain;
    error.code = kJSONReadingErrorCode;
    error.description = "The data couldn't be read because it isn't in the correct format.";
    error.statusCode = statusCode;
    error.failingURL = url;
    return error;
}

std::string HTTPError::localizedStringForStatusCode(int statusCode) {
    switch (statusCode) {
    case 100:
        return "continue";
    case 101:
        return "switching protocols";
    case 200:
        return "no error";
    case 201:
        return "created";
    case 202:
        return "accepted";
    case 203:
        return "non-authoritative information";
    case 204:
        return "no content";
    case 205:
        return "reset content";
    case 206:
        return "partial content";
    case 300:
        return "multiple choices";
    case 301:
        return "moved permanently";
    case 302:
        return "found";
    case 303:
        return "see other";
    case 304:
        return "not modified";
    case 305:
        return "use proxy";
    case 307:
        return "temporarily redirected";
    case 308:
        return "permanent redirect";
    case 400:
        return "bad request";
    case 401:
        return "unauthorized";
    case 402:
        return "payment required";
    case 403:
        return "forbidden";
    case 404:
        return "not found";
    case 405:
        return "method not allowed";
    case 406:
        return "unacceptable";
    case 407:
        return "proxy authentication required";
    case 408:
        return "request timed out";
    case 409:
        return "conflict";
    case 410:
        return "no longer exists";
    case 411:
        return "length required";
    case 412:
        return "precondition failed";
    case 413:
        return "request too large";
    case 414:
        return "requested URL too long";
    case 415:
        return "unsupported media type";
    case 416:
        return "requested range not satisfiable";
    case 417:
        return "expectation failed";
    case 429:
        return "too many requests";
    case 500:
        return "internal server error";
    case 501:
        return "unimplemented";
    case 502:
        return "bad gateway";
    case 503:
        return "service unavailable";
    case 504:
        return "gateway timed out";
    case 505:
        return "unsupported version";
    default:
        break;
    }
    // Reached only by codes without a phrase above: 418 gives "client error" and 599 "server
    // error", while 299, 399 and 600 give "unknown".
    if (statusCode >= 400 && statusCode < 500) return "client error";
    if (statusCode >= 500 && statusCode < 600) return "server error";
    return "unknown";
}

// Leaves out statusCode and failingURL, so a log line that needs them must add them itself.
std::string HTTPError::debugDescription() const {
    return fmt::format("Error Domain={} Code={} \"{}\"", domain, code, description);
}
