/*
 * Runs HTTP transfers on one thread with libcurl's multi interface. start wraps the task in a
 * Transfer and queues it in incoming_; the thread takes the queue, sets up a curl handle in begin,
 * and keeps the transfer in active_ until finish builds the result. complete then marks the task,
 * frees curl's resources and calls the completion, also for transfers refused in begin. Other
 * threads go through the mutex, the atomic flags and curl's wakeup, while active_ belongs to the
 * engine's thread until that has been joined.
 */
#include "platform/core/HTTPTransferEngine.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/NetworkAccess.h"
#include "platform/core/TextUtil.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <pthread.h>
#include <strings.h>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The longest the engine waits before it looks at cancellations and idle time-outs again.
constexpr int kPollMilliseconds = 20;
constexpr long kMaxRedirects = 5;
constexpr double kDefaultTimeout = 60;

// One transfer's state. Once queued it is used without a lock, because curl's callbacks run on the
// engine's thread. They hold its address, which stays the same when the unique_ptr moves into
// active_.
struct Transfer {
    std::shared_ptr<HTTPTask> task;
    HTTPTransferEngine::Completion completion;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    Data body;
    std::string bodyFile;
    FILE* file = nullptr;
    bool fileFailed = false;
    std::map<std::string, std::string> headers;
    // Last time bytes or headers moved; the idle time-out counts from here.
    SteadyClock::time_point lastActivity = SteadyClock::now();
    std::optional<SteadyClock::time_point> deadline;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    double timeout = kDefaultTimeout;
    std::size_t maxBodyBytes = 0;
    std::size_t bodyBytes = 0;
    bool tooLarge = false;
    bool refusedHost = false;
    std::string host; // as the URL names it, for the connection check
    // curl writes here for as long as the handle lives, so the buffer belongs to the Transfer.
    char errorText[CURL_ERROR_SIZE] = {};
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t length = size * count;
    transfer->lastActivity = SteadyClock::now();
    // Checked as the body arrives, so an endless answer costs no more than the limit.
    if (transfer->maxBodyBytes > 0 && length > transfer->maxBodyBytes - transfer->bodyBytes) {
        // With a limit of 1000 and 900 bytes received, a chunk of 100 still passes and one of 101
        // ends here. The subtraction cannot wrap, because bodyBytes never passes the limit. The
        // flag lets finish tell this from a failed disk write.
        transfer->tooLarge = true;
        return 0; // makes curl stop with a write error
    }
    transfer->bodyBytes += length;
    if (transfer->file) {
        if (std::fwrite(data, 1, length, transfer->file) != length) {
            transfer->fileFailed = true;
            return 0; // makes curl stop with a write error
        }
        return length;
    }
    transfer->body.insert(transfer->body.end(), data, data + length);
    return length;
}

size_t writeHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t length = size * count;
    transfer->lastActivity = SteadyClock::now();
    std::string line(data, length);
    // Each answer of a redirect chain starts with its status line; only the last one's fields count.
    if (line.rfind("HTTP/", 0) == 0) {
        transfer->headers.clear();
        return length;
    }
    // Split at the first colon, so a value that contains colons stays whole. The blank line ending
    // the head has none and is skipped. A field sent twice keeps the later value.
    auto colon = line.find(':');
    if (colon != std::string::npos)
        transfer->headers[TextUtil::asciiLowercase(TextUtil::trimWhitespace(line.substr(0, colon)))] =
            TextUtil::trimWhitespace(line.substr(colon + 1));
    return length;
}

// curl also calls this while nothing moves, so only changed counters count as activity. It keeps a
// long upload from timing out as idle while no answer arrives. Returning 1 would abort the
// transfer.
int progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* transfer = static_cast<Transfer*>(user);
    if (downloaded != transfer->lastDown || uploaded != transfer->lastUp) {
        transfer->lastDown = downloaded;
        transfer->lastUp = uploaded;
        transfer->lastActivity = SteadyClock::now();
    }
    return 0;
}

