#pragma once
// Host lookups through the system resolver (getaddrinfo), with a hook that lets tests answer instead.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class DNSResolver {
public:
    // Answers a lookup instead of the system; an empty optional hands the host on to the system.
    using Override = std::function<std::optional<std::vector<std::string>>(const std::string& host)>;

    // The host's IPv4 addresses in dotted form, in the resolver's order without repeats; empty when it does
    // not resolve (placeholder names refused by NetworkAccess never reach the system). Blocks the calling
    // thread for as long as the system lookup takes.
    static std::vector<std::string> resolveIPv4(const std::string& host);
    // The first of them, empty when none.
    static std::optional<std::string> firstIPv4(const std::string& host);
    // True for an IPv4 address in dotted-quad form or an IPv6 address (no brackets, no zone).
    static bool isIPAddressLiteral(const std::string& text);

    // nullptr removes the hook.
    static void setOverride(Override hook);
    static void resetForTesting() { setOverride(nullptr); }
};
