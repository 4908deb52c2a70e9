/*
 * Judges a host name by its text alone and passes reported lookups and connections to one
 * process-wide observer. The two halves are independent: a name refused by the check is not
 * reported by it, and reporting does not check the name.
 */
#include "platform/core/NetworkAccess.h"

#include "platform/core/TextUtil.h"

#include <mutex>
#include <string_view>

namespace {

std::mutex gMutex;
NetworkAccess::Observer gObserver;

void notify(NetworkAccess::Attempt attempt, const std::string& host, const std::string& address,
            std::uint16_t port) {
    NetworkAccess::Observer observer;
    {
        std::lock_guard lock(gMutex);
        // Copied under the lock but called after its release, so an observer may replace itself
        // without deadlocking on gMutex.
        observer = gObserver;
    }
    if (observer) observer(attempt, host, address, port);
}

} // namespace

bool NetworkAccess::mayResolve(const std::string& host) {
    std::string name = TextUtil::asciiLowercase(host);
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (name.empty()) return false;
    constexpr std::string_view kReserved = "invalid";
    if (name == kReserved) return false;
    // The suffix counts only after a dot: "a.invalid" has 9 characters and its dot at index 9 - 7
    // - 1 = 1, so it is refused, while "notinvalid" passes.
    return !(name.size() > kReserved.size() &&
             name.compare(name.size() - kReserved.size(), kReserved.size(), kReserved) == 0 &&
             name[name.size() - kReserved.size() - 1] == '.');
}

void NetworkAccess::willLookUp(const std::string& host) {
    notify(Attempt::Lookup, host, {}, 0);
}

void NetworkAccess::willConnect(const std::string& host, const std::string& address, std::uint16_t port) {
    notify(Attempt::Connect, host, address, port);
}

void NetworkAccess::setObserverForTesting(Observer observer) {
    std::lock_guard lock(gMutex);
    gObserver = std::move(observer);
}
