/*
 * Turns host names into IPv4 address texts, asking an optional hook first and the system resolver
 * after it. An empty list stands for an empty host, a refused one and a failed lookup alike.
 */
#include "platform/core/DNSResolver.h"

#include "platform/core/NetworkAccess.h"

#include <algorithm>
#include <arpa/inet.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

std::mutex gMutex;
DNSResolver::Override gOverride;

} // namespace

std::vector<std::string> DNSResolver::resolveIPv4(const std::string& host) {
    if (host.empty()) return {};
    // Copied so that the hook runs without the lock and may itself call setOverride.
    Override hook;
    {
        std::lock_guard lock(gMutex);
        hook = gOverride;
    }
    // An answer is final even with no addresses in it; only a hook that gives none lets the lookup
    // go on.
    if (hook) {
        if (auto answer = hook(host)) return *answer;
    }

    if (!NetworkAccess::mayResolve(host)) return {};
    NetworkAccess::willLookUp(host);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type keeps getaddrinfo from listing an address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
    // Callers log their own fallbacks; a failed lookup is an ordinary outcome here.
    if (rc != 0) return {};
    std::vector<std::string> addresses;
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
        char text[INET_ADDRSTRLEN] = {};
        auto* address = reinterpret_cast<sockaddr_in*>(entry->ai_addr);
        if (!::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
        // Repeats are dropped but the resolver's order is kept, which firstIPv4 relies on.
        if (std::find(addresses.begin(), addresses.end(), text) == addresses.end())
            addresses.emplace_back(text);
    }
    ::freeaddrinfo(list);
    return addresses;
}

std::optional<std::string> DNSResolver::firstIPv4(const std::string& host) {
    auto addresses = resolveIPv4(host);
    if (addresses.empty()) return std::nullopt;
    return addresses.front();
}

bool DNSResolver::isIPAddressLiteral(const std::string& text) {
    if (text.empty() || text.find('\0') != std::string::npos) return false;
    in_addr v4;
    in6_addr v6;
    return ::inet_pton(AF_INET, text.c_str(), &v4) == 1 || ::inet_pton(AF_INET6, text.c_str(), &v6) == 1;
}

void DNSResolver::setOverride(Override hook) {
    std::lock_guard lock(gMutex);
    gOverride = std::move(hook);
}
