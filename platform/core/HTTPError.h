#pragma once
// The failure of an HTTP transfer or of reading its answer: a domain, a code and a readable description,
// as the platform's error objects carry them. Transport failures use the URL loading codes below; answers
// refused by a response serializer use the serialization domain; unparsable JSON the Cocoa domain.

#include <optional>
#include <string>

namespace URLErrorCode {
constexpr int Unknown = -1;
constexpr int Cancelled = -999;
constexpr int BadURL = -1000;
constexpr int TimedOut = -1001;
constexpr int UnsupportedURL = -1002;
constexpr int CannotFindHost = -1003;
constexpr int CannotConnectToHost = -1004;
constexpr int NetworkConnectionLost = -1005;
constexpr int HTTPTooManyRedirects = -1007;
constexpr int BadServerResponse = -1011;
constexpr int CannotDecodeContentData = -1016;
constexpr int DataLengthExceedsMaximum = -1103;
constexpr int SecureConnectionFailed = -1200;
constexpr int ServerCertificateUntrusted = -1202;
constexpr int CannotCreateFile = -3000;
constexpr int CannotWriteToFile = -3003;
} // namespace URLErrorCode

// The code of data that is not valid JSON, in kCocoaErrorDomain.
constexpr int kJSONReadingErrorCode = 3840;

inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
// Answers refused for their status code (BadServerResponse) or content type (CannotDecodeContentData).
inline constexpr const char* kHTTPResponseSerializationErrorDomain = "HTTPResponseSerializationErrorDomain";

struct HTTPError {
    std::string domain;
    int code = 0;
    std::string description;
    // The status of the answer when one arrived (refused answers), else 0.
    int statusCode = 0;
    std::string failingURL;

    const std::string& localizedDescription() const { return description; }
    bool isTimedOut() const { return domain == kURLErrorDomain && code == URLErrorCode::TimedOut; }
    bool isCancelled() const { return domain == kURLErrorDomain && code == URLErrorCode::Cancelled; }

    // A URL loading error with the platform's standard description for the code.
    static HTTPError urlError(int code, const std::string& url = {}, const std::string& detail = {});
    // "Request failed: not found (404)".
    static HTTPError unacceptableStatusCode(int statusCode, const std::string& url);
    // "Request failed: unacceptable content-type: text/plain".
    static HTTPError unacceptableContentType(const std::optional<std::string>& mimeType, int statusCode,
                                             const std::string& url);
    static HTTPError invalidJSON(int statusCode, const std::string& url);

    // The standard reason phrase in lower case ("not found"); "client error", "server error" or "unknown"
    // for codes without one.
    static std::string localizedStringForStatusCode(int statusCode);

    // Error Domain=NSURLErrorDomain Code=-1001 "The request timed out.", for log lines.
    std::string debugDescription() const;
};
