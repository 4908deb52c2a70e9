#include "platform/sdk/XGPush.h"

#include <fmt/core.h>

#include "platform/core/RunLoop.h"
#include "platform/sdk/AdNetworkSimulator.h"

namespace {

constexpr const char* kNetwork = "XGPush";
constexpr const char* kKind = "push";

struct State {
    std::uint32_t appId = 0;
    bool started = false;
    unsigned generation = 0;
};

State& state() {
    static State s;
    return s;
}

std::string idText() {
    return std::to_string(state().appId);
}

void record(const std::string& call, std::string detail = {}, bool callback = false) {
    AdNetworkSimulator::sharedInstance().record(kNetwork, kKind, call, idText(), callback, std::move(detail));
}

// Answers a call through one of its blocks after the scripted delay.
void answer(const std::string& call, XGPush::Callback success, XGPush::Callback failure) {
    const AdOutcome outcome = AdNetworkSimulator::sharedInstance().nextOutcome(kNetwork, kKind);
    const unsigned generation = state().generation;
    RunLoop::main().after(outcome.delay, [call, outcome, generation, success = std::move(success),
                                          failure = std::move(failure)] {
        if (generation != state().generation) return;
        const bool ok = outcome.fills() && state().started;
        record(call, ok ? "success" : "failure", true);
        if (ok && success) success();
        if (!ok && failure) failure();
    });
}

} // namespace

void XGPush::startApp(std::uint32_t appId, const std::string& appKey) {
    state().appId = appId;
    state().started = true;
    record("startApp:appKey:", appKey.empty() ? "no key" : "key set");
}

bool XGPush::isStarted() {
    return state().started;
}

std::uint32_t XGPush::appId() {
    return state().appId;
}

void XGPush::handleLaunching(const Value& launchOptions, Callback successCallback, Callback errorCallback) {
    record("handleLaunching:successCallback:errorCallback:", launchOptions.description());
    answer("handleLaunching:", std::move(successCallback), std::move(errorCallback));
}

std::string XGPush::tokenText(const Data& deviceToken) {
    std::string text;
    text.reserve(deviceToken.size() * 2);
    for (std::uint8_t byte : deviceToken)
        text += fmt::format("{:02x}", byte);
    return text;
}

std::string XGPush::registerDevice(const Data& deviceToken, Callback successCallback,
                                   Callback errorCallback) {
    const std::string text = tokenText(deviceToken);
    record("registerDevice:successCallback:errorCallback:", text);
    answer("registerDevice:", std::move(successCallback), std::move(errorCallback));
    return text;
}

void XGPush::handleReceiveNotification(const Value& payload, Callback successCallback,
                                       Callback errorCallback) {
    record("handleReceiveNotification:successCallback:errorCallback:", payload.description());
    answer("handleReceiveNotification:", std::move(successCallback), std::move(errorCallback));
}

void XGPush::resetForTesting() {
    state().appId = 0;
    state().started = false;
    ++state().generation;
}
