/*
 * Forwards push events to the XG SDK behind one process-wide flag: configuring sets it, and until
 * then launch options, device tokens and notifications are dropped without a log line.
 */
#include "appshell/XGPushWrapper.h"

#include "platform/core/Log.h"
#include "platform/sdk/XGPush.h"

namespace {
// The returned reference lets callers assign the flag as well as read it.
bool& configured() {
    static bool flag = false;
    return flag;
}
} // namespace

void XGPushWrapper::configAPIWithAppID(std::uint32_t appID, const std::string& appKey) {
    XGPush::startApp(appID, appKey);
    configured() = true;
}

bool XGPushWrapper::checkConfigState() {
    return configured();
}

void XGPushWrapper::handleLaunching(const Value& launchOptions) {
    if (!configured()) return;
    XGPush::handleLaunching(
        launchOptions, [] { TLOG_INFO("[XGPush] Handle launch success..."); },
        [] { TLOG_ERROR("[XGPush] Handle launch fail..."); });
}

std::optional<std::string> XGPushWrapper::registerDevice(const Data& deviceToken) {
    if (!configured()) return std::nullopt;
    // Taken before the call and copied into both callbacks, so either can still log it after this
    // function has returned.
    const std::string token = XGPush::tokenText(deviceToken);
    return XGPush::registerDevice(
        deviceToken, [token] { TLOG_INFO("[XGPush] Register device[{}] success...", token); },
        [token] { TLOG_ERROR("[XGPush] Register device[{}] fail...", token); });
}

void XGPushWrapper::handleReceiveNotification(const Value& payload) {
    if (!configured()) return;
    XGPush::handleReceiveNotification(
        payload, [] { TLOG_INFO("[XGPush] Handle notification success..."); },
        [] { TLOG_ERROR("[XGPush] Handle notification fail..."); });
}

// Clears the flag alone; XGPush itself is not called.
void XGPushWrapper::resetForTesting() {
    configured() = false;
}
