/*
 * Builds HTTP requests from a base URL, client-wide settings and parameters, hands them to
 * HTTPTransferEngine and delivers the outcome on the main queue. A data call runs through
 * makeRequest, startDataTask and startTransfer, and its completion decodes the body before queuing
 * the callback; a download instead fills a temporary file that is renamed into place. Settings and
 * running tasks live in a State under one mutex. Completions share that State rather than the
 * client, so once the client is destroyed its callbacks are dropped. sendSynchronousRequest uses
 * none of this state and blocks its caller.
 */
#include "platform/core/HTTPClient.h"

#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/HTTPTaskNotifications.h"
#include "platform/core/HTTPTransferEngine.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <string_view>
#include <strings.h>
#include <unistd.h>
#include <variant>

namespace {

// In seconds. Also used when a caller sets a time-out of zero or less, and as the deadline of a
// synchronous request without a time-out.
constexpr double kDefaultClientTimeout = 60;

// Built on first use, so it is ready even for a client constructed during static initialization.
const std::set<std::string>& jsonContentTypes() {
    static const std::set<std::string> types{"application/json", "text/json", "text/javascript"};
    return types;
}

const std::set<std::string>& imageContentTypes() {
    static const std::set<std::string> types{
        "image/tiff", "image/jpeg",  "image/gif",       "image/png",          "image/ico", "image/x-icon",
        "image/bmp",  "image/x-bmp", "image/x-xbitmap", "image/x-win-bitmap", "image/webp"};
    return types;
}

std::optional<std::set<std::string>> defaultContentTypes(HTTPClient::ResponseSerializer serializer) {
    switch (serializer) {
    case HTTPClient::ResponseSerializer::JSON:
        return jsonContentTypes();
    case HTTPClient::ResponseSerializer::Image:
        return imageContentTypes();
    // No value means the content type is not checked at all, which suits Text and Data.
    default:
        return std::nullopt;
    }
}

using CurlURL = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// curl allocates the text, so it is copied and then released with curl_free. A part that is absent
// and a failed call both give an empty string.
std::string curlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string out = text;
    curl_free(text);
    return out;
}

// The absolute http(s) URL of a reference resolved against a base (none when empty), or a URL error code.
std::variant<std::string, int> resolveURL(const std::string& base, const std::string& reference) {
    CurlURL url(curl_url(), curl_url_cleanup);
    if (!url) return URLErrorCode::Unknown;
    // With the base set first, setting a second URL on the same handle resolves it against the
    // first: base path "/api/" with "users" gives "/api/users", with "/users" it gives "/users".
    if (!base.empty() && curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK)
        return URLErrorCode::BadURL;
    // An empty reference leaves the base itself as the result. With no base either, the empty text
    // still goes to curl, so that it is refused as a URL.
    if (!reference.empty() || base.empty()) {
        CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, reference.c_str(), 0);
        if (rc == CURLUE_UNSUPPORTED_SCHEME) return URLErrorCode::UnsupportedURL;
        if (rc != CURLUE_OK) return URLErrorCode::BadURL;
    }
    std::string scheme = curlPart(url.get(), CURLUPART_SCHEME);
    // curl knows other schemes, such as ftp, so reaching this point does not yet mean http or
    // https.
    if (strcasecmp(scheme.c_str(), "http") != 0 && strcasecmp(scheme.c_str(), "https") != 0)
        return URLErrorCode::UnsupportedURL;
    std::string out = curlPart(url.get(), CURLUPART_URL);
    if (out.empty()) return URLErrorCode::BadURL;
    return out;
}

// The query must go before the fragment: "/a?x=1#top" with "y=2" becomes "/a?x=1&y=2#top". Without
// a "#", find gives npos and `head` is the whole URL.
std::string appendQuery(const std::string& url, const std::string& query) {
    if (query.empty()) return url;
    auto hash = url.find('#');
    std::string head = url.substr(0, hash);
    std::string fragment = hash == std::string::npos ? "" : url.substr(hash);
    return head + (head.find('?') == std::string::npos ? "?" : "&") + query + fragment;
}

