#pragma once
// A real TCP server on 127.0.0.1 (an ephemeral port) for protocol tests. Each accepted connection runs
// the scripted behaviour on its own thread; the connection is closed when the script returns. Without a
// script a connection stays silent until the peer closes or the server stops. Every wait ends early
// when the server is destroyed.

#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class LocalTCPServer {
public:
    class Connection {
    public:
        // Exactly `count` bytes, or nothing when the peer closed, the time ran out or the server stops.
        std::optional<Data> readExactly(std::size_t count, double timeoutSeconds = 5);
        bool write(const Data& bytes);
        bool write(const std::string& bytes);
        // Closes this side now (the peer sees the end of the stream).
        void close();
        // Waits without reading until the peer closes (true), the time runs out or the server stops.
        bool waitForPeerClose(double timeoutSeconds = 5);
        // Stays silent for that long (shorter when the server stops).
        void staySilent(double seconds);
        // 1 for the first connection the server accepted.
        std::size_t number() const { return number_; }

        struct Shared;
        Connection(int fd, std::size_t number, std::shared_ptr<Shared> shared);
        ~Connection();
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;

    private:
        // Waits until the socket is readable; false when the time ran out or the server stops.
        bool waitReadable(double timeoutSeconds);

        int fd_;
        std::size_t number_;
        std::shared_ptr<Shared> shared_;
    };

    using Script = std::function<void(Connection&)>;

    LocalTCPServer();
    ~LocalTCPServer();
    LocalTCPServer(const LocalTCPServer&) = delete;
    LocalTCPServer& operator=(const LocalTCPServer&) = delete;

    // The behaviour of connections accepted from now on.
    void onConnection(Script script);
    bool isRunning() const;
    std::uint16_t port() const;
    std::size_t connectionCount() const;
    // Connections whose script has returned (and which are closed).
    std::size_t finishedConnectionCount() const;

    // A port on 127.0.0.1 where nothing listens (bound once, then released).
    static std::uint16_t unusedPort();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
