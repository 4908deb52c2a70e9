#pragma once
// The HTTP session manager the framework's remote clients derive from: bound to a base URL, with a JSON
// request serializer (parameters in the query of GET/HEAD/DELETE, as a JSON body otherwise) and a
// response serializer that checks the status code and content type and decodes the body. Transfers run
// on a worker thread; success and failure callbacks arrive on the main queue.
//
// Destroying a client cancels its outstanding tasks without calling their callbacks, so callbacks may
// safely refer to the client.

#include "platform/core/HTTPError.h"
#include "platform/core/HTTPRequest.h"
#include "platform/core/HTTPResponse.h"
#include "platform/core/HTTPTask.h"
#include "platform/core/Value.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class HTTPClient {
public:
    // How answers are decoded: JSON into a Value (dictionary or array; an empty body gives null), text into
    // a string Value, image and raw bytes into a data Value.
    enum class ResponseSerializer { JSON, Text, Image, Data };

    using Success = std::function<void(const std::shared_ptr<HTTPTask>& task, const Value& responseObject)>;
    using Failure = std::function<void(const std::shared_ptr<HTTPTask>& task, const HTTPError& error)>;
    // `filePath` is the destination when the file was written, empty otherwise.
    using DownloadCompletion =
        std::function<void(const std::optional<HTTPResponse>& response, const std::string& filePath,
                           const std::optional<HTTPError>& error)>;

    struct SyncResult {
        std::optional<HTTPResponse> response;
        Data data;
        std::optional<HTTPError> error;
    };

    HTTPClient();
    virtual ~HTTPClient();
    HTTPClient(const HTTPClient&) = delete;
    HTTPClient& operator=(const HTTPClient&) = delete;

    // Binds the client to an absolute http(s) base URL, or to none with "" (every path must then be
    // absolute). A base whose path does not end in "/" gets one, so relative paths land under it. False, with
    // a logged error, for anything else.
    virtual bool initWithBaseURL(const std::string& baseURL);
    static std::shared_ptr<HTTPClient> create(const std::string& baseURL);
    const std::string& baseURL() const { return baseURL_; }

    // Request serializer: the idle time-out of each request (60 s by default) and extra header fields.
    double timeoutInterval() const;
    void setTimeoutInterval(double seconds);
    void setValueForHTTPHeaderField(const std::string& value, const std::string& field);
    // The most bytes an answer's body may hold (HTTPRequest::kDefaultMaxBodyBytes unless set; 0 for no
    // limit). The transfer stops as soon as more arrives and fails with DataLengthExceedsMaximum.
    std::size_t maximumResponseBytes() const;
    void setMaximumResponseBytes(std::size_t bytes);

    // Response serializer. Choosing one resets the accepted content types to its own: JSON
    // {"application/json", "text/json", "text/javascript"}, image the common image types, text and data any.
    ResponseSerializer responseSerializer() const;
    void setResponseSerializer(ResponseSerializer serializer);
    // An empty optional accepts every content type.
    std::optional<std::set<std::string>> acceptableContentTypes() const;
    void setAcceptableContentTypes(std::optional<std::set<std::string>> types);
    void addAcceptableContentTypes(std::initializer_list<std::string> types);
    // The platform's set description, for "acceptableContentTypes=%@" lines: {(\n    "a",\n    "b"\n)}.
    std::string acceptableContentTypesDescription() const;
    // Status codes accepted as success: 200 to 299 by default.
    void setAcceptableStatusCodes(int first, int last);

    // Asynchronous requests. `URLString` is relative to the base URL or absolute; `parameters` a dictionary
    // (or null). A request that cannot be built fails with a bad-URL error, also on the main queue, and
    // gives no task.
    std::shared_ptr<HTTPTask> GET(const std::string& URLString, const Value& parameters, Success success,
                                  Failure failure);
    std::shared_ptr<HTTPTask> HEAD(const std::string& URLString, const Value& parameters, Success success,
                                   Failure failure);
    std::shared_ptr<HTTPTask> POST(const std::string& URLString, const Value& parameters, Success success,
                                   Failure failure);
    std::shared_ptr<HTTPTask> PUT(const std::string& URLString, const Value& parameters, Success success,
                                  Failure failure);
    std::shared_ptr<HTTPTask> DELETE(const std::string& URLString, const Value& parameters, Success success,
                                     Failure failure);
    std::shared_ptr<HTTPTask> dataTask(const std::string& method, const std::string& URLString,
                                       const Value& parameters, Success success, Failure failure);

    // Downloads to `destinationPath`: the body goes to a temporary file beside it that replaces the
    // destination only when the whole body arrived with an accepted status code; otherwise the destination
    // is left as it was. A body larger than `maxBytes` (0 for no limit) stops the transfer and fails it.
    // The completion runs on the main queue.
    std::shared_ptr<HTTPTask> downloadFile(const std::string& URLString, const std::string& destinationPath,
                                           std::size_t maxBytes, DownloadCompletion completion);

    // Cancels every outstanding task; each failure callback then receives a cancelled error (-999).
    void cancelAllTasks();
    std::vector<std::shared_ptr<HTTPTask>> tasks() const;

    // The absolute URL for a path (resolved against the base URL); empty when it cannot be built.
    std::optional<std::string> absoluteURL(const std::string& URLString) const;
    // "a=1&b%5B%5D=x&b%5B%5D=y&c%5Bd%5D=z": keys sorted, arrays as "key[]", dictionaries as "key[sub]",
    // null as the bare key, everything percent-escaped except letters, digits and "-._~/?".
    static std::string queryStringFromParameters(const Value& parameters);

    // Blocks the calling thread until the answer or the request's time-out, which here bounds the whole
    // transfer (the request's deadline when shorter). The status code and content
    // type are not checked: any answer comes back as response and data; `error` only for transport failures.
    static SyncResult sendSynchronousRequest(const HTTPRequest& request);
    // The same with the request's time-out replaced.
    static SyncResult sendSynchronousRequest(HTTPRequest request, double timeoutSeconds);

    struct State;

private:
    std::shared_ptr<HTTPTask> startDataTask(HTTPRequest request, Success success, Failure failure);
    std::optional<HTTPRequest> makeRequest(const std::string& method, const std::string& URLString,
                                           const Value& parameters) const;

    std::string baseURL_;
    std::shared_ptr<State> state_;
};