// Empty when the URL does not parse. curl's [::1] becomes ::1, since substr(1, 3) keeps the middle
// three of five characters.
std::string hostOf(const std::string& url) {
    CURLU* parsed = curl_url();
    std::string host;
    char* text = nullptr;
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &text, 0) == CURLUE_OK && text) {
        host = text;
        curl_free(text);
    }
    curl_url_cleanup(parsed);
    // An IPv6 literal comes in brackets.
    if (host.size() > 1 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host;
}

// Also runs for each redirect's host, which the transfer then names.
int resolverStarts(void*, void*, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    char* effective = nullptr;
    curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &effective);
    // Set before openSocket runs, so the connection is reported under the redirect's host rather
    // than the first one.
    if (effective) transfer->host = hostOf(effective);
    if (!NetworkAccess::mayResolve(transfer->host)) {
        // curl's own result for this abort does not tell the reason; finish reads the flag and
        // reports CannotFindHost.
        transfer->refusedHost = true;
        return 1; // ends the transfer before any resolver is asked
    }
    NetworkAccess::willLookUp(transfer->host);
    return 0;
}

// This replaces curl's own socket call, so the socket must be made here. A failed call returns -1,
// which curl takes as a bad socket.
curl_socket_t openSocket(void* user, curlsocktype, curl_sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    std::uint16_t port = 0;
    if (address->family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address->addr);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        // The port is in network byte order: the bytes 1F 90 become 8080.
        port = ntohs(v4->sin_port);
    } else if (address->family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    NetworkAccess::willConnect(static_cast<Transfer*>(user)->host, text, port);
    return ::socket(address->family, address->socktype, address->protocol);
}

// finish calls this only when no code was forced and none of the transfer's flags is set, so a
// write error with a known cause is named before it gets here.
int urlErrorCode(CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return URLErrorCode::UnsupportedURL;
    case CURLE_URL_MALFORMAT:
        return URLErrorCode::BadURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return URLErrorCode::CannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return URLErrorCode::CannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT:
        return URLErrorCode::TimedOut;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return URLErrorCode::NetworkConnectionLost;
    case CURLE_TOO_MANY_REDIRECTS:
        return URLErrorCode::HTTPTooManyRedirects;
    case CURLE_WEIRD_SERVER_REPLY:
        return URLErrorCode::BadServerResponse;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return URLErrorCode::ServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
        return URLErrorCode::SecureConnectionFailed;
    case CURLE_WRITE_ERROR:
        return URLErrorCode::CannotWriteToFile;
    case CURLE_ABORTED_BY_CALLBACK:
        return URLErrorCode::Cancelled;
    default:
        return URLErrorCode::Unknown;
    }
}

class Engine {
public:
    Engine() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { run(); });
    }

    ~Engine() {
        {
            // Set under the lock, so that wake either finds the multi handle alive or sees the
            // flag and leaves it alone.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        // active_ may be touched here only after the join. Entries left in incoming_ need no
        // release: begin has not given them a handle or a file yet.
        if (thread_.joinable()) thread_.join();
        // Transfers still running when the process ends are dropped without their completions.
        for (auto& transfer : active_)
            release(*transfer);
        active_.clear();
        curl_multi_cleanup(multi_);
    }

    void start(std::shared_ptr<HTTPTask> task, HTTPTransferEngine::Completion completion,
               std::string bodyFile) {
        auto transfer = std::make_unique<Transfer>();
        transfer->task = std::move(task);
        transfer->completion = std::move(completion);
        transfer->bodyFile = std::move(bodyFile);
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            incoming_.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi_);
    }

    void wake() {
        std::lock_guard lock(mutex_);
        if (!stopping_) curl_multi_wakeup(multi_);
    }

    void cancelAll() {
        // Set before the wakeup, so the turn it causes sees it. The flag stays set, and begin then
        // refuses later transfers too.
        cancellingAll_ = true;
        wake();
    }

    // Takes transfers again after cancelAll, once a whole turn of the engine's thread has ended as cancelled
    // every transfer started before.
    void resetForTesting() {
        if (!cancellingAll_) return;
        std::unique_lock lock(mutex_);
        // With turns_ at 7 the wait is for 9: turn 8 may have emptied incoming_ before a late
        // start, but the one after it begins with a fresh look at the queue.
        const std::uint64_t wanted = turns_ + 2; // the turn under way may have taken its transfers already
        curl_multi_wakeup(multi_);
        // The wait gives up the mutex, which the thread needs to count its turns. Calling this
        // from a completion would block for good, because completions run on that thread.
        turned_.wait(lock, [&] { return stopping_ || turns_ >= wanted; });
        cancellingAll_ = false;
    }

