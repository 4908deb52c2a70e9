/*
 * Answers HTTP requests on a loopback port from a table of handlers keyed by path. The constructor
 * binds, starts the listening thread and waits for the server to run; requests are then logged,
 * given their handler's answer or a 404, and perhaps held back or streamed in pieces. One mutex
 * guards the table, the log and the stopping flag, since tests use them while requests are being
 * served. The destructor raises the flag first, which ends pending waits, then stops the server
 * and joins the thread.
 */
#include "support/LocalHTTPServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct LocalHTTPServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = -1;

    mutable std::mutex mutex;
    // Slow answers wait on this instead of sleeping, so the destructor can wake them at once.
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, Handler> handlers;
    std::vector<Request> log;

    void handle(const httplib::Request& in, httplib::Response& out) {
        Request request;
        request.method = in.method;
        request.path = in.path;
        // The raw query is cut from the full target: "/a?x=1" gives "x=1".
        auto question = in.target.find('?');
        if (question != std::string::npos) request.query = in.target.substr(question + 1);
        for (const auto& [name, value] : in.params)
            request.params.emplace(name, value);
        for (const auto& [name, value] : in.headers) {
            // Lower-case keys let a test look a header up by one spelling. When a header is
            // repeated, the last value stays.
            std::string key = name;
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            request.headers[key] = value;
        }
        request.body = in.body;

        // The handler is copied under the lock but called after its release, so it may take its
        // time or call the server's own methods, which lock the same mutex. Logging comes first,
        // so a test can count a request whose answer is still delayed.
        Handler handler;
        {
            std::lock_guard lock(mutex);
            log.push_back(request);
            auto it = handlers.find(request.path);
            if (it != handlers.end()) handler = it->second;
        }
        Response response;
        if (handler) {
            response = handler(request);
        } else {
            response.status = 404;
            response.contentType = "text/plain";
            response.body = "Not Found";
        }
        if (response.delaySeconds > 0) {
            // The wait gives up the mutex while it sleeps, so a delayed answer does not hold up
            // other requests.
            std::unique_lock lock(mutex);
            stopped.wait_for(lock, std::chrono::duration<double>(response.delaySeconds),
                             [this] { return stopping; });
        }
        out.status = response.status;
        for (const auto& [name, value] : response.headers)
            out.set_header(name, value);
        // A stream length takes precedence over the fixed body.
        if (response.streamLength > 0) {
            stream(response, out);
            return;
        }
        if (!response.contentType.empty())
            out.set_content(response.body, response.contentType.c_str());
        else
            out.body = response.body;
    }

    void stream(const Response& response, httplib::Response& out) {
        // At least one byte per piece, since an empty piece would never move the stream forward.
        const std::string piece(std::max<std::size_t>(response.streamChunkBytes, 1), response.streamFill);
        const double pause = response.streamPauseSeconds;
        out.set_content_provider(
            response.streamLength,
            response.contentType.empty() ? "application/octet-stream" : response.contentType,
            [this, piece, pause](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // The first piece goes out without a pause. A length of 150 in chunks of 64 is
                // sent as 64, 64 and 22 bytes with two pauses between. Returning false on stop
                // breaks the transfer off.
                if (offset > 0 && pause > 0) {
                    std::unique_lock lock(mutex);
                    if (stopped.wait_for(lock, std::chrono::duration<double>(pause),
                                         [this] { return stopping; }))
                        return false;
                }
                return sink.write(piece.data(), std::min(length, piece.size()));
            });
    }
};

LocalHTTPServer::LocalHTTPServer() : impl_(std::make_unique<Impl>()) {
    // The routes and the thread hold this bare pointer, so the thread must be joined before the
    // Impl is freed.
    Impl* impl = impl_.get();
    auto handle = [impl](const httplib::Request& in, httplib::Response& out) { impl->handle(in, out); };
    impl->server.Get(".*", handle);
    impl->server.Post(".*", handle);
    impl->server.Put(".*", handle);
    impl->server.Patch(".*", handle);
    impl->server.Delete(".*", handle);
    // One request per connection, so that stopping never waits for an idle keep-alive connection.
    impl->server.set_keep_alive_max_count(1);
    impl->server.set_keep_alive_timeout(1);
    impl->port = impl->server.bind_to_any_port("127.0.0.1");
    // Without a port no thread is started, and isRunning() reports false.
    if (impl->port <= 0) return;
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    // stop() only reaches a server that is already listening, so the destructor needs this.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!impl->server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

LocalHTTPServer::~LocalHTTPServer() {
    {
        // Set under the mutex, so that a waiter which has just read the flag cannot go to sleep
        // after the notification and miss it.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->stopped.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

void LocalHTTPServer::route(const std::string& path, int status, const std::string& contentType,
                            const std::string& body, double delaySeconds) {
    Response response;
    response.status = status;
    response.contentType = contentType;
    response.body = body;
    response.delaySeconds = delaySeconds;
    // The lambda owns a copy of the answer, which lives as long as the route does.
    routeHandler(path, [response](const Request&) { return response; });
}

void LocalHTTPServer::redirect(const std::string& path, const std::string& location, int status) {
    Response response;
    response.status = status;
    response.headers.emplace_back("Location", location);
    routeHandler(path, [response](const Request&) { return response; });
}

// A second handler for the same path replaces the first; a request that has already copied the old
// one finishes with it.
void LocalHTTPServer::routeHandler(const std::string& path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[path] = std::move(handler);
}

bool LocalHTTPServer::isRunning() const {
    return impl_->port > 0;
}

int LocalHTTPServer::port() const {
    return impl_->port;
}

std::string LocalHTTPServer::baseURL() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

std::vector<LocalHTTPServer::Request> LocalHTTPServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log;
}

std::size_t LocalHTTPServer::requestCount(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    return std::size_t(std::count_if(impl_->log.begin(), impl_->log.end(),
                                     [&](const Request& r) { return r.path == path; }));
}
