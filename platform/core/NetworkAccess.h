#pragma once
// Where every outbound lookup and connection of the process passes (HTTP transfers, sockets, DNS lookups),
// so that names which must never leave the machine do not, and tests can see what would go out.
//
// Names under the ".invalid" top-level domain are placeholders that never resolve: they are refused here,
// at once, without asking any resolver (a system resolver would pass the question on to the network).

#include <cstdint>
#include <functional>
#include <string>

class NetworkAccess {
public:
    enum class Attempt { Lookup, Connect };
    // `host` as the caller named it; `address` the numeric address connected to (empty for a lookup).
    using Observer = std::function<void(Attempt attempt, const std::string& host, const std::string& address,
                                        std::uint16_t port)>;

    // False for a name that must not be looked up: empty, or in the ".invalid" domain (case-insensitive,
    // a trailing root dot allowed).
    static bool mayResolve(const std::string& host);

    // Called by the network code just before it asks a resolver for `host` / opens a connection.
    static void willLookUp(const std::string& host);
    static void willConnect(const std::string& host, const std::string& address, std::uint16_t port);

    // Tests watch attempts through one observer; nullptr removes it. Called on the network threads.
    static void setObserverForTesting(Observer observer);
};
