/*
 * Holds one callback for the whole process in a function-local static, built on first use, which
 * set replaces, invoke runs and isSet tests.
 */
#include "platform/host/HostBackHandler.h"

namespace {
HostBackHandler::Handler& handler() {
    static HostBackHandler::Handler h;
    return h;
}
} // namespace

void HostBackHandler::set(Handler h) {
    handler() = std::move(h);
}

bool HostBackHandler::invoke() {
    // A copy: the handler may replace itself.
    Handler h = handler();
    if (!h) return false;
    h();
    return true;
}

bool HostBackHandler::isSet() {
    return bool(handler());
}