private:
    void run() {
        pthread_setname_np(pthread_self(), "http-transfers");
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> arrived;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                // Swapped out so that begin runs without the lock: a transfer refused there runs
                // its completion at once, and that may call start, which takes the same mutex.
                arrived.swap(incoming_);
            }
            for (auto& transfer : arrived)
                begin(std::move(transfer));

            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                // Copied first, because the message is no longer valid once finish has removed the
                // handle.
                CURLcode result = message->data.result;
                auto it = std::find_if(active_.begin(), active_.end(),
                                       [&](const auto& t) { return t->easy == message->easy_handle; });
                if (it != active_.end()) finish(it, result, std::nullopt);
            }
            // Comes after the finished ones, so a transfer that ended in this turn delivers its
            // result instead of being cancelled or timed out.
            checkCancelledAndIdle();
            {
                std::lock_guard lock(mutex_);
                ++turns_;
            }
            turned_.notify_all();
            curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
        }
    }

    void begin(std::unique_ptr<Transfer> transfer) {
        const HTTPRequest& request = transfer->task->originalRequest();
        if (transfer->task->isCancelRequested() || cancellingAll_) {
            complete(*transfer,
                     HTTPTransferResult{
                         std::nullopt, {}, HTTPError::urlError(URLErrorCode::Cancelled, request.url)});
            return;
        }
        if (!transfer->bodyFile.empty()) {
            transfer->file = std::fopen(transfer->bodyFile.c_str(), "wb");
            if (!transfer->file) {
                complete(
                    *transfer,
                    HTTPTransferResult{
                        std::nullopt, {}, HTTPError::urlError(URLErrorCode::CannotCreateFile, request.url)});
                return;
            }
        }
        transfer->host = hostOf(request.url);
        if (!NetworkAccess::mayResolve(transfer->host)) {
            complete(*transfer,
                     HTTPTransferResult{
                         std::nullopt, {}, HTTPError::urlError(URLErrorCode::CannotFindHost, request.url)});
            return;
        }
        // An idle limit, not a total one: with 30 here and a deadline of 120, more than 30 seconds
        // of silence end the transfer, and a slow but steady one ends at 120. The deadline counts
        // from this point, without the time in the queue.
        transfer->timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : kDefaultTimeout;
        if (request.deadlineSeconds > 0)
            transfer->deadline =
                SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                         std::chrono::duration<double>(request.deadlineSeconds));
        transfer->maxBodyBytes = request.maxBodyBytes;
        CURL* easy = curl_easy_init();
        transfer->easy = easy;
        Transfer* t = transfer.get();
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are held to the same two schemes, so an answer cannot lead the transfer to a
        // file or FTP URL.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        // Local servers are always reached directly, whatever proxy the environment names.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(transfer->timeout * 1000));
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, writeHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t);
        // curl calls progress only when this is 0.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_RESOLVER_START_FUNCTION, resolverStarts);
        curl_easy_setopt(easy, CURLOPT_RESOLVER_START_DATA, t);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, openSocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, t);

        std::string method = request.method.empty() ? "GET" : request.method;
        if (strcasecmp(method.c_str(), "GET") == 0) {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (strcasecmp(method.c_str(), "HEAD") == 0) {
            // Tells curl to expect no body; HEAD sent as a custom method name would leave it
            // waiting for one.
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            // The post fields below make the request a POST, so other methods are named over it:
            // PUT sends its body under its own name, DELETE without a body only the name. A body
            // given with GET or HEAD is not sent.
            if (strcasecmp(method.c_str(), "POST") != 0)
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
            if (!request.body.empty() || strcasecmp(method.c_str(), "POST") == 0) {
                // The size goes first, because COPYPOSTFIELDS copies that many bytes; without it
                // curl would stop at the first zero byte of a binary body.
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
                curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS,
                                 request.body.empty() ? ""
                                                      : reinterpret_cast<const char*>(request.body.data()));
            }
        }
        // No "Expect: 100-continue" round trip before a body.
        transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
        for (const auto& [name, value] : request.headers) {
            std::string line = name + ": " + value;
            transfer->headerList = curl_slist_append(transfer->headerList, line.c_str());
        }
        // curl keeps the pointer and does not copy the list, so the list must live until the
        // handle is gone.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
        // Restarted here, so time spent in the queue is not counted as idle.
        transfer->lastActivity = SteadyClock::now();

        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            complete(*transfer, HTTPTransferResult{std::nullopt,
                                                   {},
                                                   HTTPError::urlError(URLErrorCode::Unknown, request.url,
                                                                       "cannot start the transfer")});
            return;
        }
        active_.push_back(std::move(transfer));
    }

    void checkCancelledAndIdle() {
        auto now = SteadyClock::now();
        for (auto it = active_.begin(); it != active_.end();) {
            // Taken before finish erases the current element; a list keeps its other iterators
            // valid. Completions run inside finish cannot disturb the loop either, as start only
            // adds to incoming_.
            auto next = std::next(it);
            Transfer& t = **it;
            if (t.task->isCancelRequested() || cancellingAll_) {
                finish(it, CURLE_OK, URLErrorCode::Cancelled);
            } else if (std::chrono::duration<double>(now - t.lastActivity).count() > t.timeout ||
                       (t.deadline && now >= *t.deadline)) {
                finish(it, CURLE_OK, URLErrorCode::TimedOut);
            }
            it = next;
        }
    }

    // Ends an active transfer: with curl's result, or with `forced` (cancelled, timed out) when given.
    void finish(std::list<std::unique_ptr<Transfer>>::iterator it, CURLcode result,
                std::optional<int> forced) {
        std::unique_ptr<Transfer> transfer = std::move(*it);
        active_.erase(it);
        curl_multi_remove_handle(multi_, transfer->easy);
        const std::string& requestURL = transfer->task->originalRequest().url;

        HTTPTransferResult outcome;
        long status = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        if (status > 0) {
            HTTPResponse response;
            response.statusCode = int(status);
            char* effective = nullptr;
            curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &effective);
            response.url = effective ? effective : requestURL;
            response.headers = transfer->headers;
            if (auto type = response.header("content-type")) response.setContentType(*type);
            outcome.response = std::move(response);
        }
        if (transfer->file) {
            // Closing flushes the last buffered bytes, which can fail on a full disk even when
            // each fwrite succeeded. It comes before the completion, so that a reader finds the
            // whole file.
            if (std::fclose(transfer->file) != 0) transfer->fileFailed = true;
            transfer->file = nullptr;
        }
        // The order counts. curl reports the same write error for the size limit and for a file
        // failure, so the flags are asked before its result. A failed fclose is caught this way
        // even when curl reports success.
        if (forced) {
            outcome.error = HTTPError::urlError(*forced, requestURL);
        } else if (transfer->tooLarge) {
            TLOG_ERROR("[HTTP] The answer of [{}] is larger than {} bytes; the transfer stopped", requestURL,
                       transfer->maxBodyBytes);
            outcome.error = HTTPError::urlError(URLErrorCode::DataLengthExceedsMaximum, requestURL);
            transfer->body = Data();
        } else if (transfer->refusedHost) {
            outcome.error = HTTPError::urlError(URLErrorCode::CannotFindHost, requestURL);
        } else if (transfer->fileFailed) {
            outcome.error = HTTPError::urlError(URLErrorCode::CannotWriteToFile, requestURL);
        } else if (result != CURLE_OK) {
            std::string detail = transfer->errorText[0] ? transfer->errorText : curl_easy_strerror(result);
            outcome.error = HTTPError::urlError(urlErrorCode(result), requestURL, detail);
        }
        outcome.body = std::move(transfer->body);
        complete(*transfer, std::move(outcome));
    }

    void complete(Transfer& transfer, HTTPTransferResult outcome) {
        // The task is marked first, so a completion that asks its state sees Completed. The
        // response is copied, because the completion receives it too.
        transfer.task->complete(outcome.response);
        auto completion = std::move(transfer.completion);
        release(transfer);
        if (!completion) return;
        // An exception leaving the thread's function would end the process.
        try {
            completion(std::move(outcome));
        } catch (const std::exception& e) {
            TLOG_ERROR("[HTTP] Transfer completion threw: {}", e.what());
        }
    }

    // Can run twice on one transfer, since each resource is cleared after it is freed. The handle
    // goes before the header list it points to.
    void release(Transfer& transfer) {
        if (transfer.easy) {
            curl_multi_remove_handle(multi_, transfer.easy);
            curl_easy_cleanup(transfer.easy);
            transfer.easy = nullptr;
        }
        if (transfer.headerList) curl_slist_free_all(transfer.headerList);
        transfer.headerList = nullptr;
        if (transfer.file) std::fclose(transfer.file);
        transfer.file = nullptr;
    }

    // Guards stopping_, turns_ and incoming_.
    std::mutex mutex_;
    bool stopping_ = false;
    std::atomic<bool> cancellingAll_{false};
    std::uint64_t turns_ = 0; // of the engine's thread, for resetForTesting
    std::condition_variable turned_;
    std::deque<std::unique_ptr<Transfer>> incoming_;
    std::list<std::unique_ptr<Transfer>> active_; // the engine thread's alone
    CURLM* multi_ = nullptr;
    std::thread thread_;
};