// Works byte by byte, so a space becomes "%20" and the two UTF-8 bytes C3 A9 become "%C3%A9". "/"
// and "?" stay because a query may contain them; "&", "=", "+" and "#" are escaped, as they would
// change its meaning.
std::string percentEscape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, because a negative char would index outside `hex` and is not a valid argument for
    // isalnum.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '?') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Flattens nested values into pairs by extending the key on the way down. {"a": {"b": ["x", "y"]}}
// reaches its leaves with the key "a[b][]" and gives "a%5Bb%5D%5B%5D=x" and the same key with
// "=y". The key stays raw until a leaf, so it is escaped just once. An empty array or dictionary
// adds no pair.
void appendPairs(const std::string& key, const Value& value, std::vector<std::string>& pairs) {
    switch (value.type()) {
    case Value::Type::Dictionary:
        for (const auto& [subKey, item] : value.dictionary())
            appendPairs(key.empty() ? subKey : key + "[" + subKey + "]", item, pairs);
        break;
    case Value::Type::Array:
        for (const auto& item : value.array())
            appendPairs(key + "[]", item, pairs);
        break;
    case Value::Type::Null:
        // A null sends the key alone, without "=", which keeps it distinct from an empty string.
        pairs.push_back(percentEscape(key));
        break;
    case Value::Type::String:
    case Value::Type::Boolean:
    case Value::Type::Integer:
    case Value::Type::Real:
        pairs.push_back(percentEscape(key) + "=" + percentEscape(value.asString()));
        break;
    default:
        pairs.push_back(percentEscape(key) + "=" + percentEscape(value.description()));
        break;
    }
}

// Decides in makeRequest where parameters go: into the URL for these methods, into a JSON body for
// others. Case does not matter, so "get" counts as "GET".
bool sendsParametersInQuery(const std::string& method) {
    return strcasecmp(method.c_str(), "GET") == 0 || strcasecmp(method.c_str(), "HEAD") == 0 ||
           strcasecmp(method.c_str(), "DELETE") == 0;
}

// What a response serializer needs, copied when a task starts.
struct Serialization {
    HTTPClient::ResponseSerializer serializer = HTTPClient::ResponseSerializer::JSON;
    // No value accepts any content type.
    std::optional<std::set<std::string>> acceptableContentTypes;
    // Both ends of the status range are included.
    int firstStatus = 200;
    int lastStatus = 299;
};

// Checks the answer's status and content type, then decodes its body.
std::variant<Value, HTTPError> serializeResponse(const Serialization& rules, const HTTPResponse& response,
                                                 Data body) {
    // The status is judged before the content type, so an error page in HTML is reported by its
    // status code and not by its type.
    const std::string& url = response.url;
    if (response.statusCode < rules.firstStatus || response.statusCode > rules.lastStatus)
        return HTTPError::unacceptableStatusCode(response.statusCode, url);
    if (rules.acceptableContentTypes) {
        // An answer that names no type passes only when its body is empty.
        bool accepted =
            response.mimeType ? rules.acceptableContentTypes->count(*response.mimeType) > 0 : body.empty();
        if (!accepted) return HTTPError::unacceptableContentType(response.mimeType, response.statusCode, url);
    }
    switch (rules.serializer) {
    case HTTPClient::ResponseSerializer::JSON: {
        std::string text(body.begin(), body.end());
        // No content (or the lone space some servers send for it) is a success without an object.
        if (text.empty() || text == " ") return Value();
        auto first = text.find_first_not_of(" \t\r\n");
        // Only an object or array is taken at the top level: a bare 42 or "ok" is refused although
        // it is valid JSON.
        bool container = first != std::string::npos && (text[first] == '{' || text[first] == '[');
        if (!container || !nlohmann::json::accept(text))
            return HTTPError::invalidJSON(response.statusCode, url);
        auto value = PropertyList::fromJSON(text);
        if (!value) return HTTPError::invalidJSON(response.statusCode, url);
        return std::move(*value);
    }
    case HTTPClient::ResponseSerializer::Text:
        return Value(std::string(body.begin(), body.end()));
    case HTTPClient::ResponseSerializer::Image:
    case HTTPClient::ResponseSerializer::Data:
        return Value(std::move(body));
    }
    // Reached only for a value outside the enumeration, since each enumerator returns above.
    return Value();
}

