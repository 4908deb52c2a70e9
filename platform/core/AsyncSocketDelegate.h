#pragma once
// What an asynchronous socket tells its delegate, on the socket's delegate queue. Every operation is
// optional.

#include "platform/core/AsyncSocketError.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class AsyncSocket;

class AsyncSocketDelegate {
public:
    virtual ~AsyncSocketDelegate() = default;

    // `host` is the address the socket connected to.
    virtual void socketDidConnect(AsyncSocket& /*sock*/, const std::string& /*host*/,
                                  std::uint16_t /*port*/) {}
    virtual void socketDidWriteData(AsyncSocket& /*sock*/, std::int64_t /*tag*/) {}
    virtual void socketDidReadData(AsyncSocket& /*sock*/, const Data& /*data*/, std::int64_t /*tag*/) {}
    // Once per connection attempt that was started: empty for a requested disconnect.
    virtual void socketDidDisconnect(AsyncSocket& /*sock*/,
                                     const std::optional<AsyncSocketError>& /*error*/) {}
};
