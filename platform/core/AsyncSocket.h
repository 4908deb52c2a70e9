#pragma once
// An asynchronous TCP client socket. Calls return at once and may come from any thread; the outcome
// arrives as delegate events on the delegate queue, in the order they happened. Reads and writes queue
// up (also before the connection is up) and run one at a time; each time-out runs from the moment its
// operation starts. A time-out, a failure or the peer closing ends the connection with an error; every
// started connection ends with exactly one socketDidDisconnect. The socket can connect again afterwards.
//
// No event is delivered once the socket has been destroyed. Destroying it waits for an event that is
// being delivered on another thread at that moment.

#include "platform/core/AsyncSocketDelegate.h"
#include "platform/core/AsyncSocketError.h"
#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class DispatchQueue;

class AsyncSocket {
public:
    // A null queue means the main queue.
    AsyncSocket(std::weak_ptr<AsyncSocketDelegate> delegate, std::shared_ptr<DispatchQueue> delegateQueue);
    ~AsyncSocket();
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    void setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate);
    void setDelegateQueue(std::shared_ptr<DispatchQueue> delegateQueue);

    // Starts connecting; `timeout` <= 0 waits as long as the system does. False, with `error` filled and no
    // event to follow, for an empty host, port 0, a missing delegate, or a socket not yet disconnected.
    bool connectToHost(const std::string& host, std::uint16_t port, double timeout = -1,
                       AsyncSocketError* error = nullptr);
    // Closes at once, dropping queued reads and writes; socketDidDisconnect follows with no error.
    // Nothing happens on a disconnected socket.
    void disconnect();

    // Writes all of `data`, then socketDidWriteData(tag). Ignored while disconnected or for empty data.
    void writeData(const Data& data, double timeout, std::int64_t tag);
    // Reads exactly `length` bytes, then socketDidReadData(data, tag). Ignored while disconnected or for 0.
    void readDataToLength(std::size_t length, double timeout, std::int64_t tag);
    // Reads whatever is available (at least one byte).
    void readDataWithTimeout(double timeout, std::int64_t tag);

    bool isConnected() const;
    bool isDisconnected() const;
    // The address and port of the current connection (empty and 0 while none is up).
    std::string connectedHost() const;
    std::uint16_t connectedPort() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};
