#pragma once
// A real HTTP server on 127.0.0.1 (an ephemeral port, its own threads) for tests of remote clients:
// fixed answers per path, custom handlers, slow answers (late, trickled or endless streamed bodies), and a
// log of the requests it received.
// Unknown paths answer 404. The server stops when the object is destroyed; slow answers then end early.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class LocalHTTPServer {
public:
    struct Request {
        std::string method;
        std::string path;                               // without the query
        std::string query;                              // the raw query, without "?"
        std::multimap<std::string, std::string> params; // decoded query parameters
        std::map<std::string, std::string> headers;     // lower-case names
        std::string body;
    };

    struct Response {
        int status = 200;
        std::string contentType; // empty: no Content-Type header
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        double delaySeconds = 0; // waits before answering
        // With a length, the body is sent instead as that many copies of `streamFill`, `streamChunkBytes`
        // at a time with `streamPauseSeconds` between pieces, and never held whole in memory.
        std::uint64_t streamLength = 0;
        std::size_t streamChunkBytes = 64 * 1024;
        double streamPauseSeconds = 0;
        char streamFill = ' ';
    };

    using Handler = std::function<Response(const Request&)>;

    LocalHTTPServer();
    ~LocalHTTPServer();
    LocalHTTPServer(const LocalHTTPServer&) = delete;
    LocalHTTPServer& operator=(const LocalHTTPServer&) = delete;

    // Answers every method on `path` with the same fixed answer.
    void route(const std::string& path, int status, const std::string& contentType, const std::string& body,
               double delaySeconds = 0);
    // Redirects `path` to `location` with the status (302 by default).
    void redirect(const std::string& path, const std::string& location, int status = 302);
    void routeHandler(const std::string& path, Handler handler);

    bool isRunning() const;
    int port() const;
    // "http://127.0.0.1:PORT"
    std::string baseURL() const;

    std::vector<Request> requests() const;
    // Requests received for one path.
    std::size_t requestCount(const std::string& path) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
