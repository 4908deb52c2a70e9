/*
 * Records each request to the push service and replies to it later on the main run loop. A request
 * takes its scripted outcome when it is made, but whether the client is started is judged when the
 * reply is due. The app id, the started flag and the generation number sit in one PushState shared
 * by all calls.
 */
#include "platform/sdk/XGPush.h"

#include <fmt/core.h>

#include "platform/core/RunLoop.h"
#include "platform/sdk/AdNetworkSimulator.h"

namespace {

constexpr const char* kPushNetwork = "XGPush";
constexpr const char* kPushKind = "push";

struct PushState {
    std::uint32_t appId = 0;
    bool started = false;
    // Raised by each reset. A waiting answer carries the number it was made under and is dropped
    // when the two differ.
    unsigned generation = 0;
};

PushState& pushState() {
    static PushState s;
    return s;
}

std::string idText() {
    return std::to_string(pushState().appId);
}

// Uses the app id current at the time of recording, so an answer may carry a newer id than its
// call.
void recordPush(const std::string& call, std::string detail = {}, bool callback = false) {
    AdNetworkSimulator::sharedInstance().record(kPushNetwork, kPushKind, call, idText(), callback,
                                                std::move(detail));
}

// Answers a call through one of its blocks after the scripted delay.
void answer(const std::string& call, XGPush::Callback success, XGPush::Callback failure) {
    // Drawn at the call and not when the delay ends, so outcomes are handed out in the order of
    // the calls even if their delays differ.
    const AdOutcome outcome = AdNetworkSimulator::sharedInstance().nextOutcome(kPushNetwork, kPushKind);
    const unsigned generation = pushState().generation;
    RunLoop::main().after(outcome.delay, [call, outcome, generation, success = std::move(success),
                                          failure = std::move(failure)] {
        // For example, a call made under generation 0 and answered after a reset finds 1 here, and
        // neither records nor runs a block.
        if (generation != pushState().generation) return;
        // A call made before startApp can still succeed if the client is started before the delay
        // ends.
        const bool ok = outcome.fills() && pushState().started;
        // Recorded before the block runs, so the block already finds its answer in the record.
        recordPush(call, ok ? "success" : "failure", true);
        // Either block may be empty; the answer is then only recorded.
        if (ok && success) success();
        if (!ok && failure) failure();
    });
}

} // namespace

// An app id of 0 or an empty key still starts the client, and a second call replaces the id.
void XGPush::startApp(std::uint32_t appId, const std::string& appKey) {
    pushState().appId = appId;
    pushState().started = true;
    recordPush("startApp:appKey:", appKey.empty() ? "no key" : "key set");
}

bool XGPush::isStarted() {
    return pushState().started;
}

std::uint32_t XGPush::appId() {
    return pushState().appId;
}

void XGPush::handleLaunching(const Value& launchOptions, Callback successCallback, Callback errorCallback) {
    recordPush("handleLaunching:successCallback:errorCallback:", launchOptions.description());
    answer("handleLaunching:", std::move(successCallback), std::move(errorCallback));
}

std::string XGPush::tokenText(const Data& deviceToken) {
    std::string text;
    text.reserve(deviceToken.size() * 2);
    // Padding to two digits keeps the length at twice the byte count: the bytes 0x0a and 0xff give
    // "0aff". An empty token gives empty text.
    for (std::uint8_t byte : deviceToken)
        text += fmt::format("{:02x}", byte);
    return text;
}

// The text is returned whatever the later answer is, so a failed registration still yields it.
std::string XGPush::registerDevice(const Data& deviceToken, Callback successCallback,
                                   Callback errorCallback) {
    std::string text = tokenText(deviceToken);
    recordPush("registerDevice:successCallback:errorCallback:", text);
    answer("registerDevice:", std::move(successCallback), std::move(errorCallback));
    return text;
}

void XGPush::handleReceiveNotification(const Value& payload, Callback successCallback,
                                       Callback errorCallback) {
    recordPush("handleReceiveNotification:successCallback:errorCallback:", payload.description());
    answer("handleReceiveNotification:", std::move(successCallback), std::move(errorCallback));
}

void XGPush::resetForTesting() {
    pushState().appId = 0;
    pushState().started = false;
    // Counted up and not set back to 0, since a repeated number would let answers from before the
    // reset through.
    ++pushState().generation;
}