// Starts the transfer and tells the main queue when it starts and when it has ended, whatever the outcome.
void startTransfer(const std::shared_ptr<HTTPTask>& task, HTTPTransferEngine::Completion completion,
                   std::string bodyFile = {}) {
    // The block holds the task, so the pointer it posts stays valid until observers have run. The
    // name is kept as a bare pointer, so it must be a constant that outlives the block.
    auto post = [task](const char* name) {
        DispatchQueue::main().async(
            [task, name] { NotificationCenter::defaultCenter().postNotification(name, task.get()); });
    };
    // Queued before the transfer starts, so that even a transfer ending at once has its start
    // announced first.
    post(kHTTPTaskDidResumeNotification);
    HTTPTransferEngine::start(
        task,
        [post, completion = std::move(completion)](HTTPTransferResult result) {
            // The completion runs first and queues its callback on the main queue, so the callback
            // stands ahead of the notification that the task has ended.
            completion(std::move(result));
            post(kHTTPTaskDidCompleteNotification);
        },
        std::move(bodyFile));
}

// Downloads once named their temporaries "<destination>.download-" and mkstemp's six letters or digits, a
// name without the writer's pid that the launch's sweep of stale temporaries cannot judge. No download
// makes one now, so any such file in the folder was left by a download that was killed.
bool isOldDownloadTemporary(const std::string& fileName) {
    static constexpr std::string_view kMarker = ".download-";
    constexpr std::size_t kLetters = 6;
    const std::size_t at = fileName.rfind(kMarker);
    // The marker must be followed by exactly six characters: in "map.zip.download-a1B2c3" it is at
    // 7, and 7 + 10 + 6 = 23 is the length of the name.
    if (at == std::string::npos || at == 0 || fileName.size() != at + kMarker.size() + kLetters) return false;
    return std::all_of(fileName.end() - kLetters, fileName.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A new empty temporary beside the destination, named as the launch's sweep knows a writer's temporary
// (FileSystem::temporaryPathBeside), so a killed download's goes at the next launch; empty when it cannot be
// made. What killed downloads left beside a destination outside the sandbox, which the launch does not
// sweep, goes first.
std::string createDownloadTemporary(const std::string& destinationPath) {
    if (destinationPath.empty()) return {};
    const std::filesystem::path folder = std::filesystem::path(destinationPath).parent_path();
    // Covers old temporaries of any destination in this folder, whereas the next call removes only
    // this destination's. A bare file name gives an empty folder, which removeLeftoverFiles reads
    // as the current one.
    for (const std::string& path : FileSystem::removeLeftoverFiles(folder.string(), &isOldDownloadTemporary))
        TLOG_INFO("[HTTPClient] Removed the unfinished download [{}]", path);
    FileSystem::removeStaleTemporariesOf(destinationPath);
    std::string temp = FileSystem::temporaryPathBeside(destinationPath);
    // Made here, exclusively, so the transfer writes into this file and never through a link put in its
    // place.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL also fails when the name already exists, be it a file or a link.
    if (fd < 0) return {};
    ::close(fd);
    // The empty file stays and only its name goes on to the transfer. From here the download's
    // completion must rename or remove it.
    return temp;
}

} // namespace

// Owned jointly by the client and the blocks of its unfinished tasks, so it can outlive the
// client. The mutex guards each field below.
struct HTTPClient::State {
    mutable std::mutex mutex;
    // Turned false by the client's destructor; blocks test it before they call back.
    bool alive = true;
    double timeout = kDefaultClientTimeout;
    std::size_t maxBodyBytes = HTTPRequest::kDefaultMaxBodyBytes;
    std::vector<std::pair<std::string, std::string>> headers;
    Serialization serialization{ResponseSerializer::JSON, jsonContentTypes(), 200, 299};
    // Keeps running tasks alive, since the completions hold them only weakly. An entry goes when
    // its outcome reaches the main queue or the client is destroyed.
    std::map<std::uint64_t, std::shared_ptr<HTTPTask>> tasks;

    // Removes the task; false when the client is gone and nothing may be called.
    bool finishTask(std::uint64_t identifier) {
        // The lock ends on return, before the caller runs its callback. A callback may therefore
        // use the client's methods, which take the same mutex.
        std::lock_guard lock(mutex);
        tasks.erase(identifier);
        return alive;
    }
};

HTTPClient::HTTPClient() : state_(std::make_shared<State>()) {
    // Started first so that it outlives clients held in statics.
    HTTPTransferEngine::ensureStarted();
}

HTTPClient::~HTTPClient() {
    std::map<std::uint64_t, std::shared_ptr<HTTPTask>> outstanding;
    {
        std::lock_guard lock(state_->mutex);
        // Set before the cancellations below, so that their outcomes no longer reach the
        // callbacks.
        state_->alive = false;
        // The tasks are swapped out so that cancel runs without the mutex held.
        outstanding.swap(state_->tasks);
    }
    for (auto& [id, task] : outstanding)
        task->cancel();
}

// On an invalid URL the previous base stays. baseURL_ is read elsewhere without the mutex, so set
// it before other threads use the client.
bool HTTPClient::initWithBaseURL(const std::string& baseURL) {
    if (baseURL.empty()) {
        baseURL_.clear();
        return true;
    }
    auto resolved = resolveURL({}, baseURL);
    if (auto* code = std::get_if<int>(&resolved)) {
        TLOG_ERROR("[HTTPClient] Invalid base URL[{}]: {}", baseURL, HTTPError::urlError(*code).description);
        return false;
    }
    CurlURL url(curl_url(), curl_url_cleanup);
    curl_url_set(url.get(), CURLUPART_URL, std::get<std::string>(resolved).c_str(), 0);
    std::string path = curlPart(url.get(), CURLUPART_PATH);
    // Without the closing slash, resolving would replace the last path component: "/api" with
    // "users" gives "/users", while "/api/" gives "/api/users".
    if (path.empty() || path.back() != '/') curl_url_set(url.get(), CURLUPART_PATH, (path + "/").c_str(), 0);
    baseURL_ = curlPart(url.get(), CURLUPART_URL);
    return true;
}

// Null when the base URL is invalid; an empty one is accepted and leaves only absolute URLs
// usable.
std::shared_ptr<HTTPClient> HTTPClient::create(const std::string& baseURL) {
    auto client = std::make_shared<HTTPClient>();
    if (!client->initWithBaseURL(baseURL)) return nullptr;
    return client;
}

double HTTPClient::timeoutInterval() const {
    std::lock_guard lock(state_->mutex);
    return state_->timeout;
}

void HTTPClient::setTimeoutInterval(double seconds) {
    std::lock_guard lock(state_->mutex);
    // Zero or a negative number restores the default of 60 seconds instead of switching the limit
    // off.
    state_->timeout = seconds > 0 ? seconds : kDefaultClientTimeout;
}

void HTTPClient::setValueForHTTPHeaderField(const std::string& value, const std::string& field) {
    std::lock_guard lock(state_->mutex);
    auto& headers = state_->headers;
    // Header names ignore case, so setting "accept" after "Accept" replaces the value and keeps
    // the first spelling rather than adding a second header.
    auto it = std::find_if(headers.begin(), headers.end(),
                           [&](const auto& h) { return strcasecmp(h.first.c_str(), field.c_str()) == 0; });
    if (it != headers.end())
        it->second = value;
    else
        headers.emplace_back(field, value);
}

std::size_t HTTPClient::maximumResponseBytes() const {
    std::lock_guard lock(state_->mutex);
    return state_->maxBodyBytes;
}

void HTTPClient::setMaximumResponseBytes(std::size_t bytes) {
    std::lock_guard lock(state_->mutex);
    // makeRequest copies this limit into the request, so tasks already started keep the old one.
    state_->maxBodyBytes = bytes;
}

HTTPClient::ResponseSerializer HTTPClient::responseSerializer() const {
    std::lock_guard lock(state_->mutex);
    return state_->serialization.serializer;
}

void HTTPClient::setResponseSerializer(ResponseSerializer serializer) {
    std::lock_guard lock(state_->mutex);
    state_->serialization.serializer = serializer;
    // Replaces types set by hand with the serializer's defaults, so choose the serializer first
    // and adjust the types afterwards. The status range is left alone.
    state_->serialization.acceptableContentTypes = defaultContentTypes(serializer);
}

std::optional<std::set<std::string>> HTTPClient::acceptableContentTypes() const {
    std::lock_guard lock(state_->mutex);
    return state_->serialization.acceptableContentTypes;
}

// No value turns the check off. An empty set does the opposite: it refuses each answer that names
// a type.
void HTTPClient::setAcceptableContentTypes(std::optional<std::set<std::string>> types) {
    std::lock_guard lock(state_->mutex);
    state_->serialization.acceptableContentTypes = std::move(types);
}

void HTTPClient::addAcceptableContentTypes(std::initializer_list<std::string> types) {
    std::lock_guard lock(state_->mutex);
    auto& accepted = state_->serialization.acceptableContentTypes;
    if (!accepted) return; // already accepts everything
    accepted->insert(types.begin(), types.end());
}

// Gives one quoted type per line between "{(" and ")}", or "(null)" when types are not checked. It
// takes the mutex through acceptableContentTypes, so it must not be called with it held.
std::string HTTPClient::acceptableContentTypesDescription() const {
    auto types = acceptableContentTypes();
    if (!types) return "(null)";
    std::string out = "{(";
    bool first = true;
    for (const auto& type : *types) {
        out += first ? "\n    \"" : ",\n    \"";
        out += type + "\"";
        first = false;
    }
    return out + "\n)}";
}

// Both ends are accepted, so 200 and 299 lets 204 through and refuses 304. Tasks already started
// keep the range they copied.
void HTTPClient::setAcceptableStatusCodes(int first, int last) {
    std::lock_guard lock(state_->mutex);
    state_->serialization.firstStatus = first;
    state_->serialization.lastStatus = last;
}

// Resolves just as makeRequest does but adds no parameters; no value means the URL is malformed or
// neither http nor https.
std::optional<std::string> HTTPClient::absoluteURL(const std::string& URLString) const {
    auto resolved = resolveURL(baseURL_, URLString);
    if (auto* url = std::get_if<std::string>(&resolved)) return *url;
    return std::nullopt;
}

std::string HTTPClient::queryStringFromParameters(const Value& parameters) {
    // A top-level array or plain value has no key to send it under, so it gives an empty query.
    if (!parameters.isDictionary()) return {};
    std::vector<std::string> pairs;
    appendPairs({}, parameters, pairs);
    std::string out;
    for (const auto& pair : pairs) {
        // Joins the pairs with "&": "q=a%20b" and "flag" become "q=a%20b&flag".
        if (!out.empty()) out += '&';
        out += pair;
    }
    return out;
}

// Gives no value when the URL does not resolve; a caller that needs the reason must call
// resolveURL itself, as dataTask does.
std::optional<HTTPRequest> HTTPClient::makeRequest(const std::string& method, const std::string& URLString,
                                                   const Value& parameters) const {
    auto resolved = resolveURL(baseURL_, URLString);
    if (!std::holds_alternative<std::string>(resolved)) return std::nullopt;
    HTTPRequest request(std::get<std::string>(resolved));
    request.method = method;
    {
        // One lock for all three, so a request never mixes settings from before and after a change
        // made by another thread between them.
        std::lock_guard lock(state_->mutex);
        request.timeoutSeconds = state_->timeout;
        request.maxBodyBytes = state_->maxBodyBytes;
        request.headers = state_->headers;
    }
    if (sendsParametersInQuery(method)) {
        // Parameters that are not a dictionary give an empty query, which leaves the URL as it is.
        request.url = appendQuery(request.url, queryStringFromParameters(parameters));
    } else if (!parameters.isNull()) {
        // Null parameters skip this branch, so the request then has neither a body nor the JSON
        // content type set here.
        std::string json = PropertyList::toJSON(parameters);
        request.body.assign(json.begin(), json.end());
        request.setValue("application/json", "Content-Type");
    }
    return request;
}

std::shared_ptr<HTTPTask> HTTPClient::dataTask(const std::string& method, const std::string& URLString,
                                               const Value& parameters, Success success, Failure failure) {
    auto request = makeRequest(method, URLString, parameters);
    if (!request) {
        // Resolved again only to learn the error code, which makeRequest does not return.
        auto resolved = resolveURL(baseURL_, URLString);
        int code = std::holds_alternative<int>(resolved) ? std::get<int>(resolved) : URLErrorCode::BadURL;
        HTTPError error = HTTPError::urlError(code, URLString);
        auto state = state_;
        // The failure arrives later on the main queue, never inside this call, so a caller can
        // finish its own setup first. There is no task, hence the null passed to the callback and
        // returned here.
        DispatchQueue::main().async([state, failure = std::move(failure), error] {
            {
                std::lock_guard lock(state->mutex);
                // Tested at delivery, since the client may be destroyed while the block waits in
                // the queue.
                if (!state->alive) return;
            }
            if (failure) failure(nullptr, error);
        });
        return nullptr;
    }
    return startDataTask(std::move(*request), std::move(success), std::move(failure));
}

// Takes the request as it is: the base URL and the client's headers and limits are not applied
// here, only its serialization rules.
std::shared_ptr<HTTPTask> HTTPClient::startDataTask(HTTPRequest request, Success success, Failure failure) {
    auto task = std::make_shared<HTTPTask>(std::move(request));
    Serialization rules;
    {
        std::lock_guard lock(state_->mutex);
        // Copied now, so changing the serializer later does not alter how this answer is decoded.
        rules = state_->serialization;
        // Registered before the transfer starts, so that a completion arriving at once finds its
        // task in the map.
        state_->tasks[task->taskIdentifier()] = task;
    }
    std::weak_ptr<HTTPTask> weakTask = task;
    auto state = state_;
    startTransfer(task, [state, weakTask, rules, success = std::move(success),
                         failure = std::move(failure)](HTTPTransferResult result) mutable {
        // Decoding is done here, before the hop, so the block on the main queue only has to
        // deliver the result.
        std::variant<Value, HTTPError> outcome;
        // A transfer error wins over a response that came with it, and the body is then not
        // decoded.
        if (result.error)
            outcome = *result.error;
        else if (result.response)
            outcome = serializeResponse(rules, *result.response, std::move(result.body));
        else
            outcome = HTTPError::urlError(URLErrorCode::BadServerResponse);
        DispatchQueue::main().async([state, weakTask, outcome = std::move(outcome),
                                     success = std::move(success), failure = std::move(failure)] {
            auto task = weakTask.lock();
            // The task leaves the map before its callback runs, so tasks() called from the
            // callback no longer lists it. With the client gone, neither callback is called.
            if (!task || !state->finishTask(task->taskIdentifier())) return;
            if (auto* error = std::get_if<HTTPError>(&outcome)) {
                if (failure) failure(task, *error);
            } else if (success) {
                success(task, std::get<Value>(outcome));
            }
        });
    });
    return task;
}

std::shared_ptr<HTTPTask> HTTPClient::GET(const std::string& URLString, const Value& parameters,
                                          Success success, Failure failure) {
    return dataTask("GET", URLString, parameters, std::move(success), std::move(failure));
}

// The content type of the answer is checked here too. When it passes with the JSON serializer, the
// empty body gives success with a null value.
std::shared_ptr<HTTPTask> HTTPClient::HEAD(const std::string& URLString, const Value& parameters,
                                           Success success, Failure failure) {
    return dataTask("HEAD", URLString, parameters, std::move(success), std::move(failure));
}

// Parameters travel as a JSON body, not in the URL and not as form fields.
std::shared_ptr<HTTPTask> HTTPClient::POST(const std::string& URLString, const Value& parameters,
                                           Success success, Failure failure) {
    return dataTask("POST", URLString, parameters, std::move(success), std::move(failure));
}

std::shared_ptr<HTTPTask> HTTPClient::PUT(const std::string& URLString, const Value& parameters,
                                          Success success, Failure failure) {
    return dataTask("PUT", URLString, parameters, std::move(success), std::move(failure));
}

// Parameters go into the query, as for GET, and no body is sent.
std::shared_ptr<HTTPTask> HTTPClient::DELETE(const std::string& URLString, const Value& parameters,
                                             Success success, Failure failure) {
    return dataTask("DELETE", URLString, parameters, std::move(success), std::move(failure));
}

std::shared_ptr<HTTPTask> HTTPClient::downloadFile(const std::string& URLString,
                                                   const std::string& destinationPath, std::size_t maxBytes,
                                                   DownloadCompletion completion) {
    auto state = state_;
    // Reports a failure that comes before any transfer: the completion is queued on the main
    // queue, and the null returned here becomes the caller's result. The queued block copies what
    // it uses, because this function has returned by the time it runs.
    auto failNow = [&](const HTTPError& error) {
        DispatchQueue::main().async([state, completion, error] {
            {
                std::lock_guard lock(state->mutex);
                if (!state->alive) return;
            }
            if (completion) completion(std::nullopt, {}, error);
        });
        return nullptr;
    };
    auto request = makeRequest("GET", URLString, Value());
    if (!request) return failNow(HTTPError::urlError(URLErrorCode::BadURL, URLString));
    // Replaces the client's own limit, which is meant for answers held in memory; the headers and
    // time-out still come from the client.
    request->maxBodyBytes = maxBytes;
    // The temporary file lives beside the destination, so the final rename cannot cross file systems.
    const std::string temp = createDownloadTemporary(destinationPath);
    if (temp.empty()) {
        TLOG_ERROR("[HTTPClient] Cannot create a download file beside [{}]", destinationPath);
        return failNow(HTTPError::urlError(URLErrorCode::CannotCreateFile, request->url));
    }

    auto task = std::make_shared<HTTPTask>(std::move(*request));
    Serialization rules;
    {
        std::lock_guard lock(state_->mutex);
        // Only the status range of these rules is applied to a download; its content type and
        // serializer play no part.
        rules = state_->serialization;
        state_->tasks[task->taskIdentifier()] = task;
    }
    std::weak_ptr<HTTPTask> weakTask = task;
    startTransfer(
        task,
        [state, weakTask, rules, temp, destinationPath,
         completion = std::move(completion)](HTTPTransferResult result) mutable {
            // The steps below run only while there is no error, so the first failure is the one
            // reported and the destination is replaced only after a complete transfer with an
            // accepted status.
            std::optional<HTTPError> error = result.error;
            if (!error && !result.response) error = HTTPError::urlError(URLErrorCode::BadServerResponse);
            if (!error && (result.response->statusCode < rules.firstStatus ||
                           result.response->statusCode > rules.lastStatus))
                error = HTTPError::unacceptableStatusCode(result.response->statusCode, result.response->url);
            if (!error) {
                std::error_code ec;
                // Done before the hop to the main queue, so the file is in place when the
                // completion runs. It also happens when the client has since been destroyed and no
                // completion follows.
                std::filesystem::rename(temp, destinationPath, ec);
                if (ec) {
                    TLOG_ERROR("[HTTPClient] Cannot move the download to [{}]: {}", destinationPath,
                               ec.message());
                    error = HTTPError::urlError(URLErrorCode::CannotWriteToFile, result.response->url);
                }
            }
            // Covers each way of failing, the failed rename included; after a successful rename
            // the temporary's name no longer exists.
            if (error) std::remove(temp.c_str());
            std::string path = error ? std::string() : destinationPath;
            // The response is handed over even with an error, so a caller refused for a 404 can
            // still inspect the answer. The path is empty then.
            DispatchQueue::main().async([state, weakTask, response = std::move(result.response), path, error,
                                         completion = std::move(completion)] {
                auto task = weakTask.lock();
                if (!task || !state->finishTask(task->taskIdentifier())) return;
                if (completion) completion(response, path, error);
            });
        },
        temp);
    return task;
}

void HTTPClient::cancelAllTasks() {
    // tasks() returns a copy, so cancel runs without the mutex held. The entries leave the map
    // when their outcomes arrive.
    for (auto& task : tasks())
        task->cancel();
}

std::vector<std::shared_ptr<HTTPTask>> HTTPClient::tasks() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::shared_ptr<HTTPTask>> out;
    for (const auto& [id, task] : state_->tasks)
        out.push_back(task);
    return out;
}