std::atomic<bool> gEngineStarted{false};
std::atomic<bool> gEngineGone{false};

struct EngineHolder {
    // Destroyed after the body of ~EngineHolder, so gEngineGone is already true while the engine's
    // thread is being joined, and a completion still running there gets null from engine().
    Engine engine;
    EngineHolder() { gEngineStarted = true; }
    ~EngineHolder() { gEngineGone = true; }
};

Engine* engine() {
    if (gEngineGone) return nullptr;
    static EngineHolder holder;
    return &holder.engine;
}

} // namespace

void HTTPTransferEngine::ensureStarted() {
    engine();
}

void HTTPTransferEngine::start(std::shared_ptr<HTTPTask> task, Completion completion, std::string bodyFile) {
    if (!task) return;
    // Work off the main thread until its completion has run or been dropped (a scripted run's clock waits
    // for it).
    auto held = [work =
                     DispatchQueue::holdBackgroundWork("the HTTP transfer of " + task->originalRequest().url),
                 completion = std::move(completion)](HTTPTransferResult result) {
        // The captured `work` lives as long as this function object, so it ends after the
        // completion has run, or when the object is dropped unrun.
        if (completion) completion(std::move(result));
    };
    // `held` had to be built first, as it reads the task that is moved away here. Once the engine
    // is gone nothing is queued, and `held` is destroyed unrun.
    if (Engine* e = engine()) e->start(std::move(task), std::move(held), std::move(bodyFile));
}

void HTTPTransferEngine::wake() {
    if (Engine* e = engine()) e->wake();
}

void HTTPTransferEngine::cancelAll() {
    if (!gEngineStarted) return; // nothing to end, and no reason to start the engine now
    if (Engine* e = engine()) e->cancelAll();
}

void HTTPTransferEngine::resetForTesting() {
    if (!gEngineStarted) return;
    if (Engine* e = engine()) e->resetForTesting();
}
