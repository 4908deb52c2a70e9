#pragma once
// What the cross-promotion socket client tells its delegate, always on the main thread.

#include "platform/core/AsyncSocketError.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class TavikNetClient;

class TavikNetClientProtocol {
public:
    virtual ~TavikNetClientProtocol() = default;

    // The connection is up.
    virtual void clientDidConnectToHost(TavikNetClient& client, const std::string& host,
                                        std::uint16_t port) = 0;
    // The connection is closed: with the socket's error, or none for a requested close.
    virtual void clientDidDisconnectToHost(TavikNetClient& client, const std::string& host,
                                           std::uint16_t port,
                                           const std::optional<AsyncSocketError>& error) = 0;
    // A whole reply packet, head included, has arrived.
    virtual void clientDidRecvData(TavikNetClient& client, const Data& data, const std::string& host,
                                   std::uint16_t port, std::int64_t tag) = 0;
    // A write has completed. Optional.
    virtual void clientDidSendDataToHost(TavikNetClient& client, const std::string& host, std::uint16_t port,
                                         std::int64_t tag) {
        (void)client, (void)host, (void)port, (void)tag;
    }
};