// Needs an absolute URL and applies no client settings. Status and content type are not judged
// here, so a 404 comes back as a response with its raw body.
HTTPClient::SyncResult HTTPClient::sendSynchronousRequest(const HTTPRequest& request) {
    SyncResult result;
    auto resolved = resolveURL({}, request.url);
    if (auto* code = std::get_if<int>(&resolved)) {
        result.error = HTTPError::urlError(*code, request.url);
        return result;
    }
    // The copy's deadline is capped by its time-out: with a time-out of 10, a deadline of 0 or 30
    // becomes 10, while one of 5 stays.
    HTTPRequest copy = request;
    copy.url = std::get<std::string>(resolved);
    // The caller is blocked: the time-out bounds the whole wait, not only each pause of the server.
    if (copy.deadlineSeconds <= 0 || copy.deadlineSeconds > copy.timeoutSeconds)
        copy.deadlineSeconds = copy.timeoutSeconds > 0 ? copy.timeoutSeconds : kDefaultClientTimeout;
    auto task = std::make_shared<HTTPTask>(std::move(copy));
    // Shared with the completion: a transfer dropped at process exit breaks the promise instead of hanging.
    auto finished = std::make_shared<std::promise<HTTPTransferResult>>();
    auto answer = finished->get_future();
    HTTPTransferEngine::start(
        task, [finished](HTTPTransferResult outcome) { finished->set_value(std::move(outcome)); });
    // Drops this function's share of the promise, leaving the completion's as the last. If the
    // engine discards the completion uncalled, the promise is destroyed and get() throws; with a
    // share kept here it would wait for ever.
    finished.reset();
    HTTPTransferResult outcome;
    try {
        outcome = answer.get();
    } catch (const std::future_error&) {
        // The engine dropped the transfer without an outcome, which the caller sees as a
        // cancellation.
        result.error = HTTPError::urlError(URLErrorCode::Cancelled, request.url);
        return result;
    }
    result.response = std::move(outcome.response);
    result.data = std::move(outcome.body);
    result.error = std::move(outcome.error);
    return result;
}

// Works on its own copy of the request, so the caller's keeps its time-out. A time-out of zero or
// less leads to a deadline of 60 seconds in the call below.
HTTPClient::SyncResult HTTPClient::sendSynchronousRequest(HTTPRequest request, double timeoutSeconds) {
    request.timeoutSeconds = timeoutSeconds;
    return sendSynchronousRequest(request);
}
