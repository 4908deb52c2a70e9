#pragma once
// The path scores and achievements share when the app sends them: record the request, refuse it for a
// signed-out player or a scripted failure, keep each item in the player's store, answer after the delay.

#include <functional>
#include <optional>
#include <string>

#include "platform/sdk/GKError.h"

namespace GameCenterReport {

// NotAuthenticated for a signed-out player, else the simulator's scripted error for this kind of call.
std::optional<GKError> requestError(bool loading);

// `store` keeps the items and returns false when one could not be saved (`storeFailure` then describes
// the error). The answer is recorded as `answerCall` in `area`.
void send(const std::string& area, const std::string& requestCall, const std::string& detail,
          const std::function<bool()>& store, const std::string& storeFailure, const std::string& answerCall,
          std::function<void(const std::optional<GKError>&)> completionHandler);

} // namespace GameCenterReport
