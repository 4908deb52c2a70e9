#pragma once
// The cross-promotion socket client: one process-wide TCP socket that sends one request packet on a fresh
// connection, reads one reply packet (a 38-byte head whose first four bytes give the total length, then the
// rest) and hands it to the delegate. The socket's events arrive on the serial queue
// "com.tavik.tavikNetClient.socketQueue" and are handed to the main queue at once: the receive steps, the
// log lines and every delegate call run on the main thread, in the order of the events.
//
// Writes and reads time out after 15 seconds on the run loop's clock, which closes the connection with a
// time-out error. One exchange runs at a time: a connect is refused until the previous connection has
// reported its close. Call it from the main thread.

#include "ads/TavikNetClientProtocol.h"
#include "platform/core/AsyncSocketError.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class AsyncSocket;
class DispatchQueue;

class TavikNetClient {
public:
    static constexpr const char* kSocketQueueLabel = "com.tavik.tavikNetClient.socketQueue";
    static constexpr double kTimeout = 15;
    // A write with this tag is a request: the reply is read once it has gone out.
    static constexpr std::int64_t kRequestTag = 0;

    enum class State { Idle, Connecting, Connected, Writing, ReadingHead, ReadingBody, Delivered, Closing };

    static TavikNetClient& sharedInstance();

    TavikNetClient(const TavikNetClient&) = delete;
    TavikNetClient& operator=(const TavikNetClient&) = delete;

    std::shared_ptr<TavikNetClientProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TavikNetClientProtocol> delegate) { delegate_ = std::move(delegate); }

    // Starts connecting, with no time-out of its own. False, with `error` set and logged, when the socket
    // refuses at once (an empty host, port 0, or a connection not yet closed); no event follows then.
    bool connectToHost(const std::string& host, std::uint16_t port, AsyncSocketError* error = nullptr);
    // Closes at once; the close is reported to the delegate without an error.
    void disconnect();
    // Queues one write; tag 0 makes the client read the reply once it has gone out.
    void sendData(const Data& data, std::int64_t tag);

    // The two read steps: the head (38 bytes) into an emptied buffer, then the rest of the packet.
    void recvPackageHead();
    void recvPackageBody();

    const std::string& host() const { return host_; }
    std::uint16_t port() const { return port_; }
    std::uint64_t packageLength() const { return packageLength_; }
    State state() const { return state_; }
    const std::shared_ptr<DispatchQueue>& socketQueue() const { return socketQueue_; }

    // Closes any connection, forgets the delegate and the last exchange, and makes a new socket.
    void resetForTesting();

    // The socket's events, on the main thread.
    class Events;
    void socketDidConnect(const std::string& host, std::uint16_t port);
    void socketDidWriteData(std::int64_t tag);
    void socketDidReadData(const Data& data, std::int64_t tag);
    void socketDidDisconnect(const std::optional<AsyncSocketError>& error);

private:
    TavikNetClient();
    ~TavikNetClient();
    void initWithNoArgument();

    // Closes the connection with a time-out error unless `operation` has completed by then.
    void startWatch(std::uint64_t operation, int timeoutCode);
    void stopWatch();

    std::shared_ptr<DispatchQueue> socketQueue_;
    std::shared_ptr<Events> events_;
    std::unique_ptr<AsyncSocket> asyncSocket_;
    std::string host_;
    std::uint16_t port_ = 0;
    Data netData_;
    std::uint64_t packageLength_ = 0;
    std::weak_ptr<TavikNetClientProtocol> delegate_;

    State state_ = State::Idle;
    std::uint64_t operation_ = 0; // the read or write being watched
    std::optional<TimerId> watch_;
    // Set when the client closed the connection for a time-out; reported with the close.
    std::optional<AsyncSocketError> pendingError_;
};
